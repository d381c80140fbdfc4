"""The rules library stands on common/ and the standard library alone: what its build links
(the target's declared libraries) and what its code uses (every object of the archive linked
into a program with common/'s archive and the compiler's default libraries, nothing else).

    test_rules_floor.py --compiler CXX --flags FLAGS --declared LIBS --allowed LIBS --work DIR
                        RULES_ARCHIVE COMMON_ARCHIVE
"""
import argparse
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--flags", default="")
    parser.add_argument("--declared", default="")
    parser.add_argument("--allowed", default="")
    parser.add_argument("--work", required=True)
    parser.add_argument("rules")
    parser.add_argument("common")
    args = parser.parse_args()

    failures = []
    allowed = set(filter(None, args.allowed.split(";")))
    declared = set(filter(None, args.declared.split(";")))
    for library in sorted(declared - allowed):
        failures.append("the rules' build links %s" % library)

    # --whole-archive: every object of the rules, used or not, must find what it needs.
    main_source = os.path.join(args.work, "rules_floor_main.cpp")
    with open(main_source, "w") as f:
        f.write("int main() { return 0; }\n")
    program = os.path.join(args.work, "rules_floor")
    command = [args.compiler, *args.flags.split(), main_source, "-o", program,
               "-Wl,--whole-archive", args.rules, "-Wl,--no-whole-archive", args.common]
    linked = subprocess.run(command, capture_output=True, text=True)
    if linked.returncode != 0:
        missing = [line for line in linked.stderr.splitlines() if "undefined reference" in line]
        failures.append("the rules' code needs more than common/ and the standard library:\n  "
                        + "\n  ".join(missing or linked.stderr.splitlines()))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

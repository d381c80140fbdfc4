#!/usr/bin/python3
"""scripts/packages.txt against what it stands for: the README's table of the same groups, and
the run group against the shared libraries the two built programs link.
    test_packages.py SOURCE_DIR STAGED_GAME_FOLDER"""

import os
import re
import subprocess
import sys
import unittest

SOURCE = None
STAGE = None


def package_groups():
    """{group: [packages]} as scripts/common.sh reads the file."""
    groups = {}
    group = None
    with open(os.path.join(SOURCE, "scripts", "packages.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            heading = re.fullmatch(r"\[([a-z0-9-]+)\]", line)
            if heading:
                group = heading.group(1)
                groups[group] = []
            else:
                assert group, f"packages before the first group: {line}"
                groups[group] += line.split()
    return groups


def readme_groups():
    """{group: [packages]} from the README's table: | `group` | what for | `pkg` `pkg` ... |"""
    groups = {}
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        for line in f:
            row = re.fullmatch(r"\| `([a-z0-9-]+)` \|[^|]*\|([^|]*)\|\n?", line)
            if row:
                groups[row.group(1)] = re.findall(r"`([^`]+)`", row.group(2))
    return groups


def linked_packages(programs):
    """The Debian packages of the shared libraries PROGRAMS name (not their own dependencies)."""
    cache = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True,
                           check=True).stdout
    paths = set()
    for program in programs:
        dynamic = subprocess.run(["objdump", "-p", program], capture_output=True, text=True,
                                 check=True).stdout
        for soname in re.findall(r"^\s*NEEDED\s+(\S+)$", dynamic, re.M):
            found = re.findall(rf"^\s*{re.escape(soname)} \(libc6,x86-64\) => (\S+)$", cache, re.M)
            if not found:
                raise AssertionError(f"{program} links {soname}, which ldconfig does not know")
            paths.add(found[0])
    # Merged /usr: dpkg knows a library by the one of its two paths its package ships.
    candidates = set(paths)
    for path in paths:
        candidates.add(path[4:] if path.startswith("/usr/") else "/usr" + path)
    owners = subprocess.run(["dpkg", "-S"] + sorted(candidates), capture_output=True,
                            text=True).stdout
    owner = {}
    for line in owners.splitlines():
        package, path = line.split(": ", 1)
        owner[path.removeprefix("/usr")] = package.split(":")[0]
    missing = [path for path in paths if path.removeprefix("/usr") not in owner]
    if missing:
        raise AssertionError(f"no Debian package holds {missing}")
    return {owner[path.removeprefix("/usr")] for path in paths}


class Packages(unittest.TestCase):
    maxDiff = None

    def test_readme_lists_every_group_as_the_file_has_it(self):
        self.assertEqual(readme_groups(), package_groups())

    def test_run_group_is_what_the_programs_link(self):
        programs = [os.path.join(STAGE, program) for program in ("MOX_Start", "data/MOX.exe")]
        self.assertEqual(set(package_groups()["run"]), linked_packages(programs))


if __name__ == "__main__":
    SOURCE, STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main()

# Shared set-up for the run and test scripts: Debian packages and the CMake build.
# Sourced, not run.

MOX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The Debian packages by purpose, one file that the README lists too.
MOX_PACKAGES_FILE=$MOX_ROOT/scripts/packages.txt

# mox_packages GROUP... (or all): the packages of those groups, one a line; an unknown group
# is an error.
mox_packages() {
  awk -v want=" $* " '
    /^[[:space:]]*(#|$)/ { next }
    /^\[/ { group = substr($1, 2, length($1) - 2); seen[group] = 1; next }
    want == " all " || index(want, " " group " ") { for (i = 1; i <= NF; i++) print $i }
    END {
      n = split(want, asked, " ")
      for (i = 1; i <= n; i++)
        if (asked[i] != "all" && !(asked[i] in seen)) {
          print "scripts/packages.txt has no group " asked[i] > "/dev/stderr"; exit 1
        }
    }
  ' "$MOX_PACKAGES_FILE"
}

# mox_install_packages GROUP... (or all): installs what those groups need and is missing.
mox_install_packages() {
  local packages missing=()
  local pkg
  packages=$(mox_packages "$@") || return 1
  for pkg in $packages; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# mox_build DIR [extra cmake arguments...]
mox_build() {
  local dir=$1; shift
  cmake -S "$MOX_ROOT" -B "$MOX_ROOT/$dir" "$@" >/dev/null
  cmake --build "$MOX_ROOT/$dir" -j "$(nproc)"
}

# Shared set-up for the run and test scripts: Debian packages and the CMake build.
# Sourced, not run.

MOX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything the build, the programs and the tests need from Debian.
MOX_PACKAGES=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev
  libfltk1.3-dev libxcursor-dev libxinerama-dev libxft-dev libxrender-dev libx11-dev
  libgtest-dev
  xvfb xdotool imagemagick x11-utils x11-xkb-utils
  python3 python3-pil fonts-dejavu-core
  clang libclang-rt-14-dev valgrind libxdamage-dev strace
  libsdl1.2-compat
  desktop-file-utils appstream lintian dpkg-dev file
)

# The browser build (scripts/web.sh) and its tests (tests/web/run.sh) only; the native build,
# its tests and scripts/run.sh need none of these. npm comes with the machine's Node.js where
# that is not Debian's, so tests/web/run.sh adds it only when missing.
MOX_WEB_BUILD_PACKAGES=(emscripten cmake python3 python3-pil)
MOX_WEB_TEST_PACKAGES=(chromium nodejs)

mox_install_packages() {
  local missing=()
  local pkg
  for pkg in "${MOX_PACKAGES[@]}"; do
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

#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing. Sourced
# by scripts/run and scripts/test (filesend_install_deps: the Linux build and
# its tests), or run as a command:
#
#   scripts/deps.sh           # the Linux build and its tests
#   scripts/deps.sh windows   # and the Windows cross-build with its tests
#                             # under Wine, and the setup program

# The Linux build, its tests, the benchmarks (strace), the checks of CI
# (formatting, clang-tidy) and its fuzz targets (clang's libFuzzer); python3
# makes the text catalogs into tables and gettext checks them.
FILESEND_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libssl-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-arphic-uming
  xvfb xauth strace clang-format-14 clang-tidy-14 clang libclang-rt-14-dev
  librsvg2-bin help2man dpkg-dev binutils desktop-file-utils appstream lintian
  python3 gettext
)

# On top of those, the Windows build: the MinGW-w64 compilers, GoogleTest's
# sources (built for Windows), Wine to run the programs and tests with its own
# fonts (Tahoma for the dialogs, scripts/wine-fonts), icoutils for the icon and
# NSIS for the setup program.
FILESEND_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix googletest wine wine64 fonts-wine
  icoutils nsis
)

# Prints the packages of the given lists that are not installed.
filesend_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

# The Windows tests run Wine in a Chinese locale (ANSI code page 936), and
# Wine names files through the host's locale, which must exist for that.
filesend_make_locales() {
  locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locale. Make it with: sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8" >&2
    return 1
  fi
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

# filesend_install_deps [windows]: the Linux set, or with "windows" the
# Windows set as well and the locale its tests need.
filesend_install_deps() {
  local packages=("${FILESEND_PACKAGES[@]}") missing
  case "${1:-}" in
    "") ;;
    windows) packages+=("${FILESEND_WINDOWS_PACKAGES[@]}") ;;
    *) echo "filesend_install_deps: unknown set '$1' (none, or windows)" >&2; return 2 ;;
  esac
  missing=$(filesend_missing_packages "${packages[@]}")
  if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "Missing packages. Install them with:" >&2
      echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
      return 1
    fi
    echo "Installing: $missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  fi
  if [ "${1:-}" = windows ]; then
    filesend_make_locales
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  filesend_install_deps "$@"
fi

# Sourced by scripts/run and scripts/test: installs the Debian packages the
# project needs when any is missing.

FILESEND_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libssl-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-arphic-uming
  xvfb xauth strace clang-format-14 clang-tidy-14 clang libclang-rt-14-dev
  librsvg2-bin help2man dpkg-dev binutils desktop-file-utils appstream lintian
  g++-mingw-w64-x86-64-posix googletest wine wine64 python3
  icoutils nsis
)

filesend_missing_packages() {
  local missing=() p
  for p in "${FILESEND_PACKAGES[@]}"; do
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

filesend_install_deps() {
  local missing
  missing=$(filesend_missing_packages)
  [ -z "$missing" ] && { filesend_make_locales; return; }
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing: $missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  filesend_make_locales
}

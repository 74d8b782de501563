#!/usr/bin/env bash
# Builds the Debian package from this build tree and checks that it holds
# everything a desktop install needs, depends on the libraries the programs
# link, carries stripped programs of the project's version, and passes lintian
# without errors.
# Usage: check_debian_package.sh CPACK BUILD_DIR VERSION
set -u
cpack=$1 build_dir=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1
then
    cat "$work/cpack.log"
    echo "FAIL cpack"
    exit 1
fi
deb="$work/out/filesend_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    ls "$work/out"
    echo "FAIL no $(basename "$deb")"
    exit 1
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
expected=(
    /usr/bin/filesend /usr/bin/filesend-serve /usr/bin/filesend-fetch
    /usr/share/applications/filesend.desktop
    /usr/share/metainfo/org.filesend.filesend.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/filesend.svg
    /usr/share/man/man1/filesend.1.gz /usr/share/man/man1/filesend-serve.1.gz
    /usr/share/man/man1/filesend-fetch.1.gz
    /usr/share/doc/filesend/copyright /usr/share/doc/filesend/changelog.gz
)
# The receive window, when this build has it (it needs the receiving library).
if [ -x "$build_dir/ui/filesend-receive" ]; then
    expected+=(/usr/bin/filesend-receive /usr/share/applications/filesend-receive.desktop
        /usr/share/man/man1/filesend-receive.1.gz)
fi
for size in 16 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/filesend.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/contents" || fail "missing $path"
done

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 'libssl[0-9.]*' libc6; do
    [[ ", $depends," =~ ,\ $library[\ ,] ]] || fail "Depends names no $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
for program in filesend filesend-receive filesend-serve filesend-fetch; do
    binary="$work/root/usr/bin/$program"
    [ -x "$binary" ] || continue
    readelf -S "$binary" | grep -q '\.symtab' && fail "$program is not stripped"
    [ "$(env -u DISPLAY "$binary" --version 2>&1)" = "$program $version" ] ||
        fail "$program --version says: $(env -u DISPLAY "$binary" --version 2>&1)"
done

if command -v lintian >/dev/null; then
    lintian "$deb" >"$work/lintian.log" 2>&1
    cat "$work/lintian.log"
    grep -q '^E:' "$work/lintian.log" && fail "lintian reports errors"
else
    echo "lintian is not installed: skipped"
fi
[ "$failures" -eq 0 ]

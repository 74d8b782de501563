#!/usr/bin/env bash
# Makes the Windows packages (the setup program and the .zip), then, under
# Wine, installs filesend silently, runs the installed programs, installs the
# same version again in place and into another folder, and removes it with
# its uninstaller: nothing of it may stay behind.
# Usage: check_windows_installer.sh WINE_RUN PREFIX CPACK BUILD_DIR VERSION PROBE PROGRAM...
# (PROBE: setup_window_probe.exe, which prints the setup program's first
# window; PROGRAM: the program names, without .exe; "filesend" and
# "filesend-receive" are the windows, each with its Start-menu entry.)
set -u
wine_run=$1 prefix=$2 cpack=$3 build=$4 version=$5 probe=$6
shift 6
programs=("$@")

package_dir=$build/package
name=filesend-$version-win64
installer=$package_dir/$name.exe
zip=$package_dir/$name.zip
install_dir_windows='C:\Program Files\filesend'
install_dir=$prefix/drive_c/Program\ Files/filesend
other_dir_windows='C:\filesend-elsewhere'
other_dir=$prefix/drive_c/filesend-elsewhere
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\filesend'
vendor_key='HKLM\Software\the filesend developers'
failures=0

ok() { echo "ok   $*"; }
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
# Every Windows program of the test ends within two minutes.
windows() { timeout 120 "$wine_run" "$prefix" "$@"; }
registry_value() { windows reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r'; }
start_menu_entries() { find "$prefix/drive_c" -path '*Start Menu*' -iname '*.lnk' -ipath '*filesend*'; }

# A run that fails half way must not leave the next run an installation.
remove_leftovers() {
    if [ -f "$install_dir/Uninstall.exe" ]; then
        windows "$install_dir_windows\\Uninstall.exe" /S "_?=$install_dir_windows" >/dev/null 2>&1
    fi
    if [ -f "$other_dir/Uninstall.exe" ]; then
        windows "$other_dir_windows\\Uninstall.exe" /S "_?=$other_dir_windows" >/dev/null 2>&1
    fi
    rm -rf "$install_dir" "$other_dir"
}
trap remove_leftovers EXIT

rm -f "$installer" "$zip"
if ! timeout 300 "$cpack" --config "$build/CPackConfig.cmake" -B "$package_dir" >"$package_dir.log" 2>&1; then
    cat "$package_dir.log"
    echo "FAIL cpack made no packages"
    exit 1
fi
for package in "$installer" "$zip"; do
    [ -f "$package" ] && ok "made $(basename "$package")" || fail "no $package"
done
[ "$failures" -eq 0 ] || exit 1

# The setup program is a 64-bit program, like what it installs: its PE
# header (found at the offset held at 0x3C) names the machine x86-64 (0x8664).
pe_header=$(od -An -tu4 -j60 -N4 "$installer" | tr -d ' ')
machine=$(od -An -tx2 -j$((pe_header + 4)) -N2 "$installer" | tr -d ' ')
[ "$machine" = 8664 ] && ok "the setup program is 64-bit" ||
    fail "the setup program is for machine 0x$machine, not x86-64"

# The setup program and its uninstaller show filesend's icon, with its sizes,
# not NSIS's own.
icon_sizes() {
    local icon=$package_dir/extracted.ico
    rm -f "$icon"
    wrestool -x --type=group_icon --output="$icon" "$1" 2>/dev/null &&
        icotool -l "$icon" | sed -n 's/.* --width=\([0-9]*\) .*/\1/p' | sort -n | tr '\n' ' '
}
filesend_icon_sizes='16 24 32 48 64 128 256 '
[ "$(icon_sizes "$installer")" = "$filesend_icon_sizes" ] && ok "the setup program has filesend's icon" ||
    fail "the setup program's icon sizes: $(icon_sizes "$installer")"

# The setup program names its version in its version resource, as the
# programs do (the strings are UTF-16).
version_value() {
    wrestool -x --raw --type=16 "$installer" 2>/dev/null | strings -el | grep -A1 -x "$1" | sed -n 2p
}
for key in ProductVersion FileVersion; do
    [ "$(version_value $key)" = "$version" ] && ok "the setup program's $key is $version" ||
        fail "the setup program's $key: '$(version_value $key)'"
done
[ "$(version_value ProductName)" = filesend ] && ok "the setup program's ProductName is filesend" ||
    fail "the setup program's ProductName: '$(version_value ProductName)'"

zip_listing=$(cmake -E tar tf "$zip")
for program in "${programs[@]}"; do
    grep -qx "$name/$program.exe" <<<"$zip_listing" && ok "the zip holds $program.exe" ||
        fail "the zip lacks $name/$program.exe: $zip_listing"
done

remove_leftovers
# With nothing installed, the setup program's first page and its title name
# the version it installs.
first_window=$(windows "$probe" "$(windows winepath -w "$installer")" | tr -d '\r')
[ "$(head -1 <<<"$first_window")" = "filesend $version Setup" ] && ok "the setup's title names $version" ||
    fail "the setup's first window: $first_window"
grep -q "^Welcome to .*filesend $version" <<<"$first_window" && ok "the setup's first page names $version" ||
    fail "the setup's first page: $first_window"

if ! windows "$installer" /S; then
    fail "the silent setup failed"
    exit 1
fi
ok "the silent setup ran"

quoted_version=${version//./\\.}
for program in "${programs[@]}"; do
    if [ ! -f "$install_dir/$program.exe" ]; then
        fail "$program.exe is not in $install_dir"
        continue
    fi
    output=$(windows "$install_dir_windows\\$program.exe" --version 2>&1 | tr -d '\r')
    [[ $output =~ ^$program(\.exe)?\ $quoted_version$ ]] && ok "installed $program.exe answers --version" ||
        fail "installed $program.exe --version: '$output'"
done

[ "$(icon_sizes "$install_dir/Uninstall.exe")" = "$filesend_icon_sizes" ] && ok "the uninstaller has filesend's icon" ||
    fail "the uninstaller's icon sizes: $(icon_sizes "$install_dir/Uninstall.exe")"
[[ $(registry_value DisplayVersion) == *" $version" ]] && ok "listed among the installed apps as $version" ||
    fail "DisplayVersion: $(registry_value DisplayVersion)"
[[ $(registry_value DisplayName) == *" filesend" ]] && ok "listed as filesend" ||
    fail "DisplayName: $(registry_value DisplayName)"
[[ $(registry_value DisplayIcon) == *" $install_dir_windows\\${programs[0]}.exe" ]] && ok "listed with the icon" ||
    fail "DisplayIcon: $(registry_value DisplayIcon)"
[[ $(registry_value Publisher) == *" the filesend developers" ]] && ok "listed with its publisher" ||
    fail "Publisher: $(registry_value Publisher)"

entries=$(start_menu_entries)
[ -n "$entries" ] && ok "the Start menu holds filesend's entries" || fail "no Start menu entries"
window_programs=(filesend filesend-receive)
for program in "${window_programs[@]}"; do
    [[ " ${programs[*]} " == *" $program "* ]] || continue
    grep -q "/Programs/filesend/$program\.lnk$" <<<"$entries" && ok "the Start menu starts $program" ||
        fail "no Start menu entry for $program: $entries"
done
for program in "${programs[@]}"; do
    [[ " ${window_programs[*]} " == *" $program "* ]] && continue
    grep -qi "/$program\.lnk$" <<<"$entries" && fail "the Start menu lists the terminal program $program"
done
echo "the Start menu's entries:"
sed 's|.*/Start Menu/|  Start Menu/|' <<<"$entries"

# The same version again: the setup says so, and offers to install it again.
again=$(windows "$probe" "$(windows winepath -w "$installer")" | tr -d '\r')
grep -qF "filesend $version is installed already." <<<"$again" &&
    grep -qF "Do you want to install it again?" <<<"$again" && ! grep -qi "old version" <<<"$again" &&
    ok "the same version's setup offers to install it again" || fail "the same version's setup says: $again"
# Silently it does: one installation, in place.
windows "$installer" /S || fail "the silent setup of the same version failed"
[ -f "$install_dir/filesend.exe" ] && [ -f "$install_dir/Uninstall.exe" ] &&
    ok "installing the same version again keeps it installed" || fail "after installing again: $(find "$install_dir")"

# Into another folder: the old one goes, its uninstaller too.
windows "$installer" /S "/D=$other_dir_windows" || fail "the silent setup into another folder failed"
[ ! -e "$install_dir" ] && ok "installing elsewhere removed $install_dir" ||
    fail "installing elsewhere left: $(find "$install_dir")"
[ -f "$other_dir/filesend.exe" ] && [ -f "$other_dir/Uninstall.exe" ] && ok "installed into $other_dir_windows" ||
    fail "not installed into $other_dir: $(find "$other_dir")"
[[ $(registry_value UninstallString) == *"$other_dir_windows\\Uninstall.exe"* ]] &&
    ok "the installed apps uninstall from $other_dir_windows" || fail "UninstallString: $(registry_value UninstallString)"

# The uninstaller copies itself away and returns at once; the copy does the work.
windows "$other_dir_windows\\Uninstall.exe" /S || fail "the silent uninstaller failed ($?)"
for _ in $(seq 120); do
    [ ! -e "$other_dir" ] && [ -z "$(start_menu_entries)" ] && break
    sleep 0.5
done
[ ! -e "$other_dir" ] && ok "the uninstaller removed $other_dir" ||
    fail "left behind: $(find "$other_dir")"
[ -z "$(start_menu_entries)" ] && ok "the uninstaller removed the Start menu entries" ||
    fail "Start menu entries left: $(start_menu_entries)"
windows reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall key is left" ||
    ok "the uninstaller removed its key"
windows reg query "$vendor_key" >/dev/null 2>&1 && fail "the key $vendor_key is left" ||
    ok "the uninstaller removed $vendor_key"

[ "$failures" -eq 0 ]

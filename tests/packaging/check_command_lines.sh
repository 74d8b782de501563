#!/usr/bin/env bash
# Every program answers --version with the project's one version and --help
# with its usage, both without a display: the manual pages are made from them
# on build machines that have none. The window refuses arguments of its own.
# Usage: check_command_lines.sh VERSION PROGRAM...
set -u
version=$1
shift
failures=0

# check NAME STATUS PATTERN COMMAND...: the command ends with STATUS and its
# output (both streams) matches the extended regular expression PATTERN.
check() {
    local name=$1 want_status=$2 pattern=$3
    shift 3
    local output status
    output=$(timeout 30 "$@" 2>&1)
    status=$?
    if [ "$status" -eq "$want_status" ] && [[ $output =~ $pattern ]]; then
        echo "ok   $name"
        return
    fi
    echo "FAIL $name: status $status (want $want_status), output:"
    printf '%s\n' "$output" | sed 's/^/   | /'
    failures=$((failures + 1))
}

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
offscreen=(env QT_QPA_PLATFORM=offscreen)
quoted_version=${version//./\\.}
for program in "$@"; do
    name=$(basename "$program")
    check "$name --version" 0 "^$name $quoted_version\$" "${no_display[@]}" "$program" --version
    check "$name -V" 0 "^$name $quoted_version\$" "${no_display[@]}" "$program" -V
    check "$name --help" 0 "^Usage: .*-h, --help.*-V, --version" \
        "${no_display[@]}" "$program" --help
    if [ "$name" = filesend ]; then
        check "$name with an unknown option" 2 "Unknown option 'no-such-option'" \
            "${offscreen[@]}" "$program" --no-such-option
        check "$name with an argument" 2 "Unexpected argument 'stray'" \
            "${offscreen[@]}" "$program" stray
    fi
done
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Takes a picture of the receive window mid-transfer on a virtual X display.
#   take_receive_screenshot.sh BUILD_DIR OUTPUT.png [NAME [done]]
# Needs Xvfb; the window draws itself into the picture (QWidget::grab).
set -euo pipefail
build=$(realpath "$1") output=$(realpath -m "$2")
work=$(mktemp -d)
# A display no other X server holds: Xvfb names the one it took.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '\n' <"$work/display") QT_QPA_PLATFORM=xcb
"$build/tests/ui/receive_screenshot" "$output" "${@:3}"
echo "take_receive_screenshot: $output"

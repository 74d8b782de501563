#!/usr/bin/env bash
# Takes pictures of the send window on a virtual X display, in the language
# FILESEND_LANGUAGE names (zh or en), else in each: serving a file to one
# receiver, and refusing one its allow list leaves out.
#   take_window_screenshots.sh BUILD_DIR OUTPUT_FOLDER
# Writes OUTPUT_FOLDER/window-serving-LANGUAGE.png and
# window-refused-LANGUAGE.png. Needs Xvfb.
set -euo pipefail
build=$(realpath "$1") output=$(realpath -m "$2")
mkdir -p "$output"
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '\n' <"$work/display") QT_QPA_PLATFORM=xcb
for language in ${FILESEND_LANGUAGE:-zh en}; do
  FILESEND_LANGUAGE=$language "$build/tests/ui/window_screenshot" "$output/window-serving-$language.png"
  FILESEND_LANGUAGE=$language "$build/tests/ui/window_screenshot" "$output/window-refused-$language.png" refused
done
echo "take_window_screenshots: $output"

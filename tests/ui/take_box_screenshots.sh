#!/usr/bin/env bash
# Takes pictures of the receive window's main boxes on a virtual X display,
# in the language FILESEND_LANGUAGE names (zh or en), else in each.
#   take_box_screenshots.sh BUILD_DIR OUTPUT_FOLDER
# Writes OUTPUT_FOLDER/box-NAME-LANGUAGE.png. Needs Xvfb.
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
  for box in existing continue disk-full sender-gone done; do
    FILESEND_LANGUAGE=$language "$build/tests/ui/box_screenshot" \
      "$output/box-$box-$language.png" "$box"
  done
done
echo "take_box_screenshots: $output"

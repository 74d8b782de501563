#!/usr/bin/env bash
# Takes pictures of the Win32 receive window's main boxes under Wine on a
# virtual X display, in the language FILESEND_LANGUAGE names (zh or en), else
# in each.
#   take_box_screenshots.sh WINDOWS_BUILD OUTPUT_FOLDER
# Writes OUTPUT_FOLDER/box-NAME-LANGUAGE.png. Needs Xvfb and ImageMagick's
# import; uses a Wine prefix of its own (shot_desktop.sh), whose dialog font
# draws Chinese.
set -euo pipefail
build=$(realpath "$1") output=$(realpath -m "$2")
. "$(dirname "$(realpath "$0")")/shot_desktop.sh"
trap stop_shot_desktop EXIT
start_shot_desktop :95
mkdir -p "$output"
for language in ${FILESEND_LANGUAGE:-zh en}; do
  for box in existing continue disk-full sender-gone done; do
    FILESEND_LANGUAGE=$language wine explorer /desktop=shot,1280x800 \
      "$build/tests/win32/box_screenshot_driver.exe" "$box" >"$work/driver.out" 2>/dev/null &
    driver=$!
    for _ in $(seq 300); do grep -q '^shown' "$work/driver.out" && break; sleep 0.1; done
    read -r _ left top width height < <(grep '^shown' "$work/driver.out" | tr -d '\r')
    import -window root "$work/screen.png"
    wait "$driver"
    # The box's frame, at its place on the screen.
    convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage \
      "$output/box-$box-$language.png"
  done
done
echo "take_box_screenshots: $output"

# Sourced by the screenshot scripts: a virtual X display and a Wine prefix of
# their own, in a new folder, with the fonts of scripts/wine-fonts (Marlett
# for the caption buttons, the Chinese faces of the windows mapped onto AR PL
# UMing, which is linked into the dialog faces). Needs Xvfb.
#   start_shot_desktop DISPLAY   sets work (the folder), WINEPREFIX, DISPLAY
#   stop_shot_desktop            ends Wine and the display, removes the folder

shot_scripts=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../scripts")

start_shot_desktop() {
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY=$1
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
  Xvfb "$DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
  shot_xvfb=$!

  wineboot --init >/dev/null 2>&1
  wineserver -w
  # Boxes and captions draw Chinese as on a Chinese Windows.
  "$shot_scripts/wine-fonts" "$WINEPREFIX"
}

stop_shot_desktop() {
  wineserver -k 2>/dev/null || true
  [ -n "${shot_xvfb:-}" ] && kill "$shot_xvfb" 2>/dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
}

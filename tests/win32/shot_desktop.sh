# Sourced by the screenshot scripts: a virtual X display and a Wine prefix of
# their own, in a new folder, with Marlett for the caption buttons and the
# Chinese faces of the windows mapped onto AR PL UMing. Needs Xvfb.
#   start_shot_desktop DISPLAY   sets work (the folder), WINEPREFIX, DISPLAY
#   stop_shot_desktop            ends Wine and the display, removes the folder

start_shot_desktop() {
  work=$(mktemp -d)
  export WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY=$1
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
  Xvfb "$DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
  shot_xvfb=$!

  wineboot --init >/dev/null 2>&1
  wineserver -w
  # Debian's Wine never opens the folder fonts-wine fills (strace shows no
  # access to /usr/share/wine/fonts), so the caption buttons' glyphs (Marlett)
  # go into the prefix's Fonts folder. Only Marlett: Wine's Tahoma has no Chinese, and
  # without it the captions fall back to a face that has.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  iconv -f utf-8 -t utf-16 >"$work/fonts.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"宋体"="AR PL UMing CN"
"新細明體"="AR PL UMing TW"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"=hex(7):75,00,6d,00,69,00,6e,00,67,00,2e,00,74,00,74,00,63,00,2c,00,41,00,52,00,20,00,50,00,4c,00,20,00,55,00,4d,00,69,00,6e,00,67,00,20,00,43,00,4e,00,00,00,00,00
REG
  wine regedit /S "$work/fonts.reg"
}

stop_shot_desktop() {
  wineserver -k 2>/dev/null || true
  [ -n "${shot_xvfb:-}" ] && kill "$shot_xvfb" 2>/dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
}

#!/usr/bin/env bash
# The tests' Wine prefix draws Chinese in message boxes and task dialogs: the
# CJK font is in its Fonts folder and linked into every dialog face.
#   check_font_links.sh WINE_RUN PREFIX
set -euo pipefail
wine_run=$1 prefix=$2
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
failed=0
for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Microsoft Sans Serif"; do
  if ! "$wine_run" "$prefix" reg query "$key" /v "$face" 2>/dev/null |
    grep -q 'uming\.ttc,AR PL UMing CN'; then
    echo "no CJK font linked into $face" >&2
    failed=1
  fi
done
for font in uming.ttc tahoma.ttf; do
  if [ ! -r "$prefix/drive_c/windows/Fonts/$font" ]; then
    echo "$font is not in the prefix's Fonts folder" >&2
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Installs the Windows installer silently into a Wine prefix of its own, checks the files and
# the Start menu entry with its icon, starts the installed program with --scale 2 on a virtual
# X display until its window shows its first frame at twice the picture's size, then
# uninstalls and checks that what was installed is gone and the player's own files are not.
#   check_installer.sh SETUP_EXE WORK_DIR
set -euo pipefail
setup=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1
wine "$setup" /S
wineserver -w
folder="$WINEPREFIX/drive_c/Program Files/Torq Customizer"
for file in torq-customizer.exe torqctl.exe licence.txt Uninstall.exe; do
  [[ -f "$folder/$file" ]] || { echo "not installed: $file"; exit 1; }
done
shortcut=$(find "$WINEPREFIX/drive_c" -ipath "*Start Menu*" -iname "Torq Customizer.lnk" | head -1)
[[ -n "$shortcut" ]] || { echo "no Start menu entry"; exit 1; }
echo "installed: $(ls "$folder" | tr '\n' ' ')"
# The Start menu entry shows the icon of the program it starts: it names torq-customizer.exe,
# and the installed program still carries its icon group (resource type 14).
[[ $(strings -a -el "$shortcut") == *torq-customizer.exe* ]] ||
  { echo "the Start menu entry does not start torq-customizer.exe"; exit 1; }
[[ $(x86_64-w64-mingw32-objdump -p "$folder/torq-customizer.exe") == *"Entry: ID: 0x00000e,"* ]] ||
  { echo "the installed program carries no icon"; exit 1; }

# The first frame: the window's pixels are the program's own once it has drawn. Started with
# --scale 2, as a player on a large screen would, it opens twice the picture's size.
data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Torq Customizer"
xvfb-run -a -s "-screen 0 2560x1600x24" bash -c '
  wine "$1/torq-customizer.exe" --scale 2 &
  for _ in $(seq 1 60); do
    sleep 0.5
    if [[ -f "$2/TorqCustomizer.log" ]] && xwininfo -root -tree 2>/dev/null | grep -q "Torq Customizer"; then
      sleep 2
      xwininfo -root -tree | grep "Torq Customizer" >"$3/windows.txt"
      import -window root "$3/first-frame.png"
      break
    fi
  done
  wineserver -k 2>/dev/null || true' _ "$folder" "$data" "$work"
[[ -f "$work/first-frame.png" ]] || { echo "the installed program showed no window"; exit 1; }
# A frame drawn by the program is not one colour (a fresh window is black).
colours=$(convert "$work/first-frame.png" -format "%k" info:)
((colours > 100)) || { echo "the window shows $colours colours: no frame drawn"; exit 1; }
echo "first frame: $colours colours"
grep -q " 2048x1200+" "$work/windows.txt" || { echo "--scale 2 did not open a 2048 x 1200 window:"; cat "$work/windows.txt"; exit 1; }

wine "$folder/Uninstall.exe" /S
wineserver -w
sleep 1
if [[ -e "$folder/torq-customizer.exe" || -e "$folder/torqctl.exe" ]]; then echo "uninstall left the programs"; exit 1; fi
[[ -z "$(find "$WINEPREFIX/drive_c" -ipath "*Start Menu*" -iname "Torq Customizer.lnk")" ]] ||
  { echo "uninstall left the Start menu entry"; exit 1; }
[[ -f "$data/TorqCustomizer.log" ]] || { echo "uninstall removed the player's files"; exit 1; }
echo "uninstalled; the player's files stay"

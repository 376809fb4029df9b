#!/usr/bin/env bash
# Runs the Win32 window tests under Wine on a virtual X display, in a Wine prefix of their own:
# a window needs the X display driver, which a prefix started without a display does not
# give its programs. First at Windows' 100 % density, then with the desktop set to 200 %.
#   run_window_tests.sh TEST_EXE CUSTOMIZER_EXE ICON_PNG_32 WORK_DIR
set -euo pipefail
tests=$1 customizer=$2 icon=$3 work=$4
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT
[[ -f "$WINEPREFIX/system.reg" ]] || wineboot -i >/dev/null 2>&1
TORQ_CUSTOMIZER_EXE=$(winepath -w "$customizer")
TORQ_ICON_PNG_32=$(winepath -w "$icon")
export TORQ_CUSTOMIZER_EXE TORQ_ICON_PNG_32

# The density Wine gives every monitor; it is read when Wine starts.
set_desktop_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}
run_tests() {
  xvfb-run -a -s "-screen 0 2560x1600x24" wine "$tests" "$@"
  wineserver -w
}

set_desktop_dpi 96
run_tests --gtest_filter=-DesktopDensity.*
set_desktop_dpi 192
TORQ_TEST_DESKTOP_DPI=192 run_tests --gtest_filter=DesktopDensity.*

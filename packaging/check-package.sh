#!/usr/bin/env bash
# Checks what is installed and packaged, as a player's machine would get it:
#  - `cmake --install` under a fresh prefix gives exactly the expected files;
#  - the desktop entry and the metainfo pass their validators;
#  - `cpack -G DEB` makes a package that lintian finds no error and no missing hardening in,
#    whose files are the installed ones and whose Depends names the runtime libraries;
#  - torq-customizer unpacked from the package starts on a virtual X server, shows its
#    first frame in a window of the desktop entry's class, and a second start refuses.
# Usage: check-package.sh BUILD_DIR [--with-torqctl]
set -euo pipefail
build=$(cd "$1" && pwd)
with_torqctl=${2:-}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

app_id=example.torq_gaming.Customizer
expected=(
  bin/torq-customizer
  lib/udev/rules.d/70-torq-controller.rules
  share/applications/$app_id.desktop
  share/doc/torq-customizer/changelog.Debian.gz
  share/doc/torq-customizer/copyright
  share/icons/hicolor/scalable/apps/$app_id.svg
  share/man/man1/torq-customizer.1.gz
  share/metainfo/$app_id.metainfo.xml
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
[[ "$with_torqctl" == --with-torqctl ]] && expected+=(bin/torqctl share/man/man1/torqctl.1.gz
  share/bash-completion/completions/torqctl share/zsh/vendor-completions/_torqctl
  share/fish/vendor_completions.d/torqctl.fish)
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/expected"

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "the installed files are not the expected ones"

echo "== validators"
desktop-file-validate "$work/prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/$app_id.metainfo.xml"
grep -qx "StartupWMClass=$app_id" "$work/prefix/share/applications/$app_id.desktop" ||
  fail "the desktop entry's window class is not $app_id"

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | LC_ALL=C sort >"$work/packaged"
diff -u "$work/installed" "$work/packaged" || fail "the package's files are not the installed ones"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2-2.0-0 libhidapi-hidraw0 libudev1 libcurl4 libpng16-16 libjpeg62-turbo libc6 libstdc++6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends does not name $library"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './postinst' || fail "the package has no postinst"
dpkg-deb -I "$deb" postinst | grep -q 'udevadm trigger' || fail "postinst does not trigger udev"

echo "== lintian"
lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian" || true
if grep -q '^E:' "$work/lintian"; then fail "lintian reports errors"; fi
# The programs are built with the distribution's hardening flags.
if grep -Eq 'hardening-no-(bindnow|fortify-functions|relro|pie)' "$work/lintian"; then
  fail "lintian finds a program without the hardening flags"
fi

echo "== the unpacked program starts"
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/torq-customizer"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/home/state" \
  XDG_CONFIG_HOME="$work/home/config"
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 number <&"$displayfd" || fail "Xvfb did not start"
export DISPLAY=":$number"
"$program" >"$work/first.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --classname "^$app_id\$" | head -1) || fail "no window of class $app_id"
xprop -id "$window" WM_CLASS | grep -q "\"$app_id\", \"$app_id\"" || fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
title=$(xdotool getwindowname "$window")
[[ "$title" == "Torq Customizer v"* ]] || fail "window title '$title'"
# Until its first frame the window is black; the waiting screen is not one colour.
drawn=""
for _ in $(seq 1 100); do
  import -window "$window" "$work/window.png" 2>/dev/null || true
  if [[ -f "$work/window.png" ]] && (($(convert "$work/window.png" -format '%k' info:) > 16)); then
    drawn=yes
    break
  fi
  sleep 0.2
done
[[ -n "$drawn" ]] || fail "the window never showed a frame"
kill -0 "$app_pid" || fail "the program ended: $(cat "$work/first.log")"

# A second start while the first runs: no display for its message box, so it cannot wait on
# a click; it must say so and end at once with status 1.
status=0
DISPLAY= timeout 30 "$program" >"$work/second.log" 2>&1 || status=$?
((status == 1)) || fail "the second start ended with $status: $(cat "$work/second.log")"
grep -q "already running" "$work/second.log" || fail "the second start did not say so: $(cat "$work/second.log")"
kill -0 "$app_pid" || fail "the first copy ended when the second started"
echo "first frame drawn; the second start said: $(head -1 "$work/second.log")"
echo "package checks passed"

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Torq Customizer needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  clang-14 libclang-rt-14-dev            # libFuzzer and the sanitizer runtimes
  clang-format-14 clang-tidy-14          # the style check (scripts/check-style.sh)
  libsdl2-dev                            # window, input, software renderer
  libx11-dev                             # the first-frame benchmark reads the virtual screen
  libhidapi-dev libudev-dev              # controller I/O and hot-plug
  umockdev libumockdev-dev               # the real hidraw backend and udev monitor under test
  libcurl4-openssl-dev                   # settings document
  libpng-dev libjpeg62-turbo-dev zlib1g-dev  # picture decoding
  libfreetype-dev fonts-open-sans        # build-time font rendering
  librsvg2-bin                           # build-time SVG rendering
  fontconfig
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick         # real-window tests and screenshots
  openbox                                # a desktop that moves the window by its drag area
  x11-utils                              # xprop: the window class of the installed program
  scdoc                                  # build-time manual page
  dpkg-dev file                          # cpack -G DEB: dpkg-shlibdeps finds the package's dependencies
  desktop-file-utils appstream lintian   # validators of the desktop entry, the metainfo and the package
  zenity                                 # file dialogs and message boxes on X11
  xdg-utils                              # xdg-open: the support and download pages in the browser
  python3 python3-jsonschema             # the torqctl JSON contract test
  fonts-paratype                         # PT Sans: build-time rendering of the two interface fonts
  libcli11-dev nlohmann-json3-dev        # torqctl: command line and JSON
  g++-mingw-w64-x86-64-posix             # the Windows build (std::thread needs the posix threads)
  wine wine64                            # the Windows build's tests
  nsis zip                               # the Windows installer and the portable zip
)

# The Windows installer is a 32-bit program (NSIS makes no other), which Wine runs with its
# 32-bit half from the i386 architecture.
i386_packages=(wine32:i386)

missing=()
for p in "${packages[@]}" "${i386_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Runs one scenario script on the Linux build's torq-demo and on the Windows build's under
# Wine, each in a folder of its own, and fails unless both leave the same flash byte for byte
# and the same pixels in every screenshot the script takes.
#   compare_scenario.sh LINUX_DEMO WINDOWS_DEMO SCRIPT WORK_DIR
set -euo pipefail
linux_demo=$1 windows_demo=$2 script=$3 work=$4
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
(cd "$work/linux" && "$linux_demo" --headless --script "$script" --transcript transcript.jsonl \
  --flash-out flash.bin --state-dir state)
(cd "$work/windows" && wine "$windows_demo" --headless --script "$script" --transcript transcript.jsonl \
  --flash-out flash.bin --state-dir state)
cmp "$work/linux/flash.bin" "$work/windows/flash.bin"
echo "flash: the same $(stat -c %s "$work/linux/flash.bin") bytes"
shopt -s nullglob
for picture in "$work"/linux/*.png; do
  name=$(basename "$picture")
  differing=$(compare -metric AE "$picture" "$work/windows/$name" null: 2>&1 || true)
  if [[ "$differing" != "0" ]]; then
    echo "$name: $differing pixels differ"
    exit 1
  fi
  echo "$name: the same pixels"
done

#!/usr/bin/env bash
# Fails on a source file that is not formatted as .clang-format says, or on a warning of the
# checks .clang-tidy opts in to. Usage: check-style.sh BUILD_DIR (a configured build, for its
# compile_commands.json) [JOBS].
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check-style.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
printf '%s\0' "${sources[@]}" | xargs -0 -n 40 -P "$jobs" clang-format-14 --dry-run -Werror

# clang-tidy runs on every source file the build compiles (headers through them), the
# generated ones aside.
mapfile -t units < <(git ls-files '*.cpp' | grep -v '^tests/data/')
echo "clang-tidy: ${#units[@]} files"
run-clang-tidy-14 -p "$build" -quiet -j "$jobs" "${units[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u | head -100
  echo "clang-tidy: failed (the whole log is $build/clang-tidy.log)"
  exit 1
}
echo "clang-tidy: clean"

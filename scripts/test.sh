#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build and the style check
# (clang-format, clang-tidy), the Windows build under Wine, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, again under ThreadSanitizer, and a short run
# of every fuzz target. The last line sums up all stages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export SDL_AUDIODRIVER=dummy

passed=0
failed=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs ctest with the given arguments, shows its output, and adds its counts to the totals.
# A failing stage stops the run (after its own summary has been shown).
run_ctest() {
  local log="$logs/ctest-$RANDOM.log" status=0
  ctest "$@" 2>&1 | tee "$log" || status=$?
  local summary
  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [[ -n "$summary" ]]; then
    local total bad
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  if ((status != 0)) || [[ -z "$summary" ]]; then
    echo "total: $passed passed, $((failed > 0 ? failed : 1)) failed"
    exit 1
  fi
}

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# The programs carry the distribution's hardening flags (PIE, RELRO, BIND_NOW, the stack
# protector, _FORTIFY_SOURCE): readelf on the built binaries.
bash scripts/check-hardening.sh build/torq-customizer build/torqctl build/torq-demo
run_ctest --test-dir build -j "$jobs" --timeout 600

echo "== style: clang-format and clang-tidy"
# Every source file as .clang-format writes it, and no finding of the checks .clang-tidy
# opts in to (over the normal build's compile commands).
if bash scripts/check-style.sh build "$jobs"; then
  passed=$((passed + 1))
else
  echo "total: $passed passed, $((failed + 1)) failed"
  exit 1
fi

echo "== Windows build under Wine"
# The cross build takes its build-time tools from the normal build above. Wine runs in a
# prefix of the stage's own, without a display; its server is stopped at the end.
cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORQ_HOST_BUILD_DIR=build -DTORQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-windows -j "$jobs"
(
  export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wineboot -i >/dev/null 2>&1
  run_ctest --test-dir build-windows -j "$jobs" --timeout 600
  # The installer: installs, starts to its first frame on a virtual display, uninstalls.
  (cd build-windows && cpack >/dev/null)
  if bash tests/windows/check_installer.sh "$PWD/build-windows/torq-customizer-1.2-setup.exe" \
    "$PWD/build-windows/installer-check"; then
    passed=$((passed + 1))
  else
    echo "total: $passed passed, $((failed + 1)) failed"
    exit 1
  fi
  echo "passed=$passed failed=$failed" >"$logs/windows-counts"
) || exit 1
eval "$(sed -E 's/^passed=([0-9]+) failed=([0-9]+)$/passed=\1; failed=\2/' "$logs/windows-counts")"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORQ_SANITIZE=ON -DTORQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# The fault matrix runs in the normal build only: its cells run torq-demo several times
# each, the firmware cells about 170 s apiece under AddressSanitizer (542 s of 15 cores for
# the whole matrix), which would take most of an hour on a small CI machine; the code its
# runs go through is the code every other runner, firmware and writer test here drives.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_ctest --test-dir build-asan -j "$jobs" --timeout 900 -E '^Cells/FaultMatrix\.'

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORQ_TSAN=ON -DTORQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs"
# Every test but two groups, by name:
# - the fault matrix: each of its cells runs torq-demo three or four times, a firmware
#   update among them moving 4095 chunks through the instrumented program, so a cell takes
#   four minutes under ThreadSanitizer, beyond the bound on wall time the cell itself
#   checks, and the 102 cells would take half an hour of CI. The threads its runs use are
#   the ones the runner, firmware and update tests drive here.
# - the hidapi backend under umockdev: umockdev's preload library stands in front of the
#   sanitizer's runtime and answers the hidraw system calls from its own threads through
#   GLib and libudev, which are not instrumented, so ThreadSanitizer sees their memory
#   change hands without the synchronisation and reports races inside those libraries.
TSAN_OPTIONS=halt_on_error=1 run_ctest --test-dir build-tsan -j "$jobs" --timeout 900 -E '^(Cells/FaultMatrix|HidapiBackend)\.'

if [[ -f fuzz/CMakeLists.txt ]]; then
  echo "== fuzz targets (short run)"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORQ_FUZZ=ON \
    -DTORQ_BUILD_TESTS=OFF -DTORQ_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target torq_fuzz_targets
  for target in build-fuzz/fuzz/fuzz_*; do
    [[ -x "$target" ]] || continue
    name=$(basename "$target")
    seeds=()
    [[ -d "fuzz/corpus/$name" ]] && seeds=("fuzz/corpus/$name")
    mkdir -p "build-fuzz/corpus-run/$name"
    log="$logs/$name.log"
    if "$target" -max_total_time=20 -rss_limit_mb=2048 "build-fuzz/corpus-run/$name" "${seeds[@]}" >"$log" 2>&1; then
      echo "$name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1)"
      passed=$((passed + 1))
    else
      tail -60 "$log"
      echo "$name: FAILED"
      echo "total: $passed passed, $((failed + 1)) failed"
      exit 1
    fi
  done
fi
echo "total: $passed passed, $failed failed"

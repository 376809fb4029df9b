#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build, then the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export SDL_AUDIODRIVER=dummy

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 600

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORQ_SANITIZE=ON -DTORQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 900

echo "== ThreadSanitizer (threaded tests)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORQ_TSAN=ON -DTORQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" --timeout 900 -R 'Threaded'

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
    "$target" -max_total_time=20 -rss_limit_mb=2048 "build-fuzz/corpus-run/$name" "${seeds[@]}"
  done
fi
echo "all test stages passed"

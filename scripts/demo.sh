#!/usr/bin/env bash
# Installs what is missing, builds, and opens Torq Customizer with a virtual controller
# plugged in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target torq-demo
exec ./build/torq-demo "$@"

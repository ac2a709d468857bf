#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON
./scripts/install-npm-fcs.sh --system-packages build/npm-fcs
cmake --build build
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# Installs what is needed, builds Lumora, installs the sample data folder when the data folder
# is missing, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF
cmake --build build
./scripts/install-data.sh build/data
exec ./build/src/app/lumora

#!/usr/bin/env bash
# Installs what is needed, builds Lumora, installs the sample data folder when the data folder
# is missing, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF
cmake --build build
docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || echo "$HOME/Documents")
if [ ! -d "$docs/Lumora" ] && [ -d build/data ]; then
  mkdir -p "$docs"
  cp -r build/data "$docs/Lumora"
  echo "Installed the sample data folder into $docs/Lumora"
fi
exec ./build/src/app/lumora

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
  rm -rf "$docs/Lumora/CDDB"
  echo "Installed the sample data folder into $docs/Lumora"
fi
# The CD-antigen database has a folder of its own beside the data folder.
if [ ! -d "$docs/CDDB" ] && [ -d build/data/CDDB ]; then
  mkdir -p "$docs"
  cp -r build/data/CDDB "$docs/CDDB"
  echo "Installed the CD-antigen database into $docs/CDDB"
fi
exec ./build/src/app/lumora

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
# The manual and the probe dictionary belong to the program: a data folder installed by an older
# build receives them when they are missing.
for part in Manual ISAC; do
  if [ -d "$docs/Lumora" ] && [ ! -e "$docs/Lumora/$part" ] && [ -d "build/data/$part" ]; then
    cp -r "build/data/$part" "$docs/Lumora/$part"
    echo "Installed $part into $docs/Lumora"
  fi
done
# The CD-antigen database has a folder of its own beside the data folder.
if [ ! -d "$docs/CDDB" ] && [ -d build/data/CDDB ]; then
  mkdir -p "$docs"
  cp -r build/data/CDDB "$docs/CDDB"
  echo "Installed the CD-antigen database into $docs/CDDB"
fi
exec ./build/src/app/lumora

#!/usr/bin/env bash
# Installs what is needed, builds Lumora, installs the sample data folder when the data folder
# is missing, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF
cmake --build build
# The Documents folder as the program finds it: the user-dirs file's entry when it names one, else
# $HOME/Documents (xdg-user-dir would answer $HOME itself when nothing is configured).
docs="$HOME/Documents"
userdirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
if [ -f "$userdirs" ]; then
  entry=$(sed -n 's/^XDG_DOCUMENTS_DIR="\(.*\)"$/\1/p' "$userdirs" | tail -n 1)
  entry="${entry/#\$HOME/$HOME}"
  case "$entry" in
    /?*) docs="${entry%/}" ;;
  esac
fi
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

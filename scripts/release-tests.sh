#!/usr/bin/env bash
# Builds the program and its tests as a Release build (-O3) in build-release/ and runs the whole
# test suite there, so a result that changes with the optimiser fails CI as well.
#
#   scripts/release-tests.sh [ctest arguments ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-release

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-/work/.ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=ON \
    -DLUMORA_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
jobs=${BUILD_JOBS:-$(nproc)}
cmake --build "$build" -j"$jobs"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${TEST_JOBS:-$jobs}" "$@"

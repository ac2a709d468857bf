#!/usr/bin/env bash
# Builds the program and its tests with clang, AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite once under them. The build folder is build-fuzz/, the one
# scripts/fuzz.sh uses: the libraries are built once for both.
#
#   scripts/sanitize-tests.sh [ctest arguments ...]
#
# Undefined behaviour stops the test at once. Leaks are reported, except the ones listed in
# scripts/lsan.supp (allocations that Qt and the system libraries keep for the whole process).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-fuzz

export CCACHE_DIR=${CCACHE_DIR:-/work/.ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMORA_BUILD_FUZZ=ON -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=OFF "${launcher[@]}" \
    >/dev/null
jobs=${BUILD_JOBS:-$(nproc)}
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The help window's test runs the embedded browser, whose own code trips the checker
# (new-delete-type-mismatch inside the browser engine); the window-frame test runs on the X
# platform plugin, whose D-Bus and unloaded modules keep memory the leak checker cannot name for
# a suppression. Both run in the normal test command; the placing code runs offscreen here too.
ctest --output-on-failure -j"${TEST_JOBS:-$jobs}" -E '^(help_browser|window_frames)$' "$@"

#!/usr/bin/env bash
# Fails when a C++ file under src, tests, bench, tools or fuzz differs from what clang-format makes
# of it with the repository's .clang-format. Fix with: clang-format -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
[ -n "$files" ] || exit 0
echo "$files" | xargs clang-format --dry-run -Werror

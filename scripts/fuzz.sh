#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-fuzz/, apart from the main build) and runs each for a given time on its seed corpus.
#
#   scripts/fuzz.sh [--seeds] [seconds per target] [target ...]
#
# Default: 180 s for every target, one after the other (FUZZ_JOBS=n runs n at once). A single
# input may take at most 1 GB and 5 s; a target's own options (its largest input) are in the
# table target_options below. New inputs go to build-fuzz/corpus/<target>, findings to
# build-fuzz/findings/<target>/; the seeds in fuzz/corpus/<target> are only read, with the
# dictionary fuzz/<target>.dict where there is one. TMPDIR is a folder in /dev/shm when that
# exists (FUZZ_KEEP_TMPDIR=1 keeps yours).
# --seeds first writes the seeds of the project's own writers into fuzz/corpus: a seed replaces
# the file of its name, other files there stay.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-fuzz

seeds=0
if [[ ${1:-} == --seeds ]]; then
    seeds=1
    shift
fi
seconds=${1:-180}
shift || true
jobs=${FUZZ_JOBS:-1}

export CCACHE_DIR=${CCACHE_DIR:-/work/.ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The tests are configured too (scripts/sanitize-tests.sh runs them in this folder) but only
# the fuzz targets are built here.
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_BUILD_FUZZ=ON -DLUMORA_BUILD_TESTS=ON \
        -DLUMORA_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build "$build" -j"${BUILD_JOBS:-3}" --target lumora_fuzz seed_maker

if ((seeds)); then
    # Made apart first, so a failed run leaves fuzz/corpus as it was.
    made=$(mktemp -d "$build/seeds.XXXXXX")
    trap 'rm -rf "$made"' EXIT
    "$build/fuzz/seed_maker" "$made" "$root"
    mkdir -p fuzz/corpus
    cp -R "$made/." fuzz/corpus/
    rm -rf "$made"
    trap - EXIT
fi

# Targets that save on every input work in TMPDIR: in a memory-backed folder their runs are
# not held up by the disk's flushes (tens of times faster for the settings-file target).
if [[ -z ${FUZZ_KEEP_TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
    TMPDIR=$(mktemp -d /dev/shm/lumora-fuzz.XXXXXX)
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi

# libFuzzer options of single targets. Settings and instrument files are a few hundred bytes to
# a few KB: larger inputs only slow each run (every key is read, and the settings target stores
# the whole file on each edit) without reaching new code.
declare -A target_options=(
    [fuzz_ini_file]="-max_len=4096"
    [fuzz_instrument_file]="-max_len=4096"
)

targets=("$@")
if ((${#targets[@]} == 0)); then
    for f in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$f" .cpp)")
    done
fi

# Leaks are left to the test suite: Qt keeps some allocations for the whole process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

run_one() {
    local t=$1
    local work=$build/corpus/$t findings=$build/findings/$t log=$build/logs/$t.log
    mkdir -p "$work" "$findings" "$(dirname "$log")" "fuzz/corpus/$t"
    local status=0 dict=() own=()
    # The words of a text format, where the target has them.
    [[ -f fuzz/$t.dict ]] && dict=(-dict="fuzz/$t.dict")
    read -ra own <<<"${target_options[$t]:-}"
    "$build/fuzz/$t" "$work" "fuzz/corpus/$t" "${dict[@]}" "${own[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=5 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if ((status == 0)); then
        echo "$t: ${runs:-?} runs in ${seconds} s, no finding"
    else
        echo "$t: FINDING after ${runs:-?} runs (exit $status), see $log and $findings"
    fi
    return $status
}

failed=0
pids=()
for t in "${targets[@]}"; do
    if ((jobs > 1)); then
        run_one "$t" &
        pids+=($!)
        while (($(jobs -rp | wc -l) >= jobs)); do sleep 1; done
    else
        run_one "$t" || failed=1
    fi
done
for p in "${pids[@]}"; do
    wait "$p" || failed=1
done
exit $failed

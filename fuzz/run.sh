#!/bin/sh
# Bounded fuzzing sessions: builds the fuzzers (clang, libFuzzer, ASan, UBSan) in build-fuzz
# and runs every harness for SECONDS (default 40), JOBS (default 2) at a time, each starting
# from its kept corpus fuzz/corpus/<name> plus a working copy in build-fuzz/corpus/<name>.
# What a session finds that covers new ground is merged into fuzz/corpus/<name> (commit it:
# the kept corpus grows from run to run). A crash, leak, hang, sanitizer report or failed
# check is written to fuzz/regressions/<name>/ (commit it: the test FuzzRegressions of
# tests/fuzz replays every file there in the normal build) and the script fails.
#   fuzz/run.sh [SECONDS] [HARNESS...]      (FUZZ_MINIMIZE=1: shrink each kept corpus first)
# Nine harnesses at 40 seconds, two at a time, take about four minutes after the build.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_LIMIT=${1:-40}
[ $# -gt 0 ] && shift
ONLY="$*"
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
JOBS=${JOBS:-2}
LOGS=$BUILD/logs

# One line per harness: its name, the longest input, and seed folders besides its corpus.
harnesses() {
    cat <<'LIST'
analyzer  16384 tests/analyzer/fixtures tests/e2e/fixtures examples
multifile 16384
checker   8192
config    4096
acadfiles 4096
keyscript 1024
dospath   300
command   512
final_diff 256
LIST
}

launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    $launcher >/dev/null
cmake --build "$BUILD" -j "$JOBS"
mkdir -p "$LOGS"
# The harnesses write their files into a sandbox below TMPDIR: in memory they run many times
# faster than on the disk (the key-script harness renames its file at every step).
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then FUZZ_TMPDIR=/dev/shm; fi
if [ -n "${FUZZ_TMPDIR:-}" ]; then export TMPDIR="$FUZZ_TMPDIR"; fi

# Sessions only ever add to a kept corpus. FUZZ_MINIMIZE=1 first replaces it by the smallest
# set of its inputs that covers as much (now and then, before committing a corpus).
minimize() {
    fresh=$BUILD/minimized/$1
    rm -rf "$fresh"
    mkdir -p "$fresh"
    if "$BUILD/fuzz_$1" -merge=1 -timeout=20 -rss_limit_mb=2048 -max_len="$2" "$fresh" "$3" \
        >>"$4" 2>&1 && [ -n "$(ls "$fresh")" ]; then
        find "$3" -type f -delete
        cp "$fresh"/* "$3"/
    fi
}

# Flags of a harness beyond the common ones: the final passes' harness decodes a program from
# the whole input, so full-length inputs are tried from the start.
extraFlags() {
    case "$1" in
        final_diff) echo "-len_control=0" ;;
    esac
}

# Runs one harness, then merges its working corpus into the kept one. The fuzzers work in a
# sandbox folder of their own, so every path given to them is absolute.
run_one() {
    name=$1 maxlen=$2
    shift 2
    kept=$ROOT/fuzz/corpus/$name work=$BUILD/corpus/$name found=$ROOT/fuzz/regressions/$name
    log=$LOGS/$name.log
    mkdir -p "$kept" "$work" "$found"
    seeds=""
    for d in "$@"; do
        if [ -d "$ROOT/$d" ]; then seeds="$seeds $ROOT/$d"; fi
    done
    rm -f "$LOGS/$name.failed"
    : >"$log"
    if [ "${FUZZ_MINIMIZE:-0}" = 1 ]; then minimize "$name" "$maxlen" "$kept" "$log"; fi
    # The working corpus comes first: libFuzzer adds what it finds there, never to the seeds.
    # shellcheck disable=SC2086
    "$BUILD/fuzz_$name" "$work" "$kept" $seeds -max_total_time="$SECONDS_LIMIT" -timeout=20 \
        -rss_limit_mb=2048 -max_len="$maxlen" -print_final_stats=1 $(extraFlags "$name") \
        -artifact_prefix="$found/" >>"$log" 2>&1 || touch "$LOGS/$name.failed"
    "$BUILD/fuzz_$name" -merge=1 -timeout=20 -rss_limit_mb=2048 -max_len="$maxlen" \
        "$kept" "$work" >>"$log" 2>&1 || touch "$LOGS/$name.failed"
}

running=0
names=""
while read -r name maxlen seedDirs; do
    if [ -n "$ONLY" ] && ! echo " $ONLY " | grep -q " $name "; then continue; fi
    names="$names $name"
    # shellcheck disable=SC2086
    run_one "$name" "$maxlen" $seedDirs &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        wait
        running=0
    fi
done <<EOF_LIST
$(harnesses)
EOF_LIST
wait

failed=0
for name in $names; do
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$LOGS/$name.log" | grep -o '[0-9]*$' || true)
    kept=$(find "$ROOT/fuzz/corpus/$name" -type f | wc -l)
    if [ -e "$LOGS/$name.failed" ]; then
        failed=1
        echo "fuzz $name: FAILED after ${runs:-?} runs; see fuzz/regressions/$name and $LOGS/$name.log:"
        grep -A 12 -E 'FUZZ CHECK FAILED|ERROR: |runtime error|SUMMARY' "$LOGS/$name.log" | head -n 40
    else
        echo "fuzz $name: ${runs:-?} runs, $kept inputs in fuzz/corpus/$name"
    fi
done
exit "$failed"

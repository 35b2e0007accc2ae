#!/bin/sh
# A bounded fuzzing session of MIRNAN: builds the fuzzer (clang, libFuzzer, ASan, UBSan) in
# build-fuzz and runs it for SECONDS (default 60) over the seed corpus: the analyzer's and the
# checker's test fixtures, the examples, and every input that once crashed. A new crash,
# leak, hang or sanitizer report is written into fuzz/regressions/ (commit it: the
# regression test of tests/analyzer runs every file there) and the script fails.
#   fuzz/run.sh [SECONDS]
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_LIMIT=${1:-60}
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
JOBS=${JOBS:-$(nproc)}
cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target fuzz_analyzer -j "$JOBS"
mkdir -p "$BUILD/corpus"
seeds=""
for d in tests/analyzer/fixtures tests/e2e/fixtures examples fuzz/regressions; do
    if [ -d "$d" ]; then seeds="$seeds $ROOT/$d"; fi
done
# The fuzzer works in a sandbox folder of its own, so every path here is absolute. The work
# corpus comes first: libFuzzer adds what it finds there, never to the seeds.
# shellcheck disable=SC2086
"$BUILD/fuzz_analyzer" "$BUILD/corpus" $seeds \
    -max_total_time="$SECONDS_LIMIT" -timeout=20 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$ROOT/fuzz/regressions/"
# The indexed final analysis against the literal one, on programs decoded from the input
# (fuzz_final_diff.cpp): a difference is kept in fuzz/regressions/final_diff/.
cmake --build "$BUILD" --target fuzz_final_diff -j "$JOBS"
mkdir -p "$BUILD/corpus-final_diff" "$ROOT/fuzz/regressions/final_diff"
"$BUILD/fuzz_final_diff" "$BUILD/corpus-final_diff" "$ROOT/fuzz/corpus/final_diff" \
    -max_total_time="$SECONDS_LIMIT" -timeout=20 -rss_limit_mb=2048 -max_len=256 -len_control=0 \
    -print_final_stats=1 -artifact_prefix="$ROOT/fuzz/regressions/final_diff/"

#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each for
# a bounded time, starting from a generated seed corpus. A crash, leak, sanitizer report,
# hang or broken invariant fails the run; the input is kept under $BUILD_DIR/findings/.
#   fuzz/run.sh [seconds [target...]]   default 60 seconds for each of: picture settings fits
#                                       ser exif
# FUZZ_JOBS=N runs up to N targets at once, each logging to $BUILD_DIR/fuzz-<target>.log.
# On a shared machine: FUZZ_JOBS=4 nice -n 19 fuzz/run.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-60}
BUILD_DIR=${BUILD_DIR_FUZZ:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
ALL_TARGETS=(picture settings fits ser exif)
TARGETS=("${@:2}")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")
# Inputs up to this many bytes: a settings value can be longer than the 2047 characters kept.
declare -A MAX_LEN=([picture]=0 [settings]=8192 [fits]=0 [ser]=0 [exif]=0) # 0: libFuzzer's own

cmake -S . -B "$BUILD_DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_FUZZ=ON -DORVALIS_SANITIZE=ON -DBUILD_TESTING=OFF
for target in "${TARGETS[@]}"; do
    cmake --build "$BUILD_DIR" -j "$JOBS" --target "fuzz_$target" "fuzz_${target}_seeds"
done

# Pictures beyond 4 megapixels are refused by the decoder here, so the run spends its time
# on the pipeline's logic rather than on filling huge buffers; any width or height up to
# the decoder's own limits still reaches it. One thread keeps the machine shared.
export OPENCV_IO_MAX_IMAGE_PIXELS=$((1 << 22))
export OPENCV_FOR_THREADS_NUM=1
export OPENCV_LOG_LEVEL=ERROR
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/sanitize/lsan.supp:print_suppressions=0

FUZZ_JOBS=${FUZZ_JOBS:-1}

# One target: its seeds written afresh, its corpus kept between runs.
run_target() {
    local target=$1
    local seeds=$BUILD_DIR/seeds/$target corpus=$BUILD_DIR/corpus/$target
    local findings=$BUILD_DIR/findings
    rm -rf "$seeds"
    mkdir -p "$corpus" "$findings"
    "$BUILD_DIR/fuzz/fuzz_${target}_seeds" "$seeds"
    echo "== fuzz_$target for ${SECONDS_PER_TARGET} s"
    "$BUILD_DIR/fuzz/fuzz_$target" "$corpus" "$seeds" -max_total_time="$SECONDS_PER_TARGET" \
        -timeout=30 -rss_limit_mb=2048 -max_len="${MAX_LEN[$target]}" -print_final_stats=1 \
        -artifact_prefix="$findings/$target-"
}

failed=()
if [ "$FUZZ_JOBS" -le 1 ]; then
    for target in "${TARGETS[@]}"; do
        run_target "$target" || failed+=("$target")
    done
else
    for target in "${TARGETS[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$FUZZ_JOBS" ]; do wait -n || true; done
        (if run_target "$target"; then status=0; else status=1; fi
            echo "$status" >"$BUILD_DIR/fuzz-$target.status") \
            >"$BUILD_DIR/fuzz-$target.log" 2>&1 &
    done
    wait
    for target in "${TARGETS[@]}"; do
        [ "$(cat "$BUILD_DIR/fuzz-$target.status")" = 0 ] || failed+=("$target")
    done
fi

if [ ${#failed[@]} -ne 0 ]; then
    echo "Fuzzing found failures in: ${failed[*]} (inputs in $BUILD_DIR/findings/)"
    exit 1
fi
echo "Every fuzz target ran clean."

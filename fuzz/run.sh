#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz and runs both side by side for a bounded time.
#
#   fuzz/run.sh [SECONDS]        seconds per target (default 60)
#   DOTRUN_FUZZ_SECONDS=N        the same, for scripts/test.sh
#
# Each run starts from the seed corpus in fuzz/corpus/TARGET and keeps what it
# finds in build-fuzz/corpus/TARGET for the next run. An input that crashes,
# hangs (over 5 s) or breaks a check is saved in build-fuzz/artifacts/TARGET/;
# once the bug is mended, copy it into tests/hardening/cases/TARGET/ so the
# regression test runs it from then on.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

ensure_packages cmake ninja-build clang libclang-rt-14-dev

seconds="${1:-${DOTRUN_FUZZ_SECONDS:-60}}"
dir="$ROOT/build-fuzz"

cmake -S "$ROOT/fuzz" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j "$JOBS"

run_target() {
    local target="$1"
    shift
    mkdir -p "$dir/corpus/$target" "$dir/artifacts/$target"
    "$dir/${target}_fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -artifact_prefix="$dir/artifacts/$target/" -print_final_stats=1 "$@" \
        "$dir/corpus/$target" "$ROOT/fuzz/corpus/$target" >"$dir/$target.log" 2>&1
}

log "fuzzing the level file and the score file, ${seconds} s each"
pids=()
run_target level -max_len=8192 -dict="$ROOT/fuzz/level.dict" & pids+=($!)
run_target scores -max_len=4096 -dict="$ROOT/fuzz/scores.dict" & pids+=($!)

failed=0
for k in 0 1; do
    target=$([ "$k" = 0 ] && echo level || echo scores)
    if wait "${pids[$k]}"; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$dir/$target.log" | sed "s|^|$target: |" >&2 || true
    else
        failed=1
        log "fuzz target $target FAILED; the end of its log ($dir/$target.log):"
        tail -n 40 "$dir/$target.log" >&2
        ls -1 "$dir/artifacts/$target/" >&2 || true
    fi
done
[ "$failed" = 0 ] || exit 1
log "fuzzing found nothing"

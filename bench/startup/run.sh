#!/usr/bin/env bash
# Start-up to the painted name prompt, RUNS times, in a private X session,
# for this build and, with --before, for an older build of the same
# benchmark; prints every run and the medians.
#
#   bench/startup/run.sh [BUILD_DIR] [--before OLD_BUILD_DIR] [RUNS]
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/bench/builds.sh" "$@"
set -- "${BENCH_ARGS[@]}"
RUNS="${1:-15}"
source "$ROOT/tests/xvfb/xsession.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-startup.XXXXXX")"
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime"
for _ in $(seq "$RUNS"); do
    for b in "${builds[@]}"; do  # alternating, so both see the same machine
        dir=$BUILD
        shm=0
        [ "$b" = before ] && dir=$BEFORE && shm=1
        env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DOTRUN_BENCH_MITSHM=$shm \
            DOTRUN_T0="$(date +%s%N)" "$dir/bin/bench_startup" | sed "s/^/$b /" | tee -a "$WORK/all"
    done
done
echo
for b in "${builds[@]}"; do
    printf '%-6s median:' "$b"
    for field in 3 5 7 9 11 13; do
        name=$(grep "^$b " "$WORK/all" | head -1 | awk -v f=$((field - 1)) '{ print $(f + 1) }')
        med=$(grep "^$b " "$WORK/all" | awk -v f=$((field + 1)) '{ print $f }' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
        printf ' %s %s' "$name" "$med"
    done
    echo
done

#!/usr/bin/env bash
# An hour of play through dotrun-replay (virtual clock, offscreen), on the
# full-repaint path (DOTRUN_FULL_REPAINT=1) and on the recorded one, each
# run REPEATS times; prints the wall time of every run and the draw count,
# the median and range of each path, and both against 36,000 memcpys of a
# frame-sized buffer (440 x 360 x 4 bytes, timed by bench_draw in the same
# build). A replay that only starts the game (the same first lines, no wait)
# is timed too: the hour less that is the ticks, the draws and the reading
# of the script.
#
#   bench/replay/run.sh [BUILD_DIR] [--before OLD_BUILD_DIR] [REPEATS]
#
# With --before, every run of this build follows one of the older build's,
# so both see the same machine, and both are reported.
#
# The maze is the pellet replay's: the ghosts cannot leave their house, so
# the game runs the whole hour at 100 ms a tick (36,000 ticks).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/bench/builds.sh" "$@"
set -- "${BENCH_ARGS[@]}"
REPEATS="${1:-5}"
for b in "${builds[@]}"; do
    dir=$BUILD
    [ "$b" = before ] && dir=$BEFORE
    if [ ! -x "$dir/bin/dotrun-replay" ]; then
        echo "no tool at $dir/bin/dotrun-replay; build it first: cmake --build $dir --target dotrun-replay" >&2
        exit 1
    fi
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-hour.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
python3 - "$WORK/hour.replay" "$WORK/start.replay" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w") as f:
    f.write("rand 0.25 0.25 0.25 0.25\nname Bench\nkey F2\n")
    for _ in range(400):
        f.write("rand " + " ".join("%.3f" % (random.random() * 0.998) for _ in range(50)) + "\n")
    f.write("key Up\nwait 3600000\ndump\n")
with open(sys.argv[2], "w") as f:
    f.write("rand 0.25 0.25 0.25 0.25\nname Bench\nkey F2\nkey Up\ndump\n")
PY

# run BUILD PATH SCRIPT: one run; prints its wall time in seconds and, for
# the hour, the draw count
run() {
    local dir=$1 path=$2 script=$3 full=0
    [ "$path" = full ] && full=1
    rm -rf "$WORK/dir" && mkdir "$WORK/dir" && cp "$ROOT/tests/replay/pellet/map.dat" "$WORK/dir/"
    local start end
    start=$(date +%s.%N)
    QT_QPA_PLATFORM=offscreen DOTRUN_FULL_REPAINT=$full "$dir/bin/dotrun-replay" "$WORK/dir" <"$WORK/$script.replay" \
        >"$WORK/out"
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

for path in full recorded start; do
    for b in "${builds[@]}"; do : >"$WORK/$b.$path.times"; done
    for _ in $(seq "$REPEATS"); do
        for b in "${builds[@]}"; do
            dir=$BUILD
            [ "$b" = before ] && dir=$BEFORE
            if [ "$path" = start ]; then
                seconds=$(run "$dir" recorded start)
                printf '%-6s %-9s %6.3f s\n' "$b" "$path" "$seconds"
            else
                seconds=$(run "$dir" "$path" hour)
                draws=$(grep -o 'draws[ =:]*[0-9]*' "$WORK/out" | head -1 | tr -dc '0-9')
                printf '%-6s %-9s %6.3f s  draws %s\n' "$b" "$path" "$seconds" "$draws"
            fi
            echo "$seconds" >>"$WORK/$b.$path.times"
        done
    done
done

median() { sort -n "$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
range() { sort -n "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f-%.3f", lo, hi }'; }
memcpy_ns=""
if [ -x "$BUILD/bin/bench_draw" ]; then
    memcpy_ns=$("$BUILD/bin/bench_draw" --benchmark_filter=BM_memcpy --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true 2>/dev/null |
        sed 's/\x1b\[[0-9;]*m//g' | awk '$1 == "BM_memcpy_median" { print $2 }')
fi
echo
for b in "${builds[@]}"; do
    for path in full recorded; do
        m=$(median "$WORK/$b.$path.times")
        printf '%-6s %-9s median %6.3f s (%s)' "$b" "$path" "$m" "$(range "$WORK/$b.$path.times")"
        if [ -n "$memcpy_ns" ]; then
            printf ' = %.3f x 36,000 memcpys (%.1f us each)' \
                "$(echo "$m / ($memcpy_ns * 36000 / 1000000000)" | bc -l)" "$(echo "$memcpy_ns / 1000" | bc -l)"
        fi
        echo
    done
    s=$(median "$WORK/$b.start.times")
    r=$(median "$WORK/$b.recorded.times")
    printf '%-6s start     median %6.3f s (%s); recorded hour less start: %.3f s\n' "$b" "$s" \
        "$(range "$WORK/$b.start.times")" "$(echo "$r - $s" | bc -l)"
done

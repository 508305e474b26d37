#!/usr/bin/env bash
# An hour of play through dotrun-replay (virtual clock, offscreen), on the
# full-repaint path (DOTRUN_FULL_REPAINT=1) and on the recorded one, each
# run REPEATS times; prints the wall time of every run and the draw count,
# the median of each path, and both against 36,000 memcpys of a frame-sized
# buffer (440 x 360 x 4 bytes, timed by bench_draw in the same build).
#
#   bench/replay/run.sh [BUILD_DIR] [REPEATS]
#
# The maze is the pellet replay's: the ghosts cannot leave their house, so
# the game runs the whole hour at 100 ms a tick (36,000 ticks).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
REPEATS="${2:-5}"
TOOL="$BUILD/bin/dotrun-replay"
if [ ! -x "$TOOL" ]; then
    echo "no tool at $TOOL; build it first: cmake --build $BUILD --target dotrun-replay" >&2
    exit 1
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-hour.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
python3 - "$WORK/hour.replay" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w") as f:
    f.write("rand 0.25 0.25 0.25 0.25\nname Bench\nkey F2\n")
    for _ in range(400):
        f.write("rand " + " ".join("%.3f" % (random.random() * 0.998) for _ in range(50)) + "\n")
    f.write("key Up\nwait 3600000\ndump\n")
PY

for path in full recorded; do
    full=0
    [ "$path" = full ] && full=1
    : >"$WORK/$path.times"
    for _ in $(seq "$REPEATS"); do
        rm -rf "$WORK/dir" && mkdir "$WORK/dir" && cp "$ROOT/tests/replay/pellet/map.dat" "$WORK/dir/"
        start=$(date +%s.%N)
        QT_QPA_PLATFORM=offscreen DOTRUN_FULL_REPAINT=$full "$TOOL" "$WORK/dir" <"$WORK/hour.replay" >"$WORK/out"
        end=$(date +%s.%N)
        draws=$(grep -o 'draws[ =:]*[0-9]*' "$WORK/out" | head -1 | tr -dc '0-9')
        seconds=$(echo "$end - $start" | bc)
        echo "$seconds" >>"$WORK/$path.times"
        printf '%-9s %6.3f s  draws %s\n' "$path" "$seconds" "$draws"
    done
done

median() { sort -n "$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
memcpy_ns=""
if [ -x "$BUILD/bin/bench_draw" ]; then
    memcpy_ns=$("$BUILD/bin/bench_draw" --benchmark_filter=BM_memcpy --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true 2>/dev/null |
        sed 's/\x1b\[[0-9;]*m//g' | awk '$1 == "BM_memcpy_median" { print $2 }')
fi
for path in full recorded; do
    m=$(median "$WORK/$path.times")
    if [ -n "$memcpy_ns" ]; then
        printf '%-9s median %6.3f s = %.3f x 36,000 memcpys (%.1f us each)\n' "$path" "$m" \
            "$(echo "$m / ($memcpy_ns * 36000 / 1000000000)" | bc -l)" "$(echo "$memcpy_ns / 1000" | bc -l)"
    else
        printf '%-9s median %6.3f s\n' "$path" "$m"
    fi
done

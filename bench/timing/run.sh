#!/usr/bin/env bash
# Runs the built timing benchmark in a private X session (Xvfb + openbox),
# once on the window's full-repaint path (DOTRUN_FULL_REPAINT=1) and once on
# the recorded one, and compares the two at every interval.
#
#   bench/timing/run.sh [BUILD_DIR] [-- bench_timing arguments]
#
# BUILD_DIR defaults to build/ at the top of the tree; the benchmark must
# have been built there (cmake --build BUILD_DIR --target bench_timing).
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    BUILD="$(cd "$1" && pwd)"
    shift
fi
[ "${1:-}" = "--" ] && shift
BENCH="$BUILD/bin/bench_timing"
if [ ! -x "$BENCH" ]; then
    echo "no benchmark at $BENCH; build it first: cmake --build $BUILD --target bench_timing" >&2
    exit 1
fi

source "$ROOT/tests/xvfb/xsession.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-bench.XXXXXX")"
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime"
status=0
for path in full recorded; do
    full=0
    [ "$path" = full ] && full=1
    env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DOTRUN_FULL_REPAINT=$full \
        DOTRUN_XSERVER_PID="${X_PIDS[0]}" "$BENCH" "$@" 2>"$WORK/$path.steps" || status=1
    grep -v '^step ' "$WORK/$path.steps" >&2
    echo
done
echo "Recorded path against the full-repaint path (CPU ratios, recorded / full):"
echo
echo "| Timer1 interval (ms) | Deviation full | Deviation recorded | Game CPU ratio | X server CPU ratio |"
echo "|---:|---:|---:|---:|---:|"
join <(grep '^step ' "$WORK/full.steps" | cut -d' ' -f2-) <(grep '^step ' "$WORK/recorded.steps" | cut -d' ' -f2-) |
    sort -rn | awk '{ printf "| %d | %+.2f %% | %+.2f %% | %.2f | %.2f |\n", $1, $2, $5, ($3 > 0 ? $6 / $3 : 0), ($4 > 0 ? $7 / $4 : 0) }'
exit $status

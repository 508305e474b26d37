#!/usr/bin/env bash
# Runs the built timing benchmark in a private X session (Xvfb + openbox).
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
env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" "$BENCH" "$@"

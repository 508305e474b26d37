#!/usr/bin/env bash
# Runs the built timing benchmark in a private X session (Xvfb + openbox) on
# the window's full-repaint path (DOTRUN_FULL_REPAINT=1) and on the recorded
# one, and, with --before, on the recorded path of another build of the
# same benchmark (an older tree, asked only with the options it takes),
# then compares them step by step (the steps both ran).
#
#   bench/timing/run.sh [BUILD_DIR] [--before OLD_BUILD_DIR] [-- bench_timing arguments]
#
# BUILD_DIR defaults to build/ at the top of the tree; the benchmark must
# have been built there (cmake --build BUILD_DIR --target bench_timing).
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"
BEFORE=""
if [ $# -gt 0 ] && [ "$1" != "--" ] && [ "$1" != "--before" ]; then
    BUILD="$(cd "$1" && pwd)"
    shift
fi
if [ "${1:-}" = "--before" ]; then
    BEFORE="$(cd "$2" && pwd)"
    shift 2
fi
[ "${1:-}" = "--" ] && shift
for b in "$BUILD" ${BEFORE:+"$BEFORE"}; do
    if [ ! -x "$b/bin/bench_timing" ]; then
        echo "no benchmark at $b/bin/bench_timing; build it first: cmake --build $b --target bench_timing" >&2
        exit 1
    fi
done

source "$ROOT/tests/xvfb/xsession.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-bench.XXXXXX")"
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime"
status=0
run() {  # NAME BUILD FULL MITSHM [bench_timing arguments]
    local name=$1 build=$2 full=$3 shm=$4
    shift 4
    echo "== $name =="
    env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DOTRUN_FULL_REPAINT=$full DOTRUN_BENCH_MITSHM=$shm \
        DOTRUN_MAP="$ROOT/assets/map.dat" DOTRUN_XSERVER_PID="${X_PIDS[0]}" "$build/bin/bench_timing" "$@" \
        2>"$WORK/$name.steps" || status=1
    grep -v '^step ' "$WORK/$name.steps" >&2
    echo
}
# The older benchmark is asked only with the options its usage line names
# (one without --interval runs every interval, and the steps are matched
# below); a scenario it does not know is left out.
old_args() {
    local usage
    usage=$("$BEFORE/bin/bench_timing" --help 2>&1)
    while [ $# -gt 0 ]; do
        case "$1" in
        --interval) grep -q -- '--interval' <<<"$usage" && printf '%s\n' "$1" "$2"; shift 2 ;;
        --scenario) grep -q -- "$2" <<<"$usage" && printf '%s\n' "$1" "$2"; shift 2 ;;
        *) printf '%s\n' "$1"; shift ;;
        esac
    done
}
# The older build and the full-repaint path keep the shared-memory images
# (their best case); the recorded path goes without them, as the game does.
if [ -n "$BEFORE" ]; then
    mapfile -t before_args < <(old_args "$@")
    run before "$BEFORE" 0 1 "${before_args[@]}"
    grep -q '^step ' "$WORK/before.steps" || echo "the older benchmark gave no step lines; its output above says why" >&2
fi
run full "$BUILD" 1 1 "$@"
run recorded "$BUILD" 0 0 "$@"

# Step lines: scenario interval deviation cpu xcpu repaints wakeups syscalls lost
key() { grep '^step ' "$WORK/$1.steps" | grep -v '^step floor ' | awk '{ print $2 "/" $3, $4, $5, $6, $7, $8, $9, $10 }' | sort; }
echo "Game + X server CPU (% of one core) on each path, and the recorded path's ratio to the others:"
echo
if [ -n "$BEFORE" ]; then
    echo "| Scenario/interval | Before | Full | Recorded | / before | / full | Repaints/s before → now | Wake-ups/s before → now | Syscalls/s before → now | Deviation now | Lost now |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    join <(key before) <(key full) | join - <(key recorded) | sort -t/ -k1,1 -k2,2rn |
        awk '{ b = $3 + $4; f = $10 + $11; r = $17 + $18;
               printf "| %s | %.2f %% | %.2f %% | %.2f %% | %.2f | %.2f | %.0f → %.0f | %.0f → %.0f | %.0f → %.0f | %+.3f %% | %d |\n",
                      $1, b, f, r, (b > 0 ? r / b : 0), (f > 0 ? r / f : 0), $5, $19, $6, $20, $7, $21, $16, $22 }'
else
    echo "| Scenario/interval | Full | Recorded | / full | Repaints/s full → recorded | Wake-ups/s | Syscalls/s | Deviation | Lost |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
    join <(key full) <(key recorded) | sort -t/ -k1,1 -k2,2rn |
        awk '{ f = $3 + $4; r = $10 + $11;
               printf "| %s | %.2f %% | %.2f %% | %.2f | %.0f → %.0f | %.0f | %.0f | %+.3f %% | %d |\n",
                      $1, f, r, (f > 0 ? r / f : 0), $5, $12, $13, $14, $9, $15 }'
fi
# The floor: a bare Qt window repainting eight cells at every refresh, in
# this build's run (the older benchmark has no such step).
grep '^step floor ' "$WORK/recorded.steps" | awk '{
    printf "\nFloor (a bare window repainting eight cells at every refresh): game + X server %.2f %% (game %.2f %%, X %.2f %%), %.0f repaints, %.0f wake-ups and %.0f system calls a second.\n",
           $5 + $6, $5, $6, $7, $8, $9 }'
exit $status

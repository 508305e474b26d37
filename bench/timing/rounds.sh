#!/usr/bin/env bash
# One step of real play measured in alternating rounds, to see past the
# machine's drift: the older build's benchmark and this one's take turns in
# one X session, and this build also measures the floor (a bare window
# repainting eight cells at every refresh). Prints every round and the
# medians of game + X server CPU, with the ratios.
#
#   bench/timing/rounds.sh BUILD_DIR --before OLD_BUILD_DIR [ROUNDS] [SCENARIO] [INTERVAL]
#
# The older benchmark may not know --interval; it then runs every interval
# of the scenario and only the asked one is kept.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "$1" && pwd)"
[ "${2:-}" = "--before" ] || { echo "usage: $0 BUILD_DIR --before OLD_BUILD_DIR [ROUNDS] [SCENARIO] [INTERVAL]" >&2; exit 2; }
BEFORE="$(cd "$3" && pwd)"
ROUNDS="${4:-5}"
SCENARIO="${5:-chase}"
INTERVAL="${6:-2}"
source "$ROOT/tests/xvfb/xsession.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-rounds.XXXXXX")"
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime"
bench() {  # BUILD MITSHM ARGS...
    local build=$1 shm=$2
    shift 2
    env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DOTRUN_BENCH_MITSHM=$shm \
        DOTRUN_MAP="$ROOT/assets/map.dat" DOTRUN_XSERVER_PID="${X_PIDS[0]}" "$build/bin/bench_timing" "$@" 2>&1 >/dev/null
}
# Step lines: step scenario interval deviation cpu xcpu repaints wakeups syscalls lost
for r in $(seq "$ROUNDS"); do
    bench "$BEFORE" 1 --seconds 3 --scenario "$SCENARIO" | grep "^step $SCENARIO $INTERVAL " | sed "s/^/$r before /"
    bench "$BUILD" 0 --seconds 3 --scenario "$SCENARIO" --scenario floor --interval "$INTERVAL" | grep '^step ' | sed "s/^/$r now /"
done | tee "$WORK/rounds" | awk '{ printf "round %s %-6s %-5s %3s ms: game %.2f %% + X %.2f %% = %.2f %%, %.0f repaints, %.0f wake-ups, %.0f system calls a second, %d lost\n",
                                       $1, $2, $4, $5, $7, $8, $7 + $8, $9, $10, $11, $12 }'
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : 0) }'; }
b=$(awk '$2 == "before" { print $7 + $8 }' "$WORK/rounds" | median)
n=$(awk -v s="$SCENARIO" '$2 == "now" && $4 == s { print $7 + $8 }' "$WORK/rounds" | median)
f=$(awk '$2 == "now" && $4 == "floor" { print $7 + $8 }' "$WORK/rounds" | median)
echo
echo "Medians of game + X server CPU over $ROUNDS rounds: before $b %, now $n %, floor $f %"
awk -v b="$b" -v n="$n" -v f="$f" 'BEGIN { if (b > 0) printf "now / before %.2f, floor / before %.2f, now / floor %.2f\n", n / b, f / b, (f > 0 ? n / f : 0) }'

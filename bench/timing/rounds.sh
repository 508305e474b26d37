#!/usr/bin/env bash
# One step of real play measured in alternating rounds, to see past the
# machine's drift: the older build's benchmark and this one's take turns in
# one X session, and this build also measures the floor (a bare window
# repainting eight cells at every refresh). Prints every round and the
# medians of game + X server CPU, with the ratios.
#
#   bench/timing/rounds.sh BUILD_DIR --before OLD_BUILD_DIR [ROUNDS] [SCENARIO] [INTERVAL]
#
# An older benchmark is asked only with the options its usage line names:
# one that does not know --interval runs every interval of the scenario and
# only the asked step is kept. Every run is also measured from the outside
# (its process's CPU and wake-ups from GNU time, the X server's CPU from the
# scheduler over the run), whatever the benchmark itself reports; when an
# older benchmark gives no line for the step, the medians use those.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "$1" && pwd)"
[ "${2:-}" = "--before" ] || { echo "usage: $0 BUILD_DIR --before OLD_BUILD_DIR [ROUNDS] [SCENARIO] [INTERVAL]" >&2; exit 2; }
BEFORE="$(cd "$3" && pwd)"
ROUNDS="${4:-5}"
SCENARIO="${5:-chase}"
INTERVAL="${6:-2}"
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time, Debian package time) is needed" >&2; exit 1; }
source "$ROOT/tests/xvfb/xsession.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-rounds.XXXXXX")"
trap 'stop_x_session; rm -rf "$WORK"' EXIT
start_x_session "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime"
# What the older benchmark takes.
old_usage=$("$BEFORE/bin/bench_timing" --help 2>&1)
old_args=(--seconds 3 --scenario "$SCENARIO")
grep -q -- '--interval' <<<"$old_usage" && old_args+=(--interval "$INTERVAL")
xtime() { awk '{ n += $1 } END { print n + 0 }' /proc/"${X_PIDS[0]}"/task/*/schedstat; }
# bench NAME BUILD MITSHM ARGS...: the benchmark's step lines, each followed
# by the outside figures of the whole run: game CPU %, X CPU %, wake-ups/s.
bench() {
    local name=$1 build=$2 shm=$3 x0 x1
    shift 3
    x0=$(xtime)
    env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DOTRUN_BENCH_MITSHM=$shm \
        DOTRUN_MAP="$ROOT/assets/map.dat" DOTRUN_XSERVER_PID="${X_PIDS[0]}" \
        /usr/bin/time -o "$WORK/$name.time" -f '%e %U %S %w' "$build/bin/bench_timing" "$@" 2>"$WORK/$name.err" >/dev/null
    x1=$(xtime)
    grep '^step ' "$WORK/$name.err"
    awk -v x=$((x1 - x0)) '{ printf "outside %.2f %.2f %.0f\n", 100 * ($2 + $3) / $1, x / 1e7 / $1, $4 / $1 }' "$WORK/$name.time"
}
# Lines: ROUND BUILD step scenario interval deviation cpu xcpu repaints wakeups syscalls lost
#    or: ROUND BUILD outside cpu xcpu wakeups
for r in $(seq "$ROUNDS"); do
    bench before "$BEFORE" 1 "${old_args[@]}" | grep -E "^step $SCENARIO $INTERVAL |^outside" | sed "s/^/$r before /"
    bench now "$BUILD" 0 --seconds 3 --scenario "$SCENARIO" --scenario floor --interval "$INTERVAL" | sed "s/^/$r now /"
done | tee "$WORK/rounds" | awk '
    $3 == "step" { printf "round %s %-6s %-5s %3s ms: game %.2f %% + X %.2f %% = %.2f %%, %.0f repaints, %.0f wake-ups, %.0f system calls a second, %d lost\n",
                          $1, $2, $4, $5, $7, $8, $7 + $8, $9, $10, $11, $12 }
    $3 == "outside" { printf "round %s %-6s whole run from the outside: game %.2f %% + X %.2f %% = %.2f %%, %.0f wake-ups a second\n",
                             $1, $2, $4, $5, $4 + $5, $6 }'
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : 0) }'; }
b=$(awk '$2 == "before" && $3 == "step" { print $7 + $8 }' "$WORK/rounds" | median)
source_b="its own step lines"
if ! grep -q '^[0-9]* before step ' "$WORK/rounds"; then
    b=$(awk '$2 == "before" && $3 == "outside" { print $4 + $5 }' "$WORK/rounds" | median)
    source_b="the outside figures of its whole runs (it gave no line for the step)"
fi
n=$(awk -v s="$SCENARIO" '$2 == "now" && $3 == "step" && $4 == s { print $7 + $8 }' "$WORK/rounds" | median)
f=$(awk '$2 == "now" && $3 == "step" && $4 == "floor" { print $7 + $8 }' "$WORK/rounds" | median)
echo
echo "Medians of game + X server CPU over $ROUNDS rounds: before $b % (from $source_b), now $n %, floor $f %"
awk -v b="$b" -v n="$n" -v f="$f" 'BEGIN { if (b > 0) printf "now / before %.2f, floor / before %.2f, now / floor %.2f\n", n / b, f / b, (f > 0 ? n / f : 0) }'

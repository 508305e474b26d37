#!/usr/bin/env bash
# What a frame costs at the 2 ms tick, measured from the outside: the real
# game, steered by a persistent key sender (keysend.c, one XTEST connection)
# through the levels of the sweep maze (tests/record/level.map.dat) to LEVEL
# (40 is the first at 2 ms), then going to and fro on an eaten row, side by
# side with a plain Xlib client drawing the same cells (xboard.c) and, with
# --before, with another build of the game. Each runs in an X server of its
# own (Xvfb and openbox), all on the same pinned cores; once every one is at
# the 2 ms tick they are measured at the same time in ROUNDS rounds of
# SECONDS each: the CPU of the client and of its X server (the scheduler's
# run time of all their threads), wake-ups (voluntary context switches of the
# client's threads), system calls and polls (perf stat), and allocations
# (a counting allocator preloaded, mallocs.c). A last round measures them
# all again with the senders stopped. PROFILE=FILE also writes a perf
# profile of this build's game at the tick into FILE.
#
#   bench/frame/run.sh [BUILD_DIR] [--before OLD_BUILD_DIR] [ROUNDS] [SECONDS] [LEVEL]
#
# Needs a C compiler, libx11-dev, libxtst-dev, Xvfb, openbox, xdotool and
# perf (linux-perf). CORES (default 11,12) are the cores used; VARIANTS
# (below) adds copies of this build with a variable set.
#
# WAYLAND=1 runs the games on Wayland instead: each in a weston of its own
# (its X11 back end inside the Xvfb, whose keyboard is weston's seat; weston
# and Xvfb together are the server), without the Xlib client. The sender
# then closes each level's box a while after the sweep, as the focus does
# not show it.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/bench/builds.sh" "$@"
set -- "${BENCH_ARGS[@]}"
ROUNDS=${1:-5}
SECONDS_A_ROUND=${2:-10}
LEVEL=${3:-40}
CORES=${CORES:-11,12}
MAZE="$ROOT/tests/record/level.map.dat"
for b in "${builds[@]}"; do
    dir=$BUILD
    [ "$b" = before ] && dir=$BEFORE
    [ -x "$dir/bin/dotrun" ] || { echo "no game at $dir/bin/dotrun" >&2; exit 1; }
done
WAYLAND=${WAYLAND:-0}
for tool in cc Xvfb openbox xdotool perf $([ "$WAYLAND" = 1 ] && echo weston); do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-frame.XXXXXX")"
PIDS=()
cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    sleep 0.5
    for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 1" INT TERM
cc -O2 -o "$WORK/keysend" "$ROOT/bench/frame/keysend.c" -lX11 -lXtst &&
    cc -O2 -o "$WORK/xboard" "$ROOT/bench/frame/xboard.c" -lX11 &&
    cc -O2 -shared -fPIC -o "$WORK/mallocs.so" "$ROOT/bench/frame/mallocs.c" ||
    { echo "cannot build the helpers (libx11-dev and libxtst-dev are needed)" >&2; exit 1; }
mkdir -m 700 "$WORK/runtime"
pin() { taskset -c "$CORES" "$@"; }

declare -A DISPLAY_OF XPID_OF WPID_OF CPID_OF SPID_OF
# start_x NAME: an X server and a window manager of its own.
start_x() {
    local name=$1 fdfile="$WORK/$1.display"
    : >"$fdfile"
    taskset -c "$CORES" Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >"$WORK/$name.xvfb.log" 2>&1 &
    XPID_OF[$name]=$!
    PIDS+=($!)
    for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
    DISPLAY_OF[$name]=":$(tr -d '[:space:]' <"$fdfile")"
    DISPLAY=${DISPLAY_OF[$name]} taskset -c "$CORES" openbox >"$WORK/$name.openbox.log" 2>&1 &
    PIDS+=($!)
    sleep 1
}
# start_weston NAME: a compositor in NAME's X server.
start_weston() {
    local name=$1
    printf '[core]\nidle-time=0\n[shell]\nclose-animation=none\n' >"$WORK/weston.ini"
    DISPLAY=${DISPLAY_OF[$name]} XDG_RUNTIME_DIR="$WORK/runtime" taskset -c "$CORES" weston --backend=x11-backend.so \
        --socket="bench-$name" --width=800 --height=600 --config="$WORK/weston.ini" >"$WORK/$name.weston.log" 2>&1 &
    WPID_OF[$name]=$!
    PIDS+=($!)
    for _ in $(seq 100); do [ -S "$WORK/runtime/bench-$name" ] && break; sleep 0.1; done
}
# start_game NAME BUILD [VAR=VALUE...]: the name prompt answered, then the sender climbs.
start_game() {
    local name=$1 build=$2 d platform=xcb blind=
    shift 2
    start_x "$name"
    d=${DISPLAY_OF[$name]}
    if [ "$WAYLAND" = 1 ]; then
        start_weston "$name"
        platform=wayland
        blind=blind
    fi
    mkdir -p "$WORK/$name.home"
    (cd "$WORK/$name.home" && exec env DISPLAY="$d" WAYLAND_DISPLAY="bench-$name" HOME="$WORK/$name.home" QT_QPA_PLATFORM=$platform \
        XDG_RUNTIME_DIR="$WORK/runtime" LD_PRELOAD="$WORK/mallocs.so" MALLOCS_OUT="$WORK/$name.mallocs" "$@" \
        taskset -c "$CORES" "$build/bin/dotrun" --maze "$MAZE" >"$WORK/$name.log" 2>&1) &
    CPID_OF[$name]=$!
    PIDS+=($!)
    if [ "$WAYLAND" = 1 ]; then
        # The prompt has the keyboard once weston shows it.
        sleep 4
    else
        local prompt
        prompt=$(DISPLAY=$d timeout 30 xdotool search --sync --onlyvisible --name '^Dotrun$' | head -n 1)
        [ -n "$prompt" ] || { echo "$name: no name prompt" >&2; exit 1; }
        DISPLAY=$d xdotool windowactivate --sync "$prompt" >/dev/null 2>&1
    fi
    DISPLAY=$d xdotool type --delay 10 Bench
    DISPLAY=$d xdotool key Return
    sleep 1.5
    DISPLAY=$d taskset -c "$CORES" "$WORK/keysend" climb "$LEVEL" $blind >"$WORK/$name.sender" 2>&1 &
    SPID_OF[$name]=$!
    PIDS+=($!)
}
start_xlib() {
    start_x xlib
    local d=${DISPLAY_OF[xlib]} win
    env DISPLAY="$d" LD_PRELOAD="$WORK/mallocs.so" MALLOCS_OUT="$WORK/xlib.mallocs" taskset -c "$CORES" "$WORK/xboard" &
    CPID_OF[xlib]=$!
    PIDS+=($!)
    win=$(DISPLAY=$d timeout 10 xdotool search --sync --onlyvisible --name '^xboard$' | head -n 1)
    DISPLAY=$d xdotool windowactivate --sync "$win" >/dev/null 2>&1
    DISPLAY=$d taskset -c "$CORES" "$WORK/keysend" fro >"$WORK/xlib.sender" 2>&1 &
    SPID_OF[xlib]=$!
    PIDS+=($!)
}

subjects=("${builds[@]}")
[ "$WAYLAND" = 1 ] || subjects=(xlib "${subjects[@]}")
for b in "${builds[@]}"; do
    dir=$BUILD
    [ "$b" = before ] && dir=$BEFORE
    start_game "$b" "$dir"
done
# VARIANTS="NAME:VAR=VALUE ...": more copies of this build, each with one
# more variable in its environment (as "now-NAME").
for v in ${VARIANTS:-}; do
    start_game "now-${v%%:*}" "$BUILD" "${v#*:}"
    subjects+=("now-${v%%:*}")
done
[ "$WAYLAND" = 1 ] || start_xlib
echo "climbing to level $LEVEL (about 16 minutes from level 1 to 40)..." >&2
for s in "${subjects[@]}"; do
    until grep -q '^fro' "$WORK/$s.sender"; do
        if ! kill -0 "${SPID_OF[$s]}" 2>/dev/null; then
            echo "$s: the sender stopped: $(cat "$WORK/$s.sender")" >&2
            exit 1
        fi
        sleep 2
    done
    echo "$s: $(grep '^level' "$WORK/$s.sender" | tail -n 1), going to and fro" >&2
done
sleep 2

runtime() { local p; for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { printf "%.0f\n", n }'; }
mallocs() { : >"$WORK/$1.mallocs"; kill -USR1 "${CPID_OF[$1]}"; sleep 0.05; cat "$WORK/$1.mallocs"; }
# Lines: ROUND NAME game% x% wakeups/s syscalls/s polls/s mallocs-main/s mallocs-other/s
# The last round, "still", has every sender stopped: the runners stand at a
# wall and only the ticks and the animation go on, without a key.
for r in $(seq "$ROUNDS") still; do
    if [ "$r" = still ]; then
        for s in "${subjects[@]}"; do kill -STOP "${SPID_OF[$s]}"; done
        sleep 1
    fi
    declare -A c0 x0 w0 m0
    for s in "${subjects[@]}"; do
        perf stat -x, -e 'raw_syscalls:sys_enter,syscalls:sys_enter_poll,syscalls:sys_enter_ppoll' -p "${CPID_OF[$s]}" \
            -o "$WORK/$s.perf" -- sleep "$SECONDS_A_ROUND" &
    done
    for s in "${subjects[@]}"; do
        c0[$s]=$(runtime "${CPID_OF[$s]}")
        x0[$s]=$(runtime "${XPID_OF[$s]}" ${WPID_OF[$s]:-})
        w0[$s]=$(wakeups "${CPID_OF[$s]}")
        m0[$s]=$(mallocs "$s")
    done
    t0=$(date +%s%N)
    wait
    t1=$(date +%s%N)
    for s in "${subjects[@]}"; do
        c1=$(runtime "${CPID_OF[$s]}")
        x1=$(runtime "${XPID_OF[$s]}" ${WPID_OF[$s]:-})
        w1=$(wakeups "${CPID_OF[$s]}")
        m1=$(mallocs "$s")
        read -r sys polls < <(awk -F, '$3 == "raw_syscalls:sys_enter" { s = $1 } $3 ~ /poll/ { p += $1 } END { print s + 0, p + 0 }' "$WORK/$s.perf")
        awk -v r="$r" -v s="$s" -v dt=$(((t1 - t0) / 1000)) -v c=$((c1 - c0[$s])) -v x=$((x1 - x0[$s])) -v w=$((w1 - w0[$s])) \
            -v sys="$sys" -v polls="$polls" -v span="$SECONDS_A_ROUND" -v m0="${m0[$s]}" -v m1="$m1" 'BEGIN {
                split(m0, a, " "); split(m1, b, " ")
                printf "%s %s %.3f %.3f %.1f %.1f %.1f %.1f %.1f\n", r, s, c / dt / 10, x / dt / 10, w / dt * 1e6,
                       sys / span, polls / span, (b[2] - a[2]) / dt * 1e6, (b[4] - a[4]) / dt * 1e6 }'
    done
done | tee "$WORK/rounds" | awk '{ printf "round %s %-10s client %.2f %% + server %.2f %% = %.2f %%, %.0f wake-ups/s, %.0f system calls/s, %.0f polls/s, %.1f + %.1f allocations/s\n",
                                          $1, $2, $3, $4, $3 + $4, $5, $6, $7, $8, $9 }'
echo
echo "Still (no keys): $(awk '$1 == "still" { printf "%s %.2f %% (%.1f allocations/s on the main thread); ", $2, $3 + $4, $8 }' "$WORK/rounds")"
if [ -n "${PROFILE:-}" ]; then
    # Where this build's time goes at the tick, by library and by function.
    perf record -e cpu-clock -F 10000 -o "$WORK/perf.data" -p "${CPID_OF[now]}" -- sleep "$SECONDS_A_ROUND" 2>/dev/null
    perf report -i "$WORK/perf.data" --stdio --sort dso 2>/dev/null | grep -v '^#' | grep -v '^$' | head -n 15 >"$PROFILE"
    perf report -i "$WORK/perf.data" --stdio --sort dso,sym 2>/dev/null | grep -v '^#' | grep -v '^$' | head -n 40 >>"$PROFILE"
fi
ref=xlib
[ "$WAYLAND" = 1 ] && ref=before
echo "| | client + server CPU (range, median) | / $ref (range) | wake-ups/s | system calls/s | polls/s | allocations/s, main thread + others |"
echo "|---|---|---|---|---|---|---|"
for s in "${subjects[@]}"; do
    awk -v s="$s" -v ref="$ref" '
        $1 == "still" { next }
        { t[$1, $2] = $3 + $4 }
        $2 == s { n++; v[n] = $3 + $4; r[n] = t[$1, ref] > 0 ? ($3 + $4) / t[$1, ref] : 0
                  w[n] = $5; sc[n] = $6; p[n] = $7; ma[n] = $8; mo[n] = $9 }
        function sorted(a, m,   i, j, x) { for (i = 2; i <= m; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } }
        function range(a, m, f) { sorted(a, m); return sprintf(f "–" f, a[1], a[m]) }
        END { sorted(v, n); med = v[int((n + 1) / 2)]
              printf "| %s | %.2f–%.2f %%, %.2f %% | %s | %s | %s | %s | %s + %s |\n", s, v[1], v[n], med, range(r, n, "%.2f"),
                     range(w, n, "%.0f"), range(sc, n, "%.0f"), range(p, n, "%.0f"), range(ma, n, "%.1f"), range(mo, n, "%.1f") }' "$WORK/rounds"
done

#!/usr/bin/env bash
# The playback of recordings (dotrun --play) measured from the outside, so
# that any build with --play compares, in a private X session (Xvfb +
# openbox). Two hour-long recordings: recording.py's (the pellet replay's
# maze, whose ghosts never leave their house: no box) and a game's with its
# boxes (bench_game_recording of BUILD_DIR, about 800 boxes). Each shown for
# SECONDS at ×8, and the game's at ×1: the game's wake-ups (voluntary context
# switches of all its threads), its CPU and the X server's (scheduler run
# time) a second. Then, paused, the jumps of the timeline (the title shows
# "position / length"): on the first hour → 5 s, PgDn through the whole hour
# to its end, ← from the end, Home, and End from the start; on the game's
# hour → 5 s, End, then ←, ←, PgUp, PgUp and Home from the end: the wall time
# from the key to the title (or, for End, the end note) showing the result,
# and the game's CPU time for it.
#
#   bench/playback/run.sh [BUILD_DIR] [--before OLD_BUILD_DIR] [SECONDS] [ROUNDS]
#
# A build directory holds bin/dotrun (a build tree, or /work/baseline).
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/bench/builds.sh" "$@"
set -- "${BENCH_ARGS[@]}"
SECONDS_AT_8="${1:-5}"
ROUNDS="${2:-3}"
for b in "${builds[@]}"; do
    dir=$BUILD
    [ "$b" = before ] && dir=$BEFORE
    [ -x "$dir/bin/dotrun" ] || { echo "no program at $dir/bin/dotrun" >&2; exit 1; }
done
source "$ROOT/tests/xvfb/xsession.sh"
require_x_tools Xvfb openbox xdotool
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-playback.XXXXXX")"
APP=
trap '[ -n "$APP" ] && kill "$APP" 2>/dev/null; stop_x_session; rm -rf "$WORK"' EXIT
python3 "$ROOT/bench/playback/recording.py" "$ROOT/tests/replay/pellet/map.dat" 3600 "$WORK/hour.rec"
# An hour of a game with its boxes (about 800), for the jumps and the paces.
"$BUILD/bin/bench_game_recording" "$ROOT/assets/map.dat" 3600 "$WORK/game.rec" 2>"$WORK/game.log" ||
    { echo "no game recording: $(cat "$WORK/game.log")" >&2; exit 1; }
start_x_session "$WORK" || exit 1
mkdir -m 700 "$WORK/runtime" "$WORK/home"

# Sums over all threads of a process: voluntary context switches, run time (ns).
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
runtime() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'; }
now_ns() { date +%s%N; }
title() { xdotool getwindowname "$WINDOW" 2>/dev/null; }
notes() { xdotool search --onlyvisible --name '^Dotrun$' 2>/dev/null | wc -l; }

start_play() {  # BUILD_DIR [RECORDING]
    (cd "$WORK/home" && exec env HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
        "$1/bin/dotrun" --play "$WORK/${2:-hour.rec}" >"$WORK/play.log" 2>&1) &
    APP=$!
    wait_for 20 sh -c "xdotool search --onlyvisible --name 'просмотр записи' >/dev/null" ||
        { echo "no playback window: $(cat "$WORK/play.log")" >&2; exit 1; }
    WINDOW="$(xdotool search --onlyvisible --name 'просмотр записи' | head -n 1)"
    timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
}
stop_play() { kill "$APP" 2>/dev/null; wait "$APP" 2>/dev/null; APP=; }

# key KEY CHANGED...: presses KEY and waits until CHANGED succeeds; prints
# the wall time in ms and the game's CPU time in ms it took.
timed_key() {
    local key=$1 t0 c0 t1 c1
    shift
    c0=$(runtime "$APP")
    t0=$(now_ns)
    xdotool key "$key"
    until "$@"; do :; done
    t1=$(now_ns)
    sleep 0.2
    c1=$(runtime "$APP")
    # The CPU of the 0.2 s after it, paused, is a frame or two of idle.
    echo "$(((t1 - t0) / 1000)) $(((c1 - c0) / 1000))"
}
title_is_not() { [ "$(title)" != "$1" ]; }
title_has() { title | grep -q -- "$1"; }
note_shown() { [ "$(notes)" -gt 0 ]; }

# pace BUILD_DIR RECORDING SPEED_KEY LABEL: the wake-ups and the CPU a
# second while the recording plays at that speed for SECONDS.
pace() {
    start_play "$1" "$2"
    [ -n "$3" ] && xdotool key "$3"
    sleep 1
    local xpid=${X_PIDS[0]} w0 c0 x0 t0 w1 c1 x1 t1
    w0=$(wakeups "$APP") c0=$(runtime "$APP") x0=$(runtime "$xpid") t0=$(now_ns)
    sleep "$SECONDS_AT_8"
    w1=$(wakeups "$APP") c1=$(runtime "$APP") x1=$(runtime "$xpid") t1=$(now_ns)
    awk -v r="$r" -v b="$b" -v l="$4" -v w=$((w1 - w0)) -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) 'BEGIN {
        printf "round %s %-6s %s: %.1f wake-ups a second, game %.2f %% + X %.2f %% of a core\n",
               r, b, l, w / (t / 1e9), 100 * c / t, 100 * x / t }' | tee -a "$WORK/paces"
    stop_play
}

for r in $(seq "$ROUNDS"); do
    for b in "${builds[@]}"; do
        dir=$BUILD
        [ "$b" = before ] && dir=$BEFORE
        pace "$dir" hour.rec 8 x8-synthetic
        pace "$dir" game.rec 8 x8-game
        pace "$dir" game.rec "" x1-game
        # The jumps, paused.
        start_play "$dir"
        xdotool key space
        wait_for 5 title_has 'пауза' || { echo "Space does not pause" >&2; exit 1; }
        if title_has ' / '; then
            before=$(title)
            echo "round $r $b right $(timed_key Right title_is_not "$before")" | tee -a "$WORK/jumps"
            before=$(title)
            echo "round $r $b pgdn-to-end $(timed_key Next title_is_not "$before")" | tee -a "$WORK/jumps"
            sleep 0.3
            before=$(title)
            echo "round $r $b left-from-end $(timed_key Left title_is_not "$before")" | tee -a "$WORK/jumps"
            before=$(title)
            echo "round $r $b home $(timed_key Home title_is_not "$before")" | tee -a "$WORK/jumps"
        fi
        stop_play
        start_play "$dir"
        echo "round $r $b end-from-start $(timed_key End note_shown)" | tee -a "$WORK/jumps"
        stop_play
        # The game's hour, paused: End, then back from the end by ←, PgUp
        # (the box before), Home.
        start_play "$dir" game.rec
        xdotool key space
        wait_for 5 title_has 'пауза' || { echo "Space does not pause" >&2; exit 1; }
        before=$(title)
        echo "round $r $b game-right $(timed_key Right title_is_not "$before")" | tee -a "$WORK/jumps"
        echo "round $r $b game-end $(timed_key End note_shown)" | tee -a "$WORK/jumps"
        sleep 0.3
        for k in Left Left Prior Prior Home; do
            before=$(title)
            echo "round $r $b game-$k $(timed_key $k title_is_not "$before")" | tee -a "$WORK/jumps"
        done
        stop_play
    done
done

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : "-") }'; }
echo
echo "| Pace, medians of $ROUNDS | build | wake-ups a second | game CPU | X server CPU |"
echo "|---|---|---:|---:|---:|"
for l in x8-synthetic x8-game x1-game; do
    for b in "${builds[@]}"; do
        printf '| %s | %s | %s | %s %% | %s %% |\n' "$l" "$b" \
            "$(awk -v b="$b" -v l="$l:" '$3 == b && $4 == l { print $5 }' "$WORK/paces" | median)" \
            "$(awk -v b="$b" -v l="$l:" '$3 == b && $4 == l { print $10 }' "$WORK/paces" | median)" \
            "$(awk -v b="$b" -v l="$l:" '$3 == b && $4 == l { print $14 }' "$WORK/paces" | median)"
    done
done
echo
echo "| Jump in the hour, medians of $ROUNDS (wall ms / game CPU ms) | ${builds[*]} |"
echo "|---|$(printf -- '---:|%.0s' "${builds[@]}")"
for j in right pgdn-to-end left-from-end home end-from-start game-right game-end game-Left game-Prior game-Home; do
    row="| $j |"
    for b in "${builds[@]}"; do
        wall=$(awk -v b="$b" -v j="$j" '$3 == b && $4 == j { print $5 / 1000 }' "$WORK/jumps" | median)
        cpu=$(awk -v b="$b" -v j="$j" '$3 == b && $4 == j { print $6 / 1000 }' "$WORK/jumps" | median)
        row="$row $wall / $cpu |"
    done
    echo "$row"
done

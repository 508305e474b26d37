#!/usr/bin/env bash
# A game recorded in a real X session replays to the same states: plays the
# built program under Xvfb with real key events while it records itself,
# then plays the recording through dotrun-replay and checks every state block
# of the recording and the score record against the real game's; at last
# shows the recording with --play to its end, which must leave score.dat alone.
#
#   record_game.sh BIN_DIR REPLAY_TOOL MAP SCENARIO [load]
#
# SCENARIO: capture (play on MAP until game over: captures, messages, the
# score record), level (sweep level.map.dat to the next level) or power
# (pellets eaten on power.map.dat: power mode and its end). "load" keeps two
# busy loops running meanwhile, so that the real timers fire late. On a
# failure the files are kept in ./record-failed.
set -uo pipefail

BIN_DIR=$1
TOOL=$2
MAP=$3
SCENARIO=$4
LOAD=${5:-}
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"

require_x_tools Xvfb openbox xdotool python3

begin_x_test record
BUSY_PIDS=()
EXIT_HOOKS+=('for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done')
KEEP_FILES+=("$WORK/app" "$WORK/game.rec")

start_x_session "$WORK" || exit 1

mkdir "$WORK/app" "$WORK/replay"
cp "$BIN_DIR/dotrun" "$WORK/app/" || fail "no dotrun in $BIN_DIR"
cp "$MAP" "$WORK/app/map.dat" && cp "$MAP" "$WORK/replay/map.dat" || fail "no map $MAP"

if [ "$LOAD" = load ]; then
    for _ in 1 2; do
        (while :; do :; done) &
        BUSY_PIDS+=($!)
    done
fi

(cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun --record "$WORK/game.rec" >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
enter_name Tester
sleep 0.5

# The open message box, if any: a visible Dotrun window besides the game's.
message_box() {
    local id
    for id in $(dotrun_windows); do
        [ "$id" != "$WINDOW" ] && echo "$id" && return 0
    done
    return 1
}
BOXES=0
# Closes a message box once it has been open a moment; counts it.
close_box() {
    local box
    box="$(message_box)" || return 1
    sleep 0.4
    timeout 2 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    # To the focused window, both halves through XTEST. (With --window,
    # xdotool sends the release by XSendEvent once the focus has left the
    # box, and the X server keeps Return down and auto-repeats it into
    # every later box.)
    xdotool key Return
    wait_for 3 sh -c "! xdotool search --onlyvisible --name '^Dotrun$' 2>/dev/null | grep -qx '$box'"
    BOXES=$((BOXES + 1))
    echo "closed message box $BOXES"
}
key() {
    timeout 1 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
    xdotool key "$1"
}
# Waits SECONDS, closing the message boxes that open meanwhile.
play_for() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ] && running; do
        close_box || sleep 0.1
    done
}

key F2
case "$SCENARIO" in
capture)
    # Standing still on the maze the ghosts catch the runner three times;
    # a few steps and a pause on the way.
    key Left
    play_for 3
    key F2
    play_for 1
    key F2
    deadline=$((SECONDS + 120))
    while [ "$BOXES" -lt 3 ] && [ "$SECONDS" -lt "$deadline" ] && running; do
        close_box || sleep 0.1
    done
    [ "$BOXES" -ge 3 ] || fail "no game over within 120 s ($BOXES message boxes)"
    play_for 1
    ;;
level)
    # level.map.dat is laid out so that every arrow is pressed while the
    # runner stands at a wall and sends it straight to the next wall, so no
    # key has to land on a particular tick. The start cell is walled in on
    # both sides, whichever way the generator heads the runner. 29 runs eat
    # all 217 dots; the 212th completes level 1. Before the next arrow the
    # script waits until the recording shows enough ticks after this one's
    # key: late timers slow the runner down, never the script out of step.
    # ticks_after_key K N: the recording holds N Timer1 events after its
    # K-th key. One tick turns and moves a cell; the sweep asks one more for
    # the key that came just after a tick had begun.
    ticks_after_key() {
        awk -v k="$1" -v n="$2" '/^board / { b++ } b >= k && /^fire 1$/ { f++ } END { exit !(f >= n) }' \
            "$WORK/game.rec"
    }
    KEYS=1 # F2
    for run in Up:1 Right:10 Left:20 Down:3 Right:20 Up:1 Left:20 Down:1 Right:20 Down:3 \
        Left:20 Up:1 Right:20 Down:1 Left:20 Down:3 Right:20 Up:1 Left:20 Up:3 \
        Right:20 Up:3 Left:20 Up:6 Right:20 Up:3 Left:20 Down:1 Right:20; do
        running || break
        message_box >/dev/null && fail "a message box opened during the sweep"
        key "${run%:*}"
        KEYS=$((KEYS + 1))
        wait_for 30 ticks_after_key "$KEYS" "$((${run#*:} + 1))" ||
            fail "the recording shows no ${run#*:} ticks after key $KEYS within 30 s"
    done
    play_for 3
    [ "$BOXES" -ge 1 ] || fail "no level message after the sweep"
    # Level 2 on the fresh board: the runner is walled in again, the two
    # moving ghosts too.
    key Down
    play_for 2
    ;;
power)
    # Three open cells and walls elsewhere (power.map.dat): the ghosts cannot
    # move, every pellet lands beside the runner, and running to and fro eats
    # it. Power mode ends 9.5 s later by Timer3, and the pellets come back.
    for _ in $(seq 26); do
        key Left
        sleep 0.5
        key Right
        sleep 0.5
    done
    ;;
esac
running || fail "dotrun ended early: $(cat "$WORK/dotrun.log")"
key F5
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "dotrun did not end on F5"
wait "$APP_PID"
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "dotrun ended with status $status: $(cat "$WORK/dotrun.log")"
for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
BUSY_PIDS=()

echo "recording: $(grep -c '^fire' "$WORK/game.rec") timer events, $(grep -c '^board' "$WORK/game.rec") keys," \
    "$(grep -c '^box' "$WORK/game.rec") message boxes"
grep -q '^# state (end):' "$WORK/game.rec" || fail "the recording has no last state"
python3 "$HERE/check_recording.py" "$TOOL" "$WORK/replay" "$WORK/game.rec" >"$WORK/check.log" 2>&1 ||
    fail "the playback differs from the real game: $(cat "$WORK/check.log")"
cat "$WORK/check.log"
if [ -f "$WORK/app/score.dat" ] || [ -f "$WORK/replay/score.dat" ]; then
    cmp "$WORK/app/score.dat" "$WORK/replay/score.dat" || fail "the playback's score.dat differs from the real one"
    echo "score.dat of the playback equals the real one"
fi
if [ "$SCENARIO" = level ]; then
    grep -q '^# message: Уровень: 2' "$WORK/game.rec" || fail "the recording holds no level change"
    echo "the recording holds the level change"
fi
if [ "$SCENARIO" = power ]; then
    # Timer3 is enabled only by a pellet eaten; its event ends power mode.
    grep -q '^fire 3' "$WORK/game.rec" || fail "no power mode ended in the recording"
    echo "the recording holds $(grep -c '^fire 3' "$WORK/game.rec") end(s) of power mode"
fi

# --play shows the recording to its end and writes no score.dat; with
# --exit-at-end its notes close by themselves.
rm -f "$WORK/app/score.dat"
length=$(awk '/^at / {t = $2} END {print int(t / 1000) + 1}' "$WORK/game.rec")
(cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb timeout $((length + 30)) ./dotrun --play "$WORK/game.rec" --exit-at-end \
    >"$WORK/play.log" 2>&1) &
APP_PID=$!
wait "$APP_PID"
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "dotrun --play ended with status $status: $(cat "$WORK/play.log")"
[ ! -e "$WORK/app/score.dat" ] || fail "dotrun --play wrote score.dat"
echo "dotrun --play showed the recording to its end"
echo PASS

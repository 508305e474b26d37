#!/usr/bin/env bash
# Signals while the game waits for the player, in a real X session, on a maze
# where the ghosts catch the player at once:
#  - a lost-life box open: the recording gets its end mark and plays back to
#    that box and stops there, saying that the game stopped recording
#    (dotrun-replay and --play, status 0);
#  - the game-over box open: the finished game's record is in score.dat;
#  - the record's save waiting for another holder's lock: the program ends
#    within a second; the save says on standard error that the record was
#    not saved, or saves it when the lock is freed meanwhile.
#
#   signal_boxes.sh BIN_DIR REPLAY_TOOL SCORE_APPENDER CATCH_MAP [CASES]
#
# CASES: some of "life over lock" (default all of them).
set -uo pipefail

BIN_DIR=$1
TOOL=$2
APPENDER=$3
MAP=$4
CASES=" ${5:-life over lock} "
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"

require_x_tools Xvfb openbox xdotool

begin_x_test signal_boxes
start_x_session "$WORK" || exit 1
mkdir "$WORK/app" "$WORK/replay"
cp "$BIN_DIR/dotrun" "$WORK/app/" && cp "$MAP" "$WORK/app/map.dat" && cp "$MAP" "$WORK/replay/map.dat" ||
    fail "no dotrun or map"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data"
mkdir -p "$HOME"

REC=
# A recorded game, F2 pressed.
start_game() {
    REC="$WORK/$1.rec"
    (cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun --record "$REC" >"$WORK/$1.log" 2>&1) &
    APP_PID=$!
    enter_name Tester
    timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
    xdotool key F2
}
count() { grep -cx "$1" "$REC" 2>/dev/null || true; }
at_least() { [ "$(count "$1")" -ge "$2" ]; }
# Waits for the Nth box of the game to be open.
wait_box() { wait_for 60 at_least box "$1" || fail "no box $1 within 60 s"; sleep 0.3; }
# Closes the open box with Return, as a player does.
close_box() {
    local closed
    closed=$(count close)
    xdotool key Return
    wait_for 10 at_least close $((closed + 1)) || fail "Return did not close the box"
}
# Sends a signal and waits for the end; the status in STATUS, the time it took in TOOK (ms).
signal_and_wait() {
    local start=$(date +%s%N)
    kill -s "$1" "$APP_PID"
    wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "dotrun did not end after SIG$1"
    TOOK=$((($(date +%s%N) - start) / 1000000))
    wait "$APP_PID"
    STATUS=$?
    APP_PID=
}
# The game keeps its scores beside the program here.
SCORES="$WORK/app/score.dat"

# The lost-life box, for each signal: the recording plays to the box.
[[ "$CASES" == *" life "* ]] && for sig in TERM HUP INT; do
    start_game "life-$sig"
    wait_box 1
    grep -q '^# message: Осталось' "$REC" || fail "the first box is no lost life"
    signal_and_wait "$sig"
    [ "$STATUS" -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: status $STATUS"
    tail -n 1 "$REC" | grep -qx '# end' || fail "SIG$sig: the recording has no end mark"
    "$TOOL" "$WORK/replay" <"$REC" >"$WORK/replay.out" 2>"$WORK/replay.err"
    status=$?
    [ "$status" -eq 0 ] || fail "SIG$sig: dotrun-replay status $status: $(cat "$WORK/replay.err")"
    grep -q "message box is open: the game stopped recording" "$WORK/replay.err" ||
        fail "SIG$sig: dotrun-replay did not say where the recording stops: $(cat "$WORK/replay.err")"
    (cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun --play "$REC" --exit-at-end >"$WORK/play.log" 2>&1) &
    APP_PID=$!
    wait_for 30 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "SIG$sig: --play did not end"
    wait "$APP_PID"
    status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "SIG$sig: --play status $status: $(cat "$WORK/play.log")"
    echo "SIG$sig with a lost-life box open: status $STATUS; the recording plays to the box ($(cat "$WORK/replay.err"))"
done

# The game-over box: the record is saved.
[[ "$CASES" == *" over "* ]] && {
start_game over
for n in 1 2; do
    wait_box "$n"
    close_box
done
wait_box 3
grep -q '^# message: Game Over' "$REC" || fail "the third box is not the game over"
signal_and_wait TERM
[ "$STATUS" -eq 143 ] || fail "game over + SIGTERM: status $STATUS"
grep -q '^Tester' "$SCORES" 2>/dev/null || fail "game over + SIGTERM: no record in score.dat: $(cat "$WORK/over.log")"
echo "SIGTERM with the game-over box open: status 143, the record saved"
}

# The save waits for another holder's lock: the program ends within a second,
# through the save itself. A lock still held gives the save up, which says so
# once, in the save's own words; one freed soon after the signal lets the
# record be saved.
[[ "$CASES" == *" lock "* ]] && for run in TERM:held HUP:held TERM:freed; do
    sig=${run%%:*} lock=${run#*:}
    [ -f "$SCORES" ] || printf 'Ann\r\n 12 \r\n' >"$SCORES"
    before="$(cat "$SCORES")"
    start_game "lock-$sig-$lock"
    for n in 1 2; do
        wait_box "$n"
        close_box
    done
    wait_box 3
    "$APPENDER" "$WORK/app" hold 60000 exclusive >"$WORK/holder.out" &
    HOLDER=$!
    EXIT_HOOKS+=("kill $HOLDER 2>/dev/null || true")
    wait_for 10 grep -q held "$WORK/holder.out" || fail "the lock was not taken"
    xdotool key Return
    sleep 1
    running || fail "SIG$sig: the game ended before the signal: $(cat "$WORK/lock-$sig-$lock.log")"
    if [ "$lock" = freed ]; then
        (sleep 0.2 && kill "$HOLDER" 2>/dev/null) &
        FREER=$!
    fi
    signal_and_wait "$sig"
    [ "$lock" = freed ] && wait "$FREER"
    kill "$HOLDER" 2>/dev/null
    wait "$HOLDER" 2>/dev/null
    log="$WORK/lock-$sig-$lock.log"
    [ "$STATUS" -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig during the lock wait ($lock): status $STATUS"
    [ "$TOOK" -le 1000 ] || fail "SIG$sig during the lock wait ($lock): the program took $TOOK ms to end"
    if [ "$lock" = held ]; then
        [ "$(grep -c "ожидание файла отменено. Результат не сохранён." "$log")" -eq 1 ] ||
            fail "SIG$sig during the lock wait: not once the word that the record was not saved: $(cat "$log")"
        [ "$(cat "$SCORES")" = "$before" ] || fail "SIG$sig during the lock wait: score.dat changed"
        echo "SIG$sig while the save waits for the lock: ended in $TOOK ms, status $STATUS, the record not saved"
    else
        ! grep -q "Результат не сохранён" "$log" || fail "SIG$sig, lock freed: the record was not saved: $(cat "$log")"
        [ "$(tail -n 2 "$SCORES" | head -n 1 | tr -d '\r')" = Tester ] ||
            fail "SIG$sig, lock freed: the record is not the last in score.dat"
        echo "SIG$sig while the save waits for a lock freed 0.2 s later: ended in $TOOK ms, status $STATUS, the record saved"
    fi
done
echo PASS

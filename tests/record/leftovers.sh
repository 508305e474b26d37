#!/usr/bin/env bash
# Nothing left behind: the game on a maze of one's own (--maze), a playback
# (--play), a recorded game (--record) and the editor (--edit), each ended by
# SIGTERM, SIGHUP and SIGINT in a real X session, end with status 128 + the
# signal and leave their temporary folder (TMPDIR) empty; a recording ended
# so gets its end mark. After kill -9, which no program can answer, the next
# start of the same kind removes what the dead one left, and a recording cut
# so plays to its last whole event without a fault. The editor's Play leaves
# no maze file. --record refuses a file that is no recording (a score table).
# A copied program without a maze names where it looked.
#
#   leftovers.sh BIN_DIR REPLAY_TOOL MAP
set -uo pipefail

BIN_DIR=$1
TOOL=$2
MAP=$3
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"

require_x_tools Xvfb openbox xdotool

begin_x_test leftovers
start_x_session "$WORK" || exit 1
export TMPDIR="$WORK/tmp"
mkdir "$TMPDIR" "$WORK/app"
cp "$BIN_DIR/dotrun" "$WORK/app/" && cp "$MAP" "$WORK/app/map.dat" || fail "no dotrun or map"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data"
mkdir -p "$HOME"

start() {
    (cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun "$@" >"$WORK/dotrun.log" 2>&1) &
    APP_PID=$!
}
# Waits for the program's end; its status in STATUS.
finish() {
    wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "dotrun did not end: $(cat "$WORK/dotrun.log")"
    wait "$APP_PID"
    STATUS=$?
    APP_PID=
}
tmp_empty() {
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$1 left in TMPDIR: $(ls -A "$TMPDIR")"
}
# Waits until a visible window is titled TITLE (a regular expression).
wait_window() { wait_for 20 sh -c "xdotool search --onlyvisible --name '$1' >/dev/null 2>&1"; }

# A recording that plays for a minute, on its own maze.
{
    echo "# dotrun recording 1"
    echo "# ends with: # end"
    python3 - "$MAP" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
print("# maze: %d bytes" % len(data))
for line in data.split(b'\n')[:-1] if data.endswith(b'\n') else data.split(b'\n'):
    print("#|" + "".join(chr(b) if 0x20 <= b < 0x7f and b != 0x25 else "%%%02X" % b for b in line))
PY
    printf 'at 0\nname Ann\nrand 0.5 0.5 0.5 0.5\nat 60000\nboard F5\n# end\n'
} >"$WORK/long.rec"

for sig in TERM HUP INT; do
    num=$(kill -l "$sig")
    start --maze "$WORK/app/map.dat"
    enter_name Tester
    [ -n "$(ls -A "$TMPDIR")" ] || fail "--maze made no folder for its scores"
    kill -s "$sig" "$APP_PID"
    finish
    [ "$STATUS" -eq $((128 + num)) ] || fail "--maze on SIG$sig: status $STATUS"
    tmp_empty "--maze on SIG$sig"

    start --play "$WORK/long.rec"
    wait_window 'просмотр записи' || fail "no playback window"
    kill -s "$sig" "$APP_PID"
    finish
    [ "$STATUS" -eq $((128 + num)) ] || fail "--play on SIG$sig: status $STATUS: $(cat "$WORK/dotrun.log")"
    tmp_empty "--play on SIG$sig"

    start --record "$WORK/game.rec"
    enter_name Tester
    xdotool key F2
    sleep 0.3
    kill -s "$sig" "$APP_PID"
    finish
    [ "$STATUS" -eq $((128 + num)) ] || fail "--record on SIG$sig: status $STATUS"
    [ "$(tail -n 1 "$WORK/game.rec")" = "# end" ] || fail "the recording ended by SIG$sig has no end mark"
    [ -z "$(ls -A "$WORK" | grep '^\.game\.rec\.dotrun-')" ] || fail "--record on SIG$sig left its part file"

    start --edit "$WORK/edited.dat"
    wait_window 'редактор лабиринта' || fail "no editor window"
    kill -s "$sig" "$APP_PID"
    finish
    [ "$STATUS" -eq $((128 + num)) ] || fail "--edit on SIG$sig: status $STATUS"
    tmp_empty "--edit on SIG$sig"
    echo "SIG$sig: nothing left"
done

# kill -9: the folder stays, and the next --maze removes it.
start --maze "$WORK/app/map.dat"
enter_name Tester
kill -9 "$APP_PID"
finish
[ -n "$(ls -A "$TMPDIR")" ] || fail "nothing to clean after kill -9?"
start --maze "$WORK/app/map.dat"
enter_name Tester
[ "$(ls -A "$TMPDIR" | wc -l)" -eq 1 ] || fail "the next --maze kept the dead one's folder: $(ls -A "$TMPDIR")"
xdotool key F5
finish
tmp_empty "--maze after kill -9"
echo "kill -9: the next start removed the leftovers"

# A recording cut by kill -9 plays to its last whole event, status 0.
start --record "$WORK/game.rec"
enter_name Tester
xdotool key F2
sleep 2.5
kill -9 "$APP_PID"
finish
grep -qx '# end' "$WORK/game.rec" && fail "a killed game wrote an end mark"
mkdir "$WORK/replay" && cp "$MAP" "$WORK/replay/map.dat"
"$TOOL" "$WORK/replay" <"$WORK/game.rec" >"$WORK/replay.log" 2>"$WORK/replay.err"
status=$?
[ "$status" -eq 0 ] || fail "dotrun-replay on the cut recording: status $status: $(cat "$WORK/replay.err")"
grep -q "no end mark" "$WORK/replay.err" || fail "dotrun-replay did not say where the recording stops: $(cat "$WORK/replay.err")"
echo "the cut recording: $(cat "$WORK/replay.err")"

# The editor's Play: the game reads the maze on standard input; no maze file
# is left while it plays or after it.
start --edit "$WORK/app/map.dat"
EDITOR_PID=$APP_PID
wait_window 'редактор лабиринта' || fail "no editor window"
xdotool key ctrl+r
find_prompt() { xdotool search --onlyvisible --name '^Dotrun$' >/dev/null 2>&1; }
wait_for 20 find_prompt || fail "Play started no game"
# The game this editor started: other tests may run games of their own on
# standard input meanwhile, so the process must be this copy's program.
this_game() {
    local want p
    want="$(readlink -f "$WORK/app/dotrun")"
    for p in $(pgrep -f "dotrun --maze -"); do
        [ "$(readlink -f "/proc/$p/exe" 2>/dev/null)" = "$want" ] && echo "$p"
    done | tail -n 1
}
GAME_PID=$(this_game)
[ -n "$GAME_PID" ] || fail "no game process"
xdotool type --delay 10 Tester
xdotool key Return
sleep 1
[ -z "$(find "$TMPDIR" -name '*.dat')" ] || fail "Play left a maze file: $(find "$TMPDIR")"
kill -s TERM "$GAME_PID"
wait_for 10 sh -c "! kill -0 $GAME_PID 2>/dev/null" || fail "the game did not end"
APP_PID=$EDITOR_PID
kill -s TERM "$APP_PID"
finish
tmp_empty "the editor's Play"
echo "the editor's Play: no maze file"

# --record onto a score table: refused, and the table stays.
printf 'Ann\r\n 12 \r\n' >"$WORK/score.dat"
start --record "$WORK/score.dat"
wait_for 60 sh -c "xdotool search --onlyvisible --name '^Dotrun$' >/dev/null 2>&1" || fail "no message"
sleep 0.3
xdotool key Return
finish
[ "$STATUS" -eq 1 ] || fail "--record onto score.dat: status $STATUS"
grep -q "это не запись игры Dotrun" "$WORK/dotrun.log" || fail "no reason given: $(cat "$WORK/dotrun.log")"
[ "$(cat "$WORK/score.dat")" = "$(printf 'Ann\r\n 12 \r\n')" ] || fail "the score table changed"
echo "--record onto a score table: refused, the table kept"

# A copied program without a maze names every place it looked, and starts no game.
mkdir "$WORK/elsewhere" && cp "$BIN_DIR/dotrun" "$WORK/elsewhere/"
(cd "$WORK/elsewhere" && exec env QT_QPA_PLATFORM=xcb XDG_DATA_DIRS="$WORK/nodata" ./dotrun >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
wait_for 60 sh -c "xdotool search --onlyvisible --name '^Dotrun$' >/dev/null 2>&1" || fail "no message"
sleep 0.3
xdotool key Return
finish
[ "$STATUS" -eq 1 ] || fail "a copy without a maze: status $STATUS"
grep -qF "рядом с программой («$WORK/elsewhere/map.dat»), в каталоге ваших данных («$XDG_DATA_HOME/dotrun/map.dat»)" \
    "$WORK/dotrun.log" && grep -qF "«$WORK/nodata/dotrun/map.dat»" "$WORK/dotrun.log" ||
    fail "the places looked at are not named: $(cat "$WORK/dotrun.log")"
echo "a copy without a maze: $(cat "$WORK/dotrun.log")"
echo PASS

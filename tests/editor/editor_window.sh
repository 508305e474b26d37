#!/usr/bin/env bash
# The maze editor in a real X session: on an empty board a wall bar is
# dragged and the ghost house placed with the mouse, the floor filled with
# dots, the maze saved through the save dialog and handed to "Play"; the
# saved file is what the tools drew, and the game plays it.
#
#   editor_window.sh BIN_DIR
#
# BIN_DIR holds dotrun-editor, dotrun and dotrun-replay. Runs its own Xvfb
# and openbox; on a failure the screenshots are kept in ./editor_window-failed.
set -uo pipefail

BIN_DIR=$1
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../xvfb" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool xprop import

begin_x_test editor_window
start_x_session "$WORK" || exit 1
export XDG_DATA_HOME="$WORK/data" HOME="$WORK/home"
mkdir -p "$HOME"

# "Play" starts this stand-in for the game: it keeps its arguments and a copy
# of the maze it was given (on standard input for "--maze -").
cat >"$WORK/game.sh" <<'GAME'
#!/bin/sh
printf '%s\n' "$@" >"$(dirname "$0")/played.args"
if [ "$2" = - ]; then cat >"$(dirname "$0")/played.dat"; else cp "$2" "$(dirname "$0")/played.dat"; fi
GAME
chmod +x "$WORK/game.sh"

(exec env DOTRUN_EDITOR_GEOMETRY=1 DOTRUN_GAME_PROGRAM="$WORK/game.sh" QT_QPA_PLATFORM=xcb \
    "$BIN_DIR/dotrun-editor" >"$WORK/editor.out" 2>"$WORK/dotrun.log") &
APP_PID=$!

find_window() { WINDOW="$(xdotool search --onlyvisible --name 'редактор лабиринта' 2>/dev/null | head -n 1)"; [ -n "$WINDOW" ] || ! running; }
wait_for 20 find_window || fail "no editor window within 20 s"
running || fail "the editor ended at start: $(cat "$WORK/dotrun.log")"
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
wait_for 10 grep -q '^board ' "$WORK/editor.out" || fail "the editor did not report its board"
read -r _ X0 Y0 SIDE < <(grep '^board ' "$WORK/editor.out")
[ "$SIDE" -eq 20 ] || fail "a cell is $SIDE pixels wide, not 20"

at() { echo $((X0 + $1 * SIDE)) $((Y0 + $2 * SIDE)); }
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
click() {
    xdotool mousemove $(at "$1" "$2") && sleep 0.1 && xdotool click 1
    sleep 0.3
}
shot() { import -display "$DISPLAY" -window root "$WORK/$1.png" 2>>"$WORK/import.log"; }

# A new empty board, with its frame.
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
key ctrl+shift+n

# Tool 4: a wall bar, dragged from (2, 2) to (8, 2), a little off its row.
key 4
xdotool mousemove $(at 2 2)
sleep 0.1
xdotool mousedown 1
for x in 3 4 5 6 7 8; do
    xdotool mousemove $(at "$x" 2)
    sleep 0.05
done
xdotool mousemove $(( $(at 8 2 | cut -d' ' -f1) )) $(( $(at 8 2 | cut -d' ' -f2) + 4 ))
sleep 0.1
xdotool mouseup 1
sleep 0.3
# Tool 6: the ghost house, its top-left cell at (8, 5).
key 6
click 8 5
# Tool 7: fill the floor with dots from (1, 1).
key 7
click 1 1
shot drawn

# Save through the dialog: a new maze has no name yet.
key ctrl+s
find_dialog() { DIALOG="$(xdotool search --onlyvisible --name 'Сохранить лабиринт' 2>/dev/null | head -n 1)"; [ -n "$DIALOG" ]; }
wait_for 10 find_dialog || fail "no save dialog after Ctrl+S"
timeout 3 xdotool windowactivate --sync "$DIALOG" >/dev/null 2>&1 || true
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$WORK/mine.dat"
xdotool key Return
wait_for 10 test -s "$WORK/mine.dat" || { shot dialog; fail "the maze was not saved to $WORK/mine.dat"; }
# The title follows the save; on a loaded machine that may take a while.
titled_mine() { xdotool search --onlyvisible --name 'mine.dat — ' >/dev/null 2>&1; }
wait_for 10 titled_mine || fail "the title does not name the saved file"

# The file: 18 lines of 22 cells, CR LF, the bar with its caps, the house
# with its covered cells and ghosts, dots around, the runner at its start.
python3 - "$WORK/mine.dat" <<'PY' || fail "the saved file is not what was drawn"
import sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\r\n'), 'no CR LF at the end'
lines = data.split(b'\r\n')[:-1]
assert len(lines) == 18, len(lines)
rows = [[int(v) for v in l.split(b'|')[:-1]] for l in lines]
assert all(len(r) == 22 for r in rows), [len(r) for r in rows]
assert rows[2][1:10] == [1, 11, 16, 16, 16, 16, 16, 12, 1], rows[2]
assert rows[5][8:13] == [17, 20, 20, 20, 20], rows[5]
assert rows[6][8:13] == [20, 8, 7, 8, 20], rows[6]
assert rows[7][8:13] == [20, 20, 20, 20, 20], rows[7]
assert rows[8][10] == 4 and rows[8][9] == 1 and rows[1][1] == 1, rows[8]
assert rows[6][0] == 1 and rows[6][20] == 1, rows[6]
PY
echo "the saved file holds the bar, the house and the dots"

# Play hands the game the maze with --maze - on its standard input.
key ctrl+r
wait_for 10 test -s "$WORK/played.dat" || fail "Play did not start the game"
[ "$(head -n 1 "$WORK/played.args")" = "--maze" ] || fail "Play did not pass --maze: $(cat "$WORK/played.args")"
cmp -s "$WORK/played.dat" "$WORK/mine.dat" || fail "Play gave the game another maze"
echo "Play starts the game with --maze and the edited maze"

# Use as my maze: map.dat in the user's data directory, told in a box.
key ctrl+m
wait_for 10 test -s "$XDG_DATA_HOME/dotrun/map.dat" || fail "Use as my maze wrote no map.dat"
cmp -s "$XDG_DATA_HOME/dotrun/map.dat" "$WORK/mine.dat" || fail "Use as my maze wrote another maze"
find_box() { BOX="$(xdotool search --onlyvisible --name '^Dotrun: редактор лабиринта$' 2>/dev/null | head -n 1)"; [ -n "$BOX" ]; }
wait_for 10 find_box || fail "no message after Use as my maze"
timeout 3 xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
key Return
echo "Use as my maze saves map.dat in the user's data directory"

# The game plays the saved file: a copy of it as map.dat beside the program.
mkdir "$WORK/game"
cp "$WORK/mine.dat" "$WORK/game/map.dat"
printf 'rand 0.75 0.25 0.75 0.25\nname Tester\ndump\nkey F2\nwait 1000\ndump\n' >"$WORK/play.replay"
QT_QPA_PLATFORM=offscreen "$BIN_DIR/dotrun-replay" "$WORK/game" <"$WORK/play.replay" >"$WORK/play.out" 2>>"$WORK/dotrun.log" ||
    fail "the game did not play the saved maze: $(cat "$WORK/play.out")"
python3 - "$WORK/mine.dat" "$WORK/play.out" <<'PY' || fail "the game's board is not the saved maze: $(cat "$WORK/play.out")"
import sys
saved = [l.replace(b'|', b' ').strip() for l in open(sys.argv[1], 'rb').read().split(b'\r\n')[:-1]]
out = open(sys.argv[2], 'rb').read().split(b'\n')
assert not any(l.startswith(b'message') for l in out), 'the game showed a message'
start = out.index(b'board') + 1
assert out[start:start + 18] == saved, 'board differs'
states = [l for l in out if l.startswith(b'state ')]
assert b'score=0 ' in states[0] and b'score=0 ' not in states[1], states
PY
echo "the game plays the saved maze: its board at the start, dots eaten after F2"

# Ctrl+Q closes the editor without a question: everything is saved.
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
key ctrl+q
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "the editor still runs after Ctrl+Q"
wait "$APP_PID"
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "the editor exited with status $status"
[ "$(ls "$XDG_DATA_HOME/dotrun")" = map.dat ] || fail "the editor wrote more than map.dat in the data directory"
echo "PASS"

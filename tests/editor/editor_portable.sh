#!/usr/bin/env bash
# The maze editor beside a portable copy of the game (map.dat beside the
# program), in a real X session: Ctrl+1 at 100 % keeps the window's width,
# Ctrl+O cancelled makes no data folder,
# "Use as my maze" asks in the editor's own title with the path on one line,
# replaces the copy's map.dat, tells so in a box of the editor's title, and
# the window's title then names map.dat, saved.
#
#   editor_portable.sh BIN_DIR
#
# BIN_DIR holds dotrun-editor. Runs its own Xvfb and openbox; on a failure
# the screenshots are kept in ./editor_portable-failed.
set -uo pipefail

BIN_DIR=$1
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../xvfb" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool xprop import

begin_x_test editor_portable
start_x_session "$WORK" || exit 1
export XDG_DATA_HOME="$WORK/data" HOME="$WORK/home"
mkdir -p "$HOME"

# The portable copy: a stand-in program with the shipped maze beside it, in
# a folder whose path is long enough to need a wide question.
COPY="$WORK/games/a-portable-copy-of-the-game-kept-on-a-stick/dotrun"
mkdir -p "$COPY"
printf '#!/bin/sh\nexit 0\n' >"$COPY/dotrun"
chmod +x "$COPY/dotrun"
cp "$(dirname "${BASH_SOURCE[0]}")/../../assets/map.dat" "$COPY/map.dat"

(exec env DOTRUN_EDITOR_GEOMETRY=1 DOTRUN_GAME_PROGRAM="$COPY/dotrun" QT_QPA_PLATFORM=xcb \
    "$BIN_DIR/dotrun-editor" >"$WORK/editor.out" 2>"$WORK/dotrun.log") &
APP_PID=$!

find_window() { WINDOW="$(xdotool search --onlyvisible --name 'редактор лабиринта' 2>/dev/null | head -n 1)"; [ -n "$WINDOW" ] || ! running; }
wait_for 20 find_window || fail "no editor window within 20 s"
running || fail "the editor ended at start: $(cat "$WORK/dotrun.log")"
wait_for 10 grep -q '^board ' "$WORK/editor.out" || fail "the editor did not report its board"
activate() { timeout 3 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
shot() { import -display "$DISPLAY" -window root "$WORK/$1.png" 2>>"$WORK/import.log"; }
width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

activate "$WINDOW"
before=$(width "$WINDOW")
key ctrl+1
sleep 0.3
after=$(width "$WINDOW")
[ "$before" = "$after" ] || fail "Ctrl+1 at 100 % changed the width from $before to $after"
echo "Ctrl+1 at 100 % keeps the width ($after px)"

# Ctrl+O, cancelled: no folder is made.
key ctrl+o
find_open() { DIALOG="$(xdotool search --onlyvisible --name 'Открыть лабиринт' 2>/dev/null | head -n 1)"; [ -n "$DIALOG" ]; }
wait_for 10 find_open || fail "no open dialog after Ctrl+O"
activate "$DIALOG"
sleep 0.3
shot open
key Escape
wait_for 5 sh -c '! xdotool search --onlyvisible --name "Открыть лабиринт" >/dev/null 2>&1' || fail "the open dialog stays"
[ ! -e "$XDG_DATA_HOME/dotrun" ] || fail "a cancelled Ctrl+O made $XDG_DATA_HOME/dotrun"
echo "a cancelled Ctrl+O makes no data folder"

# Use as my maze: the question, in the editor's title and wide enough for
# the path, then the copy's map.dat replaced and the box that says so.
activate "$WINDOW"
key ctrl+m
find_box() { BOX="$(xdotool search --onlyvisible --name '^Dotrun: редактор лабиринта$' 2>/dev/null | head -n 1)"; [ -n "$BOX" ]; }
wait_for 10 find_box || fail "no question in the editor's title after Ctrl+M"
activate "$BOX"
sleep 0.3
shot question
question_width=$(width "$BOX")
# The path is about 95 characters: in the default font well over 500 px.
[ "$question_width" -gt 560 ] || fail "the question is $question_width px wide: its path is broken"
touch -d '2000-01-01' "$COPY/map.dat"
touch "$WORK/asked"
key Return
wait_for 10 test "$COPY/map.dat" -nt "$WORK/asked" || fail "Use as my maze did not replace the copy's map.dat"
sleep 0.3
wait_for 10 find_box || fail "no message in the editor's title after Use as my maze"
activate "$BOX"
shot told
key Return
wait_for 10 xdotool search --onlyvisible --name '^map.dat — Dotrun: редактор лабиринта$' >/dev/null ||
    { shot title; fail "the title does not name map.dat, saved"; }
[ ! -e "$XDG_DATA_HOME/dotrun" ] || fail "Use as my maze of a portable copy made $XDG_DATA_HOME/dotrun"
echo "Use as my maze replaces the copy's map.dat and the title names it"

activate "$WINDOW"
key ctrl+q
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "the editor still runs after Ctrl+Q (a question about unsaved changes?)"
wait "$APP_PID"
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "the editor exited with status $status"
echo "PASS"

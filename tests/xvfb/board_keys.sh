#!/usr/bin/env bash
# The arrows in a real X session reach the board only while it has the keys,
# and by the keyboard map of the moment: a recording of a paused game must
# show an arrow pressed on the board, none pressed while a button has the
# focus, and after the map swaps the keys of Left and A, Left on its new key
# and nothing for the key that used to be Left.
#
#   board_keys.sh BIN_DIR
#
# Runs its own Xvfb and openbox. On a failure the files are kept in
# ./board_keys-failed.
set -uo pipefail

BIN_DIR=$1
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool xkbcomp

begin_x_test board_keys
KEEP_FILES+=("$WORK/game.rec" "$WORK/keymap.xkb")
start_x_session "$WORK" || exit 1

mkdir "$WORK/app"
cp "$BIN_DIR/dotrun" "$BIN_DIR/map.dat" "$WORK/app/" || fail "dotrun or map.dat missing in $BIN_DIR"
(cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun --record "$WORK/game.rec" >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
enter_name Tester
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true

# A paused game writes its recording out at its end (F5): the board keys
# it holds are checked then, one name each.
board_keys() { grep '^board ' "$WORK/game.rec" 2>/dev/null | cut -d' ' -f2 | paste -sd' '; }

xdotool key Left
sleep 0.5
# Tab gives the focus to the first button; an arrow there is no board key.
xdotool key Tab
sleep 0.5
xdotool key Left
sleep 0.5
xdotool key shift+Tab
sleep 0.5
xdotool key Up
sleep 0.5

# The keys of Left and A swap places in the keyboard map.
xkbcomp -xkb "$DISPLAY" "$WORK/keymap.xkb" 2>/dev/null || fail "cannot read the keyboard map"
left=$(sed -n 's/^ *<LEFT> = \([0-9]*\);.*/\1/p' "$WORK/keymap.xkb")
a=$(sed -n 's/^ *<AC01> = \([0-9]*\);.*/\1/p' "$WORK/keymap.xkb")
[ -n "$left" ] && [ -n "$a" ] || fail "no key codes for Left and A in the keyboard map"
sed -i -e "s/^\( *<LEFT> = \)$left;/\1$a;/" -e "s/^\( *<AC01> = \)$a;/\1$left;/" "$WORK/keymap.xkb"
xkbcomp "$WORK/keymap.xkb" "$DISPLAY" 2>/dev/null || fail "cannot load the swapped keyboard map"
sleep 0.5
# xdotool sends each by the key the new map gives it.
xdotool key a
sleep 0.5
xdotool key Left
sleep 0.5
xdotool key F5
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "F5 did not end the program"
keys=$(board_keys)
# Left on the board; none while a button had the focus; Up back on the
# board; A on the old key of Left, no arrow; Left on its new key; F5.
[ "$keys" = "Left Up Left F5" ] || fail "the recording holds the board keys '$keys', not 'Left Up Left F5'"
echo "arrows reach the board with the keys, and by the present keyboard map"

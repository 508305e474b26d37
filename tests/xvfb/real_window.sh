#!/usr/bin/env bash
# The built program in a real X session: name prompt, the board as the
# renderer paints it, F2 starts the game, F5 ends the program without a
# score record.
#
#   real_window.sh BIN_DIR BOARD_PROBE [SCALE]
#
# BIN_DIR holds dotrun and map.dat. SCALE, a whole number (default 1), runs
# the program with that QT_SCALE_FACTOR; the board must then show each image
# pixel as a block of SCALE x SCALE screen pixels. Runs its own Xvfb and openbox. On a
# failure the screenshots are kept in ./real_window-failed.
set -uo pipefail

BIN_DIR=$1
PROBE=$2
SCALE=${3:-1}
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool xwininfo xprop import

begin_x_test real_window
start_x_session "$WORK" || exit 1

# A fresh program directory, so that a score file could only appear here.
mkdir "$WORK/app"
cp "$BIN_DIR/dotrun" "$BIN_DIR/map.dat" "$WORK/app/" || fail "dotrun or map.dat missing in $BIN_DIR"
"$PROBE" reference "$WORK/app/map.dat" "$WORK/reference.png" || fail "no reference image"

(cd "$WORK/app" && exec env QT_SCALE_FACTOR="$SCALE" QT_QPA_PLATFORM=xcb ./dotrun >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!

enter_name Tester

# The board's inner area lies at (10, 10) in the window's client area, in
# logical pixels.
geometry="$(xwininfo -id "$WINDOW")"
X0=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
Y0=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[ -n "$X0" ] && [ -n "$Y0" ] || fail "cannot read the window's position"
BX=$((X0 + 10 * SCALE))
BY=$((Y0 + 10 * SCALE))
BW=$((418 * SCALE))
BH=$((338 * SCALE))

shot() { import -display "$DISPLAY" -window root "$WORK/$1.png" 2>>"$WORK/import.log"; }

# The window may take a moment to map and paint: poll until the board shows
# the reference picture.
board_shown() { shot start && "$PROBE" same "$WORK/start.png" "$BX" "$BY" "$WORK/reference.png" "$SCALE" >"$WORK/same.log"; }
wait_for 10 board_shown || fail "the board does not show the renderer's picture of map.dat: $(cat "$WORK/same.log")"
echo "start-up board matches the reference picture at ($BX, $BY), scale $SCALE"

# F2 starts the game: the board changes once ticks run.
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key F2
sleep 1
board_moved() { shot running && "$PROBE" differ "$WORK/start.png" "$WORK/running.png" "$BX" "$BY" "$BW" "$BH"; }
wait_for 5 board_moved || fail "the board did not change after F2"
echo "the board changes after F2"

# F5 ends the program at once, with exit code 0 and no score record. The
# running game may have caught the player meanwhile: its lost-life message
# box then holds the keyboard, so it is closed and F5 pressed again.
message_boxes() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Dotrun$' 2>/dev/null); do
        [ "$id" = "$WINDOW" ] || echo "$id"
    done
}
press_exit() {
    # While a modal box is open the window manager will not activate the
    # game window, so the wait for it is short.
    timeout 1 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
    xdotool key F5
}
ended() {
    running || return 0
    local boxes id
    boxes="$(message_boxes)"
    [ -n "$boxes" ] || return 1
    echo "a message box of the running game is open; closing it and pressing F5 again"
    for id in $boxes; do
        timeout 3 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        xdotool key Return
    done
    press_exit
    return 1
}
press_exit
wait_for 10 ended || fail "dotrun still runs 10 s after F5"
wait "$APP_PID"
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "dotrun exited with status $status after F5"
[ ! -e "$WORK/app/score.dat" ] || fail "F5 left a score file"
echo "F5 ends the program with status 0 and no score file"
echo "PASS"

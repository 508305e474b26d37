#!/usr/bin/env bash
# The viewer in a real X session: while a box of the game shows (PgDn lands
# on one), a click on the timeline strip under the board jumps there, and
# the box goes with the moment it belonged to.
#
#   viewer_window.sh BIN_DIR RECORDING
set -uo pipefail

BIN_DIR=$1
REC=$2
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"

require_x_tools Xvfb openbox xdotool xwininfo

begin_x_test viewer_window
start_x_session "$WORK" || exit 1
mkdir "$WORK/app"
cp "$BIN_DIR/dotrun" "$BIN_DIR/map.dat" "$WORK/app/" || fail "no dotrun or map.dat in $BIN_DIR"
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data"
mkdir -p "$HOME"

(cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun --play "$REC" >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
find_viewer() { WINDOW="$(xdotool search --onlyvisible --name 'просмотр записи' 2>/dev/null | head -n 1)"; [ -n "$WINDOW" ]; }
wait_for 20 find_viewer || fail "no viewer window: $(cat "$WORK/dotrun.log")"
box_open() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Dotrun$' 2>/dev/null); do
        [ "$id" != "$WINDOW" ] && return 0
    done
    return 1
}
box_gone() { ! box_open; }

timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key Next
wait_for 10 box_open || fail "PgDn showed no box"
# Paused, the box stays until the viewer moves on.
xdotool key space
sleep 1
box_open || fail "the box went while the playback was paused"
echo "PgDn: the first box shows; Space pauses"

# The strip lies under the board: 8 px from the left, its middle 361 px down
# in the window's client area.
geometry="$(xwininfo -id "$WINDOW")"
X0=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
Y0=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
xdotool mousemove $((X0 + 12)) $((Y0 + 361)) click 1
wait_for 3 box_gone || fail "a click on the strip while the box showed did nothing"
echo "a click on the strip at its start jumped back, before the box"

timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key F5
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "F5 did not end the playback"
echo PASS

#!/usr/bin/env bash
# Where the boxes open under a window manager that frames them (openbox),
# measured on the frames the window manager draws, not only the client
# areas: the name prompt in the middle of the screen, a message box of the
# game and the editor's message and question over the middle of their
# window's frame; and a message box minimised never leaves the game window
# on the screen without it.
#
#   box_placement.sh BIN_DIR [SCALE]
#
# SCALE is Qt's scale factor (QT_SCALE_FACTOR). Runs its own Xvfb and
# openbox. On a failure the screenshots are kept in ./box_placement-failed.
set -uo pipefail

BIN_DIR=$1
SCALE=${2:-1}
# Pixels: the program places windows in its own (logical) pixels, SCALE
# screen pixels each, so a centre can be off by up to one of them.
TOLERANCE=$(awk -v s="$SCALE" 'BEGIN { t = int(s + 0.999); print (t < 1 ? 1 : t) }')
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool xwininfo xprop import

begin_x_test box_placement
start_x_session "$WORK" || exit 1
mkdir "$WORK/app"
cp "$BIN_DIR/dotrun" "$BIN_DIR/map.dat" "$WORK/app/" || fail "dotrun or map.dat missing in $BIN_DIR"

# frame WINDOW: "X Y W H" of the window manager's frame around WINDOW.
frame() {
    local extents l r t b
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')"
    IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
    xwininfo -id "$1" | awk -v l="$l" -v r="$r" -v t="$t" -v b="$b" '
        /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
        END {print x-l, y-t, w+l+r, h+t+b}'
}
# centred WHAT INNER_RECT OUTER_RECT: the centres of the two rectangles
# (twice the centre, to stay in whole numbers) lie within TOLERANCE.
centred() {
    local what=$1 ix iy iw ih ox oy ow oh
    read -r ix iy iw ih <<<"$2"
    read -r ox oy ow oh <<<"$3"
    local dx=$(((2 * ix + iw) - (2 * ox + ow))) dy=$(((2 * iy + ih) - (2 * oy + oh)))
    echo "$what: frame $iw x $ih at ($ix, $iy), centre off by (${dx}/2, ${dy}/2) px"
    [ "${dx#-}" -le $((2 * TOLERANCE)) ] && [ "${dy#-}" -le $((2 * TOLERANCE)) ] ||
        fail "$what is not centred: its frame $2, the frame it should sit over $3"
}
# settled WINDOW: waits until the window's frame stops moving (the program
# may place a box once more when the window manager has framed it).
settled() {
    local last= now n=0
    while [ "$n" -lt 40 ]; do
        now="$(frame "$1")"
        [ -n "$last" ] && [ "$now" = "$last" ] && return 0
        last=$now
        n=$((n + 1))
        sleep 0.1
    done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
start() {
    (cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$SCALE" ./dotrun "$@" >>"$WORK/dotrun.log" 2>&1) &
    APP_PID=$!
}
stop() {
    kill -KILL "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=
}

read -r WX WY SW SH <<<"$(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',' | awk '{print $1, $2, $3, $4}')"
SCREEN="$WX $WY $SW $SH"

# --- The name prompt, then a message box of the game ---
check_prompt() { settled "$DIALOG"; centred "the name prompt (×$SCALE)" "$(frame "$DIALOG")" "$SCREEN"; }
start
enter_name Tester check_prompt
settled "$WINDOW"
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key F2
BOX=
find_box() {
    BOX="$(xdotool search --onlyvisible --name '^Dotrun$' 2>/dev/null | grep -vx "$WINDOW" | head -n 1)"
    [ -n "$BOX" ] || ! running
}
wait_for 20 find_box && running || fail "no message box within 20 s"
settled "$BOX"
centred "a message box of the game (×$SCALE)" "$(frame "$BOX")" "$(frame "$WINDOW")"

# Minimised, the box either comes back or takes the game window with it;
# once the game window is back, so is the box.
xdotool windowminimize "$BOX"
sleep 1
if viewable "$WINDOW" && ! viewable "$BOX"; then
    fail "the minimised message box left the game window on the screen without it"
fi
viewable "$BOX" && echo "the minimised box came back" || echo "the box went with the game window"
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
both_back() { viewable "$WINDOW" && viewable "$BOX"; }
wait_for 5 both_back || fail "the game window is back on the screen but its message box is not"
echo "the game window and its message box are on the screen again"
stop

# --- The editor on a broken file: its message, then its question ---
printf '1|2|\r\n7|x|\r\n' >"$WORK/broken.dat"
start --edit "$WORK/broken.dat"
EDITOR=
find_editor() { EDITOR="$(xdotool search --onlyvisible --name 'редактор лабиринта' 2>/dev/null | head -n 1)"; [ -n "$EDITOR" ] || ! running; }
wait_for 20 find_editor && running || fail "no editor window within 20 s"
other_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        [ "$id" = "$EDITOR" ] || [ "$id" = "${1:-}" ] || { BOX=$id; return 0; }
    done
    BOX=
    ! running
}
wait_for 20 other_window && running || fail "no message over the editor within 20 s"
settled "$BOX"
settled "$EDITOR"
centred "the editor's message (×$SCALE)" "$(frame "$BOX")" "$(frame "$EDITOR")"
FIRST=$BOX
timeout 3 xdotool windowactivate --sync "$FIRST" >/dev/null 2>&1 || true
xdotool key Return
next_box() { other_window "$FIRST" && [ -n "$BOX" ] && viewable "$BOX"; }
wait_for 20 next_box && running || fail "no question over the editor after its message"
settled "$BOX"
centred "the editor's question (×$SCALE)" "$(frame "$BOX")" "$(frame "$EDITOR")"
stop
echo PASS

#!/usr/bin/env bash
# What a player sees of the windows in a real X session with a window
# manager: the name prompt in the middle of the screen, the flat button faces
# of both windows, Ctrl+Alt+F2..F5 acting like F2..F5, a message box wide
# enough for its title, the rating window back on top after a message box,
# and F5 ending the program at once right after a message box, in several
# runs.
#
#   window_details.sh BIN_DIR
#
# Runs its own Xvfb and openbox. On a failure the screenshots are kept in
# ./window_details-failed.
set -uo pipefail

BIN_DIR=$1
RUNS=${DOTRUN_EXIT_RUNS:-3}
EXIT_LIMIT_MS=1000  # a prompt exit takes tens of ms; the slow ones took 1.5 s and more
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool xwininfo xprop import convert

begin_x_test window_details

start_x_session "$WORK" || exit 1
mkdir "$WORK/app"
cp "$BIN_DIR/dotrun" "$BIN_DIR/map.dat" "$WORK/app/" || fail "dotrun or map.dat missing in $BIN_DIR"

titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
shot() { import -display "$DISPLAY" -window root "$WORK/$1.png" 2>>"$WORK/import.log"; }
# pixel SHOT X Y: the colour at (X, Y) as "R,G,B".
pixel() {
    convert "$WORK/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1,\2,\3/p' |
        head -n 1
}
# origin WINDOW: "X Y W H" of its client area on the screen.
origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
ms() { echo $(($(date +%s%N) / 1000000)); }

# start_game [CHECK]: starts the program, answers the name prompt (PROMPT),
# running CHECK on it first, and waits for the game window (WINDOW).
PROMPT=
start_game() {
    (cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun >>"$WORK/dotrun.log" 2>&1) &
    APP_PID=$!
    enter_name Tester "${1:-}"
    PROMPT=$DIALOG
    timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
}

# The running game's next message box (BOX): the player does not move, so a
# ghost soon catches it.
BOX=
wait_for_box() {
    find_box() { BOX="$(titled Dotrun | grep -vx "$WINDOW" | head -n 1)"; [ -n "$BOX" ] || ! running; }
    wait_for 20 find_box && running || fail "no lost-life message box within 20 s"
}
close_box() {
    timeout 3 xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
    xdotool key Return
    box_gone() { ! xwininfo -id "$BOX" 2>/dev/null | grep -q IsViewable; }
    wait_for 5 box_gone || fail "the message box did not close on Return"
}

check_prompt_centred() {
    read -r x y w h <<<"$(origin "$DIALOG")"
    local cx=$((x + w / 2)) cy=$((y + h / 2))
    echo "name prompt ${w}x${h}, centre at ($cx, $cy)"
    # The screen is 1920 x 1200; the frame's title bar may push it down a little.
    [ "${cx#-}" -ge 940 ] && [ "$cx" -le 980 ] && [ "$cy" -ge 580 ] && [ "$cy" -le 630 ] ||
        fail "the name prompt is not in the middle of the screen: centre ($cx, $cy)"
}

# --- One run with every check ---
start_game check_prompt_centred

read -r GX GY _ _ <<<"$(origin "$WINDOW")"
faces_ok() {
    shot buttons
    local y
    for y in 144 176 208 320; do
        [ "$(pixel buttons $((GX + 459)) $((GY + y + 3)))" = "192,192,255" ] || return 1
        [ "$(pixel buttons $((GX + 456)) $((GY + y)))" = "255,255,255" ] || return 1
        [ "$(pixel buttons $((GX + 528)) $((GY + y + 24)))" = "0,0,0" ] || return 1
    done
}
wait_for 5 faces_ok ||
    fail "the game window's buttons do not show the face (192, 192, 255) with a raised edge: $(pixel buttons $((GX + 459)) $((GY + 147)))"
echo "the game window's four buttons have the flat face (192, 192, 255) with a raised edge"

# Ctrl+Alt+F2 starts the game, Ctrl+Alt+F4 opens the rating window.
xdotool key ctrl+alt+F2
xdotool key ctrl+alt+F4
RATING=
find_rating() { RATING="$(titled 'Рейтинг' | head -n 1)"; [ -n "$RATING" ]; }
wait_for 5 find_rating || fail "Ctrl+Alt+F4 did not open the rating window"
read -r RX RY _ _ <<<"$(origin "$RATING")"
orange() { shot rating && [ "$(pixel rating $((RX + 19)) $((RY + 283)))" = "255,128,0" ]; }
wait_for 5 orange || fail "the rating window's buttons do not show the face (255, 128, 0)"
echo "Ctrl+Alt+F4 opened the rating window; its buttons have the same flat face in orange"

wait_for_box
echo "Ctrl+Alt+F2 started the game: a ghost caught the player"
read -r _ _ BW _ <<<"$(origin "$BOX")"
[ "$BW" -ge 240 ] || fail "the message box is only $BW px wide"
echo "the message box is $BW px wide"
close_box

# _NET_CLIENT_LIST_STACKING lists the windows from the bottom up.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x'; }
hex() { printf '0x%x' "$1"; }
rating_on_top() {
    local order
    order="$(stacking)"
    local r g
    r=$(grep -n -x "$(hex "$RATING")" <<<"$order" | cut -d: -f1)
    g=$(grep -n -x "$(hex "$WINDOW")" <<<"$order" | cut -d: -f1)
    [ -n "$r" ] && [ -n "$g" ] && [ "$r" -gt "$g" ]
}
wait_for 3 rating_on_top || fail "the rating window is buried under the game window after the box: $(stacking | tr '\n' ' ')"
echo "after the box the rating window is above the game window again"
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
APP_PID=

# --- F5 right after a message box, several runs ---
for run in $(seq "$RUNS"); do
    start_game
    xdotool key F2
    elapsed=
    while [ -z "$elapsed" ]; do
        wait_for_box
        close_box
        timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
        t0=$(ms)
        xdotool key F5
        gone() { ! running; }
        if wait_for 3 gone; then
            elapsed=$(($(ms) - t0))
        else
            # The next box opened before F5 arrived: keys wait until it closes.
            echo "run $run: a further box opened with F5; closing it and trying again"
        fi
    done
    wait "$APP_PID"
    status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "dotrun exited with status $status after F5"
    echo "run $run: F5 after a message box ended the program in $elapsed ms"
    [ "$elapsed" -le "$EXIT_LIMIT_MS" ] || fail "F5 took $elapsed ms (limit $EXIT_LIMIT_MS ms)"
done
echo "PASS"

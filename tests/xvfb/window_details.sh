#!/usr/bin/env bash
# What a player sees of the windows in a real X session with a window
# manager: the name prompt in the middle of the screen, the flat button faces
# of both windows, Ctrl+Alt+F2..F5 acting like F2..F5, a message box wide
# enough for its title, the rating window transient for the game window and
# above it while a message box is open and after it, WM_CLASS matching the
# menu entry, the rating window and the program staying when the game window
# is closed, a start-up error box in the middle of the screen, and F5 ending
# the program at once right after a message box, in several runs.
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

# The window and the menu entry match: docks compare WM_CLASS with the
# entry's StartupWMClass.
wm_class="$(xprop -id "$WINDOW" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/p')"
entry_class="$(sed -n 's/^StartupWMClass=//p' "$HERE/../../packaging/org.dotrun.Dotrun.desktop")"
[ -n "$wm_class" ] && [ "$wm_class" = "$entry_class" ] ||
    fail "the window's WM_CLASS is \"$wm_class\", the menu entry's StartupWMClass \"$entry_class\""
echo "WM_CLASS \"$wm_class\" matches the menu entry"

# transient_for WINDOW: the window it is transient for, as a number.
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
is_transient_for() { local t; t="$(transient_for "$1")"; [ -n "$t" ] && [ $((t)) -eq $(($2)) ]; }
is_transient_for "$RATING" "$WINDOW" || fail "the rating window is not transient for the game window: $(transient_for "$RATING")"
echo "the rating window is transient for the game window"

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

wait_for_box
echo "Ctrl+Alt+F2 started the game: a ghost caught the player"
read -r _ _ BW _ <<<"$(origin "$BOX")"
[ "$BW" -ge 240 ] || fail "the message box is only $BW px wide"
echo "the message box is $BW px wide"
is_transient_for "$BOX" "$WINDOW" || fail "the message box is not transient for the game window: $(transient_for "$BOX")"
echo "the message box is transient for the game window"
sleep 0.3
rating_on_top || fail "the rating window is buried under the game window while a box is open: $(stacking | tr '\n' ' ')"
echo "while the box is open the rating window stays above the game window"
close_box

wait_for 3 rating_on_top || fail "the rating window is buried under the game window after the box: $(stacking | tr '\n' ' ')"
echo "after the box the rating window is above the game window again"

# The game window's close box leaves the rating window, and the program,
# until the rating window is closed too.
xdotool key F2 2>/dev/null || true
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key alt+F4
game_gone() { ! xwininfo -id "$WINDOW" 2>/dev/null | grep -q IsViewable; }
wait_for 5 game_gone || fail "the game window did not close on Alt+F4"
sleep 0.5
running || fail "the program ended with the game window although the rating window was open"
xwininfo -id "$RATING" 2>/dev/null | grep -q IsViewable || fail "the rating window closed with the game window"
echo "closing the game window left the rating window open and the program running"
timeout 3 xdotool windowactivate --sync "$RATING" >/dev/null 2>&1 || true
# Return on the focused close button closes it, and the program ends.
xdotool key Return
gone() { ! running; }
wait_for 5 gone || fail "the program still runs after the rating window was closed with Return"
wait "$APP_PID" 2>/dev/null
APP_PID=
echo "Return on the rating window's focused close button closed it; the program ended"

# --- A level file that cannot be read: the box in the middle of the screen ---
printf '1|2|x|\r\n' >"$WORK/app/map.dat"
(cd "$WORK/app" && exec env QT_QPA_PLATFORM=xcb ./dotrun >>"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
enter_name Tester
ERRBOX=$WINDOW
sleep 0.5
read -r x y w h <<<"$(origin "$ERRBOX")"
cx=$((x + w / 2)) cy=$((y + h / 2))
echo "level-file error box ${w}x${h}, centre at ($cx, $cy)"
[ "${cx#-}" -ge 940 ] && [ "$cx" -le 980 ] && [ "$cy" -ge 580 ] && [ "$cy" -le 630 ] ||
    fail "the level-file error box is not in the middle of the screen: centre ($cx, $cy)"
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
APP_PID=
cp "$BIN_DIR/map.dat" "$WORK/app/map.dat"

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

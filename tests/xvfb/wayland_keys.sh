#!/usr/bin/env bash
# The built program on Wayland (QT_QPA_PLATFORM=wayland) in weston: the name
# typed, a life lost, its box closed with Return and an arrow key pressed at
# once, as a player does, which must reach the board. The recording of the
# game shows what reached it. Every box names the game window as its parent.
#
#   wayland_keys.sh BIN_DIR CATCH_MAP
#
# weston runs on its X11 back end inside a private Xvfb, whose keyboard
# (xdotool) is weston's seat: weston's headless back end has no seat, so no
# key could reach a client there. weston closes windows without its fade:
# with the fade, weston itself gives the keyboard back to the game window
# only once the box has faded out (about a second), and drops the keys
# pressed meanwhile, before any program sees them.
set -uo pipefail

BIN_DIR=$1
CATCH_MAP=$2
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool weston
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)" ] ||
    { echo "FAIL: no Qt Wayland platform; the test needs the Debian package qt6-wayland (scripts/test.sh installs it)" >&2; exit 1; }
begin_x_test wayland_keys
KEEP_FILES+=("$WORK/game.rec" "$WORK/weston.ini")
start_x_session "$WORK" || exit 1

cat >"$WORK/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
close-animation=none
INI
SOCKET=dotrun-wayland
weston --backend=x11-backend.so --socket="$SOCKET" --width=1280 --height=960 --config="$WORK/weston.ini" \
    >"$WORK/weston.log" 2>&1 &
X_PIDS=($! "${X_PIDS[@]}")
wait_for 20 test -S "$XDG_RUNTIME_DIR/$SOCKET" || fail "weston did not start: $(cat "$WORK/weston.log")"

mkdir "$WORK/app"
cp "$BIN_DIR/dotrun" "$WORK/app/" && cp "$CATCH_MAP" "$WORK/app/map.dat" || fail "dotrun missing in $BIN_DIR"
# The protocol log tells when a window of the program has the keyboard.
(cd "$WORK/app" && exec env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$SOCKET" WAYLAND_DEBUG=client \
    ./dotrun --record "$WORK/game.rec" >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
# focused N: the program's windows have got the keyboard N times.
focused() { [ "$(grep -c 'wl_keyboard@[0-9]*\.enter(' "$WORK/dotrun.log")" -ge "$1" ] || ! running; }
wait_for 30 focused 1 || fail "the name prompt never got the keyboard"
running || fail "dotrun ended at start: $(grep -v '^\[' "$WORK/dotrun.log" | tail -n 5)"
xdotool type --delay 20 Tester
xdotool key Return
wait_for 10 focused 2 || fail "the game window never got the keyboard"
grep -qx 'name Tester' "$WORK/game.rec" || fail "the name did not arrive: $(grep '^name' "$WORK/game.rec")"
echo "the name prompt took the typed name"
xdotool key F2
wait_for 60 grep -qx box "$WORK/game.rec" || fail "no life lost within 60 s"
wait_for 10 focused 3 || fail "the box never got the keyboard"
grep -q 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@' "$WORK/dotrun.log" || fail "the box names no parent window"
echo "a life is lost: the box has the keyboard, over its parent, the game window"
xdotool key Return Left
wait_for 10 grep -qx close "$WORK/game.rec" || fail "Return did not close the box"
after_box() { sed -n '/^close$/,$p' "$WORK/game.rec" | grep -v '^close$' | sed '/^box$/q'; }
reached() { after_box | grep -qx 'board Left'; }
wait_for 5 reached || fail "the arrow key pressed right after the box did not reach the board: $(after_box | grep -v '^fire\|^at\|^rand' | head -n 5)"
echo "the arrow key right after the box reached the board"
echo PASS

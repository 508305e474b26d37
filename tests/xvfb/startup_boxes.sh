#!/usr/bin/env bash
# The boxes of the program's start-up, in a real X session: the refusals
# before any window (no maze anywhere, a file that is no recording, a
# playback without a folder for its scores), the name prompt, and the box of
# a maze that cannot be loaded. Each is closed
# as a user does, or the program gets a signal while it is open; either way
# the program ends at once with its status.
#
#   startup_boxes.sh BIN_DIR RECORDING
set -uo pipefail

BIN_DIR=$1
RECORDING=$2
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/xsession.sh"

require_x_tools Xvfb openbox xdotool

begin_x_test startup_boxes
start_x_session "$WORK" || exit 1
# No maze in the user's folders or installed anywhere the game looks.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_DATA_DIRS="$WORK/none"
mkdir -p "$HOME" "$WORK/none" "$WORK/bare" "$WORK/good" "$WORK/broken"
cp "$BIN_DIR/dotrun" "$WORK/bare/" && cp "$BIN_DIR/dotrun" "$BIN_DIR/map.dat" "$WORK/good/" &&
    cp "$BIN_DIR/dotrun" "$WORK/broken/" || fail "dotrun or map.dat missing in $BIN_DIR"
printf 'no maze here\r\n' >"$WORK/broken/map.dat"
printf 'not a recording\n' >"$WORK/not.rec"
cp "$RECORDING" "$WORK/good.rec" || fail "no recording $RECORDING"

# start DIR TMPDIR ARGS...: the program in DIR.
start() {
    local dir=$1 tmp=$2
    shift 2
    (cd "$WORK/$dir" && exec env QT_QPA_PLATFORM=xcb TMPDIR="$tmp" ./dotrun "$@" >"$WORK/dotrun.log" 2>&1) &
    APP_PID=$!
}
# The one box of the start-up, in BOX.
find_box() { BOX="$(dotrun_windows | head -n 1)"; [ -n "$BOX" ] || ! running; }
wait_box() {
    wait_for 20 find_box || fail "$1: no box within 20 s"
    running || fail "$1: dotrun ended before its box: $(cat "$WORK/dotrun.log")"
    sleep 0.3
}

# A playback's scores go to a temporary folder, which a TMPDIR that is not
# there refuses.
#  case    folder  arguments          what opens the box   answer  status
CASES=(
    "noscratch good  --play:good.rec    -                    Return  1"
    "noscratch good  --play:good.rec    -                    TERM    143"
    "nomap   bare    -                  -                    Return  1"
    "nomap   bare    -                  -                    TERM    143"
    "nomap   bare    -                  -                    HUP     129"
    "notrec  good    --play:not.rec     -                    Return  1"
    "notrec  good    --play:not.rec     -                    INT     130"
    "prompt  good    -                  -                    Escape  0"
    "prompt  good    -                  -                    TERM    143"
    "prompt  good    -                  -                    INT     130"
    "level   broken  -                  name                 Return  0"
    "level   broken  -                  name                 TERM    143"
)
for row in "${CASES[@]}"; do
    read -r what dir args opener answer expected <<<"$row"
    label="$what/$answer"
    argv=()
    [ "$args" = - ] || argv=(${args//:/ })
    tmp=$WORK
    [ "$what" = noscratch ] && tmp="$WORK/missing"
    start "$dir" "$tmp" "${argv[@]}"
    wait_box "$label"
    if [ "$opener" = name ]; then
        timeout 3 xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
        xdotool type --delay 10 Tester
        xdotool key Return
        prompt=$BOX
        find_level_box() {
            for id in $(dotrun_windows); do
                [ "$id" != "$prompt" ] && BOX=$id && return 0
            done
            ! running
        }
        wait_for 10 find_level_box || fail "$label: no box after the name"
        running || fail "$label: dotrun ended before the maze's box: $(cat "$WORK/dotrun.log")"
        sleep 0.3
    fi
    start_ns=$(date +%s%N)
    case $answer in
    Return | Escape)
        timeout 3 xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
        xdotool key "$answer"
        ;;
    *) kill -s "$answer" "$APP_PID" ;;
    esac
    wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "$label: dotrun did not end"
    took=$((($(date +%s%N) - start_ns) / 1000000))
    wait "$APP_PID"
    status=$?
    APP_PID=
    [ "$status" -eq "$expected" ] || fail "$label: status $status, not $expected: $(cat "$WORK/dotrun.log")"
    [ "$took" -le 1000 ] || fail "$label: the program took $took ms to end"
    echo "$label: status $status, ended in $took ms"
done
echo PASS

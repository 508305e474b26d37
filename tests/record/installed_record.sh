#!/usr/bin/env bash
# Recording and playback as an ordinary user has them: the game installed
# into a scratch prefix records a real game under Xvfb, plays it back to its
# end (the viewer's speed keys shown in the title, the notes at the end closed
# with Return one at a time, the score file left alone), and plays it again moved to another folder beside another maze
# (the user's own map.dat). At last --maze plays a maze file of one's own:
# the user's score file and map.dat stay as they were.
#
#   installed_record.sh BUILD_DIR CATCH_MAP OTHER_MAP
#
# CATCH_MAP is a small maze whose ghost reaches the player within seconds; it
# replaces the installed maze. OTHER_MAP is any other maze.
set -uo pipefail

BUILD=$1
CATCH_MAP=$2
OTHER_MAP=$3
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"

require_x_tools Xvfb openbox xdotool
begin_x_test installed_record
PREFIX="$WORK/prefix"
KEEP_FILES+=("$WORK/home")
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "cmake --install: $(cat "$WORK/install.log")"
cp "$CATCH_MAP" "$PREFIX/share/dotrun/map.dat"
export HOME="$WORK/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
USER_DIR="$HOME/.local/share/dotrun"
start_x_session "$WORK" || exit 1

# The installed program from the user's home; XDG_DATA_DIRS names only the
# scratch prefix, and only for the game.
game() {
    (cd "$HOME" && exec env XDG_DATA_DIRS="$PREFIX/share" QT_QPA_PLATFORM=xcb "$PREFIX/bin/dotrun" "$@" \
        >>"$WORK/dotrun.log" 2>&1) &
    APP_PID=$!
}
key() {
    timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
    xdotool key "$1"
}
# Plays to the game over, seen as a record in SCORES or, without SCORES, as
# the third message box (two lost lives, then Game Over); every message box
# is closed with Return.
to_game_over() {
    local scores=${1:-}
    BOXES=0
    game_over() {
        running || return 0
        [ -n "$scores" ] && [ -s "$scores" ] && return 0
        [ -z "$scores" ] && [ "$BOXES" -ge 3 ] && return 0
        local id
        for id in $(dotrun_windows); do
            [ "$id" = "$WINDOW" ] && continue
            timeout 3 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
            xdotool key Return
            wait_for 3 sh -c "! xdotool search --onlyvisible --name '^Dotrun\$' 2>/dev/null | grep -qx '$id'"
            BOXES=$((BOXES + 1))
        done
        return 1
    }
    wait_for 120 game_over || fail "no game over within 120 s"
    running || fail "dotrun ended during the game: $(cat "$WORK/dotrun.log")"
    sleep 0.5
    key F5
    wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "dotrun still runs 10 s after F5"
    wait "$APP_PID" || fail "dotrun ended with status $?: $(cat "$WORK/dotrun.log")"
    APP_PID=
}
# The timeline, paused: the position in the title (game time, from the name
# line on), and the board against dotrun-replay's picture of the same
# recording played to that moment.
position() { xdotool getwindowname "$WINDOW" | sed -n 's|.*, \([0-9]*:[0-9][0-9]\) / [0-9:]*$|\1|p'; }
ms_of() { echo $(((10#${1%%:*} * 60 + 10#${1##*:}) * 1000)); }
clock_text() { printf '%d:%02d' $(($1 / 60000)) $(($1 / 1000 % 60)); }
board_matches() {  # RECORDING MS NAME
    local shown="$WORK/$3.shown.png" replayed="$WORK/$3.replayed.png"
    sleep 0.3
    # A box of the game or a note over the board hides part of it.
    [ -z "$(dotrun_windows)" ] || return 0
    COMPARED=$((COMPARED + 1))
    # The board's surface: 418 x 338 pixels inside its 2-pixel frame at (8, 8).
    import -window "$WINDOW" -crop 418x338+10+10 +repage "$shown" 2>/dev/null || fail "no screenshot of the board"
    # The recording up to the moment: every line before the first event after
    # it (and before the exit, which ends the replay).
    awk -v t="$2" '(/^at / && $2 > t) || /^board F5/ { exit } { print }' "$1" >"$WORK/$3.rec"
    echo "image $replayed" >>"$WORK/$3.rec"
    mkdir -p "$WORK/replaydir"
    "$BUILD/bin/dotrun-replay" "$WORK/replaydir" <"$WORK/$3.rec" >/dev/null 2>&1
    [ -f "$replayed" ] || fail "dotrun-replay made no picture at $2 ms"
    local differ
    convert "$replayed" -crop 418x338+0+0 +repage "$replayed" || fail "cannot crop $replayed"
    differ=$(compare -metric AE "$shown" "$replayed" null: 2>&1)
    [ "$differ" = 0 ] || fail "$3: the board at $2 ms differs from the replay's in $differ pixels"
}
timeline() {  # RECORDING
    local length start at to
    start=$(awk '/^at / { t = $2 } /^name/ { print t + 0; exit }' "$1")
    length=$(awk -v s="$start" '/^at / { t = $2 } END { print t - s }' "$1")
    key space
    wait_for 5 sh -c "xdotool getwindowname $WINDOW | grep -q ', пауза, '" || fail "Space does not pause"
    at=$(ms_of "$(position)")
    COMPARED=0
    for step in Right:5000 Left:-5000 Right:5000 Home:0; do
        if [ "${step%%:*}" = Home ]; then
            to=0
        else
            to=$((at + ${step##*:}))
            [ "$to" -lt "$length" ] || to=$length
            [ "$to" -gt 0 ] || to=0
        fi
        key "${step%%:*}"
        wait_for 5 sh -c "[ \"\$(xdotool getwindowname $WINDOW | sed -n 's|.*, \([0-9:]*\) / .*|\1|p')\" = $(clock_text "$to") ]" ||
            fail "${step%%:*} from $(clock_text "$at") shows $(position), not $(clock_text "$to")"
        board_matches "$1" "$((start + to))" "${step%%:*}-$to"
        at=$((to / 1000 * 1000))
    done
    [ "$COMPARED" -ge 2 ] || fail "boxes hid the board at all but $COMPARED of the four moments"
    # A click on the middle of the timeline under the board (8 to 430 wide,
    # from y 354 on) jumps to the middle of the game, give or take a second.
    local before
    before=$(position)
    xdotool mousemove --window "$WINDOW" 219 360 click 1
    wait_for 5 sh -c "xdotool getwindowname $WINDOW | grep -qv ', $before / '" || fail "a click on the timeline does not jump"
    at=$(ms_of "$(position)")
    local middle=$((length / 2))
    [ "$at" -ge $((middle - 2000)) ] && [ "$at" -le $((middle + 1000)) ] ||
        fail "a click on the middle of the timeline shows $(position), not about $(clock_text "$middle")"
    echo "→, ←, → and Home moved the position shown; the board matched the replay at $COMPARED of the four moments; a click on the timeline's middle jumped to $(position)"
    key space
}
# Plays a recording back to its end; the score file must stay as it is.
# With "timeline", the jumps are tried first.
play_back() {
    cp "$USER_DIR/score.dat" "$WORK/score.before"
    game --play "$1"
    local title='^Dotrun — просмотр записи, ×'
    wait_for 20 sh -c "xdotool search --onlyvisible --name '${title}1, ' >/dev/null" ||
        fail "no playback window titled ×1: $(cat "$WORK/dotrun.log")"
    WINDOW="$(xdotool search --onlyvisible --name "${title}1, " | head -n 1)"
    [ "${2:-}" = timeline ] && timeline "$1"
    key space
    wait_for 5 sh -c "xdotool search --onlyvisible --name '^Dotrun — просмотр записи, пауза, ' >/dev/null" ||
        fail "Space does not pause"
    key space
    key 2
    wait_for 5 sh -c "xdotool search --onlyvisible --name '${title}2, ' >/dev/null" || fail "2 does not set the speed"
    # The game's boxes open and close as recorded (within a second here);
    # a box still open after 3 s is one of the playback's notes. They come
    # one at a time, the result (the wider box) first, then the end; each
    # stays until Return closes it, and the playback ends with the last.
    NOTES=()
    local seen= since=0
    close_notes() {
        running || return 0
        local boxes
        boxes=($(dotrun_windows))
        [ "${#boxes[@]}" -le 1 ] || fail "${#boxes[@]} boxes open at once"
        if [ "${#boxes[@]}" -eq 0 ] || [ "${boxes[0]}" != "$seen" ]; then
            seen=${boxes[0]:-}
            since=$SECONDS
            return 1
        fi
        [ $((SECONDS - since)) -ge 3 ] || return 1
        NOTES+=("$(xdotool getwindowgeometry "$seen" | awk '/Geometry:/ { split($2, size, "x"); print size[1] }')")
        timeout 3 xdotool windowactivate --sync "$seen" >/dev/null 2>&1 || true
        xdotool key Return
        wait_for 3 sh -c "! xdotool search --onlyvisible --name '^Dotrun\$' 2>/dev/null | grep -qx '$seen'" ||
            fail "Return does not close the note"
        seen=
        return 1
    }
    wait_for 120 close_notes || fail "the playback did not end within 120 s"
    wait "$APP_PID" || fail "dotrun --play ended with status $?: $(cat "$WORK/dotrun.log")"
    [ "${#NOTES[@]}" -eq 2 ] || fail "${#NOTES[@]} notes at the end, not the result and the end"
    [ "${NOTES[0]}" -gt "${NOTES[1]}" ] || fail "the end note (${NOTES[0]} px wide) came before the result (${NOTES[1]} px)"
    echo "the notes closed with Return one at a time: result ${NOTES[0]} px wide, end ${NOTES[1]} px"
    APP_PID=
    cmp "$USER_DIR/score.dat" "$WORK/score.before" || fail "dotrun --play changed score.dat"
}

game --record "$HOME/game.rec"
enter_name Tester
key F2
to_game_over "$USER_DIR/score.dat"
grep -q '^# maze: ' "$HOME/game.rec" || fail "the recording carries no maze"
grep -q 'dotrun-replay' "$HOME/game.rec" && fail "the recording names a tool the user does not have"
echo "recorded a game to its game over: $(grep -c '^box' "$HOME/game.rec") message boxes"

play_back "$HOME/game.rec" timeline
echo "played it back to its end"

mkdir "$WORK/elsewhere"
mv "$HOME/game.rec" "$WORK/elsewhere/"
cp "$OTHER_MAP" "$USER_DIR/map.dat"
play_back "$WORK/elsewhere/game.rec"
echo "played it back from another folder beside another maze"

cp "$USER_DIR/score.dat" "$WORK/score.before"
game --maze "$CATCH_MAP"
enter_name Mazer
key F2
# The game over's record goes to a folder of the game's own.
to_game_over
cmp "$USER_DIR/score.dat" "$WORK/score.before" || fail "--maze wrote the user's score.dat"
cmp "$USER_DIR/map.dat" "$OTHER_MAP" || fail "--maze changed the user's map.dat"
echo PASS

#!/usr/bin/env bash
# dotrun --maze -: standard input is read to its end, however it comes (a
# maze in two pieces is the whole maze the recording holds); endless input
# (/dev/zero, yes), nothing, and what is no level are refused with a message
# before any game; a signal while the game waits on its input or while its
# refusal box is open ends it with 128 + the signal and leaves nothing in
# TMPDIR. Offscreen: no display is needed.
#
#   maze_input.sh DOTRUN MAP
set -uo pipefail

DOTRUN=$1
MAP=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TMPDIR="$WORK/tmp" HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_RUNTIME_DIR="$WORK/run"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$TMPDIR" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
wait_for() { # SECONDS COMMAND...
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}
SIZE=$(stat -c %s "$MAP")
HALF=$((SIZE / 2))

# NAME | WAIT_FOR (what shows that the game got as far as it should) |
# STDERR (a fixed text the message holds, or -) | INPUT (a shell command
# whose output is the game's standard input; the rest of the line)
CASES=(
    "two pieces|part|-|head -c $HALF '$MAP'; sleep 0.7; tail -c +$((HALF + 1)) '$MAP'"
    "dev zero|stderr|На стандартном вводе нет лабиринта (файла уровня не больше 1048576 байт)|cat /dev/zero"
    "yes|stderr|На стандартном вводе нет лабиринта (файла уровня не больше 1048576 байт)|yes"
    "nothing|stderr|На стандартном вводе нет лабиринта|true"
    "not a level|stderr|Лабиринт на стандартном вводе, строка 1:|printf 'hello\\r\\n'"
    "a fault after the last row|stderr|Лабиринт на стандартном вводе, строка 19:|cat '$MAP'; printf '1|2|\\r\\n'"
    "signal while it waits|started|-|sleep 30"
)
for entry in "${CASES[@]}"; do
    IFS='|' read -r name until expect input <<<"$entry"
    rm -f "$WORK/err" "$WORK"/.game.rec.dotrun-*
    "$DOTRUN" --maze - --record "$WORK/game.rec" < <(exec bash -c "$input" 2>/dev/null) 2>"$WORK/err" &
    pid=$!
    case $until in
    part) wait_for 10 sh -c "grep -qa '^# maze: ' '$WORK'/.game.rec.dotrun-* 2>/dev/null" || fail "$name: no recording begun" ;;
    stderr) wait_for 10 test -s "$WORK/err" || fail "$name: no message" ;;
    started) wait_for 10 sh -c "[ -n \"\$(ls -A '$TMPDIR')\" ]" || fail "$name: no scratch folder" ;;
    esac
    sleep 0.5 # the box (or the name prompt) is open now
    if [ "$until" = part ]; then
        got=$(grep -a '^# maze: ' "$WORK"/.game.rec.dotrun-* | head -n 1)
        [ "$got" = "# maze: $SIZE bytes" ] || fail "$name: the recording holds '$got', not '# maze: $SIZE bytes'"
    fi
    kill -TERM "$pid"
    wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "$name: the game did not end on SIGTERM"
    wait "$pid"
    status=$?
    [ "$status" -eq 143 ] || fail "$name: status $status, not 143"
    if [ "$expect" != - ]; then
        grep -qF "$expect" "$WORK/err" || fail "$name: no message '$expect': $(cat "$WORK/err")"
    fi
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$name: left in TMPDIR: $(ls -A "$TMPDIR")"
    echo "$name: $(cat "$WORK/err")"
done
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))

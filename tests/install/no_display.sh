#!/usr/bin/env bash
# The program started where it cannot open a window, its command line,
# which needs no window at all, and recordings that are no regular files.
#
#   no_display.sh DOTRUN
set -uo pipefail
DOTRUN=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

# No display to reach: one clear line naming the display and status 1, not
# Qt's abort. Unset, named but not there, a Wayland compositor that is not there.
no_display() {
    local name=$1 want=$2
    shift 2
    err="$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$DOTRUN" 2>&1 >/dev/null)"
    status=$?
    [ "$status" -eq 1 ] || fail "$name: status $status (want 1); output: $err"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$name: more than one line: $err"
    grep -q "^dotrun: не удалось открыть окно ($want)" <<<"$err" || fail "$name: unclear message: $err"
}
no_display "xcb, DISPLAY unset" "DISPLAY=" QT_QPA_PLATFORM=xcb
no_display "DISPLAY without a server" "DISPLAY=:99" DISPLAY=:99
no_display "Wayland without a compositor" "WAYLAND_DISPLAY=dotrun-none" QT_QPA_PLATFORM=wayland \
    WAYLAND_DISPLAY=dotrun-none XDG_RUNTIME_DIR="$SCRATCH"

# --help and --version work without a display and say where the files are.
help="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$DOTRUN" --help)" || fail "--help failed"
grep -q -- '--version' <<<"$help" || fail "--help lists no --version: $help"
grep -q 'лабиринт: .*map\.dat' <<<"$help" || fail "--help names no level file: $help"
grep -q 'результаты: .*score\.dat' <<<"$help" || fail "--help names no score file: $help"
grep -q '^Использование: dotrun' <<<"$help" || fail "--help is not in the game's language: $help"
version="$(env -u DISPLAY "$DOTRUN" --version)" || fail "--version failed"
grep -qx 'dotrun [0-9][0-9.]*' <<<"$version" || fail "odd --version output: $version"

err="$(env -u DISPLAY "$DOTRUN" --no-such-option 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 2 ] || fail "status $status for an unknown option (want 2)"
grep -qx 'dotrun: неизвестный параметр --no-such-option (справка: dotrun --help)' <<<"$err" ||
    fail "odd message for an unknown option: $err"

# Recording options that cannot work: a clear line and status 2, before any window.
for args in "--record" "--play" "--maze" "--record a.rec --play b.rec" "--maze m.dat --play b.rec" \
    "--edit m.dat --play b.rec" "--exit-at-end" "--record a.rec --exit-at-end"; do
    # shellcheck disable=SC2086
    err="$(env -u DISPLAY "$DOTRUN" $args 2>&1 >/dev/null)"
    status=$?
    [ "$status" -eq 2 ] || fail "status $status for '$args' (want 2)"
    [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q -- '--record\|--maze\|--play' <<<"$err" || fail "odd message for '$args': $err"
done
grep -q -- '--record' <<<"$help" && grep -q -- '--play' <<<"$help" && grep -q -- '--maze' <<<"$help" &&
    grep -q -- '--edit' <<<"$help" || fail "--help lists no --record/--play/--maze/--edit: $help"

# A FIFO, a directory or a device as the recording: refused at once with a
# message (the program then shows it in a box, which nobody closes here).
FIFO_DIR="$SCRATCH"
mkfifo "$FIFO_DIR/fifo"
for args in "--play $FIFO_DIR/fifo" "--record $FIFO_DIR/fifo" "--play $FIFO_DIR" "--record /dev/null"; do
    # shellcheck disable=SC2086
    timeout 2 env QT_QPA_PLATFORM=offscreen "$DOTRUN" $args >/dev/null 2>"$FIFO_DIR/err"
    status=$?
    [ "$status" -ne 0 ] || fail "'$args' was accepted"
    grep -q 'это не обычный файл\|это каталог, а не файл' "$FIFO_DIR/err" ||
        fail "no refusal for '$args' (status $status): $(cat "$FIFO_DIR/err")"
done

# A recording that is not there: the message tells a missing file from a missing folder.
for case in "--play $FIFO_DIR/none.rec|файл не найден" "--play $FIFO_DIR/none/x.rec|каталог «$FIFO_DIR/none» не найден" \
    "--record $FIFO_DIR/none/x.rec|каталог «$FIFO_DIR/none» не найден"; do
    args="${case%%|*}" want="${case#*|}"
    # shellcheck disable=SC2086
    timeout 2 env QT_QPA_PLATFORM=offscreen "$DOTRUN" $args >/dev/null 2>"$FIFO_DIR/err"
    grep -qF "$want" "$FIFO_DIR/err" || fail "'$args' does not say '$want': $(cat "$FIFO_DIR/err")"
done
echo PASS

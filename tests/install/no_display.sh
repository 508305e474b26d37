#!/usr/bin/env bash
# The program started where it cannot open a window, and its command line,
# which needs no window at all.
#
#   no_display.sh DOTRUN
set -uo pipefail
DOTRUN=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# xcb chosen explicitly, no X server named: one clear line and status 1,
# not Qt's abort.
err="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$DOTRUN" 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 1 ] || fail "status $status without a display (want 1); output: $err"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "more than one line without a display: $err"
grep -q '^dotrun: no display found' <<<"$err" || fail "unclear message without a display: $err"

# --help and --version work without a display and say where the files are.
help="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$DOTRUN" --help)" || fail "--help failed"
grep -q -- '--version' <<<"$help" || fail "--help lists no --version: $help"
grep -q 'level: .*map\.dat' <<<"$help" || fail "--help names no level file: $help"
grep -q 'scores: .*score\.dat' <<<"$help" || fail "--help names no score file: $help"
version="$(env -u DISPLAY "$DOTRUN" --version)" || fail "--version failed"
grep -qx 'dotrun [0-9][0-9.]*' <<<"$version" || fail "odd --version output: $version"

env -u DISPLAY "$DOTRUN" --no-such-option 2>/dev/null
status=$?
[ "$status" -eq 2 ] || fail "status $status for an unknown option (want 2)"

# Recording options that cannot work: a clear line and status 2, before any window.
for args in "--record" "--play" "--record a.rec --play b.rec"; do
    # shellcheck disable=SC2086
    err="$(env -u DISPLAY "$DOTRUN" $args 2>&1 >/dev/null)"
    status=$?
    [ "$status" -eq 2 ] || fail "status $status for '$args' (want 2)"
    [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q -- '--record' <<<"$err" || fail "odd message for '$args': $err"
done
grep -q -- '--record' <<<"$help" && grep -q -- '--play' <<<"$help" || fail "--help lists no --record/--play: $help"
echo PASS

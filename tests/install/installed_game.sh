#!/usr/bin/env bash
# The game installed into a scratch prefix: the files in place and valid, and
# the installed program played to a game over under Xvfb, from the menu
# entry's command, with a read-only program directory. The record must land
# in the user's data directory. At last the uninstall target removes it all.
#
#   installed_game.sh BUILD_DIR CATCH_MAP
#
# CATCH_MAP is a small maze whose ghost reaches the player within seconds; it
# goes into the user's data directory, where it takes precedence over the
# installed maze. Runs its own Xvfb and openbox.
set -uo pipefail

BUILD=$1
CATCH_MAP=$2
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"

begin_x_test installed_game
PREFIX="$WORK/prefix"
# A folder that is there before the install, with a file of another
# program's: the uninstall must leave both, and remove every folder the
# install made.
mkdir -p "$PREFIX/share/applications"
: >"$PREFIX/share/applications/other.desktop"

cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "cmake --install: $(cat "$WORK/install.log")"

for f in bin/dotrun share/dotrun/map.dat share/applications/org.dotrun.Dotrun.desktop \
    share/applications/org.dotrun.Dotrun.Editor.desktop \
    share/metainfo/org.dotrun.Dotrun.metainfo.xml share/man/man6/dotrun.6.gz share/man/ru/man6/dotrun.6.gz \
    share/doc/dotrun/LICENSE; do
    [ -f "$PREFIX/$f" ] || fail "$f is not installed"
done
[ -x "$PREFIX/bin/dotrun" ] || fail "bin/dotrun is not executable"
[ ! -e "$PREFIX/bin/map.dat" ] || fail "map.dat is installed beside the program"
[ ! -e "$PREFIX/bin/dotrun-replay" ] || fail "the developer tool dotrun-replay is installed"
for size in 16 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/dotrun.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "$icon is not $size x $size"
done
# Whole-factor nearest-neighbour enlargement: the 256 icon is the 32 one
# with every pixel repeated 8 x 8.
convert "$PREFIX/share/icons/hicolor/32x32/apps/dotrun.png" -filter point -resize 800% "$WORK/expect256.png"
compare -metric AE "$PREFIX/share/icons/hicolor/256x256/apps/dotrun.png" "$WORK/expect256.png" null: 2>"$WORK/ae" ||
    fail "the 256 icon is not the 32 one scaled 8 times: $(cat "$WORK/ae") pixels differ"
gzip -t "$PREFIX/share/man/man6/dotrun.6.gz" "$PREFIX/share/man/ru/man6/dotrun.6.gz" || fail "a manual page is no gzip file"
for entry in org.dotrun.Dotrun org.dotrun.Dotrun.Editor; do
    desktop-file-validate "$PREFIX/share/applications/$entry.desktop" || fail "desktop-file-validate $entry"
done
appstreamcli validate --no-net "$PREFIX/share/metainfo/org.dotrun.Dotrun.metainfo.xml" || fail "appstreamcli validate"
echo "installed files are in place and valid"

# A user with a home of their own and a read-only program directory.
# XDG_DATA_DIRS names only the scratch prefix, and only for the game: the
# window manager still needs its themes from the system's directories.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share"
GAME_DATA_DIRS="$PREFIX/share"
mkdir -p "$HOME"
chmod a-w "$PREFIX/bin"
USER_DIR="$XDG_DATA_HOME/dotrun"

help="$(env -u DISPLAY XDG_DATA_DIRS="$GAME_DATA_DIRS" "$PREFIX/bin/dotrun" --help)" || fail "--help of the installed program"
grep -qF "лабиринт:   $PREFIX/share/dotrun/map.dat" <<<"$help" || fail "--help names the wrong level: $help"
grep -qF "результаты: $USER_DIR/score.dat" <<<"$help" || fail "--help names the wrong score file: $help"

# The installed maze is swapped for one whose ghosts catch at once; the
# user's data directory does not exist yet, so the first record creates it.
chmod u+w "$PREFIX/share/dotrun/map.dat" 2>/dev/null || true
cp "$CATCH_MAP" "$PREFIX/share/dotrun/map.dat"
[ ! -e "$USER_DIR" ] || fail "$USER_DIR exists before the game"

require_x_tools Xvfb openbox xdotool xprop import
start_x_session "$WORK" || exit 1

# The menu entry's command, found on PATH like a desktop would.
exec_line="$(sed -n 's/^Exec=//p' "$PREFIX/share/applications/org.dotrun.Dotrun.desktop")"
(cd "$HOME" && PATH="$PREFIX/bin:$PATH" XDG_DATA_DIRS="$GAME_DATA_DIRS" QT_QPA_PLATFORM=xcb exec $exec_line >"$WORK/dotrun.log" 2>&1) &
APP_PID=$!
enter_name Tester
timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key F2

# Each capture opens a message box; the third one's "Game Over" box is
# followed by the record. Every box is closed with Return.
BOXES=0
recorded() {
    running || return 0
    [ -s "$USER_DIR/score.dat" ] && return 0
    local id
    for id in $(dotrun_windows); do
        [ "$id" = "$WINDOW" ] && continue
        timeout 3 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        xdotool key Return
        BOXES=$((BOXES + 1))
        sleep 0.3
    done
    return 1
}
wait_for 120 recorded || fail "no record in $USER_DIR within 120 s ($BOXES message boxes closed)"
running || fail "dotrun ended during the game: $(cat "$WORK/dotrun.log")"
# Two lost lives and the game over; a box still open at the next look is
# counted again.
[ "$BOXES" -ge 3 ] || fail "the record came after only $BOXES message boxes"
echo "game over after $BOXES message boxes"

timeout 3 xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
xdotool key F5
wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || fail "dotrun still runs 10 s after F5"
wait "$APP_PID"
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "dotrun exited with status $status"

head -n 1 "$USER_DIR/score.dat" | grep -q '^Tester' || fail "the record is not Tester's: $(od -c "$USER_DIR/score.dat" | head)"
[ ! -e "$PREFIX/bin/score.dat" ] || fail "a score file appeared in the program directory"

# The uninstall target takes back every file the install put in place.
chmod u+w "$PREFIX/bin"
cmake --build "$BUILD" --target uninstall >"$WORK/uninstall.log" 2>&1 || fail "uninstall: $(cat "$WORK/uninstall.log")"
left="$(cd "$PREFIX" && find . | sort | xargs)"
[ "$left" = ". ./share ./share/applications ./share/applications/other.desktop" ] ||
    fail "after uninstall the prefix holds more than what was there before: $left"
echo "uninstall removed every installed file and every folder the install made"
echo PASS

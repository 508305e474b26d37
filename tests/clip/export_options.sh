#!/usr/bin/env bash
# dotrun --export: its arguments, the files it refuses, and what it leaves
# behind when it cannot make the clip. All without a display.
#
#   export_options.sh DOTRUN RECORDING
set -uo pipefail
DOTRUN=$1
HERE="$(cd "$(dirname "$0")" && pwd)"
REC=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" LC_ALL=C.UTF-8
mkdir -p "$HOME"
cd "$WORK" || exit 1
cp "$REC" game.rec
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$DOTRUN" "$@" 2>"$WORK/err" >/dev/null; }

# Wrong arguments: status 2, one line that says what is wrong, no file made.
while IFS='|' read -r args want; do
    # shellcheck disable=SC2086
    run $args
    status=$?
    [ "$status" -eq 2 ] || fail "status $status for '$args' (want 2): $(cat err)"
    [ "$(wc -l <err)" -eq 1 ] && grep -qF -- "$want" err || fail "'$args' does not say '$want': $(cat err)"
    [ ! -e out.gif ] || fail "'$args' left out.gif"
done <<'EOF'
--export|dotrun --export ЗАПИСЬ КЛИП.gif
--export game.rec|dotrun --export ЗАПИСЬ КЛИП.gif
--export game.rec out.gif other.gif|dotrun --export ЗАПИСЬ КЛИП.gif
--export game.rec out.gif --from|dotrun --export ЗАПИСЬ КЛИП.gif
--from 0:01|только вместе с --export
--force|только вместе с --export
--export game.rec out.gif --play game.rec|нельзя указать вместе
--export game.rec out.gif --from 1:5|«1:5»
--export game.rec out.gif --from 0:60|«0:60»
--export game.rec out.gif --to -1|«-1»
--export game.rec out.gif --to 1:00:0|«1:00:0»
--export game.rec out.gif --from 0:05 --to 0:04.99|раньше
EOF

# Times as the help names them, whole seconds and fractions: accepted.
for span in "--from 0:02 --to 0:02" "--from 3 --to 4.5" "--to 0:01,25" "--from 0:00:01"; do
    # shellcheck disable=SC2086
    run --export game.rec out.gif $span || fail "'$span' refused: $(cat err)"
    [ -s out.gif ] || fail "'$span' wrote no clip"
    rm -f out.gif
done

# Files that cannot be: a status of 1, a message, nothing left behind.
mkfifo fifo
mkdir folder
printf 'at 0\nname x\n' >plain.rec
while IFS='|' read -r args want; do
    # shellcheck disable=SC2086
    timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$DOTRUN" $args 2>err >/dev/null
    status=$?
    [ "$status" -eq 1 ] || fail "status $status for '$args' (want 1): $(cat err)"
    grep -qF -- "$want" err || fail "'$args' does not say '$want': $(cat err)"
    [ ! -e out.gif ] || fail "'$args' left out.gif"
done <<'EOF'
--export fifo out.gif|это не обычный файл
--export folder out.gif|это каталог
--export none.rec out.gif|не найден
--export plain.rec out.gif|это не запись игры Dotrun
--export game.rec out.gif --from 1:00|длится 0:09
--export game.rec none/out.gif|«none/out.gif»
EOF

# An existing file is kept unless --force; the recording itself never.
echo keep >out.gif
run --export game.rec out.gif
[ $? -eq 1 ] && grep -qF -- '--force' err && [ "$(cat out.gif)" = keep ] || fail "out.gif was not kept: $(cat err)"
run --export game.rec out.gif --force || fail "--force refused: $(cat err)"
[ "$(head -c 6 out.gif)" = GIF89a ] || fail "--force wrote no GIF"
ln -s game.rec link.gif
cp game.rec before.rec
run --export game.rec link.gif --force
[ $? -eq 1 ] && cmp -s game.rec before.rec || fail "the recording was written over: $(cat err)"

# A recording that goes another way than the game: refused with its line, no clip.
sed '0,/^fire 1$/s//fire 3/' game.rec >off.rec
run --export off.rec off.gif
[ $? -eq 1 ] && grep -q 'Строка [0-9]* записи («fire 3»)' err && [ ! -e off.gif ] ||
    fail "a recording off its game: $(cat err)"
# A long clip tells its progress on standard error, counted to the recording's length.
python3 "$HERE/../../bench/playback/recording.py" "$HERE/../replay/pellet/map.dat" 3600 hour.rec
run --export hour.rec hour.gif || fail "the hour's clip: $(cat err)"
grep -qE '^dotrun: клип: [0-9:]+ / 1:00:01$' err || fail "no progress line for the hour: $(cat err)"
echo PASS

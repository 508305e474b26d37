#!/usr/bin/env bash
# The speed of dotrun --export: an hour-long recording (bench/playback's, on
# the pellet replay's maze: Timer1 every 100 ms for the whole hour) made into
# a clip of the whole hour and of one minute from its middle, and the real
# game of tests/record/capture.rec (about 10 s, lives lost); ROUNDS runs of
# each, with no display. Prints the wall and CPU time of every run, the
# median, the game time made a second of wall time, the frames written and
# the file's size.
#
#   bench/clip/run.sh [BUILD_DIR] [--before OLD_BUILD_DIR] [ROUNDS]
#
# A build without --export (any before this one) is named as such.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/bench/builds.sh" "$@"
set -- "${BENCH_ARGS[@]}"
ROUNDS="${1:-3}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-clip-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
python3 "$ROOT/bench/playback/recording.py" "$ROOT/tests/replay/pellet/map.dat" 3600 "$WORK/hour.rec"
mkdir -p "$WORK/home"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for b in "${builds[@]}"; do
    dir=$BUILD
    [ "$b" = before ] && dir=$BEFORE
    program="$dir/bin/dotrun"
    echo "== $b: $program"
    if ! env -u DISPLAY "$program" --help 2>/dev/null | grep -q -- '--export'; then
        echo "   no --export in this build"
        continue
    fi
    for case in "hour|$WORK/hour.rec|" "minute|$WORK/hour.rec|--from 30:00 --to 31:00" \
        "capture|$ROOT/tests/record/capture.rec|"; do
        IFS='|' read -r name rec span <<<"$case"
        : >"$WORK/walls"
        for ((r = 1; r <= ROUNDS; r++)); do
            # shellcheck disable=SC2086
            /usr/bin/time -f '%e %U %S' -o "$WORK/time" env -u DISPLAY HOME="$WORK/home" \
                "$program" --export "$rec" "$WORK/$name.gif" $span --force 2>/dev/null ||
                { echo "   $name: the export failed" >&2; exit 1; }
            read -r wall user sys <"$WORK/time"
            echo "$wall" >>"$WORK/walls"
            printf '   %-8s run %d: %6.2f s wall, %6.2f s CPU\n' "$name" "$r" "$wall" "$(echo "$user + $sys" | bc)"
        done
        wall=$(median <"$WORK/walls")
        frames=$(python3 - "$WORK/$name.gif" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
# The GIF's blocks in order: each frame's delay is in its graphic control extension.
def table(flags):
    return 3 * 2 ** ((flags & 7) + 1) if flags & 0x80 else 0
def skip_sub_blocks(at):
    while data[at]:
        at += data[at] + 1
    return at + 1
at = 13 + table(data[10])
count, total = 0, 0
while data[at] != 0x3B:
    if data[at] == 0x21:
        if data[at + 1] == 0xF9:
            total += data[at + 4] | data[at + 5] << 8
        at = skip_sub_blocks(at + 2)
    else:  # an image: its descriptor, its own palette, the LZW data
        count += 1
        at = skip_sub_blocks(at + 10 + table(data[at + 9]) + 1)
print(count, total * 10)
EOF
)
        read -r count ms <<<"$frames"
        printf '   %-8s median %.2f s: %s of game time, %.0f× real time; %d frames, %d bytes\n' "$name" "$wall" \
            "$(awk -v ms="$ms" 'BEGIN { s = int(ms / 1000); printf "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60 }')" \
            "$(awk -v ms="$ms" -v w="$wall" 'BEGIN { print (w > 0 ? ms / 1000 / w : 0) }')" "$count" \
            "$(stat -c %s "$WORK/$name.gif")"
    done
done

#!/usr/bin/env python3
"""Plays a recording through dotrun-replay and checks it against itself.

    check_recording.py TOOL DIR RECORDING

DIR is the program's directory for the playback (map.dat, and score.dat as
it was when the recording began; the tool writes score.dat there). Every
state block the recording holds ("# state (...):" and the dump lines that
follow it as comments) becomes a dump at its place in the script; each dump
must equal its block line for line. Exit status 0 when all match and there
is at least one block, 1 otherwise.
"""
import subprocess
import sys

DUMP_LINES = 30  # time, state, 3 ghosts, 3 timers, labels, caption, draws, board, 18 rows


def main():
    tool, directory, recording = sys.argv[1:4]
    with open(recording, encoding="utf-8") as f:
        lines = f.read().split("\n")
    script, blocks = [], []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("# state (") and line.endswith("):"):
            block = [l[2:] for l in lines[i + 1:i + 1 + DUMP_LINES]]
            blocks.append(block)
            script.append("dump")
            i += 1 + DUMP_LINES
            continue
        script.append(line)
        i += 1
    if not blocks:
        print("the recording holds no state block")
        return 1
    run = subprocess.run([tool, directory], input="\n".join(script).encode("utf-8"),
                         capture_output=True, timeout=600)
    out = run.stdout.decode("utf-8").split("\n")
    if run.returncode != 0:
        print("dotrun-replay ended with status %d: %s" % (run.returncode, run.stderr.decode("utf-8")))
        return 1
    dumps = [out[k:k + DUMP_LINES] for k, l in enumerate(out) if l.startswith("time ")]
    if len(dumps) != len(blocks):
        print("%d state blocks, but the playback printed %d dumps" % (len(blocks), len(dumps)))
        return 1
    for n, (want, got) in enumerate(zip(blocks, dumps)):
        if want != got:
            print("state block %d differs:" % (n + 1))
            for w, g in zip(want, got):
                if w != g:
                    print("  recorded: %s\n  replayed: %s" % (w, g))
            return 1
    print("%d state block(s) match the playback" % len(blocks))
    return 0


if __name__ == "__main__":
    sys.exit(main())

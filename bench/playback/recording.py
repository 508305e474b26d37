#!/usr/bin/env python3
"""Writes a recording (the format of dotrun --record) of SECONDS of play on
MAZE: the game started at 1 s, the runner standing, Timer1 every 100 ms and
Timer2 every 5 s as a real game's clock would take them on time, and the
generator's values given once after the name. On a maze whose ghosts cannot
leave their house (tests/replay/pellet/map.dat) nothing ends the game.

    recording.py MAZE SECONDS OUT
"""
import random
import sys

maze_path, seconds, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
maze = open(maze_path, "rb").read()
random.seed(7)
with open(out, "w", newline="\n") as f:
    f.write("# dotrun recording 1\n")
    f.write("# maze: %d bytes\n" % len(maze))
    for line in maze.split(b"\n")[: maze.count(b"\n") + (0 if maze.endswith(b"\n") else 1)]:
        f.write("#|" + "".join(chr(b) if 32 <= b < 127 and b != 37 else "%%%02X" % b for b in line) + "\n")
    f.write("at 0\nname Bench\n")
    values = 4 + seconds * 20
    f.write("rand " + " ".join("%.3f" % (random.random() * 0.998) for _ in range(values)) + "\n")
    f.write("at 1000\nboard F2\n")
    end = 1000 + seconds * 1000
    t1, t2 = 1100, 6000
    while min(t1, t2) <= end:
        t = min(t1, t2)
        f.write("at %d\n" % t)
        if t1 == t:
            f.write("fire 1\n")
            t1 += 100
        if t2 == t:
            f.write("fire 2\n")
            t2 += 5000

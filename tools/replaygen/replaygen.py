#!/usr/bin/env python3
"""Generates random replay cases for dotrun-replay: a maze and a script each.

    replaygen.py generate OUTDIR COUNT [SEED]
        writes OUTDIR/NNNN/map.dat (sometimes score.dat too) and OUTDIR/NNNN.replay
    replaygen.py record TOOL OUTDIR
        runs every case in a fresh copy of its directory and writes what it
        produced (standard output and error, exit status, the files left in
        the directory, the board image) to OUTDIR/NNNN.out
    replaygen.py check TOOL OUTDIR
        runs every case again and compares with the kept NNNN.out

The mazes are the game's own maze with random damage: cells replaced by any
code (also codes without a sprite, negative ones, extra ghost houses), rows
cut short, walls opened. The scripts press random keys and buttons (the
command keys and the rating window's buttons included) between random waits,
and dump the state at random moments. Recording on one build and checking on
another shows whether anything a player, a file or a replay can see changed.
"""
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_MAP = os.path.join(HERE, "..", "..", "assets", "map.dat")


def read_base():
    with open(BASE_MAP, "rb") as f:
        rows = f.read().decode("ascii").split("\r\n")
    return [[int(v) for v in row.split("|")[:-1]] for row in rows if row]


def random_map(rng, style):
    rows = [list(r) for r in read_base()]
    if style < 0.2:
        # An open field of dots with the ghosts walled in (rows 4 to 7):
        # long games that clear levels and eat pellets.
        rows = [[1] * 21 for _ in range(17)]
        for y in range(4, 8):
            for x in range(1, 20):
                rows[y][x] = 16
        rows[6][9:12] = [8, 7, 8]
        rows[5][6] = 1
        rows[8][10] = 3
    elif style < 0.3:
        # Mostly open: dots everywhere with a few walls, so levels complete.
        rows = [[1 if rng.random() < 0.9 else rng.choice([0, 2, 15, 16]) for _ in range(22)] for _ in range(18)]
        for x in range(8, 13):
            for y in range(5, 8):
                rows[y][x] = rng.choice([0, 0, 1, 20])
    damage = 0 if style < 0.2 else rng.choice([0, 3, 10, 40])
    for _ in range(damage):
        y = rng.randrange(len(rows))
        if not rows[y]:
            continue
        x = rng.randrange(len(rows[y]))
        rows[y][x] = rng.choice([0, 0, 1, 1, 2, 7, 8, 9, 10, 17, 17, 18, 19, 20, 21, 25, -1, -3, 3, 4, 5, 6])
    if rng.random() < 0.1:
        rows = rows[: rng.randrange(10, 18)]
    if rng.random() < 0.1:
        y = rng.randrange(len(rows))
        rows[y] = rows[y][: rng.randrange(1, 22)]
    lines = []
    for row in rows:
        cells = []
        for v in row:
            if rng.random() < 0.01:
                cells.append(" %d " % v)
            elif rng.random() < 0.005:
                cells.append("%d.5" % v)
            else:
                cells.append(str(v))
        lines.append("|".join(cells) + "|")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def random_score(rng):
    names = ["Ann", "Bob", "Zed", "Иван", "", "x y"]
    out = []
    for _ in range(rng.randrange(0, 6)):
        out.append(rng.choice(names))
        out.append(str(rng.randrange(0, 400)) if rng.random() < 0.9 else rng.choice(["", "abc", "-5"]))
    return ("\r\n".join(out) + ("\r\n" if out else "")).encode("cp1251")


def random_script(rng, open_field):
    lines = []
    for _ in range(200 if open_field else 60):
        lines.append("rand " + " ".join("%.6f" % min(rng.random(), 0.999999) for _ in range(50)))
    lines.append("name " + rng.choice(["Ann", "Bob", "Иван", "x y", "Zed"]))
    if open_field or rng.random() < 0.7:
        lines.append("key F2")
    for _ in range(rng.randrange(20, 160) * (4 if open_field else 1)):
        r = rng.random()
        if open_field and r < 0.8:
            # Sweeps across the field: an arrow, then time to run to a wall.
            lines.append("key " + rng.choice(["Left", "Up", "Right", "Down"]))
            lines.append("wait %d" % rng.choice([100, 300, 600, 1000, 2000]))
            continue
        if r < 0.45:
            lines.append("key " + rng.choice(["Left", "Up", "Right", "Down"]))
        elif r < 0.55:
            lines.append("key " + rng.choice(["F2", "F2", "F3", "F4", "Shift+Left", "Ctrl+F2", "Alt+Up", "9", "32", "65"]))
        elif r < 0.62:
            button = rng.choice(["Command1", "Command1", "Command4", "Command2"])
            lines.append("click " + button)
            if button == "Command2" and rng.random() < 0.5:
                # The click opens the rating window; use its buttons at once.
                for _ in range(rng.randrange(1, 3)):
                    lines.append("click " + rng.choice(["Form2.Command2", "Form2.Command1", "Form2.Command2"]))
                    if lines[-1].endswith("Command1"):
                        break
        elif r < 0.95:
            lines.append("wait %d" % rng.choice([1, 7, 50, 100, 250, 500, 1000, 2000, 5000, 9500, 20000, 60000]))
        elif r < 0.98:
            lines.append("dump")
        else:
            lines.append("rating")
    if rng.random() < 0.1:
        lines.append(rng.choice(["key F5", "click Command3"]))
    lines.append("dump")
    lines.append("rating")
    lines.append("image board.png")
    return "\n".join(lines) + "\n"


def generate(outdir, count, seed):
    rng = random.Random(seed)
    os.makedirs(outdir, exist_ok=True)
    for n in range(count):
        case = os.path.join(outdir, "%04d" % n)
        os.makedirs(case, exist_ok=True)
        with open(os.path.join(case, "map.dat"), "wb") as f:
            style = rng.random()
            f.write(random_map(rng, style))
        if rng.random() < 0.5:
            with open(os.path.join(case, "score.dat"), "wb") as f:
                f.write(random_score(rng))
        with open(case + ".replay", "w", encoding="utf-8") as f:
            f.write(random_script(rng, style < 0.2))


def run_case(tool, outdir, name):
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "dir")
        shutil.copytree(os.path.join(outdir, name), work)
        with open(os.path.join(outdir, name + ".replay"), "rb") as script:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            proc = subprocess.run([tool, work], stdin=script, capture_output=True, cwd=tmp, env=env, timeout=600)
        parts = [b"status %d\n" % proc.returncode, b"--- stdout\n", proc.stdout, b"--- stderr\n", proc.stderr]
        for fname in sorted(os.listdir(work)):
            with open(os.path.join(work, fname), "rb") as f:
                data = f.read()
            parts.append(b"--- file %s\n" % fname.encode())
            parts.append(data if fname == "score.dat" else hashlib.sha256(data).hexdigest().encode() + b"\n")
        image = os.path.join(tmp, "board.png")
        if os.path.exists(image):
            with open(image, "rb") as f:
                parts.append(b"--- image " + hashlib.sha256(f.read()).hexdigest().encode() + b"\n")
        return b"".join(parts)


def cases(outdir):
    return sorted(n[:-7] for n in os.listdir(outdir) if n.endswith(".replay"))


def main(argv):
    if len(argv) >= 3 and argv[1] == "generate":
        generate(argv[2], int(argv[3]), int(argv[4]) if len(argv) > 4 else 1)
        return 0
    if len(argv) == 4 and argv[1] in ("record", "check"):
        tool, outdir = argv[2], argv[3]
        failed = 0
        for name in cases(outdir):
            got = run_case(tool, outdir, name)
            path = os.path.join(outdir, name + ".out")
            if argv[1] == "record":
                with open(path, "wb") as f:
                    f.write(got)
            else:
                with open(path, "rb") as f:
                    if f.read() != got:
                        print("differs: %s" % name)
                        with open(path + ".new", "wb") as g:
                            g.write(got)
                        failed += 1
        print("%d cases, %d differ" % (len(cases(outdir)), failed))
        return 1 if failed else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

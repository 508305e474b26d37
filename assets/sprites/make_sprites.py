#!/usr/bin/env python3
"""Writes the board sprites as XPM files into this directory.

Run it from anywhere: python3 assets/sprites/make_sprites.py
The XPM files are the artefacts the program compiles in; this script only
exists so that mirrored and turned pieces stay consistent with each other.
"""

import os

# One character per palette colour.
PALETTE = {
    ".": "#000000",  # black
    "b": "#0000FF",  # blue
    "y": "#FFFF00",  # yellow
    "r": "#FF0000",  # red
    "c": "#80FFFF",  # light cyan
    "w": "#FFFFFF",  # white
    "g": "#C0C0C0",  # light grey
    "G": "#00FF00",  # green
}


class Pic:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [["."] * w for _ in range(h)]

    def set(self, x, y, c):
        self.px[y][x] = c

    def hrun(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)

    def vrun(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.set(x, y, c)

    def copy(self):
        p = Pic(self.w, self.h)
        p.px = [row[:] for row in self.px]
        return p

    def mirrored(self):  # left to right
        p = Pic(self.w, self.h)
        p.px = [row[::-1] for row in self.px]
        return p

    def flipped(self):  # top to bottom
        p = Pic(self.w, self.h)
        p.px = [row[:] for row in self.px[::-1]]
        return p

    def turned_cw(self):  # a quarter turn clockwise
        p = Pic(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                p.set(self.h - 1 - y, x, self.px[y][x])
        return p

    def turned_ccw(self):  # a quarter turn counter-clockwise
        p = Pic(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                p.set(y, self.w - 1 - x, self.px[y][x])
        return p

    def recoloured(self, old, new):
        p = self.copy()
        p.px = [[new if c == old else c for c in row] for row in p.px]
        return p


def write_xpm(name, pic):
    used = sorted({c for row in pic.px for c in row}, key=list(PALETTE).index)
    ident = name.replace("-", "_")
    lines = ["/* XPM */", f"static const char *const {ident}[] = {{"]
    lines.append(f'"{pic.w} {pic.h} {len(used)} 1",')
    for c in used:
        lines.append(f'"{c} c {PALETTE[c]}",')
    rows = ['"' + "".join(row) + '"' for row in pic.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".xpm")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# --- floor, dot, pellet -------------------------------------------------------

def blob(colour):
    p = Pic(20, 20)
    for y in (6, 7, 12, 13):
        p.hrun(7, 12, y, colour)
    for y in range(8, 12):
        p.hrun(6, 13, y, colour)
    return p


# --- walls --------------------------------------------------------------------

def wall_vertical():
    p = Pic(20, 20)
    for x in (0, 2, 17, 19):
        p.vrun(x, 0, 19, "b")
    return p


def wall_horizontal():
    p = Pic(20, 20)
    for y in (0, 2, 17, 19):
        p.hrun(0, 19, y, "b")
    return p


def rounded_corner(p, x0, y0, sx, sy, colour):
    """Draws the rounded double corner whose outer point is (x0, y0); sx and
    sy (+1 or -1) point into the picture. Only the bend pixels are drawn."""
    def put(dx, dy):
        p.set(x0 + sx * dx, y0 + sy * dy, colour)
    # outer line
    put(2, 1); put(3, 1); put(1, 2); put(1, 3)
    # inner line
    put(4, 3); put(5, 3); put(3, 4); put(3, 5)


def end_left():
    p = Pic(20, 20)
    p.hrun(4, 19, 0, "b")
    p.hrun(4, 19, 19, "b")
    p.hrun(6, 19, 2, "b")
    p.hrun(6, 19, 17, "b")
    p.vrun(0, 4, 15, "b")
    p.vrun(2, 6, 13, "b")
    rounded_corner(p, 0, 0, 1, 1, "b")
    rounded_corner(p, 0, 19, 1, -1, "b")
    return p


def ghost_house():
    w, h = 100, 60
    p = Pic(w, h)
    # straight runs of the outer and inner lines
    p.hrun(4, w - 5, 0, "b")
    p.hrun(4, w - 5, h - 1, "b")
    p.hrun(6, w - 7, 2, "b")
    p.hrun(6, w - 7, h - 3, "b")
    p.vrun(0, 4, h - 5, "b")
    p.vrun(w - 1, 4, h - 5, "b")
    p.vrun(2, 6, h - 7, "b")
    p.vrun(w - 3, 6, h - 7, "b")
    rounded_corner(p, 0, 0, 1, 1, "b")
    rounded_corner(p, w - 1, 0, -1, 1, "b")
    rounded_corner(p, 0, h - 1, 1, -1, "b")
    rounded_corner(p, w - 1, h - 1, -1, -1, "b")
    # the door in the top edge
    p.hrun(41, 60, 0, "y")
    p.hrun(41, 60, 2, "y")
    return p


# --- the grave ----------------------------------------------------------------

LETTER_R = [
    "XXXX.",
    "X...X",
    "X...X",
    "XXXX.",
    "X.X..",
    "X..X.",
    "X...X",
]
LETTER_I = ["X"] * 7
LETTER_P = [
    "XXX.",
    "X..X",
    "X..X",
    "XXX.",
    "X...",
    "X...",
    "X...",
]


def grave():
    p = Pic(20, 20)
    p.hrun(7, 12, 2, "g")
    p.hrun(5, 14, 3, "g")
    p.hrun(4, 15, 4, "g")
    p.hrun(3, 16, 5, "g")
    p.hrun(3, 16, 6, "g")
    for y in range(7, 20):
        p.hrun(2, 17, y, "g")
    for letter, x0 in ((LETTER_R, 4), (LETTER_I, 10), (LETTER_P, 13)):
        for dy, row in enumerate(letter):
            for dx, ch in enumerate(row):
                if ch == "X":
                    p.set(x0 + dx, 9 + dy, ".")
    return p


# --- the player ---------------------------------------------------------------

def ring():
    p = Pic(20, 20)
    for y in (0, 19):
        p.hrun(8, 11, y, "y")
    for y in (1, 18):
        p.hrun(5, 7, y, "y")
        p.hrun(12, 14, y, "y")
    for i, x in enumerate((4, 3, 2)):
        for y in (2 + i, 17 - i):
            p.set(x, y, "y")
            p.set(19 - x, y, "y")
    for y in list(range(5, 8)) + list(range(12, 15)):
        p.set(1, y, "y")
        p.set(18, y, "y")
    for y in range(8, 12):
        p.set(0, y, "y")
        p.set(19, y, "y")
    return p


def player_right(frame):
    p = ring()
    p.hrun(10, 11, 4, "y")  # eye
    p.hrun(10, 11, 5, "y")
    if frame == 1:
        p.hrun(14, 19, 10, "y")  # closed mouth
    else:
        # open the ring on the right from row 7 to row 11 ...
        for y in range(7, 12):
            p.hrun(18, 19, y, ".")
        # ... and cut a V-shaped notch from the ends of the gap to the tip
        p.hrun(16, 17, 7, "y")
        p.hrun(14, 15, 8, "y")
        p.set(13, 9, "y")
        p.hrun(14, 15, 10, "y")
        p.hrun(16, 17, 11, "y")
    return p


# --- the ghosts ---------------------------------------------------------------

def ghost(frame, colour):
    p = Pic(20, 20)
    p.hrun(8, 11, 0, colour)
    p.hrun(6, 13, 1, colour)
    p.hrun(5, 14, 2, colour)
    p.hrun(4, 15, 3, colour)
    p.hrun(3, 16, 4, colour)
    for y in range(5, 17):
        p.hrun(2, 17, y, colour)
    for x0 in (6, 11):
        for y in range(6, 9):
            p.hrun(x0, x0 + 2, y, "w")
        p.set(x0 + 2, 7, ".")  # pupil: the ghost looks to the right
    if frame == 0:
        skirt = [(3, 6), (8, 11), (13, 16)]
        teeth = [(4, 5), (9, 10), (14, 15)]
    else:
        skirt = [(2, 5), (7, 10), (12, 15), (17, 17)]
        teeth = [(3, 4), (8, 9), (13, 14), (17, 17)]
    for y in (17, 18):
        for a, b in skirt:
            p.hrun(a, b, y, colour)
    for a, b in teeth:
        p.hrun(a, b, 19, colour)
    return p


def main():
    write_xpm("pust", Pic(20, 20))
    write_xpm("toch", blob("y"))
    write_xpm("Neuyz", blob("G"))
    for f in (0, 1):
        pr = player_right(f)
        write_xpm(f"Pr_{f}", pr)
        write_xpm(f"Pl_{f}", pr.mirrored())
        write_xpm(f"Pn_{f}", pr.turned_cw())
        write_xpm(f"Pv_{f}", pr.turned_ccw())
        red = ghost(f, "r")
        write_xpm(f"E1_{f}", red)
        write_xpm(f"E2_{f}", red.recoloured("r", "b"))
        write_xpm(f"E3_{f}", red.recoloured("r", "c"))
    write_xpm("rip", grave())
    kl = end_left()
    kv = kl.turned_cw()
    write_xpm("Kl", kl)
    write_xpm("Kr", kl.mirrored())
    write_xpm("Kv", kv)
    write_xpm("Kn", kv.flipped())
    write_xpm("Lv", wall_vertical())
    write_xpm("Lh", wall_horizontal())
    write_xpm("Ulv", ghost_house())


if __name__ == "__main__":
    main()

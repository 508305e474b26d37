#!/usr/bin/env python3
"""Writes map.dat from the drawing below.

Legend: '.' dot, ' ' empty floor, '-' cell of a horizontal wall bar,
'|' cell of a vertical wall bar, 'P' the player (facing right),
'R' red ghost, 'B' blue ghost, 'H' the ghost house picture.

Each run of '-' in a row becomes left end, pieces, right end; each run of
'|' in a column becomes top end, pieces, bottom end. Column 21 repeats the
side wall of column 20 and row 17 is empty; neither is ever seen.
"""
import pathlib

LAYOUT = """
|...................|
|.--.--.-----.--.--.|
|...................|
|.---.--.---.--.---.|
|........   ........|
|.--.--.HHHHH.--.--.|
 .......HBRBH....... 
|.--.--.HHHHH.--.--.|
|.........P.........|
|.---.--.---.--.---.|
|...................|
|.--.--.--.--.--.--.|
|...................|
|.---.--.---.--.---.|
|...................|
|.--.--.--.--.--.--.|
|...................|
"""

SIMPLE = {'.': 1, ' ': 0, 'P': 4, 'R': 7, 'B': 8}
HOUSE = (8, 5)  # top-left cell of the 5 x 3 picture


def bar_runs(cells):
    """(start, length) of each run of 'w' in cells."""
    start = None
    for i, ch in enumerate(list(cells) + [None]):
        if ch == 'w' and start is None:
            start = i
        elif ch != 'w' and start is not None:
            yield start, i - start
            start = None


def build():
    rows = LAYOUT.strip('\n').split('\n')
    assert len(rows) == 17 and all(len(r) == 21 for r in rows), [len(r) for r in rows]
    # column 21 repeats the wall of column 20, and is open beside the tunnel
    rows = [r + (r[20] if r[20] in '-|' else ' ') for r in rows]
    grid = [[0] * 22 for _ in range(18)]
    for y, line in enumerate(rows):
        for x, ch in enumerate(line):
            if ch in SIMPLE:
                grid[y][x] = SIMPLE[ch]
            elif ch == 'H':
                grid[y][x] = 17 if (x, y) == HOUSE else 20
    for y, line in enumerate(rows):
        for x0, n in bar_runs('w' if c == '-' else '.' for c in line):
            assert n >= 2, f'horizontal bar of one cell at ({x0}, {y})'
            for i in range(n):
                grid[y][x0 + i] = 11 if i == 0 else 12 if i == n - 1 else 16
    for x in range(22):
        for y0, n in bar_runs('w' if rows[y][x] == '|' else '.' for y in range(17)):
            assert n >= 2, f'vertical bar of one cell at ({x}, {y0})'
            for i in range(n):
                grid[y0 + i][x] = 13 if i == 0 else 14 if i == n - 1 else 15
    return grid


def main():
    grid = build()
    text = ''.join(''.join(f'{c}|' for c in row) + '\r\n' for row in grid)
    out = pathlib.Path(__file__).with_name('map.dat')
    out.write_bytes(text.encode('ascii'))


if __name__ == '__main__':
    main()

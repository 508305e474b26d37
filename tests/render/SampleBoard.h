// A representative board built in code: a walled maze with dots, a pellet,
// the ghost house with a ghost inside, the player and a ghost outside.
#pragma once

#include "GameState.h"

namespace dotrun::test {

inline void horizontalBar(Board &b, int row, int c0, int c1)
{
    b(c0, row) = CellEndLeft;
    for (int c = c0 + 1; c < c1; ++c)
        b(c, row) = CellWallHorizontal;
    b(c1, row) = CellEndRight;
}

inline void verticalBar(Board &b, int col, int r0, int r1)
{
    b(col, r0) = CellEndTop;
    for (int r = r0 + 1; r < r1; ++r)
        b(col, r) = CellWallVertical;
    b(col, r1) = CellEndBottom;
}

inline Board sampleBoard()
{
    Board b;
    for (int r = 0; r <= 16; ++r)
        for (int c = 0; c <= 20; ++c)
            b(c, r) = CellDot;
    // the outer walls, open on row 6 for the tunnel
    horizontalBar(b, 0, 0, 20);
    horizontalBar(b, 16, 0, 20);
    verticalBar(b, 0, 1, 5);
    verticalBar(b, 0, 7, 15);
    verticalBar(b, 20, 1, 5);
    verticalBar(b, 20, 7, 15);
    b(0, 6) = CellEmpty;
    b(20, 6) = CellEmpty;
    // inner bars
    horizontalBar(b, 2, 2, 6);
    horizontalBar(b, 2, 14, 18);
    verticalBar(b, 10, 1, 2);
    horizontalBar(b, 4, 4, 8);
    horizontalBar(b, 4, 12, 16);
    verticalBar(b, 2, 4, 8);
    verticalBar(b, 18, 4, 8);
    horizontalBar(b, 10, 4, 8);
    horizontalBar(b, 10, 12, 16);
    verticalBar(b, 10, 10, 12);
    horizontalBar(b, 14, 2, 8);
    horizontalBar(b, 14, 12, 18);
    verticalBar(b, 2, 10, 12);
    verticalBar(b, 18, 10, 12);
    // the ghost house: picture at (8, 5), the cells under it covered
    for (int r = 5; r <= 7; ++r)
        for (int c = 8; c <= 12; ++c)
            b(c, r) = CellCovered;
    b(8, 5) = CellGhostHouse;
    b(10, 6) = CellGhostBlue;  // a ghost waiting in the house
    b(10, 4) = CellEmpty;      // the house exit
    b(10, 8) = CellPlayerRight;
    b(6, 12) = CellGhostRed;
    b(14, 8) = CellGhostBlue;
    b(3, 15) = CellPellet;
    b(16, 6) = CellGrave;
    return b;
}

}  // namespace dotrun::test

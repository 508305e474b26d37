// Sample boards for tests and benchmarks: boards drawn as ASCII pictures,
// a maze of straight bars, the ghost house, and boards written out as
// level-file text.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "GameState.h"

namespace dotrun::test {

inline std::string levelText(const Board &b, int rows = BoardRows, int columns = BoardCols)
{
    std::string t;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x)
            t += std::to_string(b(x, y)) + "|";
        t += "\r\n";
    }
    return t;
}

// The ghost house picture at (8, 5) over its 5 x 3 cells, with a ghost in
// each house cell: blue, red, blue.
inline void placeGhostHouse(Board &b)
{
    for (int r = 5; r <= 7; ++r)
        for (int c = 8; c <= 12; ++c)
            b(c, r) = CellCovered;
    b(8, 5) = CellGhostHouse;
    b(9, 6) = CellGhostBlue;
    b(10, 6) = CellGhostRed;
    b(11, 6) = CellGhostBlue;
}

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

// One picture character per cell code.
//   '#' wall 16   '.' dot 1   ' ' empty 0   'o' pellet 2   'R' ghost 7
//   'B' ghost 8   'P' player facing right 4   'L' player facing left 3
//   'H' house 17  'c' covered 20   '-' the negative code -1
inline i16 codeOf(char c)
{
    switch (c) {
    case '#': return CellWallHorizontal;
    case '.': return CellDot;
    case ' ': return CellEmpty;
    case 'o': return CellPellet;
    case 'R': return CellGhostRed;
    case 'B': return CellGhostBlue;
    case 'P': return CellPlayerRight;
    case 'L': return CellPlayerLeft;
    case 'H': return CellGhostHouse;
    case 'c': return CellCovered;
    case '-': return -1;
    default: throw std::invalid_argument(std::string("unknown picture character ") + c);
    }
}

// Rows of the picture set rows 0.. from column 0; every other cell holds fill.
inline Board boardFrom(std::initializer_list<const char *> rows, i16 fill = CellWallHorizontal)
{
    Board b;
    b.fill(fill);
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; row[x] != '\0'; ++x)
            b(x, y) = codeOf(row[x]);
        ++y;
    }
    return b;
}

// The whole board as level-file text, 18 lines of 22 cells, CR LF.
inline std::string mapText(const Board &b)
{
    return levelText(b);
}

// A maze for reset and tick tests: open floor of dots, the ghost house at
// (8, 5) with ghost codes in its three cells, the tunnel ends open on row 6.
inline Board standardMaze()
{
    Board b = boardFrom({
        // 0123456789012345678901
        "......................",  // 0
        "......................",  // 1
        "......................",  // 2
        "......................",  // 3
        "......................",  // 4
        "........Hcccc.........",  // 5
        "........cBRBc.........",  // 6
        "........ccccc.........",  // 7
        "..........P...........",  // 8
        "......................",  // 9
        "......................",  // 10
        "......................",  // 11
        "......................",  // 12
        "......................",  // 13
        "......................",  // 14
        "......................",  // 15
        "......................",  // 16
        "######################",  // 17
    });
    return b;
}

}  // namespace dotrun::test

// A board written out as level-file text: one CR LF line per row, each cell
// its code followed by "|".
#pragma once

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

}  // namespace dotrun::test

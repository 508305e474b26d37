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

}  // namespace dotrun::test

// The level file map.dat: one text line per board row, each cell a number followed by "|".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "GameState.h"

namespace dotrun {

enum class LevelFault {
    None,
    Missing,     // the file is missing or cannot be read
    EmptyField,  // two "|" in a row, or a line that starts with "|"
    NotANumber,
    OutOfRange,    // outside -32768..32767 after rounding
    NoSeparator,   // two or more characters after the last "|"
    TooManyCells,  // more than 22 cells in a line
    TooManyRows,   // a cell in a line after the 18th
};

struct LevelResult {
    LevelFault fault = LevelFault::None;
    int line = 0;       // 1-based line of the fault (0 for Missing)
    std::string field;  // the offending field, where there is one
    bool ok() const { return fault == LevelFault::None; }
};

// Reads the level text into the board; stops at the first fault, leaving the
// cells stored so far. Cells the text does not give keep their values.
LevelResult readLevel(std::string_view text, Board &board);

// Reads the file at path into the board.
LevelResult readLevelFile(const std::string &path, Board &board);

// Converts one field: blanks around it ignored, optional sign, optional
// fraction rounded halves to even, 16-bit range. Sets fault on failure.
bool parseCellNumber(std::string_view field, i16 &value, LevelFault &fault);

// The user-visible Russian text for a fault in the file at path.
std::string levelFaultMessage(const LevelResult &result, const std::string &path);

}  // namespace dotrun

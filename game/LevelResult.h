// What reading a level file came to: no fault, or the fault and where it is.
#pragma once

#include <string>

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
    Empty,         // the file gives no cell at all (only readLevelFile reports it)
};

struct LevelResult {
    LevelFault fault = LevelFault::None;
    int line = 0;  // 1-based line of the fault (0 for Missing and Empty)
    // The offending field, where there is one. A field longer than
    // LevelReader::KeptField characters is kept shortened to the part the
    // message shows, so a fault in a huge file holds no huge text.
    std::string field;
    // NoSeparator only: the line holds no "|" at all.
    bool noBar = false;
    // Cells stored by the read, up to the fault.
    long cells = 0;
    bool ok() const { return fault == LevelFault::None; }
    bool operator==(const LevelResult &) const = default;
};

}  // namespace dotrun

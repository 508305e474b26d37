// The level file map.dat: one text line per board row, each cell a number followed by "|".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GameState.h"
#include "LevelResult.h"

namespace dotrun {

// Reads level text piece by piece into the board, in constant memory: the
// text may be split anywhere, and the result is the same as reading it in one
// piece. Stops at the first fault, leaving the cells stored so far; cells the
// text does not give keep their values.
class LevelReader {
public:
    static constexpr std::size_t KeptField = 64;

    // separator: the system's decimal separator, accepted beside ".".
    explicit LevelReader(Board &board, char separator = '.') : board_(board), separator_(separator)
    {
        number_.separator = separator;
    }

    // Reads the next piece. Returns false once a fault is found; the rest of
    // the text cannot change the result then.
    bool feed(std::string_view piece);
    // Ends the text and returns the result.
    LevelResult finish();

    // The number of one field, read character by character: blanks around
    // it, optional sign, whole digits, optional fraction (rounded halves to
    // even), within the 16-bit range.
    struct NumberState {
        enum Stage { Lead, Sign, Whole, Fraction, Trail, Bad } stage = Lead;
        long magnitude = 0;
        bool negative = false;
        std::size_t digits = 0;  // whole and fraction digits
        bool inFraction = false;
        bool fractionSeen = false;  // the first fraction digit is read
        int firstFraction = 0;
        bool restNonZero = false;
        char separator = '.';  // accepted beside "."
        void add(char c);
    };

private:
    static constexpr std::size_t ShownField = 20;  // characters of a field a message quotes

    // What is kept of the field's text for the result.
    struct FieldText {
        std::string raw;         // the first KeptField characters
        std::string trimmed;     // up to 20 characters from the first non-blank
        std::uint64_t size = 0;  // characters in the field
        std::uint64_t firstNonBlank = 0;
        std::uint64_t lastNonBlank = 0;
        bool anyNonBlank = false;
        void add(char c);
        std::string kept() const;
        bool frozen() const;  // more characters change nothing kept
    };

    void addChar(char c);
    void endLine();
    void endField();  // at a "|" that ends a field of one or more characters
    void fail(LevelFault fault);
    void resetField();

    Board &board_;
    char separator_;
    LevelResult result_;
    long cells_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    long long row_ = 0;
    int column_ = 0;
    bool lineStarted_ = false;  // a character of the current line was read
    bool afterCr_ = false;      // the last character was a CR (an LF right after belongs to it)
    bool barPending_ = false;   // a "|" at the start of a field: a fault unless the line ends here
    NumberState number_;
    FieldText text_;
};

// Reads the level text into the board; stops at the first fault, leaving the
// cells stored so far. Cells the text does not give keep their values.
// A fraction may follow "." or the given separator (the system's decimal
// separator, e.g. "," in a Russian locale).
LevelResult readLevel(std::string_view text, Board &board, char separator = '.');

// Reads the file at path into the board, as a stream: memory stays bounded
// whatever the file's size, and the read stops at the first fault. The result
// is readLevel's over the file's text, except that a file that gives no cell
// at all (an empty file, or one of line ends only) is the fault Empty. A FIFO,
// a device or a directory in the file's place is Missing; opening never waits.
LevelResult readLevelFile(const std::string &path, Board &board, char separator = '.');

// The same over bytes held in memory: readLevel's result, with a text that
// gives no cell at all the fault Empty, as for a file.
LevelResult readLevelBytes(std::string_view bytes, Board &board, char separator = '.');

// A field of a fault as a message quotes it: printable ASCII kept, every
// other byte shown as "?", and a long field cut short with an ellipsis.
std::string shownField(std::string_view raw);

}  // namespace dotrun

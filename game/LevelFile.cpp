#include "LevelFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "Texts.h"

namespace dotrun {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Any magnitude above this is out of range whatever its sign; capping the
// accumulator here keeps a field of a million digits from overflowing.
constexpr long MagnitudeCap = 100000;

// The text of one field as the user should see it: printable ASCII kept,
// everything else shown as "?", and a long field cut short.
std::string shownField(std::string_view raw)
{
    const std::string_view trimmed = trimBlanks(raw);
    const std::string_view field = trimmed.empty() ? raw : trimmed;
    constexpr std::size_t MaxShown = 20;
    std::string out;
    const std::size_t n = field.size() < MaxShown ? field.size() : MaxShown;
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(field[k]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (field.size() > MaxShown)
        out += "…";
    return out;
}

}  // namespace

bool parseCellNumber(std::string_view field, i16 &value, LevelFault &fault)
{
    std::string_view s = trimBlanks(field);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }

    // Whole part.
    long magnitude = 0;
    std::size_t k = 0;
    std::size_t wholeDigits = 0;
    for (; k < s.size() && isDigit(s[k]); ++k, ++wholeDigits) {
        if (magnitude <= MagnitudeCap)
            magnitude = magnitude * 10 + (s[k] - '0');
    }

    // Fraction: decides the rounding only, exactly on the decimal digits.
    std::size_t fractionDigits = 0;
    int firstFraction = 0;     // first digit after the point
    bool restNonZero = false;  // any non-zero digit after the first
    if (k < s.size() && s[k] == '.') {
        ++k;
        for (; k < s.size() && isDigit(s[k]); ++k, ++fractionDigits) {
            if (fractionDigits == 0)
                firstFraction = s[k] - '0';
            else if (s[k] != '0')
                restNonZero = true;
        }
    }

    if (k != s.size() || wholeDigits + fractionDigits == 0) {
        fault = LevelFault::NotANumber;
        return false;
    }

    // Round to nearest, halves to even.
    if (firstFraction > 5 || (firstFraction == 5 && restNonZero) ||
        (firstFraction == 5 && !restNonZero && (magnitude % 2) == 1))
        ++magnitude;

    const long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < -32768 || signedValue > 32767) {
        fault = LevelFault::OutOfRange;
        return false;
    }
    value = static_cast<i16>(signedValue);
    fault = LevelFault::None;
    return true;
}

LevelResult readLevel(std::string_view text, Board &board)
{
    LevelResult result;
    std::size_t pos = 0;
    int row = 0;

    // The end-of-file test comes before each line, so a text that ends with
    // a line end gives no extra, empty row.
    while (pos < text.size()) {
        // A line ends at CR LF, or at a lone CR or a lone LF.
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(pos, end - pos);
        if (end < text.size()) {
            if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
                pos = end + 2;
            else
                pos = end + 1;
        } else {
            pos = end;
        }
        const int lineNumber = row + 1;

        // Positions count from 1, as in the file format: the loop runs while
        // p is less than the length, so a single character after the last
        // "|" is never read.
        int column = 0;
        std::size_t p = 1;
        while (p < line.size()) {
            const std::size_t bar = line.find('|', p - 1);
            if (bar == std::string_view::npos) {
                result = {LevelFault::NoSeparator, lineNumber, std::string(line.substr(p - 1))};
                return result;
            }
            const std::size_t q = bar + 1;  // 1-based position of the "|"
            const std::string_view field = line.substr(p - 1, q - p);
            if (field.empty()) {
                result = {LevelFault::EmptyField, lineNumber, {}};
                return result;
            }
            i16 value = 0;
            LevelFault fault = LevelFault::None;
            if (!parseCellNumber(field, value, fault)) {
                result = {fault, lineNumber, std::string(field)};
                return result;
            }
            if (row >= BoardRows) {
                result = {LevelFault::TooManyRows, lineNumber, std::string(field)};
                return result;
            }
            if (column >= BoardCols) {
                result = {LevelFault::TooManyCells, lineNumber, std::string(field)};
                return result;
            }
            board(column, row) = value;
            ++column;
            p = q + 1;
        }
        // Lines after the last board row count on harmlessly.
        if (row < std::numeric_limits<int>::max())
            ++row;
    }
    return result;
}

LevelResult readLevelFile(const std::string &path, Board &board)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return {LevelFault::Missing, 0, {}};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {LevelFault::Missing, 0, {}};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return {LevelFault::Missing, 0, {}};
    return readLevel(text, board);
}

std::string levelFaultMessage(const LevelResult &result, const std::string &path)
{
    const std::string file = texts::levelFile(path);
    if (result.fault == LevelFault::Missing)
        return file + texts::LevelMissing;

    const std::string at = file + texts::levelLine(result.line);
    switch (result.fault) {
    case LevelFault::None: return {};
    case LevelFault::Missing: break;
    case LevelFault::EmptyField: return at + texts::LevelEmptyField;
    case LevelFault::NotANumber: return at + texts::levelNotANumber(shownField(result.field));
    case LevelFault::OutOfRange: return at + texts::levelOutOfRange(shownField(result.field));
    case LevelFault::NoSeparator: return at + texts::LevelNoSeparator;
    case LevelFault::TooManyCells: return at + texts::LevelTooManyCells;
    case LevelFault::TooManyRows: return at + texts::LevelTooManyRows;
    }
    return at + texts::LevelOtherFault;
}

}  // namespace dotrun

/*
 * Parses level text into board cells one character at a time, so a piece may end anywhere. Each
 * character updates two records of the current field: its numeric value and the text a fault would
 * quote. A "|" turns the value into a cell, and a line end moves on to the next row. The first
 * fault stops the reader for good, with the cells stored so far left in the board. Callers feed
 * all pieces first and then call finish() for the result.
 */
#include "LevelFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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

const char Ellipsis[] = "…";

// Any magnitude above this is out of range whatever its sign; capping the
// accumulator here keeps a field of a million digits from overflowing.
constexpr long MagnitudeCap = 100000;

}  // namespace

// Also works on the shortened text from FieldText::kept(): when that was cut it is still longer
// than 20 bytes, so the ellipsis is added here and the mark at its own end is not reached.
std::string shownField(std::string_view raw)
{
    const std::string_view trimmed = trimBlanks(raw);
    const std::string_view field = trimmed.empty() ? raw : trimmed;
    constexpr std::size_t MaxShown = 20;  // LevelReader::ShownField
    std::string out;
    const std::size_t n = field.size() < MaxShown ? field.size() : MaxShown;
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(field[k]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (field.size() > MaxShown)
        out += Ellipsis;
    return out;
}

// Blanks may surround the number but not split it: "- 5" and "1 2" go to Trail at the blank and to
// Bad at the next digit. Bad lasts until the field is reset.
void LevelReader::NumberState::add(char c)
{
    switch (stage) {
    case Lead:
        if (isBlank(c))
            return;
        if (c == '+' || c == '-') {
            negative = c == '-';
            stage = Sign;
            return;
        }
        [[fallthrough]];
    case Sign:
    case Whole:
        if (isDigit(c)) {
            ++digits;
            if (magnitude <= MagnitudeCap)
                magnitude = magnitude * 10 + (c - '0');
            stage = Whole;
        } else if (c == '.' || c == separator) {
            stage = Fraction;
        } else {
            stage = isBlank(c) && stage != Lead ? Trail : Bad;
        }
        return;
    case Fraction:
        if (isDigit(c)) {
            ++digits;
            // Rounding needs just the first fraction digit and whether a later one is not zero, so
            // a fraction of any length fits.
            if (!fractionSeen)
                firstFraction = c - '0';
            else if (c != '0')
                restNonZero = true;
            fractionSeen = true;
        } else {
            stage = isBlank(c) ? Trail : Bad;
        }
        return;
    case Trail:
        // A blank inside the number: it is not one.
        if (!isBlank(c))
            stage = Bad;
        return;
    case Bad: return;
    }
}

namespace {

bool numberValue(const LevelReader::NumberState &n, i16 &value, LevelFault &fault)
{
    // The digit count catches fields such as "-", "." or blanks alone, which do not reach Bad.
    if (n.stage == LevelReader::NumberState::Bad || n.digits == 0) {
        fault = LevelFault::NotANumber;
        return false;
    }
    // 2.5 gives 2, 3.5 gives 4 and 2.51 gives 3. The range is tested after rounding, so 32767.5
    // becomes 32768 and is out of range, while -32768.5 stays at -32768.
    long magnitude = n.magnitude;
    // Round to nearest, halves to even.
    if (n.firstFraction > 5 || (n.firstFraction == 5 && n.restNonZero) ||
        (n.firstFraction == 5 && !n.restNonZero && (magnitude % 2) == 1))
        ++magnitude;
    const long signedValue = n.negative ? -magnitude : magnitude;
    if (signedValue < -32768 || signedValue > 32767) {
        fault = LevelFault::OutOfRange;
        return false;
    }
    value = static_cast<i16>(signedValue);
    fault = LevelFault::None;
    return true;
}

}  // namespace

void LevelReader::FieldText::add(char c)
{
    if (raw.size() < KeptField)
        raw += c;
    if (!isBlank(c)) {
        if (!anyNonBlank) {
            anyNonBlank = true;
            firstNonBlank = size;
        }
        lastNonBlank = size;
    }
    // Blanks after the first non-blank are stored too, as more text may follow them; kept() cuts
    // off those at the end.
    if (anyNonBlank && trimmed.size() < ShownField)
        trimmed += c;
    ++size;
}

// Past 64 characters kept() no longer returns raw, and once the non-blank span exceeds 20
// characters its last case is settled.
bool LevelReader::FieldText::frozen() const
{
    return size > KeptField && anyNonBlank && lastNonBlank - firstNonBlank >= ShownField;
}

std::string LevelReader::FieldText::kept() const
{
    if (size <= KeptField)
        return raw;
    // One character more than is shown, so that shownField() still marks the field as cut.
    if (!anyNonBlank)
        return raw.substr(0, ShownField + 1);
    // 70 blanks followed by "abc" give a difference of 2, so three characters are returned.
    if (lastNonBlank - firstNonBlank < ShownField)
        return trimmed.substr(0, static_cast<std::size_t>(lastNonBlank - firstNonBlank + 1));
    // Longer than the message shows: its first characters and a mark.
    return trimmed + Ellipsis;
}

void LevelReader::fail(LevelFault fault)
{
    result_ = {};
    result_.fault = fault;
    // Lines count from 1, and a number too large for int is held at the largest int.
    result_.line =
        row_ < std::numeric_limits<int>::max() ? static_cast<int>(row_ + 1) : std::numeric_limits<int>::max();
    if (fault != LevelFault::EmptyField)
        result_.field = text_.kept();
    failed_ = true;
}

void LevelReader::resetField()
{
    number_ = {};
    number_.separator = separator_;
    text_ = {};
}

void LevelReader::endField()
{
    i16 value = 0;
    LevelFault fault = LevelFault::None;
    // The number is tested before the position, so a bad number beyond the last column is reported
    // as NotANumber, not TooManyCells.
    if (!numberValue(number_, value, fault))
        return fail(fault);
    if (row_ >= BoardRows)
        return fail(LevelFault::TooManyRows);
    if (column_ >= BoardCols)
        return fail(LevelFault::TooManyCells);
    board_(column_, static_cast<int>(row_)) = value;
    ++column_;
    ++cells_;
    resetField();
}

void LevelReader::endLine()
{
    // A single character after the last "|" is never read: neither a digit
    // nor a "|". Two or more are a fault.
    if (!barPending_ && text_.size >= 2) {
        fail(LevelFault::NoSeparator);
        // With no cell stored from this line, no "|" came before the text.
        result_.noBar = column_ == 0;
        return;
    }
    barPending_ = false;
    resetField();
    column_ = 0;
    lineStarted_ = false;
    // Lines after the last board row count on harmlessly.
    if (row_ < std::numeric_limits<long long>::max())
        ++row_;
}

void LevelReader::addChar(char c)
{
    lineStarted_ = true;
    // The "|" held back becomes a fault only when something follows it: "1||2|" fails at the 2,
    // while "1||" at a line end passes.
    if (barPending_)
        return fail(LevelFault::EmptyField);
    if (c == '|') {
        if (text_.size == 0)
            barPending_ = true;
        else
            endField();
        return;
    }
    number_.add(c);
    text_.add(c);
}

bool LevelReader::feed(std::string_view piece)
{
    if (failed_ || finished_)
        return !failed_;
    const char *p = piece.data();
    const char *const end = p + piece.size();
    while (p < end) {
        const char c = *p;
        // An LF right after a CR ends no second line. The flag outlives the call, so the pair may
        // be split between two pieces.
        if (afterCr_) {
            afterCr_ = false;
            if (c == '\n') {
                ++p;
                continue;
            }
        }
        if (c == '\r') {
            endLine();
            afterCr_ = true;
        } else if (c == '\n') {
            endLine();
        } else if (c != '|' && number_.stage == NumberState::Bad && text_.frozen()) {
            // The field is no number and what is kept of it is complete: only
            // where it ends matters, at a "|" or at the end of the line.
            const char *stop = end;
            // Each hit shortens the range for the next search, so stop ends up at the nearest
            // mark.
            for (char mark : {'|', '\r', '\n'})
                if (const void *hit = std::memchr(p, mark, static_cast<std::size_t>(stop - p)))
                    stop = static_cast<const char *>(hit);
            text_.size += static_cast<std::uint64_t>(stop - p);
            p = stop;
            continue;
        } else {
            addChar(c);
        }
        if (failed_)
            return false;
        ++p;
    }
    return true;
}

LevelResult LevelReader::finish()
{
    // Text that closes with a line end has no line open here, so no extra row is counted.
    if (!failed_ && !finished_ && lineStarted_)
        endLine();  // the last line without a line end
    finished_ = true;
    result_.cells = cells_;
    return result_;
}

LevelResult readLevel(std::string_view text, Board &board, char separator)
{
    LevelReader reader(board, separator);
    reader.feed(text);
    return reader.finish();
}

namespace {

// A level that gives no cell would leave a board that can be neither won nor
// lost.
LevelResult noCellIsAFault(LevelResult result)
{
    if (result.ok() && result.cells == 0)
        result.fault = LevelFault::Empty;
    return result;
}

}  // namespace

LevelResult readLevelFile(const std::string &path, Board &board, char separator)
{
    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {LevelFault::Missing, 0, {}};
    struct stat st {};
    // Asking the open descriptor rather than the path tests the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {LevelFault::Missing, 0, {}};
    }

    LevelReader reader(board, separator);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error is reported as Missing even after some cells were stored, and those stay in
        // the board.
        if (n < 0) {
            ::close(fd);
            return {LevelFault::Missing, 0, {}};
        }
        if (n == 0 || !reader.feed(std::string_view(buffer, static_cast<std::size_t>(n))))
            break;
    }
    ::close(fd);
    return noCellIsAFault(reader.finish());
}

LevelResult readLevelBytes(std::string_view bytes, Board &board, char separator)
{
    return noCellIsAFault(readLevel(bytes, board, separator));
}

}  // namespace dotrun

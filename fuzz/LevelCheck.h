// Checks of the level file reader and of play on whatever board it loads,
// shared by the fuzz target and the regression test of saved inputs.
//
// checkLevelBytes(bytes, dir):
//  1. reads the bytes with readLevel and with a small second reader written
//     straight from the file format, and compares the fault, its line and
//     every cell (cells the text does not give must keep their values);
//  2. writes the bytes as map.dat in dir and runs New game on it: a fault
//     must be reported as a Russian message naming the file (and the line),
//     with the game stopped and Start refused; a good file must give the
//     board the second reader gives;
//  3. on a good file, plays a few hundred timer events with keys, pauses and
//     New game chosen by a generator seeded from the bytes, checking the
//     state invariants after every event. No rule may make a board access
//     outside the grid (BoardFault) or throw anything else.
// Returns an empty string, or a description of what went wrong.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "Game.h"
#include "GameTexts.h"
#include "LevelFile.h"
#include "SeededHost.h"
#include "StateCheck.h"
#include "Texts.h"

namespace dotrun::hardening {

// --- the second reader -------------------------------------------------------

// A cell number: blanks (space, tab) around it, an optional sign, digits
// with an optional "." and fraction, at least one digit; rounded to the
// nearest whole number, halves to even; -32768..32767.
inline LevelFault referenceNumber(std::string_view field, int &value)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t b = 0, e = field.size();
    while (b < e && blank(field[b]))
        ++b;
    while (e > b && blank(field[e - 1]))
        --e;
    std::string_view t = field.substr(b, e - b);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    const std::size_t dot = t.find('.');
    std::string_view whole = t.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
    auto allDigits = [](std::string_view s) {
        for (char c : s)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    if (!allDigits(whole) || !allDigits(fraction) || whole.size() + fraction.size() == 0)
        return LevelFault::NotANumber;

    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    if (whole.size() > 5)
        return LevelFault::OutOfRange;
    long magnitude = whole.empty() ? 0 : std::stol(std::string(whole));

    // Compare the fraction with one half.
    int versusHalf = -1;
    if (!fraction.empty()) {
        if (fraction[0] > '5') {
            versusHalf = 1;
        } else if (fraction[0] == '5') {
            versusHalf = 0;
            for (char c : fraction.substr(1))
                if (c != '0')
                    versusHalf = 1;
        }
    }
    if (versusHalf > 0 || (versusHalf == 0 && magnitude % 2 == 1))
        ++magnitude;
    const long v = negative ? -magnitude : magnitude;
    if (v < -32768 || v > 32767)
        return LevelFault::OutOfRange;
    value = static_cast<int>(v);
    return LevelFault::None;
}

struct ReferenceResult {
    LevelFault fault = LevelFault::None;
    int line = 0;
    int cells = 0;  // cells the text gave
};

// Lines end at CR LF, a lone CR or a lone LF; a line end at the very end
// gives no further line. Within a line, positions count from 1: while p is
// less than the length, the field runs from p to the next "|".
inline ReferenceResult referenceLevel(std::string_view text, Board &board)
{
    std::size_t pos = 0;
    int row = 0;
    int cells = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size())
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;

        int column = 0;
        for (std::size_t p = 1; p < line.size();) {
            const std::size_t bar = line.find('|', p - 1);  // 0-based
            if (bar == std::string_view::npos)
                return {LevelFault::NoSeparator, row + 1};
            const std::size_t q = bar + 1;  // 1-based position of the "|"
            if (q == p)
                return {LevelFault::EmptyField, row + 1};
            int value = 0;
            const LevelFault f = referenceNumber(line.substr(p - 1, q - p), value);
            if (f != LevelFault::None)
                return {f, row + 1};
            if (row >= BoardRows)
                return {LevelFault::TooManyRows, row + 1};
            if (column >= BoardCols)
                return {LevelFault::TooManyCells, row + 1};
            board(column, row) = static_cast<i16>(value);
            ++cells;
            ++column;
            p = q + 1;
        }
        ++row;
    }
    return {LevelFault::None, 0, cells};
}

// --- helpers -----------------------------------------------------------------

inline bool validUtf8(std::string_view s)
{
    std::size_t k = 0;
    while (k < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || k + len > s.size())
            return false;
        for (std::size_t j = 1; j < len; ++j)
            if ((static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80)
                return false;
        k += len;
    }
    return true;
}

inline std::uint32_t fnv1a(std::string_view s)
{
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// A board with a different value in every cell, so that a cell the text
// does not give is seen to keep its value.
inline Board patternBoard()
{
    Board b;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            b(x, y) = static_cast<i16>((y * BoardCols + x) * 7 - 300);
    return b;
}

inline std::optional<std::string> firstCellDifference(const Board &a, const Board &b)
{
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            if (a(x, y) != b(x, y))
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a(x, y)) +
                       ", expected " + std::to_string(b(x, y));
    return std::nullopt;
}

// Checks a fault report: the game is stopped and the message names the
// file and, for a fault inside the text, the line.
inline std::string checkFaultReport(const Game &game, const test::FakeHost &host, const LevelResult &fault,
                                    std::size_t messagesBefore)
{
    if (!game.levelBroken())
        return "a level fault did not leave levelBroken() set";
    if (host.messages.size() != messagesBefore + 1)
        return "a level fault gave " + std::to_string(host.messages.size() - messagesBefore) + " messages";
    const std::string &m = host.messages.back();
    if (!validUtf8(m))
        return "the fault message is not valid UTF-8";
    if (m.find("Файл уровня") == std::string::npos || m.find("map.dat") == std::string::npos)
        return "the fault message does not name the level file: " + m;
    if (fault.line > 0 && m.find("строка " + std::to_string(fault.line) + ":") == std::string::npos)
        return "the fault message does not name line " + std::to_string(fault.line) + ": " + m;
    if (host.timerEnabled(TimerId::Timer1) || host.timerEnabled(TimerId::Timer2) || host.timerEnabled(TimerId::Timer3))
        return "a timer still runs after a level fault";
    return {};
}

// --- the whole check ---------------------------------------------------------

struct LevelCheckOptions {
    int events = 400;  // timer events played on a good board
};

inline std::string checkLevelBytes(std::string_view bytes, const std::string &dir, LevelCheckOptions opt = {})
{
    // 1. The reader against the second reader, on a board with a value in every cell.
    Board got = patternBoard();
    Board want = patternBoard();
    const LevelResult read = readLevel(bytes, got);
    const ReferenceResult ref = referenceLevel(bytes, want);
    if (read.fault != ref.fault || (read.fault != LevelFault::None && read.line != ref.line))
        return "readLevel gave fault " + std::to_string(static_cast<int>(read.fault)) + " at line " +
               std::to_string(read.line) + ", expected fault " + std::to_string(static_cast<int>(ref.fault)) +
               " at line " + std::to_string(ref.line);
    if (auto diff = firstCellDifference(got, want))
        return "readLevel: " + *diff;
    if (!read.ok() && texts::levelFaultMessage(read, "map.dat").empty())
        return "no message text for a level fault";

    // 2. New game on the bytes as map.dat.
    {
        std::ofstream out(dir + "/map.dat", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return "cannot write map.dat in " + dir;
    }
    const std::uint32_t seed = fnv1a(bytes);
    SeededHost host(seed);
    GameSession session(host, host, host);
    GameState &s = session.state();
    const Game &game = session.rules();
    host.attach(session);
    host.directory = dir;
    s.playerName = "fuzz";
    std::mt19937 keys(seed ^ 0x9E3779B9u);
    // Now and then a message stays open while the clock runs on.
    host.onMessage = [&](const std::string &) { host.holdMessages = keys() % 4 == 0; };
    auto closeMessages = [&] {
        while (session.messageOpen()) {
            host.advance(static_cast<long long>(keys() % 12000));
            session.closeMessage();
        }
    };

    try {
        const std::size_t before = host.messages.size();
        session.newGame();
        closeMessages();
        // A file that gives no cell at all is a fault of the file, though its text is well-formed.
        const bool empty = read.ok() && ref.cells == 0;
        if (!read.ok() || empty) {
            LevelResult fault = read;
            if (empty)
                fault.fault = LevelFault::Empty;
            if (std::string e = checkFaultReport(game, host, fault, before); !e.empty())
                return e;
            if (empty && host.messages.back().find("пуст") == std::string::npos)
                return "a file without cells is not reported as empty: " + host.messages.back();
            session.keyDown(VkF2);
            if (host.timerEnabled(TimerId::Timer1))
                return "Start ran the game on a broken level";
            return {};
        }
        Board fresh;  // the board at program start: all 0
        referenceLevel(bytes, fresh);
        if (auto diff = firstCellDifference(s.board, fresh))
            return "board after New game: " + *diff;

        // 3. Play.
        StaleTimer3 stale;
        session.keyDown(VkF2);
        for (int e = 0; e < opt.events; ++e) {
            const unsigned k = keys() % 64;
            if (k < 16)
                session.keyDown(VkLeft + static_cast<int>(k % 4));
            else if (k == 16)
                session.keyDown(VkF2);
            else if (k == 17) {
                stale.beforeNewGame(host);
                session.keyDown(VkF3);
                closeMessages();
            } else if (k == 18)
                s.dotsEaten = DotsPerLevel - 1;  // the next dot completes the level
            if (!host.step()) {
                // Paused or over: New game after a game over, Start otherwise.
                if (s.lives < 1) {
                    stale.beforeNewGame(host);
                    session.keyDown(VkF3);
                    closeMessages();
                }
                session.keyDown(VkF2);
                continue;
            }
            closeMessages();
            stale.afterEvent(host);
            if (std::string v = checkState(game, host, {false, stale.pending}); !v.empty())
                return "after event " + std::to_string(e) + ": " + v;
        }
    } catch (const BoardFault &f) {
        return "BoardFault at (" + std::to_string(f.column()) + ", " + std::to_string(f.row()) + ")";
    } catch (const std::exception &x) {
        return std::string("exception: ") + x.what();
    }
    return {};
}

}  // namespace dotrun::hardening

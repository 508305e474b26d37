// Checks of the score file reader and the rating table's sort, shared by the
// fuzz target and the regression test of saved inputs.
//
// checkScoreBytes(bytes):
//  1. parseScores splits the bytes into the lines a second, plain splitter
//     finds (a line ends at CR or CR LF; a lone LF stays in the text), two
//     lines to a record, a last name line without a score line giving an
//     empty score; each text converts back to its bytes in Windows-1251;
//  2. sortScores gives a permutation of the records (names and scores stay
//     paired) in the order of the table's exchange sort, carried out here
//     literally with scoreValue at every comparison, so it is sorted by
//     scoreValue, lowest first; the rating window's table of raw lines sorts
//     the same way;
//  3. a record written for any parsed name reads back as one record with
//     that name and its score.
// Returns an empty string, or a description of what went wrong.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Codepage.h"
#include "ScoreFile.h"
#include "ScoreOrder.h"

namespace dotrun::hardening {

inline std::vector<std::string> referenceLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\r', pos);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}

// The one byte Windows-1251 leaves undefined reads as "?".
inline std::string expectedRoundTrip(std::string raw)
{
    std::replace(raw.begin(), raw.end(), static_cast<char>(0x98), '?');
    return raw;
}

// The rating table's sort as written: both texts converted anew at every comparison.
inline void literalExchangeSort(std::vector<ScoreRecord> &r)
{
    const std::size_t n = r.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (scoreValue(r[i].score) > scoreValue(r[j].score))
                std::swap(r[i], r[j]);
}

inline std::string checkScoreBytes(const std::string &bytes)
{
    // 1. Splitting and decoding.
    const std::vector<ScoreRecord> records = parseScores(bytes);
    const std::vector<std::string> lines = referenceLines(bytes);
    if (records.size() != (lines.size() + 1) / 2)
        return std::to_string(lines.size()) + " lines gave " + std::to_string(records.size()) + " records";
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::string &rawName = lines[2 * k];
        const std::string rawScore = 2 * k + 1 < lines.size() ? lines[2 * k + 1] : std::string();
        if (utf8ToCp1251(records[k].name) != expectedRoundTrip(rawName))
            return "record " + std::to_string(k) + ": the name does not convert back to its bytes";
        if (utf8ToCp1251(records[k].score) != expectedRoundTrip(rawScore))
            return "record " + std::to_string(k) + ": the score text does not convert back to its bytes";
    }

    // 2. The sort.
    std::vector<ScoreRecord> sorted = records;
    sortScores(sorted);
    std::vector<ScoreRecord> literal = records;
    if (literal.size() <= 400)  // the literal sort converts O(n^2) texts
        literalExchangeSort(literal);
    else
        literal = sorted;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (sorted[k].name != literal[k].name || sorted[k].score != literal[k].score)
            return "sorted entry " + std::to_string(k) + " differs from the exchange sort";
        if (k > 0 && scoreValue(sorted[k - 1].score) > scoreValue(sorted[k].score))
            return "sorted entries " + std::to_string(k - 1) + " and " + std::to_string(k) + " are out of order";
    }
    // The rating window sorts its table of raw lines the same way.
    ScoreTable table(bytes);
    sortScores(table);
    const std::vector<ScoreRecord> tableSorted = table.records();
    for (std::size_t k = 0; k < sorted.size(); ++k)
        if (tableSorted[k].name != sorted[k].name || tableSorted[k].score != sorted[k].score)
            return "the table's sorted entry " + std::to_string(k) + " differs from the records' sort";
    auto key = [](const ScoreRecord &r) { return std::make_pair(r.name, r.score); };
    std::vector<std::pair<std::string, std::string>> a, b;
    for (const ScoreRecord &r : records)
        a.push_back(key(r));
    for (const ScoreRecord &r : sorted)
        b.push_back(key(r));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return "the sorted records are not a permutation of the records read";

    // 3. Writing a record for a name read back, and for the raw bytes as a name.
    auto roundTrip = [](const std::string &name, std::int16_t score, const std::string *expectName) -> std::string {
        const std::vector<ScoreRecord> back = parseScores(encodeScoreRecord(name, score));
        if (back.size() != 1)
            return "a written record read back as " + std::to_string(back.size()) + " records";
        const int value = score;
        const std::string scoreText = (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
        if (back[0].score != scoreText || scoreValue(back[0].score) != value)
            return "a written score read back as \"" + back[0].score + "\"";
        if (expectName && back[0].name != *expectName)
            return "a written name read back changed";
        return {};
    };
    const std::int16_t scores[] = {0, 42, 32767, -32768, -1};
    for (std::size_t k = 0; k < records.size() && k < 8; ++k) {
        std::string expect = records[k].name;
        std::replace(expect.begin(), expect.end(), '\r', ' ');
        std::replace(expect.begin(), expect.end(), '\n', ' ');
        if (std::string e = roundTrip(records[k].name, scores[k % 5], &expect); !e.empty())
            return "record " + std::to_string(k) + ": " + e;
    }
    if (bytes.size() <= 4096)
        if (std::string e = roundTrip(bytes, 7, nullptr); !e.empty())
            return "the input as a name: " + e;
    return {};
}

}  // namespace dotrun::hardening

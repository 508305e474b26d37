// score.dat: two CR LF lines per finished game (the name, then the score),
// in Windows-1251. Every operation opens and closes the file within the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dotrun {

struct ScoreRecord {
    std::string name;   // UTF-8
    std::string score;  // the score line exactly as read, blanks included
};

struct ScoreFileResult {
    bool ok = true;
    std::string error;  // a Russian text for the user when !ok
};

// The full path of score.dat in dir.
std::string scoreFilePath(const std::string &dir);

// The bytes of one record: name in Windows-1251 (CR and LF written as blanks,
// unrepresentable characters as "?"), CR LF, sign position, digits, blank, CR LF.
std::string encodeScoreRecord(const std::string &name, std::int16_t score);

// Appends one record; the file is created if missing. A failure leaves the
// file as it was (never half a record).
ScoreFileResult appendScore(const std::string &dir, const std::string &name, std::int16_t score);

// Reads all records in file order. A missing file reads as empty.
std::vector<ScoreRecord> readScores(const std::string &dir, ScoreFileResult *result = nullptr);
// Parses score file bytes (the reading rules without the file).
std::vector<ScoreRecord> parseScores(const std::string &bytes);

// Empties the file (creating it if missing).
ScoreFileResult clearScores(const std::string &dir);

}  // namespace dotrun

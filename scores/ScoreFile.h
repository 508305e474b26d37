// score.dat: two CR LF lines per finished game (the name, then the score),
// in Windows-1251. Every operation opens and closes the file within the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dotrun {

struct ScoreRecord {
    std::string name;   // UTF-8
    std::string score;  // the score line exactly as read, blanks included (UTF-8)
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

// Appends one record; the file is created if missing. The record goes out in
// one write on a file opened for appending; when that write fails or comes
// out short, the file is cut back to its previous size, so it never holds
// half a record. On failure ok is false and error says what went wrong.
ScoreFileResult appendScore(const std::string &dir, const std::string &name, std::int16_t score);

// Reads all records in file order. A missing file reads as empty and counts
// as success; any other failure (a directory in its place, no read access)
// yields no records and, when result is given, ok=false with a Russian text.
std::vector<ScoreRecord> readScores(const std::string &dir, ScoreFileResult *result = nullptr);

// Parses score file bytes (the reading rules without the file):
// - a line ends at CR or CR LF, the terminator is consumed; a lone LF stays
//   in the text;
// - the end of the input is tested only before a name line, so a last name
//   line without a score line gives a record with an empty score text;
// - a last line without CR LF is taken whole.
std::vector<ScoreRecord> parseScores(const std::string &bytes);

// Empties the file (creating it if missing). On failure ok is false.
ScoreFileResult clearScores(const std::string &dir);

}  // namespace dotrun

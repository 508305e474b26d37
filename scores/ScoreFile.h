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

// Appends one record; the file is created if missing. Concurrent appends,
// reads and Clears of several running games are serialised by an advisory
// lock on score.dat (flock: exclusive here and in clearScores, shared in
// readScores); where the file system has no locks the append goes on without.
// A file that ends inside a record is first brought to a record boundary: a
// last line without CR LF gets it, a name line without a score line gets an
// empty score line, so old records read as before. When the write fails or
// comes out short, the append removes its own bytes again, and only those:
// the file is cut back to its size before the append if it still ends with
// them. On failure ok is false and error says what went wrong. A pipe or
// socket in the file's place is refused.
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

// Empties the file (creating it if missing), under the exclusive lock. On
// failure ok is false.
ScoreFileResult clearScores(const std::string &dir);

}  // namespace dotrun

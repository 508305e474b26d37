// score.dat: two CR LF lines per finished game (the name, then the score),
// in Windows-1251. Every operation opens and closes the file within the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Called again and again, a few milliseconds apart, while another running
// game holds the lock on score.dat, with the milliseconds waited so far.
// Returning false gives the operation up; the file stays untouched. Without
// one, an operation waits as long as the other game holds the lock.
using LockWait = std::function<bool(long long waitedMs)>;

// The size limits on score.dat, all in one place.
//
// The largest score.dat the rating window shows. 64 MiB hold over three
// million records of a 15-letter name (some 20 bytes each, far more games than
// anybody plays), the window's copy stays a small multiple of that, and
// reading it under the shared lock takes well under a second, so another
// game's save never waits long. Larger files still take new records.
inline constexpr std::uint64_t kMaxShownScoreBytes = 64ull << 20;
// The ranges of ScoreTable's lines are 32-bit.
static_assert(kMaxShownScoreBytes <= 0xFFFFFFFFull, "a shown score file must fit the table's offsets");
// How much of a score file's end a playback's copy of a file too large to
// show holds, where a game over looks.
inline constexpr std::int64_t kRepairTail = 64 * 1024;
// The block in which the file is read.
inline constexpr std::size_t kScoreReadBlock = 1 << 20;

// The records of a score file as the rating window holds them: the file's
// bytes (Windows-1251) once, and where each line lies in them. A table of a
// million records takes some 16 bytes per record beside the bytes.
class ScoreTable {
public:
    ScoreTable() = default;
    // Splits bytes into records with the reading rules of parseScores.
    explicit ScoreTable(std::string bytes);

    std::size_t size() const { return lines_.size() / 2; }
    bool empty() const { return lines_.empty(); }
    // The raw Windows-1251 bytes of record k's name and score lines.
    std::string_view nameBytes(std::size_t k) const { return line(2 * k); }
    std::string_view scoreBytes(std::size_t k) const { return line(2 * k + 1); }
    // The records converted to UTF-8.
    std::vector<ScoreRecord> records() const;

    // Puts the records in the order given: entry k of order is the index of
    // the record that goes to position k (a permutation of 0..size()-1).
    void reorder(const std::vector<std::size_t> &order);

private:
    struct Line {
        std::uint32_t start;
        std::uint32_t length;
    };
    std::string_view line(std::size_t k) const
    {
        return std::string_view(bytes_.data() + lines_[k].start, lines_[k].length);
    }
    std::string bytes_;
    std::vector<Line> lines_;  // name, score, name, score, ...
};

// The full path of score.dat in dir.
std::string scoreFilePath(const std::string &dir);

// The bytes of one record: name in Windows-1251 (CR and LF written as blanks,
// unrepresentable characters as "?"), CR LF, sign position, digits, blank, CR LF.
std::string encodeScoreRecord(const std::string &name, std::int16_t score);

// Every operation below takes the directory that holds score.dat. An empty
// one means that there is no score folder (no home directory is known): the
// operation fails with the message that says so, and no file is touched
// (never the current folder's score.dat).

// Appends one record; the file is created if missing. Concurrent appends,
// reads and Clears of several running games are serialised by an advisory lock
// on score.dat (flock: exclusive here and in clearScores, shared in readScores
// and loadScoreTable). While another game holds it the append waits, asking
// wait between tries; only where the file system has no locks does it go on
// without. A file that ends inside a record is first brought to a record
// boundary: a last line without CR LF gets it, a name line without a score
// line gets an empty score line, so old records read as before. Whether the
// last line is a name line follows from the count of the file's lines, at
// every size (its data read once under the lock, in blocks, holes skipped); a
// file that cannot be read to its end takes nothing, with the reason. A file
// that may be written but not read takes the record as it is. After the lock
// is taken, the file must still be the one at the path; a score.dat replaced
// meanwhile (renamed over, removed) is opened again. When the write fails or
// comes out short, the append removes its own bytes again, and only those: the
// file is cut back to its size before the append if it still ends with them.
// On failure ok is false and error says what went wrong. Only a regular file
// takes the record: a pipe, socket or device in its place is refused at once.
ScoreFileResult appendScore(const std::string &dir, const std::string &name, std::int16_t score,
                            const LockWait &wait = {});

// Reads the records in file order for the rating window, under the shared
// lock, streaming into the table. A missing file reads as empty and counts as
// success; any other failure (a directory, pipe or device in its place, no
// read access, a file over kMaxShownScoreBytes, a wait given up) yields no
// records and, when result is given, ok=false with a Russian text.
ScoreTable loadScoreTable(const std::string &dir, ScoreFileResult *result = nullptr, const LockWait &wait = {});

// The same as records in UTF-8.
std::vector<ScoreRecord> readScores(const std::string &dir, ScoreFileResult *result = nullptr);

// Parses score file bytes (the reading rules without the file):
// - a line ends at CR or CR LF, the terminator is consumed; a lone LF stays
//   in the text;
// - the end of the input is tested only before a name line, so a last name
//   line without a score line gives a record with an empty score text;
// - a last line without CR LF is taken whole.
std::vector<ScoreRecord> parseScores(const std::string &bytes);

// Empties the file (creating it if missing), under the exclusive lock, waiting
// for it as appendScore does. On failure ok is false.
ScoreFileResult clearScores(const std::string &dir, const LockWait &wait = {});

}  // namespace dotrun

// The replay script, read one command at a time. dotrun-replay and the game's
// --play read scripts through this one reader; each reports the faults in its
// own words.
//
// A script has one command a line; empty lines and lines starting with '#'
// (blanks before either allowed) are skipped; a CR before the line end is
// dropped. The command is the text up to the first blank:
//
//   rand V1 V2 ...   decimal values in [0, 1) as single-precision values
//   name TEXT        all after "name " with its blanks; "name" alone is empty
//   key K / board K  Left Up Right Down F2..F5 or a virtual-key code up to
//                    65535, with optional Shift+ Ctrl+ Alt+ prefixes
//   click W          a button name (checked by whoever runs the script)
//   wait MS / at MS  a whole number of milliseconds (up to 15 digits)
//   fire N           a timer, 1 to 3
//   box, close, dump, rating   no argument
//   image FILE       all after "image "
//
// Two kinds of comment block carry data (older readers skip them):
//
//   # maze: N bytes  the bytes of the map.dat a recording was made on, one
//   #|LINE           line of it a "#|" line, each byte outside printable
//                    ASCII and each "%" written as %XX
//   # state (T):     the game's state (see StateDump.h) at this place, one
//   # LINE           "# " line for each line of the dump
//
// A recording is a script whose first line is RecordingMagic; its clock is
// the recorded one (see session/Player.h for the commands' meaning).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dotrun::script {

inline constexpr const char *RecordingMagic = "# dotrun recording 1";
// A recording's heading line that promises the end mark, and the end mark:
// the last line of a recording written to its end. A recording that makes
// the promise and lacks the mark was cut off (the game died); one without
// the promise was made before recordings carried the mark.
inline constexpr const char *EndPromise = "# ends with: # end";
inline constexpr const char *EndMark = "# end";

enum class Op { Unknown, Rand, Name, Key, Board, Click, Wait, At, Fire, Box, Close, Dump, Rating, Image, Maze, State };

// What is wrong with a line; the detail names the offending word where one does.
enum class Fault {
    None,
    UnknownCommand,
    TakesNoArgument,
    TakesOneArgument,
    BadNumber,        // a rand value that is no decimal number
    OutOfRange,       // a rand value outside [0, 1) as a single-precision value
    BadMilliseconds,  // wait, at
    BadKey,           // key, board (board takes only the keys the board reacts to)
    BadTimer,         // fire
    ImageNeedsFile,
    BadMaze,       // a maze block whose lines do not give its bytes
    MazeTooLarge,  // a maze block that says it holds more than MaxMazeBytes
    LineTooLong,   // a line longer than LongestLine bytes
};

struct Command {
    int line = 0;
    QString text;  // the line as written, without its line end
    Op op = Op::Unknown;
    Fault fault = Fault::None;
    QString detail;        // the word the fault is about
    QString arg;           // name, key, button, image file
    QList<float> values;   // rand
    long long number = 0;  // wait and at: milliseconds; fire: the timer
    int qtKey = 0;         // key, board
    int modifiers = 0;     // key, board: Qt::KeyboardModifiers
    int virtualKey = 0;    // board: the board's virtual-key code
    QStringList lines;     // state: the recorded dump
    QByteArray bytes;      // maze: the level file
    // A recording's last line without its line end, or a state block the
    // input ends inside: the game stopped writing there, and the line (the
    // block) is not whole.
    bool cut = false;
    bool notText = false;  // the line holds a NUL byte or is no UTF-8 text
};

// The largest maze a recording carries. A level file of 18 lines of 22
// five-character codes is about 2.4 KB (the shipped maze 820 bytes); a
// mebibyte leaves room for any blanks and line ends a maze file may hold,
// and keeps a reader's memory bounded whatever a block says it holds.
inline constexpr long long MaxMazeBytes = 1 << 20;

// The lines of a state block.
inline constexpr int StateLines = 30;

// Longer lines are no script's or recording's: a reader keeps no more of a
// line than this (and one byte to tell it is longer), whatever the input
// holds, so its memory stays bounded.
inline constexpr std::size_t LongestLine = 1 << 20;

// The comment block that carries the bytes of a level file.
QStringList mazeBlock(const QByteArray &bytes);

// Parses one line that is neither empty nor a comment.
Command parse(int line, const QString &text);

// True for blank lines and comments.
bool skipped(const QString &text);

// The text of a generator value that reads back as exactly that value.
QString randomText(float value);
// Reads a rand value; nothing when it is no decimal or not in [0, 1) as a
// single-precision value (fault says which).
std::optional<float> readRandom(QStringView text, Fault *fault = nullptr);

// The name a recording writes for a key of the board.
QString boardKeyName(int virtualKey);

// Reads the commands of a script from a source of raw lines, one at a time,
// with one command of look-ahead.
class Reader {
public:
    // Gives the next raw line with its '\n' (none on a last line without
    // one); false at the end.
    using Source = std::function<bool(std::string &)>;
    // How to tell where a source stands and to put it back there (a file's
    // byte offset); a reader without one cannot save its position.
    struct Seek {
        std::function<long long()> tell;
        std::function<void(long long)> to;
    };
    explicit Reader(Source source, Seek seek = {}) : source_(std::move(source)), seek_(std::move(seek)) {}

    // Where the reader stands: its source's place and what it has read
    // ahead of it. Restoring one taken from the same input reads on from
    // there exactly as it did.
    struct Position {
        long long source = 0;
        std::optional<Command> ahead;
        std::optional<std::string> pending;
        int number = 0;
        bool recording = false;
        bool commandSeen = false;
        bool endPromised = false;
        bool endSeen = false;
    };
    // Nothing when the source cannot seek.
    std::optional<Position> position() const;
    // False, with nothing done, when the source cannot seek.
    bool setPosition(const Position &at);

    // The next command, or nothing at the end.
    std::optional<Command> next();
    // The command next() would give, left in place.
    const Command *peek();
    // Whether the heading promised an end mark, and whether it has been read.
    bool endPromised() const { return endPromised_; }
    bool endSeen() const { return endSeen_; }
    // Whether the input began as a recording (its first line RecordingMagic).
    bool recording() const { return recording_; }

private:
    std::optional<Command> read();
    // The next raw line, counted, without its line end; false at the end.
    bool line(std::string &raw, bool &cut);
    const std::string *aheadRaw();  // the next raw line, left in place
    Command stateBlock(int line, const QString &text);
    Command mazeBlock(int line, const QString &text, long long size);

    Source source_;
    Seek seek_;
    std::optional<Command> ahead_;
    std::optional<std::string> pending_;  // a raw line read ahead by a block
    int number_ = 0;
    bool recording_ = false;
    bool commandSeen_ = false;
    bool endPromised_ = false;
    bool endSeen_ = false;
};

// The raw lines of a file descriptor for a Reader, read in blocks: each line
// with its '\n' (none on a last line without one), a line longer than
// LongestLine cut to LongestLine + 1 bytes and given its '\n', so that the
// reader sees it too long and memory stays bounded whatever the file holds.
class FileLines {
public:
    explicit FileLines(int fd);
    FileLines(const FileLines &) = delete;
    FileLines &operator=(const FileLines &) = delete;

    bool next(std::string &line);
    // From the start of the file again (a file that can seek).
    void restart() { seekTo(0); }
    // The byte offset of the next line, and back (or on) to one.
    long long offset() const { return end_ - static_cast<long long>(block_.size() - at_); }
    void seekTo(long long offset);
    Reader::Source source()
    {
        return [this](std::string &line) { return next(line); };
    }
    // Nothing for a file that cannot seek (a pipe).
    Reader::Seek seek()
    {
        if (!seekable_)
            return {};
        return {[this] { return offset(); }, [this](long long offset) { seekTo(offset); }};
    }

private:
    int fd_;
    bool seekable_ = false;
    std::string block_;
    std::size_t at_ = 0;
    long long end_ = 0;  // the file offset where block_ ends
    bool atEof_ = false;
};

}  // namespace dotrun::script

// The driver's input: a time-stamped stream of what happens to a game
// session (the clock, keys, clicks, boxes opening and closing, the
// generator's values), one input at a time with one of look-ahead. A script
// or a recording is read into such a stream by its own reader; the driver
// knows nothing of its text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotrun::driver {

enum class Op { Unknown, Rand, Name, Key, Board, Click, Wait, At, Fire, Box, Close, Dump, Rating, Image, Maze, State };

struct Input {
    int line = 0;  // where the input stands in its source
    Op op = Op::Unknown;
    bool faulty = false;   // the source could not read it as what it says
    bool tooLong = false;  // it is longer than any sound input (a fault of its own)
    // The source ends inside it: whatever wrote the stream stopped here.
    bool cut = false;
    std::string arg;            // name, key, button, image file (UTF-8)
    std::vector<float> values;  // rand
    long long number = 0;       // wait and at: milliseconds; fire: the timer
    int qtKey = 0;              // key: the key as a window system names it
    int modifiers = 0;
    int virtualKey = 0;              // board: the board's virtual-key code
    std::vector<std::string> lines;  // state: the recorded dump
    std::string bytes;               // maze: the level file
    // What the source made the input from, handed back with a stop, so that
    // the source's own front can speak of it in its own words.
    std::shared_ptr<const void> origin;
};

class InputStream {
public:
    virtual ~InputStream() = default;
    // The input next() would give, left in place; null at the end.
    virtual const Input *peek() = 0;
    virtual std::optional<Input> next() = 0;
    // Whether the stream promised an end mark, and whether it has come.
    virtual bool endPromised() const { return false; }
    virtual bool endSeen() const { return false; }
    // Where the stream stands, as a value that setPosition takes back (to
    // read on from there exactly as it did); null for a stream that cannot
    // tell, such as one that cannot seek.
    virtual std::shared_ptr<const void> position() const { return nullptr; }
    // False, with nothing done, when the stream cannot go there.
    virtual bool setPosition(const std::shared_ptr<const void> &) { return false; }
};

// Hears a live game's input as the window feeds it to its session, and the
// generator's values as they are drawn: all a recording is written from.
class InputTap {
public:
    virtual ~InputTap() = default;
    // An input, before it acts: Name (arg: the answer, empty for none),
    // Board (virtualKey), Click (arg: the button's name), Fire (number), Box
    // (arg: the box's text); Close once the box has closed.
    virtual void input(const Input &in) = 0;
    virtual void randomDrawn(float value) = 0;
    // A finished game's record is being saved (its game-over box has closed).
    virtual void recordSaving() {}
    // The window has been shown; it is closing (the game ends with it).
    virtual void shown() {}
    virtual void closing() {}
};

}  // namespace dotrun::driver

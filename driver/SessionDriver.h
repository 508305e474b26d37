// The session driver: applies a time-stamped stream of inputs (Input.h) to a
// game session and answers step() and runUntil(clock). Every front plays
// the game through it: the replay tool, the viewer, the rule tests, the fuzz
// targets and the soak.
//
// The inputs and what they do:
//
//   rand V1 V2 ...   values the generator returns next, each in [0, 1)
//   name TEXT        the answer to the name prompt; runs the start-up. Only
//                    rand, at and a maze may come before it.
//   key K            a key where the keyboard focus is (the window says where)
//   board K          a key-down that reached the board
//   click W          a click on a named button of the window
//   wait MS          advances the virtual clock; due timers fire meanwhile
//   at MS            the clock reads MS from now on (it never goes back). The
//                    first at puts the game on this recorded clock: the
//                    timers fire only by fire, wait is refused, message boxes
//                    stay open until close, and a generator that has run dry
//                    takes the values of the rand input that comes next.
//   fire N           timer N's event, taken as the real clock took it: N must
//                    be the timer that falls due first by now
//   box / close      the game opens a message box here / the box closes
//   dump, rating     print the state, the rating window's columns
//   image FILE       the window writes the board image
//   maze             the game plays on these bytes; before the name
//   state            the game's state must be this here
//
// What needs a window goes through DriverWindow, which has two
// implementations: the real game window and the bare session (Headless.h).
// What a front shows or reports goes through DriverFront.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GameState.h"
#include "Input.h"
#include "LevelResult.h"
#include "Timers.h"

namespace dotrun::driver {

// The kinds of stop before the end of the input, which the driver and
// its fronts report alike.
struct StopKind {
    enum Kind {
        // The input is wrong.
        Syntax,  // the input's own fault
        NameTwice,
        BeforeName,
        ClockBack,
        WaitOnRecordedClock,
        FireWithoutClock,
        MazeAfterStart,
        NoSuchButton,
        RatingClosed,
        ImageNotWritten,
        // The generator was asked for a value the input does not give.
        NoRandom,
        // The game went another way than the recording says.
        TimerNotDue,
        UnexpectedBox,
        NoBox,
        CloseWithoutBox,
        StateDiffers,
        // The maze is no sound level file (level says why).
        MazeNotALevel,
        // Not faults: the game stopped recording, and all the recording's
        // whole events have played.
        Unfinished,    // the stream promised an end mark and ends without it
        Cut,           // its last input is cut off
        StoppedInBox,  // it ends while a message box of the game is open
    };
    Kind kind = Syntax;

    // Whether the recording simply stops here (the game stopped recording):
    // all that it holds has played.
    bool recordingStops() const { return kind == Unfinished || kind == Cut || kind == StoppedInBox; }
};

// Why the driver stopped before the end of its input.
struct Stop : StopKind {
    Input input;           // the input it is about (StateDiffers: on the line that differs)
    long long clock = 0;   // TimerNotDue: the clock
    std::size_t line = 0;  // StateDiffers: the index of the first line that differs
    std::string played;    // StateDiffers: that line as played
    LevelResult level;     // MazeNotALevel: the fault
};

// What a front shows and reports.
class DriverFront {
public:
    virtual ~DriverFront() = default;
    // Whether to run the input at all; false ends the playing.
    virtual bool admit(const Input &) { return true; }
    // The driver stops at stop. The front may end the process here.
    virtual void stopped(const Stop &) {}
    // A line of output: a dump, the rating columns, "exit".
    virtual void print(const std::string &) {}
    // A message box of the game opens; on a recorded clock it stays open
    // until messageClosed, meanwhile the inputs up to its close run.
    virtual void messageOpened(const std::string &) {}
    virtual void messageClosed() {}
    // The recorded clock now reads clock (an at input).
    virtual void clockReached(long long) {}
};

// What needs a window: where a key goes, which button a name is, the rating
// window, the board image, and showing a state put back.
class DriverWindow {
public:
    virtual ~DriverWindow() = default;
    // The session's state, once started; null before.
    virtual GameState *state() = 0;
    // Start-up with the name given: true when the game is on, false when the
    // program ends instead (an empty name, a level that cannot be loaded).
    // recordedNow: the present of a recorded clock, if it runs.
    virtual bool startUp(const std::string &name, std::optional<long long> recordedNow) = 0;
    // Whether the game's timers run (a closed window's do not).
    virtual bool timersRun() const = 0;
    // A timer event, to the session.
    virtual void timer(TimerId id) = 0;
    // The game's open message has been closed.
    virtual void closeMessage() = 0;
    // A key where the focus is; a key on the board.
    virtual void pressKey(const Input &) = 0;
    virtual void boardKey(int virtualKey) = 0;
    // A click on the button input.arg names.
    enum class Click { Done, NoSuchButton, RatingClosed };
    virtual Click click(const Input &) = 0;
    // The rating window's two columns, a line each; false when it is closed.
    virtual bool ratingColumns(std::vector<std::string> &names, std::vector<std::string> &scores) = 0;
    virtual bool writeImage(const Input &) = 0;
    // The session is put back to state (a jump back), and shows it.
    virtual void restore(const GameState &state) = 0;
    // An input has acted: what it posted is due.
    virtual void settle() {}
    // The clock the driver keeps, for a window that keeps its own copy.
    virtual void clockSet(long long /*time*/, bool /*recorded*/) {}
    // A maze given by the input: the separator it is read with, and the
    // bytes the game plays on from now on.
    virtual char decimalSeparator() const { return '.'; }
    virtual void holdLevel(std::string bytes) = 0;
};

class SessionDriver {
public:
    // inputs and front may be null: a driver of time alone (tests).
    explicit SessionDriver(DriverWindow &window, InputStream *inputs = nullptr, DriverFront *front = nullptr);

    // --- time ---
    // Advances the virtual clock by ms: every timer that falls due meanwhile
    // fires at its due time, in time order; at one instant Timer1, Timer2,
    // Timer3. Stops early once the program has ended or the timers stop.
    void advance(long long ms);
    // The time of the next timer event, if any timer runs.
    std::optional<long long> nextDue() const;
    // Advances to the next timer event and fires it (and any other falling
    // due at the same instant). False when no timer runs.
    bool step();

    // --- the input ---
    // Why runUntil returned.
    enum class Pause {
        Clock,  // the next input is an at past the moment (nextClock)
        Input,  // an input has acted and settled (DriverWindow::settle)
        End,    // nothing more is played: the input's end, the program's end, a stop
    };
    // Plays the inputs up to the first at that sets the clock past clock
    // (the moment may be lowered meanwhile with holdAt).
    Pause runUntil(long long clock);
    // Plays the whole input.
    void run();
    void holdAt(long long clock) { until_ = clock; }
    // The clock of the at input runUntil stopped before.
    long long nextClock();
    // Nothing more is played.
    void stop();
    // The playing state as a plain value: the game, the generator's values
    // to come, the recorded clock, the boxes open, the driver's own state
    // and where the input stands.
    struct Moment {
        GameState game;
        std::deque<float> randoms;
        long long clock = 0;
        bool recordedClock = false;
        bool exited = false;
        std::vector<bool> boxes;
        Input current;
        bool ended = false;
        bool halted = false;
        bool atEnd = false;
        std::shared_ptr<const void> input;  // InputStream::position()
    };
    // The moment now, taken between two inputs (after runUntil returns).
    // Nothing before the game has started, or when the input cannot tell
    // where it stands.
    std::optional<Moment> moment() const;
    // Back (or on) to a moment this driver took on the same input: the game
    // and the input as they were then, and the input settles. False, with
    // nothing done, when the game has not started or the input cannot go
    // back there.
    bool restore(const Moment &moment);
    // Back to the moment after the name (a jump back). False when the game
    // has not started or the input cannot go back.
    bool rewind() { return start_ && restore(*start_); }
    const Moment *startMoment() const { return start_ ? &*start_ : nullptr; }

    long long startClock() const { return startClock_; }
    bool ended() const { return ended_; }
    bool exited() const { return exited_; }
    bool atEnd() const { return atEnd_; }
    bool finished() const { return ended_ || atEnd_; }

    // --- the window's side ---
    // The generator: the input's values, then (on a recorded clock) those of
    // the rand input that comes next.
    float nextRandom();
    // A box opened; game: the game's message (after which the rules go on).
    // Returns whether it has closed already.
    bool boxOpened(const std::string &text, bool game);
    // The program ends (Exit, F5).
    void programExited();

    bool recordedClock() const { return recordedClock_; }
    long long clockTime() const { return clockTime_; }
    std::deque<float> &randoms() { return randoms_; }

private:
    GameState *state() const { return window_.state(); }
    void useRecordedClock();
    void setClockTime(long long time);
    bool fire(TimerId id);
    void closeBox();
    float recordedRandom();
    // What the generator gives once the driver has stopped.
    float afterStop();
    bool unfinished() const;
    void inputEnded();
    bool execute(const Input &in);
    std::optional<Input> take();
    bool halt(Stop::Kind kind, const Input &in, long long clock = 0);
    bool halt(const Stop &why);
    bool startUp(const Input &in);
    bool useMaze(const Input &in);
    bool compareState(const Input &in);
    void settle();
    void click(const Input &in);
    void rating();
    void print(const std::string &line)
    {
        if (front_)
            front_->print(line);
    }

    DriverWindow &window_;
    InputStream *inputs_;
    DriverFront nobody_;
    DriverFront *front_;
    Input current_;  // the input being run
    std::deque<float> randoms_;
    bool recordedClock_ = false;
    long long clockTime_ = 0;
    bool exited_ = false;
    std::optional<Moment> start_;  // after the name, for rewind()
    long long startClock_ = 0;
    long long until_ = 0;
    bool settled_ = false;
    bool ended_ = false;
    bool halted_ = false;  // stopped early: the game's events play on unseen
    bool atEnd_ = false;
    // The boxes open on the recorded clock, innermost last: whether each is
    // the game's message.
    std::vector<bool> boxes_;
    static constexpr int SameDrawsAfterStop = 64;
    int drawsAfterStop_ = 0;
    std::minstd_rand spread_;
};

}  // namespace dotrun::driver

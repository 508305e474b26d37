// Plays a script or a recording against the real game window (Form1, and the
// rating window Form2): the Qt front of the session driver (SessionDriver.h),
// which interprets the script's commands. Player is the driver's window on
// Form1 and turns the driver's reports into the script's terms; dotrun-replay
// and the game's --play are front ends that plug in how time passes, where
// output and message boxes go and how a stop is reported.
//
// The commands:
//
//   rand V1 V2 ...   values the generator returns next, each in [0, 1)
//   name TEXT        the answer to the name prompt (all after "name ", blanks
//                    kept; "name" alone is the empty answer); runs the
//                    start-up. Only rand, at and a maze may come before it.
//   key K            a key-down (and key-up) where the keyboard focus is:
//                    Left Up Right Down F2 F3 F4 F5 or a virtual-key code,
//                    with optional Shift+ Ctrl+ Alt+ prefixes
//   click W          a click on Command1..Command4 of the game window, or
//                    Form2.Command1 / Form2.Command2 of the rating window
//   wait MS          advances the virtual clock; due timers fire meanwhile
//   dump             prints the game state, timers, labels and board
//   rating           prints the rating window's two columns
//   image FILE       writes the board image as PNG
//
// A recording of a real game (dotrun --record FILE) is a script too. Real
// timers fire late and not always in the order of their nominal times, so a
// recording does not say how long to wait but which event came when, on the
// clock the real game read:
//
//   at MS            the clock reads MS from now on (it never goes back). The
//                    first at puts the game on this recorded clock: the
//                    timers fire only by fire, wait is refused, message boxes
//                    stay open until close, and a generator that has run dry
//                    takes the values of the rand line that comes next.
//   fire N           timer N's event, taken as the real clock took it: N must
//                    be the timer that falls due first by now
//   board K          a key-down that reached the board surface (K as for
//                    key), wherever the keyboard focus is
//   box              the game opens a message box here; the commands up to
//                    the matching close happen while it is open
//   close            the open message box is closed
//   (maze block)     the game plays on these bytes instead of the program's
//                    map.dat; it comes before the name line
//   (state block)    the game's state must be this here
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "GameState.h"
#include "LevelFile.h"
#include "Script.h"
#include "ScriptInputs.h"
#include "SessionDriver.h"
#include "VirtualPlatform.h"

class QPushButton;
class QWidget;

namespace dotrun {

class Form1;

// Why the player stopped before the end of its input.
struct PlayerStop : driver::StopKind {
    script::Command command;  // the line it is about (StateDiffers: the block's line that differs)
    long long clock = 0;      // TimerNotDue: the clock
    QString recorded;         // StateDiffers: the first line that differs,
    QString played;           // as recorded and as played
    LevelResult level;        // MazeNotALevel: the fault, in the block's own lines
};

// What differs between the front ends.
class PlayerFront {
public:
    virtual ~PlayerFront() = default;
    // Whether to run c at all; false ends the playback (the front has said
    // why). dotrun-replay runs every command; --play only a recording's.
    virtual bool admit(const script::Command &) { return true; }
    // The player stops at stop, before the end of its input. The front may
    // end the process here; if it returns, nothing more is played.
    virtual void stopped(const PlayerStop &stop) = 0;
    // A line of output: a dump, the rating columns, "exit".
    virtual void print(const QString &) {}
    // A message box of the game opens; on a recorded clock it stays open
    // until messageClosed, meanwhile the commands up to its close run.
    virtual void messageOpened(QWidget *parent, const QString &text) = 0;
    virtual void messageClosed() {}
    // The recorded clock now reads clock (an at line).
    virtual void clockReached(long long) {}
    // The game window has been shown.
    virtual void shown(Form1 &) {}
    // An input (a key, a click, the start-up) has acted: what it posted to
    // the window system is due. dotrun-replay delivers it at once; the
    // viewer lets its main loop do so before the next input (the player
    // returns from runUntil). ratingWasOpen: a rating window was open before.
    virtual void settle(Form1 &, bool /*ratingWasOpen*/) {}
    // A game over added a record to the score file.
    virtual void scoreAppended(const std::string &, std::int16_t) {}
    // Input: a key where the focus is (key), a click on a button (click).
    virtual void pressKey(const script::Command &) {}
    virtual void click(QPushButton *button) = 0;
};

// Plays the input in steps: each call plays on up to a moment of the
// recorded clock and returns; nothing in it waits for the real clock or
// runs an event loop.
class Player : private VirtualPlatform::Listener, private driver::DriverFront, private driver::DriverWindow {
public:
    // The front ends set up the platform (level file, score directory) before playing.
    Player(PlayerFront &front, script::Reader &reader);
    ~Player() override;

    VirtualPlatform &platform() { return platform_; }
    Form1 *form() const { return form_.get(); }

    // Why runUntil returned.
    enum class Pause {
        Clock,  // the next command is an at line past the moment (nextClock)
        Input,  // an input has acted and settled (see PlayerFront::settle)
        End,    // nothing more is played: the input's end, the program's end, a stop
    };
    // Plays the commands up to the first at line that sets the clock past
    // clock (the moment may be lowered meanwhile with holdAt).
    Pause runUntil(long long clock) { return static_cast<Pause>(driver_.runUntil(clock)); }
    // Plays the whole input.
    void run() { driver_.run(); }
    // The moment runUntil plays to is clock from now on (a front's callback
    // that wants the playing to stop at the present).
    void holdAt(long long clock) { driver_.holdAt(clock); }
    // The clock of the at line that runUntil stopped before.
    long long nextClock() { return driver_.nextClock(); }
    // Nothing more is played (F5 of a viewer, the window closed).
    void stop() { driver_.stop(); }
    // The playing state as a plain value: the game, the generator's values
    // to come, the recorded clock, the boxes open, the driver's own state
    // and where the reader stands (the driver's moment, PlayerMoment.cpp).
    using Moment = driver::SessionDriver::Moment;
    // The moment now, taken between two commands (after runUntil returns).
    // Nothing before the game has started, while a rating window is open
    // (its window is no part of the state) or a record is being saved, or
    // when the reader cannot seek.
    std::optional<Moment> moment() const;
    // Back (or on) to a moment this player took on the same input: the game
    // and the reader as they were then, and the input settles (the front's
    // settle). The front shows again whatever boxes the moment has open.
    // False, with nothing done, when the game has not started.
    bool restore(const Moment &moment);
    // Back to the moment after the name line (a jump back). False when the
    // game has not started or the reader cannot seek.
    bool rewind() { return driver_.rewind(); }
    // The moment after the name line, if taken.
    const Moment *startMoment() const;
    // The recorded clock at the name line (the start of the game).
    long long startClock() const { return driver_.startClock(); }
    bool ended() const { return driver_.ended(); }
    bool exited() const { return driver_.exited(); }
    // Whether the input came to its end (not the program's end or a stop).
    bool atEnd() const { return driver_.atEnd(); }
    // Whether nothing more is to be played.
    bool finished() const { return driver_.finished(); }

private:
    static_assert(static_cast<int>(Pause::End) == static_cast<int>(driver::SessionDriver::Pause::End));

    // VirtualPlatform::Listener
    bool boxOpened(QWidget *parent, const QString &text, bool game) override;
    void scoreAppended(const std::string &name, std::int16_t score) override { front_.scoreAppended(name, score); }
    float randomsExhausted() override { return driver_.nextRandom(); }
    void programExited() override { driver_.programExited(); }

    // driver::DriverFront
    bool admit(const driver::Input &in) override { return front_.admit(ScriptInputs::command(in)); }
    void stopped(const driver::Stop &stop) override;
    void print(const std::string &line) override { front_.print(QString::fromStdString(line)); }
    void messageOpened(const std::string &) override { front_.messageOpened(boxParent_, boxText_); }
    void messageClosed() override { front_.messageClosed(); }
    void clockReached(long long clock) override { front_.clockReached(clock); }

    // driver::DriverWindow, on the game window
    GameState *state() override;
    bool startUp(const std::string &name, std::optional<long long> recordedNow) override;
    bool timersRun() const override;
    void timer(TimerId id) override { platform_.deliver(id); }
    void closeMessage() override { platform_.closeMessage(); }
    void pressKey(const driver::Input &in) override { front_.pressKey(ScriptInputs::command(in)); }
    void boardKey(int virtualKey) override;
    Click click(const driver::Input &in) override;
    bool ratingColumns(std::vector<std::string> &names, std::vector<std::string> &scores) override;
    bool writeImage(const driver::Input &in) override;
    void restore(const GameState &state) override;
    void settle() override;
    void clockSet(long long time, bool recorded) override;
    char decimalSeparator() const override { return platform_.decimalSeparator(); }
    void holdLevel(std::string bytes) override { platform_.levelBytesHeld = std::move(bytes); }

    PlayerFront &front_;
    ScriptInputs inputs_;
    VirtualPlatform platform_;
    std::unique_ptr<Form1> form_;
    driver::SessionDriver driver_;
    // The driver's start moment in the player's terms, once asked for.
    // The box being opened, as the window gave it.
    QWidget *boxParent_ = nullptr;
    QString boxText_;
};

}  // namespace dotrun

// The driver's window on the bare session, with no widgets: for the rule
// tests, the fuzz targets and the soak, and for playing a script without a
// window system.
//
// HeadlessWindow gives the driver a session (or the rules alone) that the
// caller owns and has started: it drives their time. HeadlessSession is a
// whole game on the driver: it answers the name, draws the generator's
// values from the driver's input, hands the rules' messages to the driver
// and keeps the finished games' records in memory.
//
// What a window would add and the bare session has not: the board holds the
// keyboard focus throughout (a key is a key on the board when the board
// takes it, else nothing), and there is no rating window (its key and button
// open nothing, its columns read as closed) and no board image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game.h"
#include "GameSession.h"
#include "Services.h"
#include "SessionDriver.h"
#include "View.h"

namespace dotrun::driver {

class HeadlessWindow : public DriverWindow {
public:
    explicit HeadlessWindow(GameSession &session) : session_(&session), state_(&session.state()) {}
    explicit HeadlessWindow(Game &rules) : rules_(&rules), state_(&rules.state()) {}

    GameState *state() override { return state_; }
    bool startUp(const std::string &, std::optional<long long>) override { return true; }
    bool timersRun() const override { return true; }
    void timer(TimerId id) override
    {
        if (session_)
            session_->timer(id);
        else
            rules_->onTimer(id);
    }
    void closeMessage() override
    {
        if (session_)
            session_->closeMessage();
    }
    void pressKey(const Input &in) override { boardKey(in.virtualKey); }
    void boardKey(int virtualKey) override
    {
        if (session_ && virtualKey != 0)
            session_->keyDown(virtualKey);
    }
    Click click(const Input &) override { return Click::NoSuchButton; }
    bool ratingColumns(std::vector<std::string> &, std::vector<std::string> &) override { return false; }
    bool writeImage(const Input &) override { return false; }
    void restore(const GameState &state) override { *state_ = state; }
    void holdLevel(std::string) override {}

private:
    GameSession *session_ = nullptr;
    Game *rules_ = nullptr;
    GameState *state_;
};

class HeadlessSession : public Services, public View, public SessionHost, private DriverWindow {
public:
    explicit HeadlessSession(InputStream *inputs = nullptr, DriverFront *front = nullptr);
    HeadlessSession(const HeadlessSession &) = delete;
    HeadlessSession &operator=(const HeadlessSession &) = delete;

    SessionDriver &driver() { return driver_; }
    GameSession &session() { return session_; }

    std::string directory;  // the program's directory, which holds map.dat
    char separator = '.';   // accepted in the level file beside "."
    struct Record {
        std::string name;
        std::int16_t score;
    };
    std::vector<Record> records;  // the finished games' records, in order

    // Services
    float nextRandom() override { return driver_.nextRandom(); }
    void reseedRandom() override {}
    std::string levelPath() const override;
    const std::string *levelBytes() const override { return levelHeld_ ? &*levelHeld_ : nullptr; }
    char decimalSeparator() const override { return separator; }
    // SessionHost
    bool openMessage(const Message &message) override;
    bool appendScore(const std::string &name, std::int16_t score) override;

private:
    // DriverWindow, on the bare session
    GameState *state() override { return started_ ? &session_.state() : nullptr; }
    bool startUp(const std::string &name, std::optional<long long> recordedNow) override;
    bool timersRun() const override { return !closed_; }
    void timer(TimerId id) override;
    void closeMessage() override;
    void pressKey(const Input &in) override { boardKey(in.virtualKey); }
    void boardKey(int virtualKey) override;
    Click click(const Input &in) override;
    bool ratingColumns(std::vector<std::string> &, std::vector<std::string> &) override { return false; }
    bool writeImage(const Input &) override { return false; }
    void restore(const GameState &state) override;
    void holdLevel(std::string bytes) override { levelHeld_ = std::move(bytes); }

    // Runs a command of the session; a fault the rules could not handle
    // stops the game with a message, as the window does.
    template <typename Command>
    void guarded(Command command);
    void exitProgram();

    GameSession session_;
    SessionDriver driver_;
    std::optional<std::string> levelHeld_;
    bool started_ = false;
    bool closed_ = false;
};

}  // namespace dotrun::driver

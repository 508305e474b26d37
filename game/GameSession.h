// A game session: the state, the rules that work on it, and the way the
// rules' messages come and go. The window, a script player or a test drives
// it with commands and timer events; its host shows the messages and keeps
// the finished games' records.
//
// A message flows so: a command or a timer event runs the rules, which stop
// for a message (Game.h) and return; the session hands the message to its
// host. A host that has nobody to read it (virtual time) closes it at once
// and the rules go on in the same call. Otherwise the message stays open
// and the call returns; the host calls closeMessage() when the player has
// closed it, and the rules go on from there. While a message is open the
// tick waits (Timer1 events do nothing), the other timers go on, and the
// session takes no commands: the message's box would have kept them from
// the game.
//
// Closing the game-over message saves the finished game's record: a step of
// its own. A host that saves at once says so; one whose save waits (another
// running copy holds the score file) returns, and calls scoreSaved() once
// the save is over. Meanwhile the session takes no commands, as while a
// message is open, and the timers go on.
#pragma once

#include <cstdint>
#include <string>

#include "Game.h"
#include "GameState.h"
#include "Message.h"
#include "Services.h"
#include "View.h"

namespace dotrun {

class SessionHost {
public:
    virtual ~SessionHost() = default;
    // Shows the message the rules stopped for. True when it is closed
    // already; otherwise the host calls GameSession::closeMessage() once it is.
    virtual bool openMessage(const Message &message) = 0;
    // A finished game's record, once its game-over message has been closed.
    // True when the save is over (saved, or failed and said so); false while
    // it waits: the host then calls GameSession::scoreSaved() once it is.
    virtual bool appendScore(const std::string &name, std::int16_t score) = 0;
};

class GameSession {
public:
    GameSession(Services &services, SessionHost &host, View &view);
    GameSession(const GameSession &) = delete;
    GameSession &operator=(const GameSession &) = delete;

    GameState &state() { return state_; }
    const GameState &state() const { return state_; }
    Game &rules() { return rules_; }

    // A timer event.
    void timer(TimerId id);
    // The commands.
    void newGame();
    void startStop();
    void keyDown(int virtualKey);
    // Stops the game after a fault the rules could not handle.
    void halt() { rules_.halt(); }

    // Whether a message of the rules is open.
    bool messageOpen() const { return rules_.message() != nullptr; }
    // The open message has been closed: the rules go on.
    void closeMessage();
    // Whether a finished game's record is being saved.
    bool saving() const { return saving_; }
    // The save the host kept waiting is over: the session goes on.
    void scoreSaved();
    // Whether the session takes no commands now (a message is open, or a
    // record is being saved).
    bool busy() const { return messageOpen() || saving_; }

private:
    // Hands the rules' messages to the host while it closes them at once.
    void showMessages();
    // The rules go on after the open message.
    void goOn();

    GameState state_;
    Game rules_;
    SessionHost &host_;
    bool saving_ = false;
};

}  // namespace dotrun

// A platform without real time: the game's timers run on virtual time that
// only advance() moves (or on a recorded clock), message boxes close at once
// and are logged, the name prompt and the generator are answered from
// scripts. An observer (a recorder) hears the timer events, the game's
// boxes and the generator's values as the real platform tells them. Used by
// the widget tests and the player of scripts and recordings; nothing waits
// on the real clock.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>

#include <QString>
#include <QStringList>

#include "Platform.h"

namespace dotrun {

class VirtualPlatform : public Platform, public GameClock {
public:
    GameClock &clock() override { return *this; }
    void attach(PlatformClient &client, Timers &timers) override
    {
        client_ = &client;
        timers_ = &timers;
        if (recordedClock)
            timers.setNow(clockTime);
    }
    void detach() override
    {
        client_ = nullptr;
        timers_ = nullptr;
    }

    // Advances the clock by ms. Every timer that falls due meanwhile fires at
    // its due time, in time order; at one instant Timer1, Timer2, Timer3.
    // Stops early once the program has ended.
    void advance(long long ms);

    // A recording's clock: from now on the timers' present is clockTime,
    // which the script sets (setClockTime), and their events come only
    // through fire().
    void useRecordedClock();
    void setClockTime(long long time);
    // Timer id's event at clockTime, taken as the real clock takes it. False,
    // with nothing done, when another timer or none falls due first by then.
    bool fire(TimerId id);
    // Timer id's event, to the window attached, now.
    void deliver(TimerId id)
    {
        if (client_)
            client_->timerFired(id);
    }
    bool recordedClock = false;
    long long clockTime = 0;

    // The game's message box, logged. It closes at once unless it is held
    // (holdBoxes, or the listener); then closeMessage() closes it.
    bool openMessage(QWidget *parent, const QString &text) override;
    void closeMessage();
    // Any other box, logged; nothing waits for it.
    void showMessage(QWidget *parent, const QString &text) override;
    bool askName(QWidget *parent, QString &answer) override;

    float nextRandom() override;
    void reseedRandom() override { ++reseeds; }

    // The level file: levelFile, else map.dat in directory; or the bytes of
    // levelBytesHeld when set (a recording's maze).
    std::string levelPath() const override;
    const std::string *levelBytes() const override { return levelBytesHeld ? &*levelBytesHeld : nullptr; }
    char decimalSeparator() const override { return separator; }
    QString scoreDirectory() const override { return directory; }
    void exitProgram() override;
    bool appendScore(QWidget *parent, const std::string &name, std::int16_t score) override;
    long long eventTime() const override { return recordedClock ? clockTime : timers_ ? timers_->now() : 0; }

    QString directory;  // the program's directory: score.dat, and map.dat unless levelFile is set
    QString levelFile;
    std::optional<std::string> levelBytesHeld;
    char separator = '.';       // accepted in the level file beside "."
    QString name;               // the answer to the name prompt
    std::deque<float> randoms;  // values the generator returns next
    QStringList messages;       // every message box, in order
    // Once the script's values have run out, the generator returns this
    // value when it is set; otherwise a listener may give one, else
    // nextRandom throws std::runtime_error.
    std::optional<float> fallbackRandom;
    // The game's boxes stay open until closeMessage() (a listener may keep
    // them open too).
    bool holdBoxes = false;
    // Whom the platform tells of the boxes, the records, the generator
    // running dry and the exit (the player of scripts and recordings).
    class Listener {
    public:
        virtual ~Listener() = default;
        // A box with its parent window, after it is logged, and whether it is
        // the game's (openMessage). Returns whether it has closed: false keeps
        // the game's box open until closeMessage(); another box is left to
        // itself, as nothing follows it.
        virtual bool boxOpened(QWidget *parent, const QString &text, bool game) = 0;
        // A record a game over added to the score file.
        virtual void scoreAppended(const std::string &, std::int16_t) {}
        // The generator is asked for a value and none is left.
        virtual float randomsExhausted() = 0;
        virtual void programExited() {}
    };
    void setListener(Listener *listener) { listener_ = listener; }
    bool exited = false;
    int reseeds = 0;

private:
    // A timer's event to the window attached, which the observer hears first.
    void timerEvent(TimerId id);

    PlatformClient *client_ = nullptr;
    Timers *timers_ = nullptr;
    Listener *listener_ = nullptr;
};

}  // namespace dotrun

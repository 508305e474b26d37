// A platform without real time: the game's timers run on virtual time that
// only advance() moves (or on a recorded clock), message boxes close at once
// and are logged, the name prompt and the generator are answered from
// scripts. Used by the widget tests and the player of scripts and
// recordings; nothing waits on the real clock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QString>
#include <QStringList>

#include "Platform.h"

namespace dotrun {

class VirtualPlatform : public Platform {
public:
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
    bool recordedClock = false;
    long long clockTime = 0;

    // The game's message box, logged. It closes at once unless onBox keeps
    // it open; then closeMessage() closes it.
    bool openMessage(QWidget *parent, const QString &text) override;
    void closeMessage();
    // Any other box, logged; nothing waits for it.
    void showMessage(QWidget *parent, const QString &text) override;
    QString askName(QWidget *parent) override;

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

    QString directory;  // the program's directory: score.dat, and map.dat unless levelFile is set
    QString levelFile;
    std::optional<std::string> levelBytesHeld;
    char separator = '.';       // accepted in the level file beside "."
    QString name;               // the answer to the name prompt
    std::deque<float> randoms;  // values the generator returns next
    QStringList messages;       // every message box, in order
    std::function<void(const QString &)> onMessage;
    // Hears every message box with its parent window (after onMessage), and
    // whether it is the game's (openMessage). Returns whether the box has
    // closed: false keeps the game's box open until closeMessage(); another
    // box is left to itself, as nothing follows it.
    std::function<bool(QWidget *, const QString &, bool game)> onBox;
    // Hears every record a game over added to the score file.
    std::function<void(const std::string &, std::int16_t)> onScore;
    // Called when the generator is asked for a value and none is left; when
    // unset, nextRandom throws std::runtime_error.
    std::function<float()> onRandomsExhausted;
    std::function<void()> onExit;
    bool exited = false;
    int reseeds = 0;

private:
    PlatformClient *client_ = nullptr;
    Timers *timers_ = nullptr;
};

}  // namespace dotrun

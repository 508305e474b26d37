// The real platform: the game's timers on real time, the program's message
// box and name prompt (Dialogs.h), the game's generator, and the level file
// and score directory the program has located.
#pragma once

#include <QObject>

#include "Platform.h"
#include "Random.h"
#include "RealClock.h"

namespace dotrun {

class QtPlatform : public QObject, public Platform {
    Q_OBJECT
public:
    QtPlatform(const QString &levelFile, const QString &scoreDirectory, QObject *parent = nullptr);

    void attach(Timers &timers, Fire fire) override;
    void detach() override { clock_.detach(); }

    void showMessage(QWidget *parent, const QString &text) override;
    using Platform::showMessage;
    QString askName(QWidget *parent) override;

    float nextRandom() override;
    void reseedRandom() override { generator_.reseedFromClock(); }

    std::string levelPath() const override;
    const std::string *levelBytes() const override { return levelBytes_.empty() ? nullptr : &levelBytes_; }
    // The level's bytes, held in memory instead of read from the level file
    // (dotrun --maze -: the maze came on standard input).
    void holdLevelBytes(std::string bytes) { levelBytes_ = std::move(bytes); }
    char decimalSeparator() const override;
    // The directory is made on first use, so that an installed game's
    // record never fails for a missing directory.
    QString scoreDirectory() const override;
    void exitProgram() override;
    // Without a score directory (no home directory is known) the record
    // cannot go anywhere; the message says so.
    void appendScore(const std::string &name, std::int16_t score) override;

    // The time of the event being handled (see RealClock).
    long long eventTime() const { return clock_.eventTime(); }

    // The game window's hooks: showFrame shows what the draws so far left
    // (after every batch of timer events and before a message box opens);
    // showLabels brings the labels up to date before an observer hears of a
    // timer event, so that what it reads is the state the event meets.
    void setWindowHooks(std::function<void()> showFrame, std::function<void()> showLabels)
    {
        clock_.onFrame = std::move(showFrame);
        showLabels_ = std::move(showLabels);
    }

private:
    QString levelFile_;
    std::string levelBytes_;
    QString scoreDirectory_;
    RealClock clock_;
    Generator generator_;
    std::function<void()> showLabels_;
};

}  // namespace dotrun

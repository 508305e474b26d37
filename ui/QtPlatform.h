// The real platform: the game's clock on real time (QtGameClock), the
// program's message box and name prompt (Dialogs.h), each opened on the main
// loop, the game's generator, and the level file and score directory the
// program has located.
#pragma once

#include <memory>

#include <QInputDialog>
#include <QObject>
#include <QPointer>

#include "Platform.h"
#include "Random.h"
#include "RealClock.h"

namespace dotrun {

class MessageDialog;
class ScoreFileTask;

// The game's timers on real time (RealClock), paced to the screen: the
// window shows a frame after each wake-up, and an observer hears of each
// timer event before it acts.
class QtGameClock : public GameClock, private ClockClient {
public:
    explicit QtGameClock(const Platform &platform) : platform_(platform) {}

    void attach(PlatformClient &client, Timers &timers) override;
    void detach() override;
    void timersChanged() override { clock_.timersChanged(); }
    bool pacesFrames() const override { return true; }
    // The time of the event being handled (see RealClock).
    long long eventTime() const override { return clock_.eventTime(); }

    // The window the clock drives, or null.
    PlatformClient *client() const { return client_; }
    // A message box is opening: input that a catch-up meets after it is
    // dropped, as the box would have kept it from the game.
    void boxOpening() { ++boxesOpened_; }
    // A box has closed: the timer events due meanwhile fire now, before
    // whatever follows its closing.
    void catchUp() { clock_.catchUp(); }

private:
    // ClockClient
    void timerFired(TimerId id) override;
    void frameDue() override;
    bool showsFrames() const override { return true; }
    long boxesOpened() const override { return boxesOpened_; }

    const Platform &platform_;  // its observer
    RealClock clock_;
    PlatformClient *client_ = nullptr;
    long boxesOpened_ = 0;
};

class QtPlatform : public QObject, public Platform {
    Q_OBJECT
public:
    QtPlatform(const QString &levelFile, const QString &scoreDirectory, QObject *parent = nullptr);
    ~QtPlatform() override;

    GameClock &clock() override { return clock_; }

    bool openMessage(QWidget *parent, const QString &text) override;
    void showMessage(QWidget *parent, const QString &text) override;
    bool askName(QWidget *parent, QString &name) override;
    // The program is ending with the name prompt open: it goes as Cancel
    // would, and the observer hears that no name was given.
    void cancelPrompt();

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
    // cannot go anywhere; the message says so. While another running copy
    // holds the score file the save waits on the main loop (ScoreFileTask).
    bool appendScore(QWidget *parent, const std::string &name, std::int16_t score) override;
    // Saves on the main loop; savedOnExit says when it is over.
    bool saveBeforeExit(const std::string &name, std::int16_t score) override;
    // How long the save at a signal waits for the lock at most, in ms.
    static constexpr int ExitWaitMs = 500;

signals:
    // The save that saveBeforeExit started or took over is over: empty, or
    // the message that the record was not saved.
    void savedOnExit(const QString &unsaved);

private:
    // The save is over: true, or false while its failure's box is open.
    bool saveOver(QWidget *parent);
    // The box is about to open, or has closed.
    void opening(const QString &text);
    void closed(const QPointer<QWidget> &before, QWidget *parent);
    // The name prompt has been answered (empty: Cancel).
    void answered(const QString &name);

    QString levelFile_;
    std::string levelBytes_;
    QString scoreDirectory_;
    QtGameClock clock_{*this};
    Generator generator_;
    QPointer<MessageDialog> open_;         // the game's box, while it is open
    QPointer<QInputDialog> prompt_;        // the name prompt, while it is open
    bool ending_ = false;                  // saveBeforeExit has been called
    std::unique_ptr<ScoreFileTask> save_;  // a save waiting for the lock
};

}  // namespace dotrun

// The wait for score.dat while another running copy of the game holds its
// lock. The score file calls the wait between its tries (LockWait); once the
// wait has lasted ShowAfterMs, a modal box in the look of the game's message
// box says what the game is waiting for, with one button, "Не ждать", that
// gives the wait up (as does closing the box). Until the box is there, only
// painting and timers are served, never the keys or clicks of a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ScoreFile.h"

namespace dotrun {

class MessageDialog;

class ScoreFileWait {
public:
    // How long a wait goes unseen: long enough that a save behind another
    // game's save (a few milliseconds) never flashes a box.
    static constexpr int ShowAfterMs = 500;

    ScoreFileWait(QWidget *parent, QString text);
    ~ScoreFileWait();
    ScoreFileWait(const ScoreFileWait &) = delete;
    ScoreFileWait &operator=(const ScoreFileWait &) = delete;

    // The hook for appendScore, clearScores and loadScoreTable; it refers to
    // this object, which must outlive the call.
    LockWait hook();

    // The box, while it is shown (for tests).
    static MessageDialog *shownBox();

private:
    bool poll(long long waitedMs);

    QPointer<QWidget> parent_;
    QString text_;
    std::unique_ptr<MessageDialog> box_;
    bool givenUp_ = false;
};

// The save of a finished game's record as a state of the main loop: each
// try takes the lock only if it is free; while another running copy of the
// game holds it, the save tries again a few milliseconds later, and from
// ScoreFileWait::ShowAfterMs on a box in the look of the game's message box
// says what the game is waiting for, with "Не ждать" (or its close box),
// which gives the save up. Until the box is up the program's windows take
// no keys or clicks (the box, once up, is modal): the game goes on only once
// its record is saved. finished() comes once the save is over.
class ScoreSave : public QObject {
    Q_OBJECT
public:
    ScoreSave(QWidget *parent, std::string directory, std::string name, std::int16_t score);
    ~ScoreSave() override;

    // The first try; true when the save is over already (no other holder).
    bool start();
    bool over() const { return over_; }
    const ScoreFileResult &result() const { return result_; }

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One try; true when the save is over (saved, or failed for good).
    bool tryOnce();
    void retry();
    void end();

    QPointer<QWidget> parent_;
    std::string directory_, name_;
    std::int16_t score_;
    ScoreFileResult result_;
    QElapsedTimer waited_;
    QTimer again_;
    std::unique_ptr<MessageDialog> box_;
    bool givenUp_ = false;
    bool over_ = false;
    bool filtering_ = false;
};

}  // namespace dotrun

// The wait for score.dat while another running copy of the game holds its
// lock. The score file calls the wait between its tries (LockWait); once the
// wait has lasted ShowAfterMs, a modal box in the look of the game's message
// box says what the game is waiting for, with one button, "Не ждать", that
// gives the wait up (as does closing the box). Until the box is there, only
// painting and timers are served, never the keys or clicks of a window.
#pragma once

#include <memory>

#include <QPointer>
#include <QString>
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

}  // namespace dotrun

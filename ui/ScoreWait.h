// An operation on score.dat (the save after a game over, the rating
// window's read and Clear) as a state of the program's main loop. Each try
// takes the file's lock only if it is free; while another running copy of
// the game holds it, the task tries again a few milliseconds later, and from
// ShowAfterMs on a modal box in the look of the game's message box says what
// the game is waiting for, with one button, "Не ждать", that gives the wait
// up (as does closing the box). Until the box is there the program's windows
// take no keys or clicks: what waits for the file goes on only once it is
// done. finished() comes once the operation is over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ScoreFile.h"

namespace dotrun {

class MessageDialog;

class ScoreFileTask : public QObject {
    Q_OBJECT
public:
    // How long a wait goes unseen: long enough that a save behind another
    // game's save (a few milliseconds) never flashes a box.
    static constexpr int ShowAfterMs = 500;

    // The operations on the file.
    enum class Operation { Save, Clear, Load };
    ScoreFileTask(QWidget *parent, Operation operation, std::string directory);
    ~ScoreFileTask() override;

    // The tasks of the game and of the rating window.
    static std::unique_ptr<ScoreFileTask> save(QWidget *parent, const std::string &directory, const std::string &name,
                                               std::int16_t score);
    static std::unique_ptr<ScoreFileTask> clear(QWidget *parent, const std::string &directory);
    // The table goes to table once the read is over.
    static std::unique_ptr<ScoreFileTask> load(QWidget *parent, const std::string &directory, ScoreTable &table);

    // The first try; true when the operation is over already (nobody else
    // held the file).
    bool start();
    bool over() const { return over_; }
    // From now on the task waits at most ms more, then gives up as "Не
    // ждать" does (the program is ending).
    void giveUpAfter(int ms);
    const ScoreFileResult &result() const { return result_; }

    // The box of the task that shows one now (for tests).
    static MessageDialog *shownBox();

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One try; true when the operation is over (done, or failed for good).
    bool tryOnce();
    // The operation itself, once; wait is asked while another holds the lock.
    ScoreFileResult run(const LockWait &wait);
    QString waitingText() const;
    void retry();
    void end();

    QPointer<QWidget> parent_;
    Operation operation_;
    std::string directory_;
    std::string name_;  // Save: the record
    std::int16_t score_ = 0;
    ScoreTable *table_ = nullptr;  // Load: where the table goes
    ScoreFileResult result_;
    std::optional<QDeadlineTimer> deadline_;
    QElapsedTimer waited_;
    QTimer again_;
    std::unique_ptr<MessageDialog> box_;
    bool givenUp_ = false;
    bool over_ = false;
    bool filtering_ = false;
};

}  // namespace dotrun

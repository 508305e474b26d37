#include "ScoreWait.h"

#include <exception>
#include <new>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include "Dialogs.h"
#include "Texts.h"

namespace dotrun {

namespace {

MessageDialog *g_shown = nullptr;

}  // namespace

ScoreFileTask::ScoreFileTask(QWidget *parent, Operation operation, std::string directory)
    : parent_(parent), operation_(operation), directory_(std::move(directory))
{
    again_.setSingleShot(true);
    again_.setInterval(5);
    again_.setTimerType(Qt::PreciseTimer);
    connect(&again_, &QTimer::timeout, this, &ScoreFileTask::retry);
}

ScoreFileTask::~ScoreFileTask()
{
    if (filtering_)
        QCoreApplication::instance()->removeEventFilter(this);
    if (box_ && g_shown == box_.get())
        g_shown = nullptr;
}

std::unique_ptr<ScoreFileTask> ScoreFileTask::save(QWidget *parent, const std::string &directory,
                                                   const std::string &name, std::int16_t score)
{
    auto task = std::make_unique<ScoreFileTask>(parent, Operation::Save, directory);
    task->name_ = name;
    task->score_ = score;
    return task;
}

std::unique_ptr<ScoreFileTask> ScoreFileTask::clear(QWidget *parent, const std::string &directory)
{
    return std::make_unique<ScoreFileTask>(parent, Operation::Clear, directory);
}

std::unique_ptr<ScoreFileTask> ScoreFileTask::load(QWidget *parent, const std::string &directory, ScoreTable &table)
{
    auto task = std::make_unique<ScoreFileTask>(parent, Operation::Load, directory);
    task->table_ = &table;
    return task;
}

ScoreFileResult ScoreFileTask::run(const LockWait &wait)
{
    switch (operation_) {
    case Operation::Save: return appendScore(directory_, name_, score_, wait);
    case Operation::Clear: return clearScores(directory_, wait);
    case Operation::Load: break;
    }
    // A fault of the reader, whatever the file holds, costs the table, not
    // the program.
    ScoreFileResult result;
    try {
        *table_ = loadScoreTable(directory_, &result, wait);
    } catch (const std::bad_alloc &) {
        *table_ = ScoreTable();
        result = {false, texts::scoreNotRead(scoreFilePath(directory_), texts::ErrNoMemory)};
    } catch (const std::exception &fault) {
        *table_ = ScoreTable();
        result = {false, texts::internalError(fault.what())};
    }
    return result;
}

QString ScoreFileTask::waitingText() const
{
    const std::string path = scoreFilePath(directory_);
    switch (operation_) {
    case Operation::Save: return QString::fromStdString(texts::scoreWaitingToSave(path));
    case Operation::Clear: return QString::fromStdString(texts::scoreWaitingToClear(path));
    case Operation::Load: break;
    }
    return QString::fromStdString(texts::scoreWaitingToRead(path));
}

void ScoreFileTask::giveUpAfter(int ms)
{
    if (over_ || (deadline_ && deadline_->remainingTime() <= ms))
        return;
    deadline_ = QDeadlineTimer(ms, Qt::PreciseTimer);
}

MessageDialog *ScoreFileTask::shownBox()
{
    return g_shown;
}

bool ScoreFileTask::start()
{
    waited_.start();
    if (tryOnce()) {
        over_ = true;
        return true;
    }
    // The keys and clicks meanwhile are kept from the windows, as a modal
    // box would keep them.
    QCoreApplication::instance()->installEventFilter(this);
    filtering_ = true;
    again_.start();
    return false;
}

bool ScoreFileTask::tryOnce()
{
    // One try: while another holds the lock the operation gives up at once,
    // and the task tries again from the main loop.
    bool busy = false;
    result_ = run([&busy](long long) {
        busy = true;
        return false;
    });
    return !(busy && !result_.ok);
}

void ScoreFileTask::retry()
{
    if (over_)
        return;
    // After "Не ждать", or once the time left has run out, the last try's
    // result (the lock was taken) is the task's.
    if (givenUp_ || tryOnce() || (deadline_ && deadline_->hasExpired())) {
        end();
        return;
    }
    if (!box_ && waited_.elapsed() >= ShowAfterMs) {
        QWidget *parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
        box_ = std::make_unique<MessageDialog>(waitingText(), parent);
        box_->okButton()->setText(QString::fromUtf8(texts::ButtonStopWaiting));
        box_->setWindowModality(Qt::ApplicationModal);
        // "Не ждать", Escape and the close box all end the wait.
        connect(box_.get(), &QDialog::finished, this, [this] {
            givenUp_ = true;
            again_.start(0);
        });
        if (!parent)
            centreOnScreen(box_.get());
        box_->show();
        box_->raise();
        box_->activateWindow();
        g_shown = box_.get();
    }
    again_.start();
}

void ScoreFileTask::end()
{
    over_ = true;
    again_.stop();
    if (filtering_) {
        QCoreApplication::instance()->removeEventFilter(this);
        filtering_ = false;
    }
    if (box_) {
        if (g_shown == box_.get())
            g_shown = nullptr;
        box_->hide();
        box_.release()->deleteLater();
    }
    emit finished();
}

bool ScoreFileTask::eventFilter(QObject *watched, QEvent *event)
{
    // Before the box is up, no window takes input; the box is modal itself.
    if (!box_) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: return true;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace dotrun

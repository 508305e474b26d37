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

ScoreFileTask::ScoreFileTask(QWidget *parent, QString waitingText, Operation operation)
    : parent_(parent), text_(std::move(waitingText)), operation_(std::move(operation))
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
    return std::make_unique<ScoreFileTask>(
        parent, QString::fromStdString(texts::scoreWaitingToSave(scoreFilePath(directory))),
        [directory, name, score](const LockWait &wait) { return appendScore(directory, name, score, wait); });
}

std::unique_ptr<ScoreFileTask> ScoreFileTask::clear(QWidget *parent, const std::string &directory)
{
    return std::make_unique<ScoreFileTask>(parent,
                                           QString::fromStdString(texts::scoreWaitingToClear(scoreFilePath(directory))),
                                           [directory](const LockWait &wait) { return clearScores(directory, wait); });
}

std::unique_ptr<ScoreFileTask> ScoreFileTask::load(QWidget *parent, const std::string &directory, ScoreTable &table)
{
    return std::make_unique<ScoreFileTask>(
        parent, QString::fromStdString(texts::scoreWaitingToRead(scoreFilePath(directory))),
        [directory, &table](const LockWait &wait) {
            // A fault of the reader, whatever the file holds, costs the
            // table, not the program.
            ScoreFileResult result;
            try {
                table = loadScoreTable(directory, &result, wait);
            } catch (const std::bad_alloc &) {
                table = ScoreTable();
                result = {false, texts::scoreNotRead(scoreFilePath(directory), texts::ErrNoMemory)};
            } catch (const std::exception &fault) {
                table = ScoreTable();
                result = {false, texts::internalError(fault.what())};
            }
            return result;
        });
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
    bool busy = false;
    result_ = operation_([this, &busy](long long) {
        busy = true;
        return givenUp_;  // after "Не ждать" the last try gives up too
    });
    // Given up for a lock that another holds: the task goes on waiting,
    // unless the user has given the wait up.
    return !(busy && !result_.ok && !givenUp_);
}

void ScoreFileTask::retry()
{
    if (over_)
        return;
    if (givenUp_ || tryOnce()) {
        end();
        return;
    }
    if (!box_ && waited_.elapsed() >= ShowAfterMs) {
        QWidget *parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
        box_ = std::make_unique<MessageDialog>(text_, parent);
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

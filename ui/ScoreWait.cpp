#include "ScoreWait.h"

#include <QCoreApplication>
#include <QPushButton>

#include "Dialogs.h"
#include "Texts.h"

namespace dotrun {

namespace {

MessageDialog *g_shown = nullptr;

}  // namespace

ScoreFileWait::ScoreFileWait(QWidget *parent, QString text) : parent_(parent), text_(std::move(text)) {}

ScoreFileWait::~ScoreFileWait()
{
    if (box_ && g_shown == box_.get())
        g_shown = nullptr;
}

LockWait ScoreFileWait::hook()
{
    return [this](long long waitedMs) { return poll(waitedMs); };
}

MessageDialog *ScoreFileWait::shownBox()
{
    return g_shown;
}

bool ScoreFileWait::poll(long long waitedMs)
{
    if (!box_ && waitedMs >= ShowAfterMs) {
        QWidget *parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
        box_ = std::make_unique<MessageDialog>(text_, parent);
        box_->okButton()->setText(QString::fromUtf8(texts::ButtonStopWaiting));
        box_->setWindowModality(Qt::ApplicationModal);
        // "Не ждать", Escape and the close box all end the wait.
        QObject::connect(box_.get(), &QDialog::finished, box_.get(), [this] { givenUp_ = true; });
        if (!parent)
            centreOnScreen(box_.get());
        box_->show();
        box_->raise();
        box_->activateWindow();
        g_shown = box_.get();
    }
    // The wait lets the program paint and run its timers while another
    // game holds the file. It comes after the game's rules have returned (a
    // game over's record is saved once its message is closed), so no rule
    // runs half done meanwhile; the box is modal, so once it is up the other
    // windows take no input.
    QCoreApplication::processEvents(box_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !givenUp_;
}

ScoreSave::ScoreSave(QWidget *parent, std::string directory, std::string name, std::int16_t score)
    : parent_(parent), directory_(std::move(directory)), name_(std::move(name)), score_(score)
{
    again_.setSingleShot(true);
    again_.setInterval(5);
    again_.setTimerType(Qt::PreciseTimer);
    connect(&again_, &QTimer::timeout, this, &ScoreSave::retry);
}

ScoreSave::~ScoreSave()
{
    if (filtering_)
        QCoreApplication::instance()->removeEventFilter(this);
    if (box_ && g_shown == box_.get())
        g_shown = nullptr;
}

bool ScoreSave::start()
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

bool ScoreSave::tryOnce()
{
    bool busy = false;
    result_ = appendScore(directory_, name_, score_, [&busy](long long) {
        busy = true;
        return false;
    });
    // Given up for a lock that another holds: the save goes on waiting,
    // unless the viewer has given it up.
    return !(busy && !result_.ok && !givenUp_);
}

void ScoreSave::retry()
{
    if (over_)
        return;
    if (givenUp_ || tryOnce()) {
        end();
        return;
    }
    if (!box_ && waited_.elapsed() >= ScoreFileWait::ShowAfterMs) {
        QWidget *parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
        box_ = std::make_unique<MessageDialog>(
            QString::fromStdString(texts::scoreWaitingToSave(scoreFilePath(directory_))), parent);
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

void ScoreSave::end()
{
    over_ = true;
    again_.stop();
    if (givenUp_ && !result_.ok && result_.error.empty())
        result_.error = texts::scoreNotSaved(scoreFilePath(directory_), texts::WaitGivenUp);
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

bool ScoreSave::eventFilter(QObject *watched, QEvent *event)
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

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

}  // namespace dotrun

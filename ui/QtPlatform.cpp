#include "QtPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>

#include "Dialogs.h"
#include "ScoreFile.h"
#include "ScoreWait.h"
#include "Texts.h"

namespace dotrun {

QtPlatform::QtPlatform(const QString &levelFile, const QString &scoreDirectory, QObject *parent)
    : QObject(parent), levelFile_(levelFile), scoreDirectory_(scoreDirectory)
{}

QtPlatform::~QtPlatform()
{
    detach();
    delete open_.data();
}

void QtPlatform::attach(PlatformClient &client, Timers &timers)
{
    client_ = &client;
    clock_.attach(timers, *this);
}

void QtPlatform::detach()
{
    clock_.detach();
    client_ = nullptr;
}

void QtPlatform::timerFired(TimerId id)
{
    if (!client_)
        return;
    if (PlatformObserver *o = observer()) {
        client_->beforeObserved();
        o->timerFired(id);
    }
    client_->timerFired(id);
}

void QtPlatform::frameDue()
{
    if (client_)
        client_->frameDue();
}

float QtPlatform::nextRandom()
{
    const float value = generator_.next();
    if (PlatformObserver *o = observer())
        o->randomDrawn(value);
    return value;
}

void QtPlatform::opening(const QString &text)
{
    ++boxesOpened_;
    if (PlatformObserver *o = observer())
        o->messageOpened(text);
    // The board behind the box shows the draws made before it opened.
    if (client_)
        client_->frameDue();
}

void QtPlatform::closed(const QPointer<QWidget> &before, QWidget *parent)
{
    // The timer events that fell due while the box was open come before
    // whatever follows its closing.
    clock_.catchUp();
    if (PlatformObserver *o = observer())
        o->messageClosed();
    // The box is transient for its parent, and window managers raise the
    // parent with it. A window that was active before, such as the rating
    // window above the game window, is put back on top and given the keys
    // again once the box is closed.
    if (before && before != parent && before->isVisible() && !before->isMinimized()) {
        before->raise();
        before->activateWindow();
    }
}

bool QtPlatform::openMessage(QWidget *parent, const QString &text)
{
    // Before the game window is shown (a level file that cannot be read at
    // start-up) no timer runs and the program ends after the box: it is
    // shown and closed before the start-up goes on.
    if (!parent || !parent->isVisible()) {
        showMessage(parent, text);
        return true;
    }
    const QPointer<QWidget> before = QApplication::activeWindow();
    opening(text);
    // Modal to the whole program, as the box of a blocking exec() would be,
    // but the event loop stays the program's own: the game's timers go on,
    // and the rules go on once the box has closed.
    auto *box = new MessageDialog(text, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    open_ = box;
    const QPointer<QWidget> owner(parent);
    connect(box, &QDialog::finished, this, [this, before, owner] {
        open_.clear();
        closed(before, owner.data());
        if (client_)
            client_->messageClosed();
    });
    box->show();
    return false;
}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    const QPointer<QWidget> before = QApplication::activeWindow();
    opening(text);
    {
        MessageDialog box(text, parent);
        box.exec();
    }
    closed(before, parent);
}

QString QtPlatform::askName(QWidget *parent)
{
    const std::unique_ptr<QInputDialog> prompt = makeNamePrompt(parent);
    const QString answer = prompt->exec() == QDialog::Accepted ? prompt->textValue() : QString();
    if (PlatformObserver *o = observer())
        o->nameGiven(answer);
    return answer;
}

std::string QtPlatform::levelPath() const
{
    return levelFile_.toStdString();
}

char QtPlatform::decimalSeparator() const
{
    return systemDecimalSeparator();
}

QString QtPlatform::scoreDirectory() const
{
    if (!scoreDirectory_.isEmpty())
        QDir().mkpath(scoreDirectory_);
    return scoreDirectory_;
}

bool QtPlatform::appendScore(QWidget *parent, const std::string &name, std::int16_t score)
{
    // Without a score folder the score file's append says so itself.
    if (PlatformObserver *o = observer())
        o->scoreAppended(name, score);
    save_ = ScoreFileTask::save(parent, scoreDirectory().toStdString(), name, score);
    if (save_->start())
        return saveOver(parent);
    const QPointer<QWidget> owner(parent);
    connect(save_.get(), &ScoreFileTask::finished, this, [this, owner] {
        if (saveOver(owner.data()) && client_)
            client_->scoreSaved();
    });
    return false;
}

bool QtPlatform::saveOver(QWidget *parent)
{
    const ScoreFileResult result = save_->result();
    save_.release()->deleteLater();
    if (result.ok)
        return true;
    // A failed save is said in a box of its own on the main loop; the game
    // goes on once it is closed.
    const QPointer<QWidget> before = QApplication::activeWindow();
    const QString text = QString::fromStdString(result.error);
    opening(text);
    auto *box = new MessageDialog(text, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    const QPointer<QWidget> owner(parent);
    connect(box, &QDialog::finished, this, [this, before, owner] {
        closed(before, owner.data());
        if (client_)
            client_->scoreSaved();
    });
    box->show();
    return false;
}

std::string QtPlatform::saveBeforeExit(const std::string &name, std::int16_t score)
{
    // A save waiting for the lock is taken over here: it makes no more tries.
    if (save_)
        save_.release()->deleteLater();
    const ScoreFileResult result = dotrun::appendScore(scoreDirectory().toStdString(), name, score,
                                                       [](long long waitedMs) { return waitedMs < ExitWaitMs; });
    return result.ok ? std::string() : result.error;
}

void QtPlatform::exitProgram()
{
    QCoreApplication::exit(0);
}

}  // namespace dotrun

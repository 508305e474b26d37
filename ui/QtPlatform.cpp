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
    clock_.detach();
    delete open_.data();
    delete prompt_.data();
}

void QtGameClock::attach(PlatformClient &client, Timers &timers)
{
    client_ = &client;
    clock_.attach(timers, *this);
}

void QtGameClock::detach()
{
    clock_.detach();
    client_ = nullptr;
}

void QtGameClock::timerFired(TimerId id)
{
    if (!client_)
        return;
    if (PlatformObserver *o = platform_.observer()) {
        client_->beforeObserved();
        o->timerFired(id);
    }
    client_->timerFired(id);
}

void QtGameClock::frameDue()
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
    clock_.boxOpening();
    if (PlatformObserver *o = observer())
        o->messageOpened(text);
    // The board behind the box shows the draws made before it opened.
    if (PlatformClient *client = clock_.client())
        client->frameDue();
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
    // Modal to the whole program, but the event loop stays the program's
    // own: the game's timers go on, and the rules go on once the box has
    // closed. Before the game window is shown (a level file that cannot be
    // read at start-up) the box stands in the middle of the screen, and the
    // start-up goes on once it is closed.
    const QPointer<QWidget> before = QApplication::activeWindow();
    opening(text);
    MessageDialog *box = openMessageDialog(text, parent);
    open_ = box;
    const QPointer<QWidget> owner(parent);
    connect(box, &QDialog::finished, this, [this, before, owner] {
        open_.clear();
        closed(before, owner.data());
        if (PlatformClient *client = clock_.client())
            client->messageClosed();
    });
    return false;
}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    const QPointer<QWidget> before = QApplication::activeWindow();
    opening(text);
    MessageDialog *box = openMessageDialog(text, parent);
    const QPointer<QWidget> owner(parent);
    connect(box, &QDialog::finished, this, [this, before, owner] { closed(before, owner.data()); });
}

bool QtPlatform::askName(QWidget *parent, QString &)
{
    // The prompt is modal to the whole program, as every box is; the answer
    // goes on from its closing (nameGiven).
    delete prompt_.data();
    QInputDialog *prompt = makeNamePrompt(parent).release();
    prompt->setWindowModality(Qt::ApplicationModal);
    prompt_ = prompt;
    connect(prompt, &QDialog::finished, this, [this, prompt](int result) {
        const QString answer = result == QDialog::Accepted ? prompt->textValue() : QString();
        prompt_.clear();
        prompt->deleteLater();
        answered(answer);
    });
    prompt->show();
    return false;
}

void QtPlatform::answered(const QString &name)
{
    if (PlatformObserver *o = observer())
        o->nameGiven(name);
    if (PlatformClient *client = clock_.client())
        client->nameGiven(name);
}

void QtPlatform::cancelPrompt()
{
    // A prompt that goes unanswered sends no finished(): the observer hears
    // here that no name was given, as after Cancel.
    if (QInputDialog *prompt = prompt_.data()) {
        prompt_.clear();
        disconnect(prompt, nullptr, this, nullptr);
        delete prompt;
        if (PlatformObserver *o = observer())
            o->nameGiven(QString());
    }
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
        if (saveOver(owner.data()))
            if (PlatformClient *client = clock_.client())
                client->scoreSaved();
    });
    return false;
}

bool QtPlatform::saveOver(QWidget *parent)
{
    const ScoreFileResult result = save_->result();
    save_.release()->deleteLater();
    if (ending_) {
        // The program is ending: no box could be answered, and the failure
        // is said where the program ends (savedOnExit).
        emit savedOnExit(result.ok ? QString() : QString::fromStdString(result.error));
        return false;
    }
    if (result.ok)
        return true;
    // A failed save is said in a box of its own on the main loop; the game
    // goes on once it is closed.
    const QPointer<QWidget> before = QApplication::activeWindow();
    const QString text = QString::fromStdString(result.error);
    opening(text);
    MessageDialog *box = openMessageDialog(text, parent);
    const QPointer<QWidget> owner(parent);
    connect(box, &QDialog::finished, this, [this, before, owner] {
        closed(before, owner.data());
        if (PlatformClient *client = clock_.client())
            client->scoreSaved();
    });
    return false;
}

bool QtPlatform::saveBeforeExit(const std::string &name, std::int16_t score)
{
    if (ending_)
        return save_ != nullptr;
    ending_ = true;
    // A save waiting for the lock goes on, but only for a short while more;
    // the record of a game whose game-over box is open is saved now, within
    // the same short wait.
    if (!save_) {
        save_ = ScoreFileTask::save(nullptr, scoreDirectory().toStdString(), name, score);
        save_->giveUpAfter(ExitWaitMs);
        if (save_->start()) {
            // Said on the main loop, as a save that waits would be.
            QMetaObject::invokeMethod(
                this, [this] { saveOver(nullptr); }, Qt::QueuedConnection);
            return true;
        }
        connect(save_.get(), &ScoreFileTask::finished, this, [this] { saveOver(nullptr); });
        return true;
    }
    save_->giveUpAfter(ExitWaitMs);
    return true;
}

void QtPlatform::exitProgram()
{
    QCoreApplication::exit(0);
}

}  // namespace dotrun

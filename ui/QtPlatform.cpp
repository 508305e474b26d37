#include "QtPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QLocale>
#include <QPointer>

#include "Dialogs.h"
#include "ScoreFile.h"
#include "Texts.h"

namespace dotrun {

QtPlatform::QtPlatform(const QString &levelFile, const QString &scoreDirectory, QObject *parent)
    : QObject(parent), levelFile_(levelFile), scoreDirectory_(scoreDirectory)
{}

void QtPlatform::attach(Timers &timers, Fire fire)
{
    clock_.attach(timers, [this, fire = std::move(fire)](TimerId id) {
        if (PlatformObserver *o = observer()) {
            if (showLabels_)
                showLabels_();
            o->timerFired(id);
        }
        fire(id);
    });
}

float QtPlatform::nextRandom()
{
    const float value = generator_.next();
    if (PlatformObserver *o = observer())
        o->randomDrawn(value);
    return value;
}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    // The box is transient for its parent, and window managers raise the
    // parent with it. A window that was active before, such as the rating
    // window above the game window, is put back on top and given the keys
    // again once the box is closed.
    const QPointer<QWidget> before = QApplication::activeWindow();
    if (PlatformObserver *o = observer())
        o->messageOpened(text);
    // The board behind the box shows the draws made before it opened.
    if (clock_.onFrame)
        clock_.onFrame();
    {
        MessageDialog box(text, parent);
        box.exec();
    }
    // The timer events that fell due while the box was open come before
    // whatever follows its closing.
    clock_.boxClosed();
    if (PlatformObserver *o = observer())
        o->messageClosed();
    if (before && before != parent && before->isVisible() && !before->isMinimized()) {
        before->raise();
        before->activateWindow();
    }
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
    // A separator that is not one plain character (none is known) leaves only ".".
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

QString QtPlatform::scoreDirectory() const
{
    if (!scoreDirectory_.isEmpty())
        QDir().mkpath(scoreDirectory_);
    return scoreDirectory_;
}

void QtPlatform::appendScore(const std::string &name, std::int16_t score)
{
    if (!scoreDirectory_.isEmpty()) {
        Platform::appendScore(name, score);
        return;
    }
    if (PlatformObserver *o = observer())
        o->scoreAppended(name, score);
    showMessage(texts::scoreNotSaved(scoreFilePath(texts::UserDataPlace), texts::NoHome));
}

void QtPlatform::exitProgram()
{
    QCoreApplication::exit(0);
}

}  // namespace dotrun

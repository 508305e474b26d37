#include "QtPlatform.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Texts.h"

namespace dotrun {

QtPlatform::QtPlatform(QObject *parent) : QObject(parent) {}

void QtPlatform::attach(Timers &timers, Fire fire)
{
    clock_.attach(timers, [this, fire = std::move(fire)](TimerId id) {
        if (PlatformObserver *o = observer())
            o->timerFired(id);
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
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(texts::AppTitle), text, QMessageBox::Ok, parent);
    // Some desktop themes decorate dialog buttons with icons; this box has none.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    if (PlatformObserver *o = observer())
        o->messageOpened(text);
    box.exec();
    clock_.mark();
    if (PlatformObserver *o = observer())
        o->messageClosed();
}

QString QtPlatform::askName(QWidget *parent)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, QString::fromUtf8(texts::AppTitle),
                                               QString::fromUtf8(texts::NamePrompt), QLineEdit::Normal, QString(), &ok);
    const QString answer = ok ? name : QString();
    if (PlatformObserver *o = observer())
        o->nameGiven(answer);
    return answer;
}

std::string QtPlatform::levelPath() const
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/map.dat")).toStdString();
}

QString QtPlatform::scoreDirectory() const
{
    return QCoreApplication::applicationDirPath();
}

void QtPlatform::exitProgram()
{
    QCoreApplication::exit(0);
}

}  // namespace dotrun

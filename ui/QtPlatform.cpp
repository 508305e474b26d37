#include "QtPlatform.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Texts.h"

namespace dotrun {

QtPlatform::QtPlatform(QObject *parent) : QObject(parent)
{
    const int intervals[3] = {100, 5000, 9500};
    for (int k = 0; k < 3; ++k) {
        QTimer &t = timers_[k];
        // A coarse timer may slip by several percent; the tick needs millisecond accuracy.
        t.setTimerType(Qt::PreciseTimer);
        t.setInterval(intervals[k]);
        const TimerId id = static_cast<TimerId>(k + 1);
        connect(&t, &QTimer::timeout, this, [this, id] { timeout(id); });
    }
}

void QtPlatform::enableTimer(TimerId id)
{
    // QTimer::start() on a running timer would restart its interval; an
    // enabled timer keeps counting instead.
    QTimer &t = timer(id);
    if (!t.isActive())
        t.start();
}

void QtPlatform::disableTimer(TimerId id)
{
    timer(id).stop();
}

bool QtPlatform::timerEnabled(TimerId id) const
{
    return timer(id).isActive();
}

void QtPlatform::setTimerInterval(TimerId id, int ms)
{
    timer(id).setInterval(ms);
}

int QtPlatform::timerInterval(TimerId id) const
{
    return timer(id).interval();
}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(texts::AppTitle), text, QMessageBox::Ok, parent);
    // Some desktop themes decorate dialog buttons with icons; this box has none.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

QString QtPlatform::askName(QWidget *parent)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, QString::fromUtf8(texts::AppTitle),
                                               QString::fromUtf8(texts::NamePrompt), QLineEdit::Normal, QString(), &ok);
    return ok ? name : QString();
}

QString QtPlatform::programDirectory() const
{
    return QCoreApplication::applicationDirPath();
}

void QtPlatform::exitProgram()
{
    QCoreApplication::exit(0);
}

}  // namespace dotrun

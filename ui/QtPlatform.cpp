#include "QtPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QPointer>

#include "Dialogs.h"
#include "Texts.h"

namespace dotrun {

QtPlatform::QtPlatform(QObject *parent) : QObject(parent) {}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    // The box is transient for its parent, and window managers raise the
    // parent with it. A window that was active before, such as the rating
    // window above the game window, is put back on top and given the keys
    // again once the box is closed.
    const QPointer<QWidget> before = QApplication::activeWindow();
    {
        MessageDialog box(text, parent);
        box.exec();
    }
    if (before && before != parent && before->isVisible() && !before->isMinimized()) {
        before->raise();
        before->activateWindow();
    }
}

QString QtPlatform::askName(QWidget *parent)
{
    const std::unique_ptr<QInputDialog> prompt = makeNamePrompt(parent);
    return prompt->exec() == QDialog::Accepted ? prompt->textValue() : QString();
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

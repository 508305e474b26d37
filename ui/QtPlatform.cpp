#include "QtPlatform.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "Texts.h"

namespace dotrun {

QtPlatform::QtPlatform(QObject *parent) : QObject(parent), locations_(locateFiles()) {}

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

std::string QtPlatform::levelPath() const
{
    return locations_.levelFile.toStdString();
}

char QtPlatform::decimalSeparator() const
{
    // A separator that is not one plain character (none is known) leaves only ".".
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

QString QtPlatform::scoreDirectory() const
{
    makeScoreDirectory(locations_);
    return locations_.scoreDirectory;
}

void QtPlatform::exitProgram()
{
    QCoreApplication::exit(0);
}

}  // namespace dotrun

// What the tests of the real windows share: the source tree's files, and
// the game window as a user sees it (the visible one).
#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include "Form1.h"

namespace dotrun::test {

inline QString sourceFile(const char *name)
{
    return QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath(QString::fromLatin1(name));
}

inline Form1 *gameWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form1 *>(w); form && form->isVisible())
            return form;
    return nullptr;
}

}  // namespace dotrun::test

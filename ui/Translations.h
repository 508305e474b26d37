// Qt's own Russian texts for its standard dialogs and buttons (the file
// dialog's "Перейти к:", "Отмена", ...), as the game speaks Russian
// whatever the system's language.
#pragma once

class QCoreApplication;

namespace dotrun {

// Installs the translation of Qt's own texts (qtbase_ru.qm in Qt's
// translations directory) on the application. False when it is not there;
// the dialogs then keep Qt's English.
bool loadQtTranslations(QCoreApplication &app);

}  // namespace dotrun

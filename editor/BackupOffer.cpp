/*
 * Settles the backups found beside a level file one at a time: a redundant one is deleted
 * silently, any other is offered in a modal box, and a restore that fails is reported before the
 * next backup is looked at.
 */
#include "BackupOffer.h"

#include <cerrno>
#include <unistd.h>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "Dialogs.h"
#include "EditorTexts.h"
#include "LevelSave.h"
#include "Texts.h"

namespace dotrun::editor {

void offerSaveBackups(QWidget *parent, const QString &path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    for (const std::string &backup : findSaveBackups(file)) {
        if (backupIsRedundant(file, backup)) {
            ::unlink(backup.c_str());
            continue;
        }
        // File calls take the name in the file system's encoding, but the texts are UTF-8, so it
        // is decoded first.
        const std::string shownBackup = QFile::decodeName(QByteArray::fromStdString(backup)).toStdString();
        QMessageBox box(parent);
        box.setWindowTitle(QString::fromUtf8(texts::WindowTitle));
        box.setText(QString::fromStdString(texts::askRestoreBackup(path.toStdString(), shownBackup)));
        QPushButton *restore = box.addButton(QString::fromUtf8(texts::ButtonRestore), QMessageBox::YesRole);
        box.addButton(QString::fromUtf8(texts::ButtonKeepAsIs), QMessageBox::NoRole);
        box.setDefaultButton(restore);
        box.exec();
        if (box.clickedButton() != restore)
            continue;
        const LevelSave r = restoreSaveBackup(file, backup);
        // A declined restore is no failure: the message is for one neither done nor declined.
        if (!r.ok && !r.declined) {
            MessageDialog failed(QString::fromStdString(texts::backupNotRestored(
                                     path.toStdString(), shownBackup, dotrun::texts::pathReason(r.where, r.error))),
                                 parent);
            failed.exec();
        }
    }
}

}  // namespace dotrun::editor

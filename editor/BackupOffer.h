// Before a maze is opened in the editor: the copies of the old maze that
// saves killed while writing it in place left beside it (LevelSave.h).
#pragma once

#include <QString>

class QWidget;

namespace dotrun::editor {

// Says where each copy is and offers it back: "Вернуть" writes it to the file
// (then the copy goes), "Оставить как есть" keeps both. A copy that holds
// just what the file holds (the save died before it changed the file) is
// removed without a word.
void offerSaveBackups(QWidget *parent, const QString &path);

}  // namespace dotrun::editor

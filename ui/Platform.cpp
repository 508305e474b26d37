/*
 * Saves a score record within the call itself, reporting any failure in a message box, and reduces
 * the locale's decimal separator to one char.
 */
#include "Platform.h"

#include <QLocale>

#include "ScoreFile.h"
#include "ScoreWait.h"
#include "Texts.h"

namespace dotrun {

char systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    // A comma passes, but U+066B is not below 0x80 and gives '.', as does a separator of several
    // characters.
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

bool Platform::appendScore(QWidget *parent, const std::string &name, std::int16_t score)
{
    if (observer_)
        observer_->scoreAppended(name, score);
    const std::string dir = scoreDirectory().toStdString();
    ScoreFileWait wait(parent, QString::fromStdString(texts::scoreWaitingToSave(scoreFilePath(dir))));
    const ScoreFileResult result = dotrun::appendScore(dir, name, score, wait.hook());
    if (!result.ok)
        showMessage(parent, QString::fromStdString(result.error));
    // Also true after a failed save: the result says the save is over, not that it succeeded.
    return true;
}

}  // namespace dotrun

#include "Platform.h"

#include "ScoreFile.h"
#include "ScoreWait.h"
#include "Texts.h"

namespace dotrun {

void Platform::appendScore(QWidget *parent, const std::string &name, std::int16_t score)
{
    if (observer_)
        observer_->scoreAppended(name, score);
    const std::string dir = scoreDirectory().toStdString();
    ScoreFileWait wait(parent, QString::fromStdString(texts::scoreWaitingToSave(scoreFilePath(dir))));
    const ScoreFileResult result = dotrun::appendScore(dir, name, score, wait.hook());
    if (!result.ok)
        showMessage(parent, QString::fromStdString(result.error));
}

}  // namespace dotrun

#include "Platform.h"

#include "ScoreFile.h"

namespace dotrun {

void Platform::showMessage(const std::string &text)
{
    showMessage(window_.data(), QString::fromStdString(text));
}

void Platform::appendScore(const std::string &name, std::int16_t score)
{
    if (observer_)
        observer_->scoreAppended(name, score);
    const ScoreFileResult result = dotrun::appendScore(scoreDirectory().toStdString(), name, score);
    if (!result.ok)
        showMessage(result.error);
}

}  // namespace dotrun

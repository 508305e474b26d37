/*
 * Turns game messages, level-file faults and the run state into text, using the wording in Texts.
 * messageText() hands a level fault on to levelFaultMessage(), which settles faults of the whole
 * file first and puts the line number before the others.
 */
#include "GameTexts.h"

#include "LevelFile.h"
#include "Texts.h"

namespace dotrun::texts {

std::string messageText(const Message &message)
{
    switch (message.kind) {
    case Message::Kind::LifeLost: return livesLeft(message.lives);
    case Message::Kind::Level: return levelReached(message.level);
    case Message::Kind::GameOver: return GameOver;
    case Message::Kind::LevelFault: return levelFaultMessage(message.fault, message.path);
    }
    // Reached only by a value outside the listed kinds.
    return {};
}

std::string levelFaultMessage(const LevelResult &result, const std::string &path)
{
    const std::string file = levelFile(path);
    if (result.fault == LevelFault::Missing)
        return file + LevelMissing;
    if (result.fault == LevelFault::Empty)
        return file + LevelEmpty;

    // From here on the fault belongs to a line; a missing or empty file has none to name.
    const std::string at = file + levelLine(result.line);
    switch (result.fault) {
    case LevelFault::None: return {};
    // Both have returned above and are listed only to complete the switch.
    case LevelFault::Missing:
    case LevelFault::Empty: break;
    case LevelFault::EmptyField: return at + LevelEmptyField;
    case LevelFault::NotANumber: return at + levelNotANumber(shownField(result.field));
    case LevelFault::OutOfRange: return at + levelOutOfRange(shownField(result.field));
    case LevelFault::NoSeparator: return at + (result.noBar ? LevelNoBar : LevelNoSeparator);
    case LevelFault::TooManyCells: return at + LevelTooManyCells;
    case LevelFault::TooManyRows: return at + LevelTooManyRows;
    }
    return at + LevelOtherFault;
}

const char *startCaption(RunState run)
{
    return run == RunState::Paused ? CaptionStart : CaptionStop;
}

}  // namespace dotrun::texts

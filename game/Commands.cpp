#include "Game.h"
#include "Texts.h"

namespace dotrun {

void Game::newGame()
{
    // The reset draws with the old level, score and lives in the labels;
    // the labels are set below once the fields are.
    if (!start())
        return;
    host_.disableTimer(TimerId::Timer1);
    host_.disableTimer(TimerId::Timer2);
    host_.setStartCaption(texts::CaptionStart);
    s_.score = 0;
    s_.lastGhost = 0;
    s_.level = 1;
    s_.lives = 3;
    host_.setTimerInterval(TimerId::Timer1, 100);
    host_.setLabels("1", "0", "3");
}

void Game::startStop()
{
    // After game over, or while the level file is broken, only the focus moves.
    if (s_.lives > 0 && !levelBroken_) {
        if (host_.startCaption() == texts::CaptionStart) {
            host_.setStartCaption(texts::CaptionStop);
            host_.enableTimer(TimerId::Timer1);
            host_.enableTimer(TimerId::Timer2);
            resumePowerMode();
        } else {
            host_.setStartCaption(texts::CaptionStart);
            host_.disableTimer(TimerId::Timer1);
            host_.disableTimer(TimerId::Timer2);
            host_.disableTimer(TimerId::Timer3);
        }
    }
    host_.focusBoard();
}

void Game::keyDown(int virtualKey)
{
    switch (virtualKey) {
    case VkLeft: s_.wantedDir = DirLeft; break;
    case VkUp: s_.wantedDir = DirUp; break;
    case VkRight: s_.wantedDir = DirRight; break;
    case VkDown: s_.wantedDir = DirDown; break;
    case VkF2: startStop(); break;
    case VkF3: newGame(); break;
    case VkF4: host_.showRating(); break;
    case VkF5: host_.exitProgram(); break;
    default: break;
    }
}

}  // namespace dotrun

#include "Game.h"

namespace dotrun {

void Game::setRun(RunState run)
{
    if (s_.run == run)
        return;
    s_.run = run;
    view_.runStateChanged();
}

void Game::newGame()
{
    // The reset draws with the old level, score and lives in the labels;
    // the labels are set below once the fields are.
    if (!start())
        return;
    s_.timers.disable(TimerId::Timer1);
    s_.timers.disable(TimerId::Timer2);
    setRun(RunState::Paused);
    s_.score = 0;
    s_.lastGhost = 0;
    s_.level = 1;
    s_.lives = 3;
    s_.timers.setInterval(TimerId::Timer1, TickInterval);
    s_.labels = {1, 0, 3};
    view_.labelsChanged();
}

void Game::startStop()
{
    // After game over nothing happens (the window still moves the focus to
    // the board). A level-file fault leaves the game paused, with the
    // caption saying so: Start goes on, on the board as far as it was read.
    if (s_.lives > 0) {
        if (s_.run == RunState::Paused) {
            setRun(RunState::Running);
            s_.timers.enable(TimerId::Timer1);
            s_.timers.enable(TimerId::Timer2);
            resumePowerMode();
        } else {
            setRun(RunState::Paused);
            s_.timers.disable(TimerId::Timer1);
            s_.timers.disable(TimerId::Timer2);
            s_.timers.disable(TimerId::Timer3);
        }
    }
}

void Game::halt()
{
    s_.timers.disableAll();
    setRun(RunState::Paused);
}

void Game::draw()
{
    s_.animFrame = (s_.animFrame == 0 || s_.animFrame == AnimUnset) ? 1 : 0;
    s_.labels = {s_.level, s_.score, s_.lives};
    ++s_.draws;
    view_.drawn();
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
    default: break;
    }
}

}  // namespace dotrun

#include "Game.h"

namespace dotrun {

namespace {

bool spawnAreaHasCandidate(const Board &b)
{
    for (int row = 0; row < PelletRows; ++row)
        for (int column = 0; column < PelletCols; ++column)
            if (b(column, row) <= CellDot)
                return true;
    return false;
}

}  // namespace

void Game::spawnPellet()
{
    Board &b = s_.board;
    // The remembered cell is emptied whatever it holds now: the old pellet,
    // or the player or a ghost that has moved onto it since.
    if (s_.pelletX != -1)
        b(s_.pelletX, s_.pelletY) = CellEmpty;

    // The search below ends only on a cell of code 1 or less; without one it
    // would never end, so nothing is placed then.
    if (!spawnAreaHasCandidate(b))
        return;

    int column = 0, row = 0;
    do {
        column = scaledDraw(random_.nextRandom(), PelletCols);
        row = scaledDraw(random_.nextRandom(), PelletRows);
    } while (b(column, row) > CellDot);

    // A search that ends on a dot (or a negative code) places nothing, and
    // the old position stays remembered.
    if (b(column, row) == CellEmpty) {
        b(column, row) = CellPellet;
        s_.pelletX = static_cast<i16>(column);
        s_.pelletY = static_cast<i16>(row);
    }
}

void Game::startPowerMode()
{
    const bool alreadyOn = s_.powerMode != 0;
    s_.powerMode = 1;
    // A pellet eaten while power mode is on (one a ghost put back) gives a
    // full power time again: disabling first makes the enable start anew.
    if (alreadyOn)
        s_.timers.disable(TimerId::Timer3);
    s_.timers.enable(TimerId::Timer3);
    s_.timers.disable(TimerId::Timer2);
}

void Game::endPowerMode()
{
    s_.powerMode = 0;
    s_.timers.disable(TimerId::Timer3);
    s_.timers.enable(TimerId::Timer2);
}

void Game::resumePowerMode()
{
    if (s_.powerMode == 1) {
        s_.timers.enable(TimerId::Timer3);
        s_.timers.disable(TimerId::Timer2);
    }
}

}  // namespace dotrun

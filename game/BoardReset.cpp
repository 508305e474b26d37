#include <cmath>

#include "Game.h"

namespace dotrun {

int Game::scaledDraw(float r, int scale)
{
    // The whole part of scale × r, for r in [0, 1). A generator that broke
    // that promise would otherwise give a cell or heading off its range.
    if (!(r >= 0.0f))
        return 0;
    const int v = static_cast<int>(std::floor(static_cast<double>(r) * scale));
    return v < scale ? v : scale - 1;
}

bool Game::start()
{
    const std::string path = out_.levelPath();
    const std::string *bytes = out_.levelBytes();
    const LevelResult read = bytes ? readLevelBytes(*bytes, s_.board, out_.decimalSeparator())
                                   : readLevelFile(path, s_.board, out_.decimalSeparator());
    if (!read.ok()) {
        // The reset stops at the fault with the board partly loaded. The
        // game is stopped, so that no timer event delivered while the
        // message is open runs on that board.
        s_.timers.disableAll();
        setRun(RunState::Paused);
        s_.levelBroken = true;
        stopFor(Message::levelFault(read, path));
        return false;
    }
    s_.levelBroken = false;

    s_.playerX = PlayerStartX;
    s_.playerY = PlayerStartY;
    // Drawn from the generator's state before the reseeding below.
    s_.playerDir = static_cast<i16>(DirLeft + scaledDraw(random_.nextRandom(), 2));
    s_.pelletX = -1;
    s_.pelletY = -1;
    s_.dotsEaten = 0;
    s_.powerMode = 0;
    s_.ghostX = {HouseCentreX, LeftWaitX, RightWaitX};
    s_.ghostY = {HouseRow, HouseRow, HouseRow};
    random_.reseedRandom();
    for (int i = 0; i < GhostCount; ++i)
        s_.ghostSide[static_cast<std::size_t>(i)] = static_cast<i16>(SideLeft + scaledDraw(random_.nextRandom(), 2));
    draw();
    return true;
}

}  // namespace dotrun

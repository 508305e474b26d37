#include <cmath>
#include <limits>

#include "Game.h"

namespace dotrun {

namespace {

constexpr int I16Max = std::numeric_limits<i16>::max();
constexpr int I16Min = std::numeric_limits<i16>::min();

// score and level stop at the 16-bit maximum instead of wrapping.
i16 incrementSaturated(i16 v)
{
    return static_cast<i16>(v < I16Max ? v + 1 : v);
}
i16 decrementSaturated(i16 v)
{
    return static_cast<i16>(v > I16Min ? v - 1 : v);
}

}  // namespace

double roundHalfEven(double value)
{
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest < 0.5)
        return down;
    if (rest > 0.5)
        return down + 1.0;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

int tickIntervalForLevel(int level)
{
    // 102.5 - 2.5 × level reaches 2 ms at level 40 and would turn negative
    // at level 44; the tick never runs faster than 2 ms.
    constexpr int Fastest = 2;
    const double ms = roundHalfEven(102.5 - 2.5 * static_cast<double>(level));
    return ms < Fastest ? Fastest : static_cast<int>(ms);
}

void Game::stopFor(const Message &message, PendingMessage::Then then, int nextGhost, int lastGhost)
{
    s_.pending = PendingMessage{message, then, nextGhost, lastGhost};
}

void Game::loseLife(int nextGhost, int lastGhost)
{
    s_.board(s_.playerX, s_.playerY) = CellGrave;
    draw();
    s_.lives = decrementSaturated(s_.lives);
    if (s_.lives < 1) {
        s_.timers.disable(TimerId::Timer1);
        s_.timers.disable(TimerId::Timer2);
        // Command1 still reads "Stop" until New game.
        if (s_.run == RunState::Running)
            s_.run = RunState::Over;
        stopFor(Message::gameOver());
        return;
    }
    stopFor(Message::lifeLost(s_.lives), PendingMessage::Then::ResetGoOn, nextGhost, lastGhost);
}

void Game::completeLevel()
{
    draw();
    s_.level = incrementSaturated(s_.level);
    const int level = s_.level;
    s_.lastGhost = static_cast<i16>(((level % 4) + 4) % 4 - 1);
    if (level % 4 == 0) {
        s_.timers.setInterval(TimerId::Timer1, tickIntervalForLevel(level));
        s_.lastGhost = 0;
    }
    stopFor(Message::levelReached(level), PendingMessage::Then::Reset);
}

void Game::closeMessage()
{
    if (!s_.pending)
        return;
    const PendingMessage pending = *s_.pending;
    s_.pending.reset();
    switch (pending.then) {
    case PendingMessage::Then::End: break;
    case PendingMessage::Then::Reset: start(); break;
    case PendingMessage::Then::ResetGoOn:
        // After a lost life the remaining ghosts move on the reset board.
        if (start())
            ghostsAndPlayer(pending.nextGhost, pending.lastGhost);
        break;
    }
}

void Game::tick()
{
    // The bound is read once: a reset after a lost life does not change it.
    ghostsAndPlayer(0, s_.lastGhost);
}

void Game::ghostsAndPlayer(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        moveGhost(i);
        const auto k = static_cast<std::size_t>(i);
        if (s_.ghostX[k] == s_.playerX && s_.ghostY[k] == s_.playerY) {
            // The tick stops for the message; once it is closed a lost life
            // goes on with a reset and the remaining ghosts (closeMessage).
            loseLife(i + 1, last);
            return;
        }
    }
    playerPhase();
}

void Game::playerPhase()
{
    // The picture shows the ghosts moved and the player not yet.
    draw();
    s_.board(s_.playerX, s_.playerY) = CellEmpty;

    PlayerPlace p{s_.playerX, s_.playerY, s_.playerDir, s_.wantedDir};
    movePlayer(p, [this](int x, int y) { return s_.board(x, y); });
    s_.playerX = static_cast<i16>(p.x);
    s_.playerY = static_cast<i16>(p.y);
    s_.playerDir = p.dir;
    s_.wantedDir = p.wanted;

    i16 &cell = s_.board(s_.playerX, s_.playerY);
    if (cell == CellPellet)
        startPowerMode();
    if (cell == CellDot) {
        s_.score = incrementSaturated(s_.score);
        s_.dotsEaten = incrementSaturated(s_.dotsEaten);
    }
    cell = s_.playerDir;

    if (s_.dotsEaten == DotsPerLevel)
        completeLevel();
}

void Game::onTimer(TimerId id)
{
    switch (id) {
    case TimerId::Timer1:
        // The tick waits while its message is open.
        if (!s_.pending)
            tick();
        break;
    case TimerId::Timer2: spawnPellet(); break;
    case TimerId::Timer3: endPowerMode(); break;
    }
}

}  // namespace dotrun

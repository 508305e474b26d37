#include <cmath>
#include <limits>

#include "Game.h"
#include "Texts.h"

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

// Sets the flag for the lifetime of the guard, and clears it on every way out.
class ScopedFlag {
public:
    explicit ScopedFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool &flag_;
};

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

bool Game::loseLife()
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
        out_.showMessage(texts::GameOver);
        out_.appendScore(s_.playerName, s_.score);
        return false;
    }
    out_.showMessage(texts::livesLeft(s_.lives));
    return start();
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
    out_.showMessage(texts::levelReached(level));
    start();
}

void Game::tick()
{
    // Ghost phase. The bound is read once: a reset inside the loop does not change it.
    const int last = s_.lastGhost;
    for (int i = 0; i <= last; ++i) {
        moveGhost(i);
        const auto k = static_cast<std::size_t>(i);
        if (s_.ghostX[k] == s_.playerX && s_.ghostY[k] == s_.playerY) {
            // Game over, or a reset that failed on the level file, ends the tick here.
            // Otherwise the remaining ghosts move on the reset board.
            if (!loseLife())
                return;
        }
    }

    // Player phase. The picture shows the ghosts moved and the player not yet.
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
        if (inTick_) {
            // A tick is still running, e.g. waiting in one of its message
            // boxes while the platform delivers timer events: drop this one.
            ++droppedTicks_;
            return;
        }
        {
            ScopedFlag guard(inTick_);
            tick();
        }
        break;
    case TimerId::Timer2: spawnPellet(); break;
    case TimerId::Timer3: endPowerMode(); break;
    }
}

}  // namespace dotrun

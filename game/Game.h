// The rules of the game, working on the one GameState through the Host seam.
#pragma once

#include "GameState.h"
#include "Host.h"
#include "LevelFile.h"

#include <string>

namespace dotrun {

enum class GhostStep { Up, Down, Left, Right };

// Virtual-key codes the board surface reacts to.
constexpr int VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40;
constexpr int VkF2 = 113, VkF3 = 114, VkF4 = 115, VkF5 = 116;

class Game {
public:
    Game(GameState &state, Host &host) : s_(state), host_(host) {}

    GameState &state() { return s_; }
    const GameState &state() const { return s_; }

    // Board reset (loads map.dat from the program's directory). Returns false
    // after a level-file fault, which it has reported to the user; the reset
    // then stopped where the fault occurred.
    bool start();
    // True from a failed reset until the next successful one.
    bool levelBroken() const { return levelBroken_; }

    // Ghost movement.
    void moveGhost(int i);
    void stepGhost(int i, GhostStep direction);

    // The game tick, unguarded. Use onTimer for timer events.
    void tick();

    // Power pellets and power mode.
    void spawnPellet();
    void startPowerMode();
    void endPowerMode();
    void resumePowerMode();

    // Commands of the game window.
    void newGame();
    void startStop();
    // A key-down on the board surface, by virtual-key code (modifiers ignored).
    void keyDown(int virtualKey);

    // A timer event from the platform. Timer1 events that arrive while a tick
    // is in progress (also while one of its message boxes is open) are dropped.
    void onTimer(TimerId id);
    bool tickInProgress() const { return inTick_; }
    long droppedTicks() const { return droppedTicks_; }

private:
    // A capture: grave, draw, one life less, then the lost-life message and a
    // reset, or the game over. False when the tick ends here.
    bool loseLife();
    void completeLevel();
    bool wayOpen(i16 direction) const;
    std::string levelPath() const;
    // The whole part of scale × r for a draw r in [0, 1), kept within 0..scale-1.
    static int scaledDraw(float r, int scale);

    GameState &s_;
    Host &host_;
    bool levelBroken_ = false;
    bool inTick_ = false;
    long droppedTicks_ = 0;
};

// Rounds to the nearest whole number, halves to even.
double roundHalfEven(double value);
// The Timer1 interval for a level that is a multiple of 4 (never below 2 ms).
int tickIntervalForLevel(int level);

}  // namespace dotrun

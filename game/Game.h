// The rules of the game. They own the whole game state (GameState, its
// timers included) and reach the outside only through Services; a View, if
// any, is told when there is something new to show.
#pragma once

#include "GameState.h"
#include "LevelFile.h"
#include "Services.h"
#include "View.h"

#include <string>

namespace dotrun {

enum class GhostStep { Up, Down, Left, Right };

// Virtual-key codes the board surface reacts to.
constexpr int VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40;
constexpr int VkF2 = 113, VkF3 = 114, VkF4 = 115, VkF5 = 116;

class Game {
public:
    Game(GameState &state, Services &services, View &view) : s_(state), out_(services), view_(view) {}
    Game(GameState &state, Services &services) : Game(state, services, noView_) {}

    GameState &state() { return s_; }
    const GameState &state() const { return s_; }

    // Board reset (loads map.dat from the program's directory). Returns false
    // after a level-file fault, which it has reported to the user; the reset
    // then stopped where the fault occurred.
    bool start();
    // True from a failed reset until the next successful one.
    bool levelBroken() const { return s_.levelBroken; }

    // The renderer's step of the rules: switches the animation frame, sets
    // the labels to level, score and lives, counts the draw and has the view
    // show it.
    void draw();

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

    // Commands of the game window. The window itself handles what the rules
    // do not decide: the focus, the rating window (F4) and the exit (F5).
    void newGame();
    void startStop();
    // A key-down on the board surface, by virtual-key code (modifiers
    // ignored): the arrows, F2 and F3.
    void keyDown(int virtualKey);
    // Stops the game after a fault the rules could not handle: all timers
    // off, the game paused.
    void halt();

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
    void setRun(RunState run);
    // The whole part of scale × r for a draw r in [0, 1), kept within 0..scale-1.
    static int scaledDraw(float r, int scale);

    GameState &s_;
    Services &out_;
    View &view_;
    inline static View noView_;
    bool inTick_ = false;
    long droppedTicks_ = 0;
};

// Command1's caption for a run state.
const char *startCaption(RunState run);

// Rounds to the nearest whole number, halves to even.
double roundHalfEven(double value);
// The Timer1 interval for a level that is a multiple of 4 (never below 2 ms).
int tickIntervalForLevel(int level);

}  // namespace dotrun

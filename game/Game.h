// The rules of the game. They work on the whole game state (GameState, its
// timers included) and reach the outside only through Services; a View, if
// any, is told when there is something new to show.
//
// No call of the rules waits for the player. Where they need a message read
// (a lost life, a level, the game over, a level-file fault) they stop: the
// state holds the message and how to go on (GameState::pending), and the
// call returns. The caller shows it and calls closeMessage() once the player
// has closed it; the rules then go on where they stopped.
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
    Game(GameState &state, Services &services, View &view) : s_(state), out_(services), random_(services), view_(view)
    {}
    Game(GameState &state, Services &services) : Game(state, services, noView_) {}

    GameState &state() { return s_; }
    const GameState &state() const { return s_; }

    // Board reset from the level file (Services::levelPath). Returns false
    // after a level-file fault: the reset stopped where the fault occurred,
    // the game is stopped, and the rules wait for the fault's message.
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

    // The game tick. It may stop for a message (see above).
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

    // A timer event from the platform. While a message is open the tick
    // waits: a Timer1 event then does nothing; the other timers go on.
    void onTimer(TimerId id);

    // The message the rules stopped for, while it is open; null otherwise.
    const Message *message() const { return s_.pending ? &s_.pending->message : nullptr; }
    // The player has closed it: the rules go on where they stopped, and may
    // stop for the next message.
    void closeMessage();

private:
    // A capture: grave, draw, one life less, then the rules stop for the
    // lost-life message (a reset follows) or the game over.
    void loseLife(int nextGhost, int lastGhost);
    void completeLevel();
    // The tick's ghosts from `first` to `last`, then the player.
    void ghostsAndPlayer(int first, int last);
    void playerPhase();
    void stopFor(const Message &message, PendingMessage::Then then = PendingMessage::Then::End, int nextGhost = 0,
                 int lastGhost = 0);
    void setRun(RunState run);
    // The whole part of scale × r for a draw r in [0, 1), kept within 0..scale-1.
    static int scaledDraw(float r, int scale);

    GameState &s_;
    Services &out_;       // the level file
    Randomness &random_;  // the draws
    View &view_;
    inline static View noView_;
};

// Rounds to the nearest whole number, halves to even.
double roundHalfEven(double value);
// The Timer1 interval for a level that is a multiple of 4 (never below 2 ms).
int tickIntervalForLevel(int level);

}  // namespace dotrun

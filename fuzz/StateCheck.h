// The invariants that hold between any two events of the game, whatever the
// board: coordinates on the playing field, counters in range, and the timer
// states that power mode allows. Returns a description of the first broken
// one, or an empty string.
#pragma once

#include <string>

#include "FakeHost.h"
#include "Game.h"
#include "Texts.h"

namespace dotrun::hardening {

struct StateRules {
    // The player may stand in column 21 only in the tunnel row (a maze that
    // closes column 21 around it). Arbitrary boards may open column 21, so
    // the fuzz targets allow any row there.
    bool strictTunnel = true;
    // New game leaves a running Timer3 alone, so Start right after it may
    // run with Timer2 and a Timer3 from the game before both enabled, until
    // that Timer3 fires. The caller knows whether one can be pending.
    bool staleTimer3 = false;
};

// Follows whether a Timer3 enabled before the last New game is still pending.
struct StaleTimer3 {
    bool pending = false;
    void beforeNewGame(const test::FakeHost &host) { pending = pending || host.timerEnabled(TimerId::Timer3); }
    void afterEvent(const test::FakeHost &host) { pending = pending && host.timerEnabled(TimerId::Timer3); }
};

inline std::string checkState(const Game &game, const test::FakeHost &host, StateRules rules = {})
{
    const GameState &s = game.state();
    auto fail = [](const std::string &what, long value) { return what + " = " + std::to_string(value); };

    if (game.message())
        return "a message is still open between events";

    const bool t1 = host.timerEnabled(TimerId::Timer1);
    const bool t2 = host.timerEnabled(TimerId::Timer2);
    const bool t3 = host.timerEnabled(TimerId::Timer3);

    if (game.levelBroken()) {
        // The fault pauses the game; Start goes on on the board as far as it
        // was read, where only the run state keeps to the rules.
        const bool running = host.caption() == texts::CaptionStop;
        if (!running && (t1 || t2 || t3))
            return "a timer runs while the game is paused at a level-file fault";
        if (running && s.lives > 0 && (!t1 || (!t2 && !t3)))
            return "the caption says Stop after a level-file fault, but the game does not run";
        return {};
    }

    if (s.lives < 0 || s.lives > 3)
        return fail("lives", s.lives);
    if (s.level < 1)
        return fail("level", s.level);
    if (s.score < 0)
        return fail("score", s.score);
    if (s.lastGhost < 0 || s.lastGhost > 2)
        return fail("lastGhost", s.lastGhost);
    if (s.dotsEaten < 0 || s.dotsEaten >= DotsPerLevel)
        return fail("dotsEaten", s.dotsEaten);
    if (s.powerMode != 0 && s.powerMode != 1)
        return fail("powerMode", s.powerMode);

    if (s.playerY < 0 || s.playerY > FieldLastRow)
        return fail("playerY", s.playerY);
    if (s.playerX < 0 || s.playerX > TunnelWaitX)
        return fail("playerX", s.playerX);
    if (s.playerX == TunnelWaitX && rules.strictTunnel && s.playerY != TunnelRow)
        return "the player stands in column 21 outside the tunnel row, at row " + std::to_string(s.playerY);
    for (int i = 0; i < GhostCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!inField(s.ghostX[k], s.ghostY[k]))
            return "ghost " + std::to_string(i) + " at (" + std::to_string(s.ghostX[k]) + ", " +
                   std::to_string(s.ghostY[k]) + ")";
        if (s.ghostSide[k] != SideLeft && s.ghostSide[k] != SideRight)
            return fail("ghostSide of ghost " + std::to_string(i), s.ghostSide[k]);
    }
    const bool noPellet = s.pelletX == -1 && s.pelletY == -1;
    const bool pelletInArea = s.pelletX >= 0 && s.pelletX <= 19 && s.pelletY >= 0 && s.pelletY <= 15;
    if (!noPellet && !pelletInArea)
        return "pellet position (" + std::to_string(s.pelletX) + ", " + std::to_string(s.pelletY) + ")";

    if (host.timerInterval(TimerId::Timer1) < 2)
        return fail("Timer1 interval", host.timerInterval(TimerId::Timer1));
    if (host.timerInterval(TimerId::Timer2) != 5000 || host.timerInterval(TimerId::Timer3) != 9500)
        return "the pellet or power-mode timer interval changed";

    if (s.lives == 0 && t1)
        return "Timer1 runs after the game is over";
    if (t1) {
        // Running: normal play, power mode, or the tail after a reset in power mode.
        if (!t2 && !t3)
            return "running with Timer2 and Timer3 both disabled";
        if (t2 && t3 && !(rules.staleTimer3 && s.powerMode == 0))
            return "running with Timer2 and Timer3 both enabled";
        if (s.powerMode == 1 && !t3)
            return "power mode on while running without Timer3";
        if (host.caption() != texts::CaptionStop)
            return "Timer1 runs while the caption says Start";
    } else {
        // Paused, over, or waiting for Start after New game.
        if (t2 && t3)
            return "Timer2 and Timer3 both enabled while Timer1 is not";
        if (s.powerMode == 1 && t2)
            return "power mode on with Timer2 enabled";
    }
    return {};
}

}  // namespace dotrun::hardening

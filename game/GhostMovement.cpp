#include <stdexcept>
#include <string>

#include "Game.h"

namespace dotrun {

namespace {

void checkIndex(int i)
{
    if (i < 0 || i >= GhostCount)
        throw std::out_of_range("ghost index " + std::to_string(i) + " outside 0.." + std::to_string(GhostCount - 1));
}

}  // namespace

void Game::stepGhost(int i, GhostStep direction)
{
    checkIndex(i);
    const auto k = static_cast<std::size_t>(i);
    const int x = s_.ghostX[k];
    const int y = s_.ghostY[k];
    int nx = x, ny = y;
    switch (direction) {
    case GhostStep::Up: --ny; break;
    case GhostStep::Down: ++ny; break;
    case GhostStep::Left: --nx; break;
    case GhostStep::Right: ++nx; break;
    }
    // Both cells are checked before anything is written, so a fault leaves
    // the board as it was.
    if (!Board::inside(x, y))
        throw BoardFault(x, y);
    if (!Board::inside(nx, ny))
        throw BoardFault(nx, ny);

    const i16 carried = s_.board(x, y);  // the ghost's own code, read anew at every step
    s_.board(x, y) = s_.ghostUnder[k];
    s_.ghostX[k] = static_cast<i16>(nx);
    s_.ghostY[k] = static_cast<i16>(ny);
    s_.ghostUnder[k] = s_.board(nx, ny);
    s_.board(nx, ny) = carried;
}

void Game::moveGhost(int i)
{
    checkIndex(i);
    const auto k = static_cast<std::size_t>(i);
    const int gx = s_.ghostX[k];
    const int gy = s_.ghostY[k];
    if (!Board::inside(gx, gy))
        throw BoardFault(gx, gy);
    Board &b = s_.board;

    // House rules, by position alone.
    if (gy == HouseRow && (gx == LeftWaitX || gx == RightWaitX)) {
        if (ghostMayMoveInHouse(b(HouseCentreX, HouseRow))) {
            // The centre always receives the red ghost's code, and the
            // waiting cell is left empty rather than restored.
            b(HouseCentreX, HouseRow) = CellGhostRed;
            s_.ghostX[k] = HouseCentreX;
            b(gx, HouseRow) = CellEmpty;
        }
        return;
    }
    if (gx == HouseCentreX && gy == HouseRow) {
        if (ghostMayMoveInHouse(b(HouseExitX, HouseExitY))) {
            s_.ghostUnder[k] = b(HouseExitX, HouseExitY);
            b(HouseExitX, HouseExitY) = b(HouseCentreX, HouseRow);
            s_.ghostY[k] = HouseExitY;
            b(HouseCentreX, HouseRow) = CellEmpty;
        }
        return;
    }

    // One vertical try: toward the player's row in chase, away from it in flight.
    const int py = s_.playerY;
    if (s_.powerMode == 0) {
        if (py < gy) {
            if (ghostMayStep(b(gx, gy - 1))) {
                stepGhost(i, GhostStep::Up);
                return;
            }
        } else if (py > gy) {
            if (ghostMayStep(b(gx, gy + 1))) {
                stepGhost(i, GhostStep::Down);
                return;
            }
        }
    } else {
        if (!(py < gy) && roomUp(gy) && ghostMayStep(b(gx, gy - 1))) {
            stepGhost(i, GhostStep::Up);
            return;
        }
        if (!(py > gy) && roomDown(gy) && ghostMayStep(b(gx, gy + 1))) {
            stepGhost(i, GhostStep::Down);
            return;
        }
    }

    // Patrol. The side limits are column 0 on the left and column 20 on the
    // right; a reversal uses up the ghost's action.
    if (s_.ghostSide[k] == SideLeft) {
        if (!roomLeft(gx))
            s_.ghostSide[k] = SideRight;
        else if (ghostMayStep(b(gx - 1, gy)))
            stepGhost(i, GhostStep::Left);
        else
            s_.ghostSide[k] = SideRight;
    } else {
        if (!roomRight(gx))
            s_.ghostSide[k] = SideLeft;
        else if (ghostMayStep(b(gx + 1, gy)))
            stepGhost(i, GhostStep::Right);
        else
            s_.ghostSide[k] = SideLeft;
    }
}

}  // namespace dotrun

// The board's rules in one place: its size and playing field, the cell
// codes, who may enter which code, the tunnel on row 6 and its wraps, the
// ghost house and its exit, which codes have a sprite, and the player's move
// of one tick. The rules of the game, the renderer and the maze editor's
// checks all read them from here. Plain C++.
#pragma once

#include <cstdint>

namespace dotrun {

using i16 = std::int16_t;

// The board: 22 x 18 cells, columns 0..21, rows 0..17.
constexpr int BoardCols = 22;
constexpr int BoardRows = 18;

// The playing field, columns 0..20 and rows 0..16: the player (the tunnel
// aside) and the ghosts move only here. Column 21 and row 17 lie beyond it.
constexpr int FieldCols = 21;
constexpr int FieldRows = 17;
constexpr int FieldLastCol = FieldCols - 1;
constexpr int FieldLastRow = FieldRows - 1;

constexpr bool inField(int x, int y)
{
    return x >= 0 && x < FieldCols && y >= 0 && y < FieldRows;
}

// Power pellets are placed only in columns 0..19 and rows 0..15.
constexpr int PelletCols = FieldCols - 1;
constexpr int PelletRows = FieldRows - 1;

// Cell codes: what occupies a cell and which sprite draws it.
constexpr i16 CellEmpty = 0;
constexpr i16 CellDot = 1;
constexpr i16 CellPellet = 2;
constexpr i16 CellPlayerLeft = 3;
constexpr i16 CellPlayerRight = 4;
constexpr i16 CellPlayerDown = 5;
constexpr i16 CellPlayerUp = 6;
constexpr i16 CellGhostRed = 7;
constexpr i16 CellGhostBlue = 8;
constexpr i16 CellGrave = 9;
constexpr i16 CellEndLeft = 11;
constexpr i16 CellEndRight = 12;
constexpr i16 CellEndTop = 13;
constexpr i16 CellEndBottom = 14;
constexpr i16 CellWallVertical = 15;
constexpr i16 CellWallHorizontal = 16;
constexpr i16 CellGhostHouse = 17;
constexpr i16 CellCovered = 20;

// Player directions; each equals the player's cell code for that facing.
constexpr i16 DirLeft = 3;
constexpr i16 DirRight = 4;
constexpr i16 DirDown = 5;
constexpr i16 DirUp = 6;

constexpr bool isDirection(i16 d)
{
    return d >= DirLeft && d <= DirUp;
}

// Ghost patrol headings.
constexpr i16 SideLeft = 1;
constexpr i16 SideRight = 2;

// Who may enter a cell, by the code's value. The player enters a code of 2
// or less (negative codes too); a ghost's ordinary step a code below 7, so
// also the player's cell; a ghost's move in the house a code below 3.
constexpr i16 PlayerOpenMax = CellPellet;
constexpr i16 GhostStepBelow = CellGhostRed;
constexpr i16 HouseMoveBelow = CellPlayerLeft;

constexpr bool playerMayEnter(i16 code)
{
    return code <= PlayerOpenMax;
}
constexpr bool ghostMayStep(i16 code)
{
    return code < GhostStepBelow;
}
constexpr bool ghostMayMoveInHouse(i16 code)
{
    return code < HouseMoveBelow;
}

// Whether a step from column x or row y stays in the playing field. The
// player and the ghosts share these limits (a chasing ghost needs none: the
// player's row bounds its step).
constexpr bool roomLeft(int x)
{
    return x > 0;
}
constexpr bool roomRight(int x)
{
    return x < FieldLastCol;
}
constexpr bool roomUp(int y)
{
    return y > 0;
}
constexpr bool roomDown(int y)
{
    return y < FieldLastRow;
}

// Fixed positions (column, row).
constexpr int PlayerStartX = 10, PlayerStartY = 8;
constexpr int HouseRow = 6;
constexpr int HouseCentreX = 10;
constexpr int LeftWaitX = 9;
constexpr int RightWaitX = 11;
constexpr int HouseExitX = 10, HouseExitY = 4;

// The three house cells, where a ghost follows the house rules.
constexpr bool inHouse(int x, int y)
{
    return y == HouseRow && x >= LeftWaitX && x <= RightWaitX;
}

// The ghost house picture: 5 x 3 cells from its top-left cell, which the
// fixed house cells expect at (8, 5).
constexpr int HouseWidth = 5, HouseHeight = 3;
constexpr int HouseLeft = 8, HouseTop = 5;

// The tunnel on row 6 between the field's two edges. Its wraps come before
// the player's turn, so a player that enters an end heading out always
// wraps at the next tick:
// - from (0, 6) heading left to column 21, beyond the field, from where the
//   move of the same tick goes on to (20, 6) when that cell is open; else the
//   player waits in column 21;
// - from (20, 6) heading right to column -1, off the board, from where the
//   move of the same tick brings it to (0, 6). So this wrap is made only when
//   (0, 6) is open; otherwise column 20 acts as a wall.
constexpr int TunnelRow = 6;
constexpr int TunnelLeftX = 0, TunnelRightX = FieldLastCol;
constexpr int TunnelWaitX = BoardCols - 1;
constexpr int TunnelEntryX = -1;

constexpr bool wrapsLeft(int x, int y, i16 dir)
{
    return x == TunnelLeftX && y == TunnelRow && dir == DirLeft;
}
template <class CodeAt>
bool wrapsRight(int x, int y, i16 dir, const CodeAt &codeAt)
{
    return x == TunnelRightX && y == TunnelRow && dir == DirRight && playerMayEnter(codeAt(TunnelLeftX, TunnelRow));
}

// Sprites: codes 0..9 and 11..17 have one of their own (17, the house, is
// 5 x 3 cells; the others one cell). Any other code is drawn with the sprite
// chosen last before it, except 20, which is never drawn.
constexpr bool hasSprite(i16 code)
{
    return (code >= CellEmpty && code <= CellGrave) || (code >= CellEndLeft && code <= CellGhostHouse);
}
constexpr bool hasCellSprite(i16 code)
{
    return hasSprite(code) && code != CellGhostHouse;
}

// Where the player is and where it heads, between two ticks.
struct PlayerPlace {
    int x = 0;
    int y = 0;
    i16 dir = 0;
    i16 wanted = 0;
};

// Whether the way from (x, y) in direction dir is open to the player:
// the step stays in the field, into a code of 2 or less. codeAt(x, y) reads
// the board.
template <class CodeAt>
bool playerWayOpen(int x, int y, i16 dir, const CodeAt &codeAt)
{
    switch (dir) {
    case DirLeft: return roomLeft(x) && playerMayEnter(codeAt(x - 1, y));
    case DirRight: return roomRight(x) && playerMayEnter(codeAt(x + 1, y));
    case DirDown: return roomDown(y) && playerMayEnter(codeAt(x, y + 1));
    case DirUp: return roomUp(y) && playerMayEnter(codeAt(x, y - 1));
    default: return false;
    }
}

// The player's move of one tick, its cell already cleared: the tunnel's
// wraps, then the turn to the wanted direction when that way is open (a wrap
// replaces the wanted direction with the direction of travel), then one step
// when the way ahead is open. codeAt(x, y) reads the board; the game's tick
// and the editor's reach search both move the player through this.
template <class CodeAt>
void movePlayer(PlayerPlace &p, const CodeAt &codeAt)
{
    if (wrapsLeft(p.x, p.y, p.dir)) {
        p.x = TunnelWaitX;
        p.wanted = DirLeft;
    }
    if (wrapsRight(p.x, p.y, p.dir, codeAt)) {
        p.x = TunnelEntryX;
        p.wanted = DirRight;
    }

    if (isDirection(p.wanted) && playerWayOpen(p.x, p.y, p.wanted, codeAt))
        p.dir = p.wanted;

    if (playerWayOpen(p.x, p.y, p.dir, codeAt)) {
        switch (p.dir) {
        case DirLeft: --p.x; break;
        case DirRight: ++p.x; break;
        case DirDown: ++p.y; break;
        case DirUp: --p.y; break;
        default: break;
        }
    }
}

}  // namespace dotrun

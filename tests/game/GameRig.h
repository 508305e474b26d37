// Small fixtures for the rules tests: a game wired to the fake host, boards
// drawn as ASCII pictures, and a program directory with a map.dat.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <string>

#include "FakeHost.h"
#include "Game.h"
#include "GameState.h"
#include "LevelText.h"

namespace dotrun::test {

// One picture character per cell code.
//   '#' wall 16   '.' dot 1   ' ' empty 0   'o' pellet 2   'R' ghost 7
//   'B' ghost 8   'P' player facing right 4   'L' player facing left 3
//   'H' house 17  'c' covered 20   '-' the negative code -1
inline i16 codeOf(char c)
{
    switch (c) {
    case '#': return CellWallHorizontal;
    case '.': return CellDot;
    case ' ': return CellEmpty;
    case 'o': return CellPellet;
    case 'R': return CellGhostRed;
    case 'B': return CellGhostBlue;
    case 'P': return CellPlayerRight;
    case 'L': return CellPlayerLeft;
    case 'H': return CellGhostHouse;
    case 'c': return CellCovered;
    case '-': return -1;
    default: throw std::invalid_argument(std::string("unknown picture character ") + c);
    }
}

// Rows of the picture set rows 0.. from column 0; every other cell holds fill.
inline Board boardFrom(std::initializer_list<const char *> rows, i16 fill = CellWallHorizontal)
{
    Board b;
    b.fill(fill);
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; row[x] != '\0'; ++x)
            b(x, y) = codeOf(row[x]);
        ++y;
    }
    return b;
}

// The whole board as level-file text, 18 lines of 22 cells, CR LF.
inline std::string mapText(const Board &b)
{
    return levelText(b);
}

struct Rig {
    GameState s;
    FakeHost host;
    Game game{s, host};
    QTemporaryDir dir;

    Rig()
    {
        host.attach(game);
        host.directory = dir.path().toStdString();
        s.playerName = "Тест";
    }
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    std::string mapPath() const { return (dir.path() + "/map.dat").toStdString(); }
    void writeMap(const std::string &text)
    {
        QFile f(QString::fromStdString(mapPath()));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write map.dat");
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    void writeMap(const Board &b) { writeMap(mapText(b)); }
    void removeMap() { QFile::remove(QString::fromStdString(mapPath())); }

    // Queue random values for the next draws.
    void randoms(std::initializer_list<float> values) { host.randoms.insert(host.randoms.end(), values); }

    // Puts the player on the board as the tick leaves it: code in its cell.
    void placePlayer(int x, int y, i16 dir)
    {
        s.playerX = static_cast<i16>(x);
        s.playerY = static_cast<i16>(y);
        s.playerDir = dir;
        s.board(x, y) = dir;
    }
    void placeGhost(int i, int x, int y, i16 code = CellGhostRed, i16 under = CellEmpty, i16 side = SideLeft)
    {
        const auto k = static_cast<std::size_t>(i);
        s.ghostX[k] = static_cast<i16>(x);
        s.ghostY[k] = static_cast<i16>(y);
        s.ghostUnder[k] = under;
        s.ghostSide[k] = side;
        s.board(x, y) = code;
    }
};

// A maze for reset and tick tests: open floor of dots, the ghost house at
// (8, 5) with ghost codes in its three cells, the tunnel ends open on row 6.
inline Board standardMaze()
{
    Board b = boardFrom({
        // 0123456789012345678901
        "......................",  // 0
        "......................",  // 1
        "......................",  // 2
        "......................",  // 3
        "......................",  // 4
        "........Hcccc.........",  // 5
        "........cBRBc.........",  // 6
        "........ccccc.........",  // 7
        "..........P...........",  // 8
        "......................",  // 9
        "......................",  // 10
        "......................",  // 11
        "......................",  // 12
        "......................",  // 13
        "......................",  // 14
        "......................",  // 15
        "......................",  // 16
        "######################",  // 17
    });
    return b;
}

}  // namespace dotrun::test

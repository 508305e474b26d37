// The rules on the fake host: a game wired to it, a program directory with
// a map.dat, and helpers that place the player and the ghosts.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <string>

#include "Boards.h"
#include "FakeHost.h"
#include "Game.h"
#include "GameSession.h"
#include "GameState.h"

namespace dotrun::test {

struct Rig {
    FakeHost host;
    GameSession session{host, host, host};
    GameState &s = session.state();
    Game &game = session.rules();
    QTemporaryDir dir;

    Rig()
    {
        host.attach(session);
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

}  // namespace dotrun::test

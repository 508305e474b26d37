// A maze played in the real rules with the ghosts out of the way: every
// state of the runner that real ticks lead to from the start (a copy of the
// game ticked once for each wanted direction), and a planner that walks the
// real game to the nearest dot until the level completes or no dot is left
// within reach. What the maze checks say is held against it.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Game.h"

// Its helpers and names stay in a namespace of their own.
namespace dotrun::test::ghostless {

class QuietHost : public Services {
public:
    std::string path;
    float heading = 0.25f;
    float nextRandom() override { return heading; }
    void reseedRandom() override {}
    std::string levelPath() const override { return path; }
};

constexpr int Cells = BoardCols * BoardRows;
using CellSet = std::bitset<Cells>;

inline int key(const GameState &s)
{
    return ((s.playerY * BoardCols) + s.playerX) * 4 + (s.playerDir - DirLeft);
}
inline int cellOf(int k)
{
    return k / 4;
}

struct Played {
    bool trap = false;       // a reachable state that no longer reaches every reachable cell
    int reachableDots = 0;   // dots on the cells of reachable states, once the house rules have run
    int eaten = 0;           // dots the planner ate in its one life
    bool completed = false;  // the level completed
    bool drift = false;      // a planned tick did not go where the real tick had gone before
};

inline GameState after(const GameState &from, i16 wanted, QuietHost &host)
{
    GameState s = from;
    s.wantedDir = wanted;
    s.dotsEaten = 0;  // a probe never completes the level
    Game g(s, host);
    g.tick();
    return s;
}

// Plays the level file at path at a level (1, 2 or 3: one, two or three
// ghosts move, as at every level after them).
inline Played play(const std::string &path, int level = 1)
{
    QuietHost host;
    host.path = path;
    Played out;

    // The two starts (heading left or right), with the ghosts of the level
    // out of the house and then out of the way: the house rules move them as
    // at the first ticks, and each that lands on the exit cell is taken off
    // it, which gets back what it covered. One that cannot step on from the
    // exit stays there, as it would.
    std::vector<GameState> starts;
    for (float heading : {0.25f, 0.75f}) {
        GameState s;
        host.heading = heading;
        Game g(s, host);
        s.level = static_cast<i16>(level);
        s.lives = 3;
        if (!g.start())
            return out;
        std::array<bool, 3> gone{};
        for (int round = 0; round < 8; ++round)
            for (int i = 0; i < level; ++i) {
                if (gone[static_cast<std::size_t>(i)])
                    continue;
                g.moveGhost(i);
                if (s.ghostX[i] == HouseExitX && s.ghostY[i] == HouseExitY) {
                    bool onward = false;
                    for (const auto &[x, y] :
                         {std::pair{HouseExitX - 1, HouseExitY}, std::pair{HouseExitX + 1, HouseExitY},
                          std::pair{HouseExitX, HouseExitY - 1}, std::pair{HouseExitX, HouseExitY + 1}})
                        onward = onward || ghostMayStep(s.board(x, y));
                    if (onward) {
                        s.board(HouseExitX, HouseExitY) = s.ghostUnder[i];
                        gone[static_cast<std::size_t>(i)] = true;
                    }
                }
            }
        // A ghost of the level that cannot leave stays where it is and
        // catches the runner that steps into its cell; without the ghosts'
        // moves that cell is closed to the runner instead.
        for (int i = 0; i < level; ++i)
            if (!gone[static_cast<std::size_t>(i)] && playerMayEnter(s.board(s.ghostX[i], s.ghostY[i])))
                s.board(s.ghostX[i], s.ghostY[i]) = CellGhostRed;
        s.lastGhost = -1;
        starts.push_back(s);
    }

    // Every state real ticks lead to, and the ticks between them.
    std::map<int, GameState> node;
    std::map<int, std::array<int, 4>> edges;
    std::deque<int> todo;
    for (const GameState &s : starts)
        if (node.emplace(key(s), s).second)
            todo.push_back(key(s));
    while (!todo.empty()) {
        const int k = todo.front();
        todo.pop_front();
        std::array<int, 4> to{};
        for (i16 w = DirLeft; w <= DirUp; ++w) {
            const GameState n = after(node.at(k), w, host);
            to[static_cast<std::size_t>(w - DirLeft)] = key(n);
            if (node.emplace(key(n), n).second)
                todo.push_back(key(n));
        }
        edges[k] = to;
    }

    auto cellsFrom = [&](int k) {
        CellSet seen;
        std::map<int, bool> visited{{k, true}};
        std::deque<int> q{k};
        while (!q.empty()) {
            const int v = q.front();
            q.pop_front();
            seen.set(static_cast<std::size_t>(cellOf(v)));
            for (int w : edges.at(v))
                if (visited.emplace(w, true).second)
                    q.push_back(w);
        }
        return seen;
    };
    CellSet all;
    for (const auto &[k, s] : node)
        all.set(static_cast<std::size_t>(cellOf(k)));
    for (const auto &[k, s] : node)
        if ((cellsFrom(k) & all) != all)
            out.trap = true;
    for (int i = 0; i < Cells; ++i)
        if (all.test(static_cast<std::size_t>(i)) &&
            starts.front().board.cells()[static_cast<std::size_t>(i)] == CellDot &&
            i != PlayerStartY * BoardCols + PlayerStartX)
            ++out.reachableDots;

    // The planner: the real game, from the first start, to the nearest dot.
    GameState s = starts.front();
    Game g(s, host);
    for (;;) {
        const int from = key(s);
        std::map<int, std::pair<int, i16>> back{{from, {-1, 0}}};
        std::deque<int> q{from};
        int goal = -1;
        while (!q.empty() && goal < 0) {
            const int v = q.front();
            q.pop_front();
            for (i16 w = DirLeft; w <= DirUp; ++w) {
                const int n = edges.at(v)[static_cast<std::size_t>(w - DirLeft)];
                if (!back.emplace(n, std::pair{v, w}).second)
                    continue;
                const int c = cellOf(n);
                if (s.board.cells()[static_cast<std::size_t>(c)] == CellDot) {
                    goal = n;
                    break;
                }
                q.push_back(n);
            }
        }
        if (goal < 0)
            break;
        std::vector<std::pair<int, i16>> path;
        for (int v = goal; v != from; v = back.at(v).first)
            path.push_back({v, back.at(v).second});
        std::reverse(path.begin(), path.end());
        for (const auto &[expect, w] : path) {
            s.wantedDir = w;
            const int before = s.level;
            g.tick();
            if (s.level != before) {
                out.completed = true;
                out.eaten = DotsPerLevel;
                return out;
            }
            if (key(s) != expect) {
                out.drift = true;
                return out;
            }
        }
        out.eaten = s.dotsEaten;
    }
    out.eaten = s.dotsEaten;
    return out;
}

}  // namespace dotrun::test::ghostless

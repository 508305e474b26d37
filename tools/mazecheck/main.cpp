// dotrun-mazecheck-harness [COUNT [SEED [MAP]]]: the maze checks against the
// game itself. It makes COUNT mazes (changes to the shipped maze MAP, and
// random ones), runs the checks on each, and plays each in the real rules
// with the ghosts out of the way: every state of the runner a tick can lead
// to, found by real ticks from the start, and a planner that walks the real
// game to the nearest dot until the level completes or no dot is left within
// reach. It prints what the checks and the game say, and fails (status 1)
// when a maze without a red finding traps the runner or ends its life with
// fewer than 212 dots eaten.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Game.h"
#include "MazeChecks.h"
#include "MazeModel.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

class QuietHost : public Services {
public:
    std::string path;
    float heading = 0.25f;
    float nextRandom() override { return heading; }
    void reseedRandom() override {}
    void showMessage(const std::string &) override {}
    std::string levelPath() const override { return path; }
    void appendScore(const std::string &, std::int16_t) override {}
};

constexpr int Cells = BoardCols * BoardRows;
using CellSet = std::bitset<Cells>;

int key(const GameState &s)
{
    return ((s.playerY * BoardCols) + s.playerX) * 4 + (s.playerDir - DirLeft);
}
int cellOf(int k)
{
    return k / 4;
}

struct Played {
    bool trap = false;       // a reachable state that no longer reaches every reachable cell
    int reachableDots = 0;   // dots on the cells of reachable states
    int eaten = 0;           // dots the planner ate in its one life
    bool completed = false;  // the level completed
    bool drift = false;      // a planned tick did not go where the real tick had gone before
};

GameState after(const GameState &from, i16 wanted, QuietHost &host)
{
    GameState s = from;
    s.wantedDir = wanted;
    s.dotsEaten = 0;  // a probe never completes the level
    Game g(s, host);
    g.tick();
    return s;
}

Played play(const std::string &path, const Board &initial)
{
    QuietHost host;
    host.path = path;
    Played out;

    // The two starts (heading left or right), with ghost 0 out of the house
    // and then out of the way: it leaves the centre as at the first tick and
    // is taken off the exit cell, which gets back what it covered.
    std::vector<GameState> starts;
    for (float heading : {0.25f, 0.75f}) {
        GameState s;
        host.heading = heading;
        Game g(s, host);
        s.level = 1;
        s.lives = 3;
        if (!g.start())
            return out;
        g.moveGhost(0);
        if (s.ghostY[0] == HouseExitY)
            s.board(HouseExitX, HouseExitY) = s.ghostUnder[0];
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
        if (all.test(static_cast<std::size_t>(i)) && initial.cells()[static_cast<std::size_t>(i)] == CellDot &&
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
            const int level = s.level;
            g.tick();
            if (s.level != level) {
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

// Mazes: the shipped one with a few cells changed (most near the tunnel's
// ends, column 21 and the house), or random walls over dots.
Maze makeMaze(const Maze &shipped, std::mt19937 &rng)
{
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::array<i16, 6> codes{CellEmpty, CellDot, CellDot, CellWallHorizontal, CellWallVertical, CellPellet};
    Maze m = shipped;
    if (pick(4) == 0) {
        m = Maze::emptyWithFrame();
        for (int y = 1; y < FieldLastRow; ++y)
            for (int x = 1; x < FieldLastCol; ++x)
                if (!(x == PlayerStartX && y == PlayerStartY) &&
                    !(y >= HouseTop && y < HouseTop + HouseHeight && x >= HouseLeft && x < HouseLeft + HouseWidth))
                    m.set(x, y, pick(100) < 22 ? CellWallHorizontal : CellDot);
        for (int y = HouseTop; y < HouseTop + HouseHeight; ++y)
            for (int x = HouseLeft; x < HouseLeft + HouseWidth; ++x)
                m.set(x, y, shipped.code(x, y));
        m.set(HouseExitX, HouseExitY, CellEmpty);
    }
    const int changes = 1 + pick(10);
    for (int i = 0; i < changes; ++i) {
        int x = 0, y = 0;
        switch (pick(5)) {
        case 0:  // the left end of the tunnel
            x = pick(3), y = TunnelRow - 2 + pick(5);
            break;
        case 1:  // the right end and column 21
            x = FieldLastCol - 1 + pick(3), y = TunnelRow - 2 + pick(5);
            break;
        case 2:  // about the house's exit
            x = HouseExitX - 1 + pick(3), y = HouseExitY - 1 + pick(3);
            break;
        default: x = pick(BoardCols), y = pick(FieldRows); break;
        }
        if (inHouse(x, y) || (x == PlayerStartX && y == PlayerStartY))
            continue;
        m.set(x, y, codes[static_cast<std::size_t>(pick(static_cast<int>(codes.size())))]);
    }
    // Most changes cost a dot or two; spare dots on the floor keep many
    // mazes at 212 or more, where the checks have something to pass.
    if (pick(3) != 0)
        for (int extra = pick(6); extra > 0; --extra) {
            const int x = 1 + pick(FieldLastCol - 1), y = 1 + pick(FieldLastRow - 1);
            if (m.code(x, y) == CellEmpty && !(x == PlayerStartX && y == PlayerStartY) && !inHouse(x, y))
                m.set(x, y, CellDot);
        }
    return m.asSaved();
}

}  // namespace

int main(int argc, char *argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const std::string mapPath = argc > 3 ? argv[3] : "assets/map.dat";
    LevelResult read;
    const Maze shipped = Maze::fromFile(mapPath, &read);
    if (!read.ok()) {
        std::fprintf(stderr, "cannot read %s\n", mapPath.c_str());
        return 2;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("dotrun-mazecheck-" + std::to_string(seed));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "map.dat").string();

    std::mt19937 rng(seed);
    int red = 0, clean = 0, cleanTrapped = 0, cleanShort = 0, drift = 0;
    int gameTraps = 0, checkTraps = 0, trapsAgree = 0, dotsAgree = 0, trapOnlyWithGhosts = 0;
    int completed = 0;
    for (int i = 0; i < count; ++i) {
        const Maze m = makeMaze(shipped, rng);
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << m.toText();
        }
        Board board;
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x)
                board(x, y) = m.code(x, y);
        const auto found = checkMaze(m);
        const bool isRed =
            std::any_of(found.begin(), found.end(), [](const Finding &f) { return f.severity == Severity::Fault; });
        const bool checkTrap =
            std::any_of(found.begin(), found.end(), [](const Finding &f) { return f.topic == Topic::Trap; });
        const Played p = play(path, board);
        red += isRed;
        gameTraps += p.trap;
        checkTraps += checkTrap;
        trapsAgree += p.trap == checkTrap;
        trapOnlyWithGhosts += checkTrap && !p.trap;
        dotsAgree += p.reachableDots == reachableDots(m);
        drift += p.drift;
        completed += p.completed;
        if (!isRed) {
            ++clean;
            if (p.trap)
                ++cleanTrapped;
            if (!p.completed)
                ++cleanShort;
            if (p.trap || !p.completed) {
                std::printf("maze %d: no red finding, but the game %s (ate %d)\n", i,
                            p.trap ? "traps the runner" : "ends short", p.eaten);
                std::fputs(m.toText().c_str(), stdout);
            }
        } else if (p.completed && !checkTrap && reachableDots(m) < DotsPerLevel) {
            std::printf("maze %d: checks say too few dots (%d), the game completed the level\n", i, reachableDots(m));
        }
    }
    std::printf("%d mazes: %d with a red finding, %d without\n", count, red, clean);
    std::printf("without a red finding: %d trap the runner in the game, %d end a life short of %d dots\n", cleanTrapped,
                cleanShort, DotsPerLevel);
    std::printf("levels completed by the planner: %d\n", completed);
    std::printf("traps: the game %d, the checks %d, agree %d (the checks' own traps that need a ghost in the "
                "way: %d)\n",
                gameTraps, checkTraps, trapsAgree, trapOnlyWithGhosts);
    std::printf("reachable dots: the checks' count equals the game's in %d of %d\n", dotsAgree, count);
    std::printf("planned ticks that went elsewhere: %d\n", drift);
    std::filesystem::remove_all(dir);
    return cleanTrapped == 0 && cleanShort == 0 && drift == 0 ? 0 : 1;
}

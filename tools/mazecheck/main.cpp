// dotrun-mazecheck-harness [COUNT [SEED [MAP]]]: the maze checks against the
// game itself. It makes COUNT mazes of several kinds (changes to the shipped
// maze MAP about the tunnel, column 21 and the house, and random ones), runs
// the checks on each, and plays each in the real rules at levels 1, 2 and 3
// (one, two and three ghosts; every later level plays like one of them) with
// the ghosts out of the way once the house rules have moved them: every state
// of the runner a tick can lead to, found by real ticks from the start, and a
// planner that walks the real game to the nearest dot until the level
// completes or no dot is left within reach. It prints a table of what the
// checks and the game say, and fails (status 1) when a maze without a red
// finding traps the runner or ends its life with fewer than 212 dots eaten at
// any of the three levels.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Game.h"
#include "GameWithoutGhosts.h"
#include "MazeChecks.h"
#include "MazeModel.h"
#include "MazeReach.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

using test::ghostless::Played;

// The kinds of maze made, each a mutant family of its own.
enum Kind { Changed, Walls, House, Tunnel, Levels, Kinds };
constexpr std::array<const char *, Kinds> KindNames{"shipped, cells changed", "random walls", "house mutants",
                                                    "tunnel mutants", "waiting-cell dots"};

bool isStart(int x, int y)
{
    return x == PlayerStartX && y == PlayerStartY;
}

Maze makeMaze(const Maze &shipped, Kind kind, std::mt19937 &rng)
{
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto choose = [&](std::initializer_list<int> codes) {
        return static_cast<i16>(*(codes.begin() + pick(static_cast<int>(codes.size()))));
    };
    Maze m = shipped;
    switch (kind) {
    case Walls:
        m = Maze::emptyWithFrame();
        for (int y = 1; y < FieldLastRow; ++y)
            for (int x = 1; x < FieldLastCol; ++x)
                if (!isStart(x, y) &&
                    !(y >= HouseTop && y < HouseTop + HouseHeight && x >= HouseLeft && x < HouseLeft + HouseWidth))
                    m.set(x, y, pick(100) < 22 ? CellWallHorizontal : CellDot);
        for (int y = HouseTop; y < HouseTop + HouseHeight; ++y)
            for (int x = HouseLeft; x < HouseLeft + HouseWidth; ++x)
                m.set(x, y, shipped.code(x, y));
        m.set(HouseExitX, HouseExitY, CellEmpty);
        [[fallthrough]];
    case Changed:
        for (int i = 1 + pick(10); i > 0; --i) {
            int x = 0, y = 0;
            switch (pick(5)) {
            case 0: x = pick(3), y = TunnelRow - 2 + pick(5); break;
            case 1: x = FieldLastCol - 1 + pick(3), y = TunnelRow - 2 + pick(5); break;
            case 2: x = HouseExitX - 1 + pick(3), y = HouseExitY - 1 + pick(3); break;
            default: x = pick(BoardCols), y = pick(FieldRows); break;
            }
            if (inHouse(x, y) || isStart(x, y))
                continue;
            m.set(x, y, choose({CellEmpty, CellDot, CellDot, CellWallHorizontal, CellWallVertical, CellPellet}));
        }
        break;
    case House:
        // The house cells, the cells round them and the exit: ghost codes,
        // floor codes, walls, the picture's cover.
        for (int i = 1 + pick(5); i > 0; --i) {
            const int x = HouseLeft + pick(HouseWidth), y = HouseExitY - 1 + pick(HouseHeight + 3);
            if (isStart(x, y))
                continue;
            if (inHouse(x, y))
                m.set(x, y,
                      choose({CellGhostRed, CellGhostBlue, CellGhostRed, CellEmpty, CellDot, CellPellet, CellCovered,
                              CellWallHorizontal, CellPlayerUp, -1}));
            else if (x == HouseExitX && y == HouseExitY)
                m.set(x, y, choose({CellEmpty, CellEmpty, CellDot, CellPellet, CellWallHorizontal, CellPlayerDown}));
            else
                m.set(x, y, choose({CellEmpty, CellDot, CellCovered, CellWallHorizontal, CellWallVertical}));
        }
        break;
    case Tunnel:
        // Both ends of the tunnel, the cells about them and column 21.
        for (int i = 1 + pick(6); i > 0; --i) {
            const int side = pick(2);
            const int x = side == 0 ? pick(3) : FieldLastCol - 1 + pick(3);
            const int y = TunnelRow - 3 + pick(7);
            m.set(x, y, choose({CellEmpty, CellDot, CellDot, CellWallHorizontal, CellWallVertical, CellPellet, -2}));
        }
        break;
    case Levels:
        // Dots in the waiting cells and the centre, with a way to them from
        // below or from the sides, which only some levels leave there.
        for (int x : {LeftWaitX, HouseCentreX, RightWaitX})
            if (pick(2) == 0)
                m.set(x, HouseRow, choose({CellDot, CellDot, CellEmpty, CellPellet}));
        for (int i = 1 + pick(3); i > 0; --i) {
            const std::array<std::pair<int, int>, 6> ways{{{9, 7}, {10, 7}, {11, 7}, {8, 6}, {12, 6}, {10, 5}}};
            const auto [x, y] = ways[static_cast<std::size_t>(pick(static_cast<int>(ways.size())))];
            m.set(x, y, choose({CellEmpty, CellDot}));
        }
        if (pick(3) == 0)
            m.set(HouseExitX, HouseExitY, choose({CellWallHorizontal, CellDot}));
        // A dot or two taken away elsewhere, so that the house's dots count.
        for (int i = pick(3); i > 0; --i) {
            const int x = 1 + pick(FieldLastCol - 1), y = 1 + pick(FieldLastRow - 1);
            if (m.code(x, y) == CellDot)
                m.set(x, y, CellEmpty);
        }
        break;
    case Kinds: break;
    }
    // Most changes cost a dot or two; spare dots on the floor keep many
    // mazes at 212 or more, where the checks have something to pass.
    if (kind != Levels && pick(3) != 0)
        for (int extra = pick(6); extra > 0; --extra) {
            const int x = 1 + pick(FieldLastCol - 1), y = 1 + pick(FieldLastRow - 1);
            if (m.code(x, y) == CellEmpty && !isStart(x, y) && !inHouse(x, y))
                m.set(x, y, CellDot);
        }
    return m.asSaved();
}

struct Tally {
    int mazes = 0, red = 0, clean = 0;
    std::array<int, 3> cleanFailing{};  // without a red finding, yet trapped or short at level k + 1
    std::array<int, 3> completed{};     // levels completed by the planner
    int redPlayed = 0;                  // with a red finding, yet the game completes all three levels untrapped
    int dotsAgree = 0;                  // mazes whose dot counts agree at all three levels
    int trapsAgree = 0;                 // ... whose traps (by the runner's own moves) agree at all three
    int ghostTraps = 0;                 // mazes with a trap the checks find only with a ghost in the way
    int drift = 0;
};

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
    // A folder of its own, so that two runs at once do not share the maze file.
    std::string pattern = (std::filesystem::temp_directory_path() / "dotrun-mazecheck-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    const std::string path = (dir / "map.dat").string();

    std::mt19937 rng(seed);
    std::array<Tally, Kinds + 1> tally{};  // by kind, then all
    for (int i = 0; i < count; ++i) {
        const auto kind = static_cast<Kind>(i % Kinds);
        const Maze m = makeMaze(shipped, kind, rng);
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << m.toText();
        }
        const auto found = checkMaze(m);
        const MazeReach reach = analyseReach(m);
        const bool isRed = !playable(found);
        bool dotsAgree = true, trapsAgree = true, ghostTrap = false, drift = false;
        std::array<bool, 3> failing{}, completed{};
        for (int level = 1; level <= 3; ++level) {
            const auto k = static_cast<std::size_t>(level - 1);
            const LevelReach &checked = reach.levels[k];
            const Played p = test::ghostless::play(path, level);
            const bool checkTrap =
                std::any_of(checked.traps.begin(), checked.traps.end(), [](const Trap &t) { return !t.needsGhost; });
            ghostTrap = ghostTrap || std::any_of(checked.traps.begin(), checked.traps.end(),
                                                 [](const Trap &t) { return t.needsGhost; });
            dotsAgree = dotsAgree && p.reachableDots == static_cast<int>(checked.eatable.size());
            trapsAgree = trapsAgree && p.trap == checkTrap;
            drift = drift || p.drift;
            completed[k] = p.completed;
            failing[k] = p.trap || !p.completed;
            if (!isRed && failing[k]) {
                std::printf("maze %d (%s): no red finding, but at level %d the game %s (ate %d)\n", i, KindNames[kind],
                            level, p.trap ? "traps the runner" : "ends short", p.eaten);
                std::fputs(m.toText().c_str(), stdout);
            }
        }
        for (Tally *t : {&tally[kind], &tally[Kinds]}) {
            ++t->mazes;
            t->red += isRed;
            t->clean += !isRed;
            for (std::size_t k = 0; k < 3; ++k) {
                t->cleanFailing[k] += !isRed && failing[k];
                t->completed[k] += completed[k];
            }
            t->redPlayed += isRed && !failing[0] && !failing[1] && !failing[2];
            t->dotsAgree += dotsAgree;
            t->trapsAgree += trapsAgree;
            t->ghostTraps += ghostTrap;
            t->drift += drift;
        }
    }
    std::printf("%-24s %6s %6s %6s %14s %17s %10s %10s %10s %7s %6s\n", "kind", "mazes", "red", "clean",
                "clean failing", "completed", "red played", "dots agree", "traps agr.", "ghost t.", "drift");
    std::printf("%-24s %6s %6s %6s %14s %17s %10s %10s %10s %7s %6s\n", "", "", "", "", "at level 1/2/3",
                "at level 1/2/3", "", "", "", "", "");
    for (std::size_t k = 0; k <= Kinds; ++k) {
        const Tally &t = tally[k];
        char failing[32], done[32];
        std::snprintf(failing, sizeof failing, "%d/%d/%d", t.cleanFailing[0], t.cleanFailing[1], t.cleanFailing[2]);
        std::snprintf(done, sizeof done, "%d/%d/%d", t.completed[0], t.completed[1], t.completed[2]);
        std::printf("%-24s %6d %6d %6d %14s %17s %10d %10d %10d %7d %6d\n", k < Kinds ? KindNames[k] : "all", t.mazes,
                    t.red, t.clean, failing, done, t.redPlayed, t.dotsAgree, t.trapsAgree, t.ghostTraps, t.drift);
    }
    std::filesystem::remove_all(dir);
    const Tally &all = tally[Kinds];
    const bool sound = all.cleanFailing[0] == 0 && all.cleanFailing[1] == 0 && all.cleanFailing[2] == 0;
    return sound && all.drift == 0 ? 0 : 1;
}

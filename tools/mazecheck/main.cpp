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

using namespace dotrun;
using namespace dotrun::editor;

namespace {

using test::ghostless::Played;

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
    // A folder of its own, so that two runs at once do not share the maze file.
    std::string pattern = (std::filesystem::temp_directory_path() / "dotrun-mazecheck-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path dir = pattern;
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
        const Played p = test::ghostless::play(path);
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

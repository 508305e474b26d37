#include "MazeChecks.h"

#include <algorithm>
#include <deque>

#include "EditorTexts.h"
#include "MazeReach.h"

namespace dotrun::editor {

namespace {

bool runnerOpen(const Maze &m, int x, int y)
{
    return playerMayEnter(m.code(x, y));
}

}  // namespace

std::vector<std::pair<int, int>> runnerReach(const Maze &maze)
{
    return analyseReach(maze).runner;
}

int reachableDots(const Maze &m)
{
    return static_cast<int>(analyseReach(m).eatable.size());
}

std::vector<Finding> checkMaze(const Maze &m)
{
    using namespace texts;
    std::vector<Finding> found;
    auto add = [&](Severity s, Topic t, std::string text, std::vector<std::pair<int, int>> cells = {}) {
        found.push_back({s, t, std::move(text), std::move(cells)});
    };

    // The dots a level needs, and those the runner can never reach.
    const MazeReach reach = analyseReach(m);
    const std::vector<std::pair<int, int>> &missed = reach.missed;
    const int dots = static_cast<int>(reach.eatable.size());
    if (dots < DotsPerLevel)
        add(Severity::Fault, Topic::Dots, dotsTooFew(dots), missed);
    else if (dots == DotsPerLevel)
        add(Severity::Fine, Topic::Dots, dotsExact());
    else
        add(Severity::Note, Topic::Dots, dotsMore(dots));
    if (!missed.empty())
        add(Severity::Warning, Topic::UnreachedDots, dotsUnreached(static_cast<int>(missed.size())), missed);

    // Places the runner can walk into and never leave for the rest of the maze.
    for (const Trap &t : reach.traps)
        add(Severity::Fault, Topic::Trap, trapped(t.at.first, t.at.second, t.size, t.needsGhost, 1), t.cells);

    // The later levels: more ghosts leave the house, and their house rules
    // write floor into the cells they wait in. A level 1 that cannot be
    // completed is never left, so the later ones are looked at only after it.
    if (dots >= DotsPerLevel) {
        std::vector<std::pair<int, int>> trapsSeen;
        for (const Trap &t : reach.traps)
            trapsSeen.push_back(t.at);
        for (std::size_t k = 1; k < reach.levels.size(); ++k) {
            const LevelReach &level = reach.levels[k];
            const int eatable = static_cast<int>(level.eatable.size());
            if (eatable < DotsPerLevel) {
                // The first dot of level 1 this level loses tells why.
                std::vector<std::pair<int, int>> lost;
                for (const auto &c : reach.eatable)
                    if (std::find(level.eatable.begin(), level.eatable.end(), c) == level.eatable.end())
                        lost.push_back(c);
                const auto at = lost.empty() ? std::pair{-1, -1} : lost.front();
                const bool erased = std::find(level.erased.begin(), level.erased.end(), at) != level.erased.end();
                add(Severity::Fault, Topic::Dots, levelDotsTooFew(level.level, eatable, at.first, at.second, erased),
                    lost);
                break;
            }
            for (const Trap &t : level.traps)
                if (std::find(trapsSeen.begin(), trapsSeen.end(), t.at) == trapsSeen.end()) {
                    trapsSeen.push_back(t.at);
                    add(Severity::Fault, Topic::Trap,
                        trapped(t.at.first, t.at.second, t.size, t.needsGhost, level.level), t.cells);
                }
        }
    }

    // The way out of the house: ghost 0 jumps from the centre to the exit
    // cell if it holds a code below 3, and must be able to step on from
    // there. Ghosts that stay in leave the level without danger: it still
    // plays to its end, so that is a warning, not a fault.
    const i16 exit = m.code(HouseExitX, HouseExitY);
    if (!reach.ghostsLeave)
        add(Severity::Warning, Topic::HouseExit, exitBlocked(exit), {{HouseExitX, HouseExitY}});
    else if (!reach.exitLeadsOn)
        add(Severity::Warning, Topic::HouseExit, exitDeadEnd(), {{HouseExitX, HouseExitY}});
    else
        add(Severity::Fine, Topic::HouseExit, exitOpen());
    // Out of the house: whether the ghosts can ever come to the runner, and
    // whether the way out leads back in.
    if (reach.ghostsLeave && reach.exitLeadsOn) {
        if (!reach.ghostsMeetRunner)
            add(Severity::Warning, Topic::GhostReach, ghostsApart(), reach.ghosts);
        if (!reach.houseLoop.empty())
            add(Severity::Warning, Topic::HouseLoop,
                exitLoops(reach.houseLoop.front().first, reach.houseLoop.front().second), reach.houseLoop);
    }

    // The ghosts are seen in the house only through the codes there; the
    // first one carries the centre's code out as its own look. A floor code
    // (2 or less) makes a ghost the runner can walk into, where the ghost
    // comes out and can meet it: when the ghost steps off, what it covered
    // comes back under the runner, whose leaving clears it, so a dot is lost
    // for the life. A dot's look is eaten as a dot first, which makes up for
    // it: the count is off, but the level can end.
    auto isGhost = [](i16 c) { return c == CellGhostRed || c == CellGhostBlue; };
    const i16 centre = m.code(HouseCentreX, HouseRow);
    if (reach.ghostsLeave && reach.exitLeadsOn && reach.ghostsMeetRunner && playerMayEnter(centre))
        add(centre == CellDot ? Severity::Warning : Severity::Fault, Topic::GhostCodes, centreFloorGhost(centre),
            {{HouseCentreX, HouseRow}});
    else if (!isGhost(centre))
        add(Severity::Warning, Topic::GhostCodes, centreNoGhost(centre), {{HouseCentreX, HouseRow}});
    std::vector<std::pair<int, int>> empty;
    std::string names;
    for (int x : {LeftWaitX, RightWaitX})
        if (!isGhost(m.code(x, HouseRow))) {
            names += (names.empty() ? "" : And) + cell(x, HouseRow);
            empty.push_back({x, HouseRow});
        }
    if (!empty.empty())
        add(Severity::Note, Topic::GhostCodes, waitingNoGhost(names), empty);
    if (m.code(HouseLeft, HouseTop) != CellGhostHouse)
        add(Severity::Note, Topic::HousePicture, houseElsewhere(), {{HouseLeft, HouseTop}});

    // The tunnel: its ends are open to the runner at codes of 2 or less.
    // Where a closed end leaves the runner for good is a trap above.
    const bool left = runnerOpen(m, TunnelLeftX, TunnelRow);
    const bool right = runnerOpen(m, TunnelRightX, TunnelRow);
    if (left && right)
        add(Severity::Fine, Topic::Tunnel, tunnelOpen());
    else if (!left && !right)
        add(Severity::Note, Topic::Tunnel, tunnelClosed(), {{TunnelLeftX, TunnelRow}, {TunnelRightX, TunnelRow}});
    else if (left)
        add(Severity::Note, Topic::Tunnel, tunnelRightClosed(), {{TunnelRightX, TunnelRow}, {TunnelLeftX, TunnelRow}});
    else
        add(Severity::Warning, Topic::Tunnel, tunnelLeftClosed(),
            {{TunnelLeftX, TunnelRow}, {TunnelRightX, TunnelRow}});

    // The start cell: the first tick clears it before the runner moves.
    const i16 start = m.code(PlayerStartX, PlayerStartY);
    if (start == CellDot)
        add(Severity::Warning, Topic::StartCell, startDot(), {{PlayerStartX, PlayerStartY}});
    else if (start < CellPlayerLeft || start > CellPlayerUp)
        add(Severity::Note, Topic::StartCell, startNoRunner(start), {{PlayerStartX, PlayerStartY}});

    // Field cells the file leaves alone keep what play left in them.
    std::vector<std::pair<int, int>> unset;
    for (int y = 0; y < FieldRows; ++y)
        for (int x = 0; x < FieldCols; ++x)
            if (!m.given(x, y))
                unset.push_back({x, y});
    if (!unset.empty())
        add(Severity::Warning, Topic::UnsetCells, unsetCells(static_cast<int>(unset.size())), unset);

    std::vector<std::pair<int, int>> bare;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            if (!hasSprite(m.code(x, y)) && m.code(x, y) != CellCovered)
                bare.push_back({x, y});
    if (!bare.empty())
        add(Severity::Note, Topic::NoSprite,
            noSprite(static_cast<int>(bare.size()), bare[0].first, bare[0].second,
                     m.code(bare[0].first, bare[0].second)),
            bare);

    // A covered cell is never painted: only a house picture over it shows there.
    std::array<bool, BoardCols * BoardRows> underHouse{};
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            if (m.code(x, y) == CellGhostHouse)
                for (int r = y; r < y + HouseHeight && r < BoardRows; ++r)
                    for (int c = x; c < x + HouseWidth && c < BoardCols; ++c)
                        underHouse[static_cast<std::size_t>(r * BoardCols + c)] = true;
    std::vector<std::pair<int, int>> lone, stray;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x) {
            const i16 c = m.code(x, y);
            if (c == CellCovered && !underHouse[static_cast<std::size_t>(y * BoardCols + x)])
                lone.push_back({x, y});
            const bool runner = c >= CellPlayerLeft && c <= CellPlayerUp;
            if ((runner && !(x == PlayerStartX && y == PlayerStartY)) || (isGhost(c) && !inHouse(x, y)))
                stray.push_back({x, y});
        }
    if (!lone.empty())
        add(Severity::Note, Topic::Uncovered, uncovered(static_cast<int>(lone.size())), lone);
    if (!stray.empty())
        add(Severity::Note, Topic::Strays, strays(static_cast<int>(stray.size())), stray);

    std::stable_sort(found.begin(), found.end(),
                     [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
    return found;
}

bool playable(const std::vector<Finding> &found)
{
    return std::none_of(found.begin(), found.end(), [](const Finding &f) { return f.severity == Severity::Fault; });
}

std::string report(const std::vector<Finding> &found)
{
    std::string out;
    for (const Finding &f : found) {
        switch (f.severity) {
        case Severity::Fault: out += texts::WeightFault; break;
        case Severity::Warning: out += texts::WeightWarning; break;
        case Severity::Note: out += texts::WeightNote; break;
        case Severity::Fine: out += texts::WeightFine; break;
        }
        out += ": ";
        out += f.text;
        out += '\n';
    }
    return out;
}

}  // namespace dotrun::editor

#include "MazeChecks.h"

#include <algorithm>
#include <deque>

#include "EditorTexts.h"

namespace dotrun::editor {

namespace {

bool runnerOpen(const Maze &m, int x, int y)
{
    return playerMayEnter(m.code(x, y));
}

}  // namespace

std::vector<std::pair<int, int>> runnerReach(const Maze &maze)
{
    // The first ghost leaves the house centre at the first tick when the
    // exit cell is open, and the centre is floor from then on. (The waiting
    // ghosts stay where they are at level 1, so their cells stay closed.)
    Maze m = maze;
    if (ghostMayMoveInHouse(m.code(HouseExitX, HouseExitY)))
        m.set(HouseCentreX, HouseRow, CellEmpty, m.given(HouseCentreX, HouseRow));

    // Cells where the runner stands after a tick. Its moves stay within
    // columns 0..20 and rows 0..16; only the tunnel leads elsewhere: from
    // (0, 6) heading left it wraps to column 21 and goes on to (20, 6) in the
    // same tick if that cell is open, or waits in column 21, from where it
    // may walk up and down that column and back left into column 20. From
    // (20, 6) heading right it wraps to (0, 6) only when that cell is open.
    std::array<bool, BoardCols * BoardRows> seen{};
    std::vector<std::pair<int, int>> out;
    std::deque<std::pair<int, int>> todo;
    auto visit = [&](int x, int y) {
        bool &s = seen[static_cast<std::size_t>(y * BoardCols + x)];
        if (!s) {
            s = true;
            out.push_back({x, y});
            todo.push_back({x, y});
        }
    };
    visit(PlayerStartX, PlayerStartY);
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop_front();
        if (x > 0 && runnerOpen(m, x - 1, y))
            visit(x - 1, y);
        if (x < TunnelRightX && runnerOpen(m, x + 1, y))
            visit(x + 1, y);
        if (y > 0 && runnerOpen(m, x, y - 1))
            visit(x, y - 1);
        if (y < FieldRows - 1 && runnerOpen(m, x, y + 1))
            visit(x, y + 1);
        // A wrap needs the runner to arrive heading out, from the cell
        // before the end.
        if (y == TunnelRow && x == TunnelLeftX && runnerOpen(m, TunnelLeftX + 1, y)) {
            if (runnerOpen(m, TunnelRightX, y))
                visit(TunnelRightX, y);
            else
                visit(FieldCols, y);
        }
        if (y == TunnelRow && x == TunnelRightX && runnerOpen(m, TunnelRightX - 1, y) && runnerOpen(m, TunnelLeftX, y))
            visit(TunnelLeftX, y);
    }
    return out;
}

int reachableDots(const Maze &m)
{
    int n = 0;
    for (const auto &[x, y] : runnerReach(m))
        if (m.code(x, y) == CellDot && !(x == PlayerStartX && y == PlayerStartY))
            ++n;
    return n;
}

std::vector<Finding> checkMaze(const Maze &m)
{
    using namespace texts;
    std::vector<Finding> found;
    auto add = [&](Severity s, Topic t, std::string text, std::vector<std::pair<int, int>> cells = {}) {
        found.push_back({s, t, std::move(text), std::move(cells)});
    };

    // The dots a level needs, and those the runner can never reach.
    const auto reach = runnerReach(m);
    std::array<bool, BoardCols * BoardRows> reached{};
    for (const auto &[x, y] : reach)
        reached[static_cast<std::size_t>(y * BoardCols + x)] = true;
    std::vector<std::pair<int, int>> eaten, missed;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x) {
            if (m.code(x, y) != CellDot || (x == PlayerStartX && y == PlayerStartY))
                continue;
            (reached[static_cast<std::size_t>(y * BoardCols + x)] ? eaten : missed).push_back({x, y});
        }
    const int dots = static_cast<int>(eaten.size());
    if (dots < DotsPerLevel)
        add(Severity::Fault, Topic::Dots, dotsTooFew(dots), missed);
    else if (dots == DotsPerLevel)
        add(Severity::Fine, Topic::Dots, dotsExact());
    else
        add(Severity::Note, Topic::Dots, dotsMore(dots));
    if (!missed.empty())
        add(Severity::Warning, Topic::UnreachedDots, dotsUnreached(static_cast<int>(missed.size())), missed);

    // The way out of the house: ghost 0 jumps from the centre to the exit
    // cell if it holds a code below 3, and must be able to step on from there.
    const i16 exit = m.code(HouseExitX, HouseExitY);
    if (!ghostMayMoveInHouse(exit)) {
        add(Severity::Fault, Topic::HouseExit, exitBlocked(exit), {{HouseExitX, HouseExitY}});
    } else {
        bool onward = false;
        for (const auto &[x, y] : {std::pair{HouseExitX - 1, HouseExitY}, std::pair{HouseExitX + 1, HouseExitY},
                                   std::pair{HouseExitX, HouseExitY - 1}, std::pair{HouseExitX, HouseExitY + 1}})
            onward = onward || ghostMayStep(m.code(x, y));
        if (onward)
            add(Severity::Fine, Topic::HouseExit, exitOpen());
        else
            add(Severity::Fault, Topic::HouseExit, exitDeadEnd(), {{HouseExitX, HouseExitY}});
    }

    // The ghosts are seen in the house only through the codes there; the
    // first one carries the centre's code out as its own look.
    auto isGhost = [](i16 c) { return c == CellGhostRed || c == CellGhostBlue; };
    if (!isGhost(m.code(HouseCentreX, HouseRow)))
        add(Severity::Warning, Topic::GhostCodes, centreNoGhost(m.code(HouseCentreX, HouseRow)),
            {{HouseCentreX, HouseRow}});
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
    const bool left = runnerOpen(m, TunnelLeftX, TunnelRow);
    const bool right = runnerOpen(m, TunnelRightX, TunnelRow);
    if (left && right)
        add(Severity::Fine, Topic::Tunnel, tunnelOpen());
    else if (!left && !right)
        add(Severity::Note, Topic::Tunnel, tunnelClosed(), {{TunnelLeftX, TunnelRow}, {TunnelRightX, TunnelRow}});
    else if (left)
        add(Severity::Fault, Topic::Tunnel, tunnelRightClosed(), {{TunnelRightX, TunnelRow}, {TunnelLeftX, TunnelRow}});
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
            if ((runner && !(x == PlayerStartX && y == PlayerStartY)) ||
                (isGhost(c) && !(y == HouseRow && x >= LeftWaitX && x <= RightWaitX)))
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

}  // namespace dotrun::editor

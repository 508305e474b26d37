#include "MazeReach.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>

namespace dotrun::editor {

namespace {

constexpr int Cells = BoardCols * BoardRows;
constexpr int Directions = 4;
constexpr int States = Cells * Directions * 2;
using CellSet = std::bitset<Cells>;

constexpr int cellIndex(int x, int y)
{
    return y * BoardCols + x;
}
constexpr Cell cellAt(int i)
{
    return {i % BoardCols, i / BoardCols};
}

// A state between two ticks: the runner's cell and direction, and whether
// it has stood in (21, 6), which its leaving has cleared.
constexpr int stateIndex(int x, int y, i16 dir, bool cleared)
{
    return (cellIndex(x, y) * Directions + (dir - DirLeft)) * 2 + (cleared ? 1 : 0);
}
constexpr int stateCell(int s)
{
    return s / (Directions * 2);
}
constexpr i16 stateDir(int s)
{
    return static_cast<i16>(DirLeft + s / 2 % Directions);
}
constexpr bool stateCleared(int s)
{
    return s % 2 != 0;
}

constexpr std::array<Cell, 3> HouseCells{{{HouseCentreX, HouseRow}, {LeftWaitX, HouseRow}, {RightWaitX, HouseRow}}};

// Whether a ghost on the exit cell can step on from it, to some side.
bool exitLeadsOn(const Board &b)
{
    bool onward = false;
    for (const auto &[x, y] : {std::pair{HouseExitX - 1, HouseExitY}, std::pair{HouseExitX + 1, HouseExitY},
                               std::pair{HouseExitX, HouseExitY - 1}, std::pair{HouseExitX, HouseExitY + 1}})
        onward = onward || ghostMayStep(b(x, y));
    return onward;
}

// The board the runner meets at a level where ghosts 0 to lastGhost move:
// the house rules played through for them, each ghost that reaches the exit
// cell stepping out of the way (it puts back what it covered there), and its
// start cell floor once it has left it. A ghost that can never leave stays
// where the rules leave it: its cell is closed to the runner (closed by its
// code, or open and deadly: the runner that steps in is caught).
struct LevelBoard {
    Board board;
    std::vector<Cell> parked;
};

LevelBoard levelBoard(const Maze &m, int lastGhost)
{
    LevelBoard out;
    Board &b = out.board;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            b(x, y) = m.code(x, y);
    b(PlayerStartX, PlayerStartY) = CellEmpty;
    const bool leadsOn = exitLeadsOn(b);
    std::array<Cell, 3> at = HouseCells;
    std::array<bool, 3> gone{};
    // Each round is one tick of the house rules; three ghosts are out (or
    // for good in) after a few.
    for (int round = 0; round < 8; ++round)
        for (int i = 0; i <= lastGhost; ++i) {
            auto &[x, y] = at[static_cast<std::size_t>(i)];
            if (gone[static_cast<std::size_t>(i)])
                continue;
            if (y == HouseRow && (x == LeftWaitX || x == RightWaitX)) {
                if (ghostMayMoveInHouse(b(HouseCentreX, HouseRow))) {
                    b(HouseCentreX, HouseRow) = CellGhostRed;
                    b(x, y) = CellEmpty;
                    x = HouseCentreX;
                }
            } else if (y == HouseRow && x == HouseCentreX) {
                if (ghostMayMoveInHouse(b(HouseExitX, HouseExitY))) {
                    const i16 under = b(HouseExitX, HouseExitY);
                    b(HouseExitX, HouseExitY) = b(HouseCentreX, HouseRow);
                    b(HouseCentreX, HouseRow) = CellEmpty;
                    y = HouseExitY;
                    if (leadsOn) {
                        b(HouseExitX, HouseExitY) = under;
                        gone[static_cast<std::size_t>(i)] = true;
                    }
                }
            }
        }
    for (int i = 0; i <= lastGhost; ++i)
        if (!gone[static_cast<std::size_t>(i)]) {
            const auto [x, y] = at[static_cast<std::size_t>(i)];
            b(x, y) = CellGhostRed;
            out.parked.push_back({x, y});
        }
    return out;
}

struct GhostReach {
    bool leave = false;
    CellSet cells;
    std::vector<Cell> order;
    std::vector<Cell> loop;
};

// The cells the ghosts can reach from the exit cell by ordinary steps, every
// step their rules allow under some course of the game, on the board of the
// levels where all three move (every ghost out of the house). A step into a house cell
// hands the ghost back to the house rules, which take it out by the exit.
GhostReach ghostReach(const Board &b, const Maze &m)
{
    GhostReach g;
    g.leave = ghostMayMoveInHouse(m.code(HouseExitX, HouseExitY));
    if (!g.leave)
        return g;
    std::deque<Cell> todo;
    auto visit = [&](int x, int y) {
        if (!g.cells.test(static_cast<std::size_t>(cellIndex(x, y)))) {
            g.cells.set(static_cast<std::size_t>(cellIndex(x, y)));
            g.order.push_back({x, y});
            todo.push_back({x, y});
        }
    };
    visit(HouseExitX, HouseExitY);
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop_front();
        const std::array<std::pair<bool, Cell>, 4> steps{{
            {roomUp(y), {x, y - 1}},
            {roomDown(y), {x, y + 1}},
            {roomLeft(x), {x - 1, y}},
            {roomRight(x), {x + 1, y}},
        }};
        for (const auto &[room, to] : steps) {
            if (!room || !ghostMayStep(b(to.first, to.second)))
                continue;
            if (inHouse(to.first, to.second)) {
                if (g.loop.empty())
                    g.loop = {{x, y}, to};
                continue;
            }
            visit(to.first, to.second);
        }
    }
    return g;
}

// The runner's moves from every state: the ones it makes by its own choice
// of direction, and the ones it makes when a ghost stands in its way.
struct RunnerGraph {
    std::vector<std::vector<int>> own = std::vector<std::vector<int>>(States);
    std::vector<std::vector<int>> blocked = std::vector<std::vector<int>>(States);
};

void addEdge(std::vector<int> &edges, int to)
{
    if (std::find(edges.begin(), edges.end(), to) == edges.end())
        edges.push_back(to);
}

// The states where a tick leaves the runner that starts in state s.
void movesFrom(int s, const Board &b, const CellSet &ghostCells, RunnerGraph &g)
{
    const auto [x, y] = cellAt(stateCell(s));
    const i16 dir = stateDir(s);
    // (21, 6) holds what the maze gives there until the runner has stood in
    // it; the cell it leaves is floor.
    const bool waitCellClosed = !playerMayEnter(b(TunnelWaitX, TunnelRow));
    const bool cleared = stateCleared(s);

    // The cells a ghost may stand on that the move can read.
    std::vector<int> ghostly;
    auto candidate = [&](int cx, int cy) {
        if (inField(cx, cy) && ghostCells.test(static_cast<std::size_t>(cellIndex(cx, cy))))
            ghostly.push_back(cellIndex(cx, cy));
    };
    candidate(x - 1, y);
    candidate(x + 1, y);
    candidate(x, y - 1);
    candidate(x, y + 1);
    candidate(TunnelLeftX, TunnelRow);
    candidate(TunnelRightX, TunnelRow);
    std::sort(ghostly.begin(), ghostly.end());
    ghostly.erase(std::unique(ghostly.begin(), ghostly.end()), ghostly.end());

    const unsigned masks = 1u << ghostly.size();
    for (unsigned mask = 0; mask < masks; ++mask) {
        auto codeAt = [&](int cx, int cy) -> i16 {
            const int i = cellIndex(cx, cy);
            for (std::size_t k = 0; k < ghostly.size(); ++k)
                if ((mask >> k & 1u) && ghostly[k] == i)
                    return CellGhostRed;
            if (cleared && cx == TunnelWaitX && cy == TunnelRow)
                return CellEmpty;
            return b(cx, cy);
        };
        for (i16 wanted = DirLeft; wanted <= DirUp; ++wanted) {
            PlayerPlace p{x, y, dir, wanted};
            movePlayer(p, codeAt);
            // A tick always ends on the board (the wrap to column -1 is
            // made only when the move goes on to column 0).
            if (!Board::inside(p.x, p.y))
                continue;
            const bool nowCleared = cleared || (waitCellClosed && p.x == TunnelWaitX && p.y == TunnelRow);
            const int to = stateIndex(p.x, p.y, p.dir, nowCleared);
            addEdge(mask == 0 ? g.own[static_cast<std::size_t>(s)] : g.blocked[static_cast<std::size_t>(s)], to);
        }
    }
}

// The strongly connected parts of the runner's own moves among the given
// states (Tarjan's algorithm, without recursion), numbered so that a part
// only leads to parts of lower numbers.
struct Parts {
    std::array<int, States> of{};
    int count = 0;
};

Parts strongParts(const RunnerGraph &g, const std::vector<int> &states)
{
    Parts parts;
    parts.of.fill(-1);
    std::array<int, States> index{}, low{};
    index.fill(-1);
    std::array<bool, States> onStack{};
    std::vector<int> stack;
    int next = 0;
    struct Frame {
        int state;
        std::size_t edge;
    };
    for (int root : states) {
        if (index[static_cast<std::size_t>(root)] >= 0)
            continue;
        std::vector<Frame> calls{{root, 0}};
        index[static_cast<std::size_t>(root)] = low[static_cast<std::size_t>(root)] = next++;
        stack.push_back(root);
        onStack[static_cast<std::size_t>(root)] = true;
        while (!calls.empty()) {
            Frame &f = calls.back();
            const auto v = static_cast<std::size_t>(f.state);
            const auto &edges = g.own[v];
            if (f.edge < edges.size()) {
                const auto w = static_cast<std::size_t>(edges[f.edge++]);
                if (index[w] < 0) {
                    index[w] = low[w] = next++;
                    stack.push_back(static_cast<int>(w));
                    onStack[w] = true;
                    calls.push_back({static_cast<int>(w), 0});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            if (low[v] == index[v]) {
                int w = -1;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[static_cast<std::size_t>(w)] = false;
                    parts.of[static_cast<std::size_t>(w)] = parts.count;
                } while (w != f.state);
                ++parts.count;
            }
            const int done = f.state;
            calls.pop_back();
            if (!calls.empty()) {
                const auto u = static_cast<std::size_t>(calls.back().state);
                low[u] = std::min(low[u], low[static_cast<std::size_t>(done)]);
            }
        }
    }
    return parts;
}

// States reachable from the start, by the runner's own moves, or also with
// the ghosts' help; in the order of a breadth-first search.
std::vector<int> reachable(const RunnerGraph &g, bool withGhosts)
{
    std::vector<bool> seen(States, false);
    std::vector<int> order;
    for (i16 dir : {DirLeft, DirRight}) {
        const int s = stateIndex(PlayerStartX, PlayerStartY, dir, false);
        if (!seen[static_cast<std::size_t>(s)]) {
            seen[static_cast<std::size_t>(s)] = true;
            order.push_back(s);
        }
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto v = static_cast<std::size_t>(order[i]);
        for (const auto *edges : {&g.own[v], withGhosts ? &g.blocked[v] : nullptr}) {
            if (!edges)
                continue;
            for (int w : *edges)
                if (!seen[static_cast<std::size_t>(w)]) {
                    seen[static_cast<std::size_t>(w)] = true;
                    order.push_back(w);
                }
        }
    }
    return order;
}

struct RunnerReach {
    std::vector<Cell> cells;  // by its own moves, in search order
    std::vector<Trap> traps;
};

RunnerReach runnerReach(const Board &b, const CellSet &ghostCells)
{
    RunnerGraph g;
    // Only states a tick can leave the runner in are searched; movesFrom
    // fills the edges of those met.
    std::vector<bool> built(States, false);
    std::deque<int> todo;
    auto build = [&](int s) {
        if (!built[static_cast<std::size_t>(s)]) {
            built[static_cast<std::size_t>(s)] = true;
            todo.push_back(s);
        }
    };
    build(stateIndex(PlayerStartX, PlayerStartY, DirLeft, false));
    build(stateIndex(PlayerStartX, PlayerStartY, DirRight, false));
    while (!todo.empty()) {
        const int s = todo.front();
        todo.pop_front();
        movesFrom(s, b, ghostCells, g);
        for (int w : g.own[static_cast<std::size_t>(s)])
            build(w);
        for (int w : g.blocked[static_cast<std::size_t>(s)])
            build(w);
    }

    RunnerReach r;
    CellSet own;
    std::vector<bool> ownState(States, false);
    for (int s : reachable(g, false)) {
        ownState[static_cast<std::size_t>(s)] = true;
        const auto c = static_cast<std::size_t>(stateCell(s));
        if (!own.test(c)) {
            own.set(c);
            r.cells.push_back(cellAt(stateCell(s)));
        }
    }

    // Which cells each part can still reach by the runner's own moves: a
    // part leads only to parts of lower numbers, so those are done first.
    const std::vector<int> all = reachable(g, true);
    const Parts parts = strongParts(g, all);
    std::vector<CellSet> leadsTo(static_cast<std::size_t>(parts.count));
    std::vector<std::vector<int>> members(static_cast<std::size_t>(parts.count));
    for (int s : all)
        members[static_cast<std::size_t>(parts.of[static_cast<std::size_t>(s)])].push_back(s);
    std::vector<bool> sink(static_cast<std::size_t>(parts.count), true);
    for (int p = 0; p < parts.count; ++p) {
        CellSet &cells = leadsTo[static_cast<std::size_t>(p)];
        for (int s : members[static_cast<std::size_t>(p)]) {
            cells.set(static_cast<std::size_t>(stateCell(s)));
            for (int w : g.own[static_cast<std::size_t>(s)]) {
                const int q = parts.of[static_cast<std::size_t>(w)];
                if (q != p) {
                    cells |= leadsTo[static_cast<std::size_t>(q)];
                    sink[static_cast<std::size_t>(p)] = false;
                }
            }
        }
    }

    // A trap is a part with no way on that does not reach all the runner's
    // cells: its cells in the order the search met them, then the cells of
    // the states that lead to it and are caught too (its way in).
    auto caught = [&](int s) {
        const auto p = static_cast<std::size_t>(parts.of[static_cast<std::size_t>(s)]);
        return (leadsTo[p] & own) != own;
    };
    std::vector<std::vector<int>> into(States);
    for (int s : all)
        for (int w : g.own[static_cast<std::size_t>(s)])
            into[static_cast<std::size_t>(w)].push_back(s);
    std::vector<bool> reported(static_cast<std::size_t>(parts.count), false);
    for (int s : all) {
        const auto p = static_cast<std::size_t>(parts.of[static_cast<std::size_t>(s)]);
        if (!sink[p] || reported[p] || !caught(s))
            continue;
        reported[p] = true;
        std::vector<bool> leads(States, false);
        std::vector<int> back;
        for (int w : members[p]) {
            leads[static_cast<std::size_t>(w)] = true;
            back.push_back(w);
        }
        for (std::size_t i = 0; i < back.size(); ++i)
            for (int v : into[static_cast<std::size_t>(back[i])])
                if (!leads[static_cast<std::size_t>(v)] && caught(v)) {
                    leads[static_cast<std::size_t>(v)] = true;
                    back.push_back(v);
                }
        Trap t;
        CellSet listed;
        for (bool inPart : {true, false})
            for (int w : all) {
                const bool member = parts.of[static_cast<std::size_t>(w)] == static_cast<int>(p);
                const auto c = static_cast<std::size_t>(stateCell(w));
                if (member == inPart && leads[static_cast<std::size_t>(w)] && !listed.test(c)) {
                    listed.set(c);
                    t.cells.push_back(cellAt(stateCell(w)));
                }
            }
        t.size = static_cast<int>(std::count_if(members[p].begin(), members[p].end(), [&](int w) {
            return std::none_of(members[p].begin(), members[p].end(),
                                [&](int v) { return v < w && stateCell(v) == stateCell(w); });
        }));
        t.at = t.cells.front();
        t.needsGhost = true;
        for (int w : all)
            if (leads[static_cast<std::size_t>(w)] && ownState[static_cast<std::size_t>(w)])
                t.needsGhost = false;
        r.traps.push_back(std::move(t));
    }
    return r;
}

}  // namespace

MazeReach analyseReach(const Maze &m)
{
    MazeReach out;
    const std::array<LevelBoard, 3> boards{levelBoard(m, 0), levelBoard(m, 1), levelBoard(m, 2)};
    const GhostReach ghosts = ghostReach(boards[2].board, m);
    out.ghostsLeave = ghosts.leave;
    out.exitLeadsOn = exitLeadsOn(boards[2].board);
    out.ghosts = ghosts.order;
    out.houseLoop = ghosts.loop;

    for (std::size_t k = 0; k < boards.size(); ++k) {
        const Board &b = boards[k].board;
        LevelReach level;
        level.level = static_cast<int>(k) + 1;
        level.parked = boards[k].parked;
        // A board the same as an earlier level's plays the same.
        const auto same = std::find_if(out.levels.begin(), out.levels.end(), [&](const LevelReach &l) {
            return boards[static_cast<std::size_t>(l.level - 1)].board == b;
        });
        if (same != out.levels.end()) {
            level.runner = same->runner;
            level.traps = same->traps;
        } else {
            RunnerReach r = runnerReach(b, ghosts.cells);
            level.runner = std::move(r.cells);
            level.traps = std::move(r.traps);
        }
        CellSet reached;
        for (const auto &[x, y] : level.runner)
            reached.set(static_cast<std::size_t>(cellIndex(x, y)));
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x) {
                if (m.code(x, y) != CellDot || (x == PlayerStartX && y == PlayerStartY))
                    continue;
                if (b(x, y) != CellDot) {
                    level.erased.push_back({x, y});
                    level.missed.push_back({x, y});
                } else {
                    (reached.test(static_cast<std::size_t>(cellIndex(x, y))) ? level.eatable : level.missed)
                        .push_back({x, y});
                }
            }
        out.levels.push_back(std::move(level));
    }

    const LevelReach &first = out.levels.front();
    out.runner = first.runner;
    out.eatable = first.eatable;
    out.missed = first.missed;
    out.traps = first.traps;
    for (const auto &[x, y] : out.runner)
        if (ghosts.cells.test(static_cast<std::size_t>(cellIndex(x, y))))
            out.ghostsMeetRunner = true;
    return out;
}

}  // namespace dotrun::editor

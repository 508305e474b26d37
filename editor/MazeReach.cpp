#include "MazeReach.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>

namespace dotrun::editor {

namespace {

constexpr int Cells = BoardCols * BoardRows;
constexpr int Directions = 4;
constexpr int States = Cells * Directions;
using CellSet = std::bitset<Cells>;

constexpr int cellIndex(int x, int y)
{
    return y * BoardCols + x;
}
constexpr Cell cellAt(int i)
{
    return {i % BoardCols, i / BoardCols};
}

// A state between two ticks: the runner's cell and direction.
constexpr int stateIndex(int x, int y, i16 dir)
{
    return cellIndex(x, y) * Directions + (dir - DirLeft);
}
constexpr int stateCell(int s)
{
    return s / Directions;
}
constexpr i16 stateDir(int s)
{
    return static_cast<i16>(DirLeft + s % Directions);
}

// The board as the runner meets it at level 1: its start cell is floor once
// it has left it, and the house centre is floor once ghost 0 has left it for
// the exit. From level 2 on the waiting ghosts follow and leave their cells
// as floor too.
Board runnerBoard(const Maze &m, bool laterLevels)
{
    Board b;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            b(x, y) = m.code(x, y);
    b(PlayerStartX, PlayerStartY) = CellEmpty;
    if (ghostMayMoveInHouse(m.code(HouseExitX, HouseExitY))) {
        b(HouseCentreX, HouseRow) = CellEmpty;
        if (laterLevels) {
            b(LeftWaitX, HouseRow) = CellEmpty;
            b(RightWaitX, HouseRow) = CellEmpty;
        }
    }
    return b;
}

struct GhostReach {
    bool leave = false;
    CellSet cells;
    std::vector<Cell> order;
    std::vector<Cell> loop;
};

// The cells the ghosts can reach from the exit cell by ordinary steps, every
// step their rules allow under some course of the game, on the board of the
// later levels (every ghost out of the house). A step into a house cell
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
    std::array<std::vector<int>, States> own;
    std::array<std::vector<int>, States> blocked;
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
            return b(cx, cy);
        };
        for (i16 wanted = DirLeft; wanted <= DirUp; ++wanted) {
            PlayerPlace p{x, y, dir, wanted};
            movePlayer(p, codeAt);
            // A tick always ends on the board (the wrap to column -1 is
            // made only when the move goes on to column 0).
            if (!Board::inside(p.x, p.y))
                continue;
            const int to = stateIndex(p.x, p.y, p.dir);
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
        const int s = stateIndex(PlayerStartX, PlayerStartY, dir);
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
    build(stateIndex(PlayerStartX, PlayerStartY, DirLeft));
    build(stateIndex(PlayerStartX, PlayerStartY, DirRight));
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
    for (int s : reachable(g, false)) {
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
    std::array<std::vector<int>, States> into;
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
        r.traps.push_back(std::move(t));
    }
    return r;
}

}  // namespace

MazeReach analyseReach(const Maze &m)
{
    MazeReach out;
    const Board first = runnerBoard(m, false);
    const Board later = runnerBoard(m, true);
    const GhostReach ghosts = ghostReach(later, m);
    out.ghostsLeave = ghosts.leave;
    out.ghosts = ghosts.order;
    out.houseLoop = ghosts.loop;

    const RunnerReach level1 = runnerReach(first, ghosts.cells);
    out.runner = level1.cells;
    out.traps = level1.traps;
    // From level 2 on the house's waiting cells are floor too; a trap that
    // opens there counts as well.
    if (later.cells() != first.cells())
        for (Trap &t : runnerReach(later, ghosts.cells).traps)
            if (std::none_of(out.traps.begin(), out.traps.end(), [&](const Trap &u) { return u.at == t.at; }))
                out.traps.push_back(std::move(t));

    CellSet reached;
    for (const auto &[x, y] : out.runner) {
        reached.set(static_cast<std::size_t>(cellIndex(x, y)));
        if (ghosts.cells.test(static_cast<std::size_t>(cellIndex(x, y))))
            out.ghostsMeetRunner = true;
    }
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x) {
            if (m.code(x, y) != CellDot || (x == PlayerStartX && y == PlayerStartY))
                continue;
            const bool eatable = reached.test(static_cast<std::size_t>(cellIndex(x, y))) && first(x, y) == CellDot;
            (eatable ? out.eatable : out.missed).push_back({x, y});
        }
    return out;
}

}  // namespace dotrun::editor

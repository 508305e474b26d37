/*
 * Turns level text, files and raw bytes into mazes and back, works out the changes a drawing tool
 * makes, and keeps the undo history. A tool function leaves the maze it is given alone: it draws
 * on a Builder's copy and returns the cells that differ as an Edit. MazeDocument::apply then plays
 * that Edit onto its own maze and records it for undo. An Edit carries the old values of its
 * cells, so it has to be applied to the maze it was worked out from.
 */
#include "MazeModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EditorTexts.h"
#include "LevelSave.h"

namespace dotrun::editor {

namespace {

// Two reads of the same text into boards of different contents: a cell the
// text gives holds the same value in both, a cell it leaves alone differs.
template <typename Read>
Maze readTwice(Read read, LevelResult *result)
{
    Board zeros;
    Board ones;
    ones.fill(1);
    // Both reads must see the same input. A cell the text gives as 0 reads 0 and 0 and counts as
    // given; a cell it leaves out stays 0 and 1 and does not. One read alone could not tell these
    // apart.
    const LevelResult first = read(zeros);
    read(ones);
    Maze m;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            m.set(x, y, zeros(x, y), zeros(x, y) == ones(x, y));
    if (result)
        *result = first;
    return m;
}

bool isHorizontalWall(i16 c)
{
    return c == CellEndLeft || c == CellEndRight || c == CellWallHorizontal;
}
bool isVerticalWall(i16 c)
{
    return c == CellEndTop || c == CellEndBottom || c == CellWallVertical;
}

// Collects changes against a working copy, so that later steps of one edit
// see the earlier ones; a cell changed twice keeps one entry.
class Builder {
public:
    explicit Builder(const Maze &m) : original_(m), work_(m) {}

    i16 code(int x, int y) const { return work_.code(x, y); }
    // Drops a cell off the board without a word, while code() throws BoardFault there. Every write
    // marks the cell given, so writing the code a cell already has can still be a change.
    void write(int x, int y, i16 value)
    {
        if (!Board::inside(x, y))
            return;
        work_.set(x, y, value, true);
    }
    const Maze &work() const { return work_; }

    Edit edit() const
    {
        // Compares the final state with the start, so a cell changed and then changed back leaves
        // no entry, and a cell whose given flag alone differs does get one.
        Edit e;
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x)
                if (original_.code(x, y) != work_.code(x, y) || original_.given(x, y) != work_.given(x, y))
                    e.push_back(
                        {x, y, original_.code(x, y), work_.code(x, y), original_.given(x, y), work_.given(x, y)});
        return e;
    }

    // Writes a code over a cell and keeps the shapes around it whole: the
    // ghost house goes as a whole when its top-left cell is overwritten, and
    // a wall bar that loses a cell is closed by caps on both sides of it.
    void overwrite(int x, int y, i16 value)
    {
        const i16 old = work_.code(x, y);
        // The same code again only marks the cell given. Without this way out, repainting the
        // corner of a ghost house would clear the house's covered cells.
        if (old == value) {
            write(x, y, value);
            return;
        }
        // Must come before the write below, since the removal turns this very cell into floor and
        // would wipe the new code.
        if (old == CellGhostHouse)
            removeHouseAt(x, y);
        write(x, y, value);
        // With a bar in x 3 to 7, overwriting x = 5 turns x = 4 into a right cap and x = 6 into a
        // left cap. Only middle pieces are turned into caps: overwriting x = 4 leaves the left cap
        // at x = 3 as it is.
        if (isHorizontalWall(old) && !isHorizontalWall(value)) {
            if (x > 0 && code(x - 1, y) == CellWallHorizontal)
                write(x - 1, y, CellEndRight);
            if (x + 1 < BoardCols && code(x + 1, y) == CellWallHorizontal)
                write(x + 1, y, CellEndLeft);
        }
        if (isVerticalWall(old) && !isVerticalWall(value)) {
            if (y > 0 && code(x, y - 1) == CellWallVertical)
                write(x, y - 1, CellEndBottom);
            if (y + 1 < BoardRows && code(x, y + 1) == CellWallVertical)
                write(x, y + 1, CellEndTop);
        }
    }

    // The house picture from (x, y): its covered cells become floor.
    void removeHouseAt(int x, int y)
    {
        // Clipped at the board's edge. Only covered cells are cleared, so ghosts or other codes
        // standing inside the picture stay.
        for (int r = y; r < y + HouseHeight && r < BoardRows; ++r)
            for (int c = x; c < x + HouseWidth && c < BoardCols; ++c)
                if (work_.code(c, r) == CellCovered)
                    write(c, r, CellEmpty);
        write(x, y, CellEmpty);
    }

private:
    // Held by reference: the maze must outlive the Builder and stay unchanged until edit() has
    // compared against it.
    const Maze &original_;
    Maze work_;
};

constexpr bool isStart(int x, int y)
{
    return x == PlayerStartX && y == PlayerStartY;
}

}  // namespace

Maze Maze::fromText(const std::string &text, LevelResult *result, char separator)
{
    return readTwice([&](Board &b) { return readLevel(text, b, separator); }, result);
}

Maze Maze::fromFile(const std::string &path, LevelResult *result, char separator)
{
    return readTwice([&](Board &b) { return readLevelFile(path, b, separator); }, result);
}

Maze Maze::fromBytes(const std::string &bytes, LevelResult *result, char separator)
{
    return readTwice([&](Board &b) { return readLevelBytes(bytes, b, separator); }, result);
}

OpenedMaze openMaze(const std::string &path, char separator)
{
    OpenedMaze out;
    const LevelOpenCheck check = checkLevelFileToOpen(path);
    out.target = check.target;
    switch (check.kind) {
    case LevelOpenCheck::Fine: break;
    case LevelOpenCheck::Missing: out.refused = dotrun::texts::pathReason(path, ENOENT); break;
    case LevelOpenCheck::Dangling:
        // Names the link's target, since that is what is missing; the link itself exists.
        out.refused = dotrun::texts::pathReason(check.target, ENOENT);
        out.dangling = true;
        break;
    case LevelOpenCheck::LinkLoop: out.refused = texts::LinkLoop; break;
    case LevelOpenCheck::Directory: out.refused = dotrun::texts::ErrIsDirectory; break;
    case LevelOpenCheck::Device: out.refused = texts::DeviceNotMaze; break;
    case LevelOpenCheck::NotRegular: out.refused = texts::NotAFileNotMaze; break;
    case LevelOpenCheck::Unreadable: out.refused = dotrun::texts::pathReason(check.target, check.error); break;
    case LevelOpenCheck::TooLarge: out.refused = texts::levelTooLarge(check.size, MaxOpenedLevelBytes); break;
    }
    // Faults in the level's content do not set refused: they are in out.read, and the maze then
    // holds the cells read before the fault.
    if (out.refused.empty())
        out.maze = Maze::fromFile(path, &out.read, separator);
    return out;
}

OpenedMaze readMazeFrom(int fd, char separator)
{
    OpenedMaze out;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.refused = dotrun::texts::systemReason(errno);
            return out;
        }
        if (n == 0)
            break;
        // The limit is checked after each piece, so at most one buffer beyond it is held in
        // memory; input of exactly the limit is accepted.
        bytes.append(buffer, static_cast<std::size_t>(n));
        // More than any level file: refused without reading on to the end.
        if (bytes.size() > static_cast<std::size_t>(MaxOpenedLevelBytes)) {
            out.refused = texts::inputTooLarge(MaxOpenedLevelBytes);
            return out;
        }
    }
    out.maze = Maze::fromBytes(bytes, &out.read, separator);
    return out;
}

std::string Maze::toText() const
{
    std::string out;
    out.reserve(BoardCols * BoardRows * 4);
    auto cell = [&](int x, int y) {
        out += std::to_string(code(x, y));
        out += '|';
    };
    for (int y = 0; y < FieldRows; ++y) {
        for (int x = 0; x < FieldCols; ++x)
            cell(x, y);
        if (given(FieldCols, y))
            cell(FieldCols, y);
        out += "\r\n";
    }
    // A line cannot skip cells, so with only x = 0 and x = 5 given in this row, cells 0 to 5 are
    // all written. With none given the line is left out.
    int last = -1;
    for (int x = 0; x < BoardCols; ++x)
        if (given(x, FieldRows))
            last = x;
    if (last >= 0) {
        for (int x = 0; x <= last; ++x)
            cell(x, FieldRows);
        out += "\r\n";
    }
    return out;
}

Maze Maze::asSaved() const
{
    Maze m = *this;
    // These flags must follow the same rule as toText: a change to which cells are written there
    // needs the same change here. Column 21 keeps its flags in the field rows.
    for (int y = 0; y < FieldRows; ++y)
        for (int x = 0; x < FieldCols; ++x)
            m.given_[index(x, y)] = true;
    int last = -1;
    for (int x = 0; x < BoardCols; ++x)
        if (given(x, FieldRows))
            last = x;
    for (int x = 0; x <= last; ++x)
        m.given_[index(x, FieldRows)] = true;
    return m;
}

Maze Maze::emptyWithFrame()
{
    Maze m;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            m.set(x, y, CellEmpty);
    // The side walls: bars in columns 0 and 20, open at the tunnel; column
    // 21 repeats column 20, so that a runner waiting beyond the left end of
    // the tunnel finds the same walls there.
    for (int x : {0, FieldCols - 1, FieldCols}) {
        // With the tunnel on row 6, the upper bar has caps in rows 0 and 5 and pieces in 1 to 4;
        // the lower one has caps in rows 7 and 16 and pieces in 8 to 15.
        m.set(x, 0, CellEndTop);
        for (int y = 1; y < TunnelRow - 1; ++y)
            m.set(x, y, CellWallVertical);
        m.set(x, TunnelRow - 1, CellEndBottom);
        m.set(x, TunnelRow + 1, CellEndTop);
        for (int y = TunnelRow + 2; y < FieldRows - 1; ++y)
            m.set(x, y, CellWallVertical);
        m.set(x, FieldRows - 1, CellEndBottom);
    }
    m.set(PlayerStartX, PlayerStartY, CellPlayerRight);
    return m;
}

namespace edits {

Edit paint(const Maze &m, int x, int y, i16 code)
{
    if (!Board::inside(x, y))
        return {};
    Builder b(m);
    b.overwrite(x, y, code);
    return b.edit();
}

Edit raw(const Maze &m, int x, int y, i16 code)
{
    if (!Board::inside(x, y))
        return {};
    Builder b(m);
    // Goes past overwrite on purpose of the raw tool: neighbouring bars and houses are left as
    // they are, even if this breaks them.
    b.write(x, y, code);
    return b.edit();
}

Edit bar(const Maze &m, int x0, int y0, int x1, int y1)
{
    if (!Board::inside(x0, y0))
        return {};
    // Only the far end is clamped, so a drag that leaves the board draws up to its edge.
    x1 = std::clamp(x1, 0, BoardCols - 1);
    y1 = std::clamp(y1, 0, BoardRows - 1);
    // A tie goes across: a drag from (5, 5) to (8, 8) gives a horizontal bar on row 5, x 5 to 8.
    const bool across = std::abs(x1 - x0) >= std::abs(y1 - y0);
    const int a = across ? std::min(x0, x1) : std::min(y0, y1);
    const int z = across ? std::max(x0, x1) : std::max(y0, y1);
    if (z == a)
        return {};
    Builder b(m);
    auto at = [&](int k) { return across ? std::pair{k, y0} : std::pair{x0, k}; };
    const i16 first = across ? CellEndLeft : CellEndTop;
    const i16 last = across ? CellEndRight : CellEndBottom;
    const i16 piece = across ? CellWallHorizontal : CellWallVertical;
    for (int k = a; k <= z; ++k) {
        const auto [x, y] = at(k);
        b.overwrite(x, y, k == a ? first : k == z ? last : piece);
    }
    // Joins a bar of the same direction that ends against this one.
    auto sameDirection = [&](i16 c) { return across ? isHorizontalWall(c) : isVerticalWall(c); };
    // A new bar in 5 to 8 beside an old one in 2 to 4: the old end cap at 4 and the new start cap
    // at 5 both become middle pieces, giving one bar from 2 to 8. If cell 4 holds an opening cap
    // or a middle piece, it keeps its code and only the new bar's end opens.
    if (a > 0) {
        const auto [x, y] = at(a - 1);
        if (sameDirection(b.code(x, y))) {
            if (b.code(x, y) == last)
                b.write(x, y, piece);
            const auto [sx, sy] = at(a);
            b.write(sx, sy, piece);
        }
    }
    if (z + 1 < (across ? BoardCols : BoardRows)) {
        const auto [x, y] = at(z + 1);
        if (sameDirection(b.code(x, y))) {
            if (b.code(x, y) == first)
                b.write(x, y, piece);
            const auto [ex, ey] = at(z);
            b.write(ex, ey, piece);
        }
    }
    return b.edit();
}

Edit house(const Maze &m, int x, int y)
{
    if (x < 0 || y < 0 || x + HouseWidth > BoardCols || y + HouseHeight > BoardRows)
        return {};
    Builder b(m);
    // Done before the new picture is drawn, because removing an overlapping house afterwards would
    // clear covered cells of the new one. A house already at (x, y) is spared.
    for (int r = 0; r < BoardRows; ++r)
        for (int c = 0; c < BoardCols; ++c)
            if (b.code(c, r) == CellGhostHouse && !(c == x && r == y))
                b.removeHouseAt(c, r);
    const bool home = x == HouseLeft && y == HouseTop;
    for (int r = y; r < y + HouseHeight; ++r)
        for (int c = x; c < x + HouseWidth; ++c) {
            if (c == x && r == y) {
                b.overwrite(c, r, CellGhostHouse);
                continue;
            }
            // Only at its home position does the house get ghosts. A red or blue ghost already in
            // one of these cells stays, whichever of the two it is.
            if (home && r == HouseRow && c >= LeftWaitX && c <= RightWaitX) {
                const i16 now = b.code(c, r);
                if (now != CellGhostRed && now != CellGhostBlue)
                    b.overwrite(c, r, c == HouseCentreX ? CellGhostRed : CellGhostBlue);
                continue;
            }
            b.overwrite(c, r, CellCovered);
        }
    return b.edit();
}

Edit fillDots(const Maze &m, int x, int y)
{
    if (!inField(x, y) || m.code(x, y) != CellEmpty || isStart(x, y))
        return {};
    // The start cell is passed through but left as it is.
    Builder b(m);
    std::array<bool, BoardCols * BoardRows> seen{};
    std::deque<std::pair<int, int>> todo;
    auto visit = [&](int cx, int cy) {
        // Tests the untouched maze m, not the Builder, so dots already written do not stop the
        // search. The field test comes first and keeps the lookups after it within range.
        if (!inField(cx, cy) || (m.code(cx, cy) != CellEmpty && !isStart(cx, cy)))
            return;
        bool &s = seen[static_cast<std::size_t>(cy * BoardCols + cx)];
        if (s)
            return;
        // Marked when queued, not when taken out, so a cell met from several sides is queued once.
        s = true;
        if (!isStart(cx, cy))
            b.write(cx, cy, CellDot);
        todo.push_back({cx, cy});
    };
    visit(x, y);
    while (!todo.empty()) {
        const auto [cx, cy] = todo.front();
        todo.pop_front();
        visit(cx - 1, cy);
        visit(cx + 1, cy);
        visit(cx, cy - 1);
        visit(cx, cy + 1);
    }
    return b.edit();
}

Edit fillDotsRect(const Maze &m, int x0, int y0, int x1, int y1)
{
    Builder b(m);
    // The corners may come in any order and may lie off the field; a rectangle wholly outside it
    // gives an empty edit.
    for (int y = std::max(0, std::min(y0, y1)); y <= std::min(FieldRows - 1, std::max(y0, y1)); ++y)
        for (int x = std::max(0, std::min(x0, x1)); x <= std::min(FieldCols - 1, std::max(x0, x1)); ++x)
            if (!isStart(x, y) && m.code(x, y) == CellEmpty)
                b.write(x, y, CellDot);
    return b.edit();
}

}  // namespace edits

void MazeDocument::reset(const Maze &maze)
{
    maze_ = maze;
    undo_.clear();
    redo_.clear();
    // Equal revisions mean unmodified. Number 0 stands for the maze as it was opened, before any
    // step.
    revision_ = savedRevision_ = 0;
    nextRevision_ = 1;
}

void MazeDocument::applyForward(Maze &m, const Edit &e)
{
    for (const CellChange &c : e)
        m.set(c.x, c.y, c.after, c.givenAfter);
}

void MazeDocument::applyBackward(Maze &m, const Edit &e)
{
    // Backwards, because a grouped step may hold a cell twice: after 0 to 1 and then 1 to 2,
    // undoing in reverse ends at 0, while forward order would end at 1.
    for (auto it = e.rbegin(); it != e.rend(); ++it)
        m.set(it->x, it->y, it->before, it->givenBefore);
}

bool MazeDocument::apply(const Edit &edit)
{
    if (edit.empty())
        return false;
    applyForward(maze_, edit);
    // Numbers are not reused after an undo. Save at 3, undo to 2, and a new edit gets 4, so the
    // maze shows as modified even though the history is as long as at the save.
    revision_ = nextRevision_++;
    redo_.clear();
    // The check for an empty history matters when reset comes within a group: it clears the steps
    // but not the group flags.
    if (grouping_ && groupOpen_ && !undo_.empty()) {
        Step &top = undo_.back();
        top.edit.insert(top.edit.end(), edit.begin(), edit.end());
        // The joined step now leads to the newest state, so undo and redo must find that state's
        // number on it.
        top.revision = revision_;
    } else {
        undo_.push_back({edit, revision_});
        groupOpen_ = grouping_;
    }
    return true;
}

void MazeDocument::undo()
{
    // Closes the group's step, so a later edit of the same stroke starts a new step and does not
    // join an older one.
    groupOpen_ = false;
    if (undo_.empty())
        return;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    applyBackward(maze_, s.edit);
    // The state now reached is the one the step below leads to, or the opened maze when none is
    // left.
    revision_ = undo_.empty() ? 0 : undo_.back().revision;
    redo_.push_back(std::move(s));
}

void MazeDocument::redo()
{
    groupOpen_ = false;
    if (redo_.empty())
        return;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    applyForward(maze_, s.edit);
    // Takes back the step's own number, not a new one, so redoing to the saved state shows it as
    // unmodified again.
    revision_ = s.revision;
    undo_.push_back(std::move(s));
}

void MazeDocument::markSaved()
{
    // The file now gives every field cell: so does every state the history
    // leads back to, since it is the same file being edited.
    maze_ = maze_.asSaved();
    // Redo steps need this as well as undo steps, since both write the given flags back into the
    // maze.
    for (auto *steps : {&undo_, &redo_})
        for (Step &s : *steps)
            for (CellChange &c : s.edit)
                if (inField(c.x, c.y))
                    c.givenBefore = c.givenAfter = true;
    savedRevision_ = revision_;
}

}  // namespace dotrun::editor

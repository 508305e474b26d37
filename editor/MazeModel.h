// The maze being edited: the 22 x 18 cell codes of a level file, which of
// them the file gives, and the edits that change them, with undo and redo.
// Plain C++: the window only shows it and turns mouse strokes into edits.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "GameState.h"
#include "LevelFile.h"

namespace dotrun::editor {

class Maze {
public:
    // All cells floor (0) and not given.
    Maze() = default;

    i16 code(int x, int y) const { return codes_[index(x, y)]; }
    bool given(int x, int y) const { return given_[index(x, y)]; }
    void set(int x, int y, i16 code, bool given = true)
    {
        codes_[index(x, y)] = code;
        given_[index(x, y)] = given;
    }

    // Reads level text or a level file as the game reads it. A cell the text
    // does not give stays 0 and not given. On a fault the maze holds the
    // cells read before it, and the result says what went wrong.
    static Maze fromText(const std::string &text, LevelResult *result, char separator = '.');
    static Maze fromFile(const std::string &path, LevelResult *result, char separator = '.');
    // The same over a level file's bytes held in memory: a text without a
    // single cell is the fault Empty, as for a file.
    static Maze fromBytes(const std::string &bytes, LevelResult *result, char separator = '.');

    // The level file text: ASCII digits, "-" and "|", CR LF after every line.
    // Every cell of columns 0..20, rows 0..16 is written, a cell not given as
    // floor; column 21 where it is given, row 17 up to its last given cell.
    std::string toText() const;
    // The maze as toText writes it and the game reads it back: every field
    // cell given.
    Maze asSaved() const;

    // A board of the side walls (broken at the tunnel on row 6), floor
    // everywhere else, the runner at its start cell; column 21 and row 17
    // given as in the game's own maze.
    static Maze emptyWithFrame();

    bool operator==(const Maze &) const = default;

private:
    static std::size_t index(int x, int y)
    {
        if (!Board::inside(x, y))
            throw BoardFault(x, y);
        return static_cast<std::size_t>(y * BoardCols + x);
    }

    std::array<i16, BoardCols * BoardRows> codes_{};
    std::array<bool, BoardCols * BoardRows> given_{};
};

// A level file opened for the editor and --check-maze, the one reader of
// both. What the path names is looked at first, so that the reason names the
// real cause (a folder, a FIFO, a device, a link loop or a dangling link, a
// missing or unreadable file), and a file too large for a maze is refused
// with its size before anything of it is read.
struct OpenedMaze {
    Maze maze;
    // Why nothing was read (in Russian, without the file's name); empty when
    // the file was read. Then `read` is the game's reader's result on it.
    std::string refused;
    LevelResult read;
    bool dangling = false;  // refused as a symbolic link to a file that is not there
    std::string target;     // the file after the path's links
    bool ok() const { return refused.empty() && read.ok(); }
};
// path is in the file system's encoding.
OpenedMaze openMaze(const std::string &path, char separator = '.');
// A maze on a file descriptor (standard input), read to its end but never
// more than the largest level file the editor opens.
OpenedMaze readMazeFrom(int fd, char separator = '.');

// Writes the text to the file at path as saveLevelFile does (LevelSave.h),
// without replacing a read-only file. False with errno's value in *error on
// failure.
bool writeLevelFile(const std::string &path, const std::string &text, int *error);

// One cell's change; an edit is a list of them, applied in order.
struct CellChange {
    int x = 0, y = 0;
    i16 before = 0, after = 0;
    bool givenBefore = false, givenAfter = true;
};
using Edit = std::vector<CellChange>;

// The edits of the tools, worked out against a maze and not yet applied.
// Each keeps the board's shapes whole: a wall bar gets its end caps, a wall
// cell that is overwritten leaves its bar closed by caps on both sides, and
// the ghost house is placed and removed as one picture.
namespace edits {

// Writes one code into one cell, as the palette's codes do.
Edit paint(const Maze &m, int x, int y, i16 code);
// Writes exactly this code and nothing else (the raw-code tool).
Edit raw(const Maze &m, int x, int y, i16 code);
// A straight wall bar from (x0, y0) towards (x1, y1): horizontal when the
// drag went more across than down, on the start cell's row (else vertical,
// on its column); at least two cells. A bar that ends against the end of a
// bar of its own direction joins it.
Edit bar(const Maze &m, int x0, int y0, int x1, int y1);
// The ghost house picture with its top-left cell at (x, y): 17 there, 20 in
// the other cells, and at (8, 5) the ghosts in its three house cells (blue,
// red, blue) unless ghost codes stand there already. Another house on the
// board is removed first. Empty when the picture would not fit the board.
Edit house(const Maze &m, int x, int y);
// Dots in every floor cell of the playing field connected to (x, y) through
// floor cells and the runner's start cell, which keeps its code. Empty unless (x, y) is a
// floor cell of the field.
Edit fillDots(const Maze &m, int x, int y);
// Dots in every floor cell of the playing field inside the rectangle, the
// runner's start cell excepted.
Edit fillDotsRect(const Maze &m, int x0, int y0, int x1, int y1);

}  // namespace edits

// The maze with its edit history: what the window works on.
class MazeDocument {
public:
    const Maze &maze() const { return maze_; }

    // Starts over with this maze: no history, and clean (as saved).
    void reset(const Maze &maze);

    // Applies an edit and makes it undoable; an edit that changes nothing is
    // dropped. Returns whether the maze changed.
    bool apply(const Edit &edit);
    // Between these, every applied edit joins one undo step (a mouse stroke).
    void beginGroup() { grouping_ = true, groupOpen_ = false; }
    void endGroup() { grouping_ = groupOpen_ = false; }
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void undo();
    void redo();

    // Unsaved changes: the maze differs from the one last saved or opened.
    bool modified() const { return revision_ != savedRevision_; }
    // After a save: the maze is what the file now gives (every field cell
    // given), and this state is the clean one.
    void markSaved();
    // The maze as it stands is saved nowhere (e.g. mended from a broken file).
    void markUnsaved() { savedRevision_ = -1; }

private:
    static void applyForward(Maze &m, const Edit &e);
    static void applyBackward(Maze &m, const Edit &e);

    Maze maze_;
    struct Step {
        Edit edit;
        long revision;  // the revision this step leads to
    };
    std::vector<Step> undo_, redo_;
    long revision_ = 0;
    long nextRevision_ = 1;
    long savedRevision_ = 0;
    bool grouping_ = false;
    bool groupOpen_ = false;  // the top undo step is the group's
};

}  // namespace dotrun::editor

// The board renderer: paints the board from the sprites into a persistent
// 440 x 360 image by plain block copies. It only reads the state: the
// animation frame and the labels are the rules' (Game::draw).
//
// Two ways in. paint() repaints every cell at once. record() only notes what
// the picture must show after a draw; the image is brought up to date from
// that record when somebody looks at it (image(), refresh()), copying just
// the cells whose pixels changed. Both give the same image: the one a full
// repaint after every draw would leave.
#pragma once

#include <array>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

#include "GameState.h"
#include "Sprites.h"

namespace dotrun {

class Renderer {
public:
    static constexpr int ImageWidth = BoardCols * CellPixels;   // 440
    static constexpr int ImageHeight = BoardRows * CellPixels;  // 360
    static constexpr int Cells = BoardCols * BoardRows;         // 396

    Renderer();                          // the sprites compiled into the program; the image starts black
    explicit Renderer(Sprites sprites);  // uses the given sprites

    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // The renderer needs sprites whose sizes are whole cells (20 x 20, and
    // 100 x 60 for the ghost house) in Format_RGB32; others throw
    // std::invalid_argument.

    // Scans the board row by row and copies each cell's sprite for the
    // state's animation frame and power look (code 20 paints nothing). A code
    // without a sprite repeats the sprite chosen last in the same call, or
    // paints pust if none has been chosen yet. The image is up to date after
    // it, whatever was recorded before.
    void paint(const GameState &state);

    // Notes what the picture must show after a draw of this state (its cells,
    // animation frame and power look) without touching the image. Later
    // changes of the state do not show.
    void record(const GameState &state);

    // Brings the image up to date with the records and returns the changed
    // areas in image coordinates, runs of cells within a row (empty when
    // nothing changed). Valid until the next call.
    const std::vector<QRect> &refresh() const;

    // Forgets what the image holds: the next refresh copies every cell.
    void invalidate() { repaintAll_ = true; }

    // The persistent image of the full board, 440 x 360, Format_RGB32, up to
    // date with the records.
    const QImage &image() const
    {
        refresh();
        return image_;
    }

    // The image as the last refresh left it, without bringing it up to date
    // (so the areas refresh() returned stay valid).
    const QImage &refreshedImage() const { return image_; }

    const Sprites &sprites() const { return sprites_; }

private:
    // A sprite's pixels as the copy loop sees them. A sprite whose size is a
    // whole number of cells also knows where each of its cell-sized pieces
    // starts (row-major, `cols` x `rows` pieces).
    struct View {
        const uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
        int width = 0;
        int height = 0;
        int cols = 0, rows = 0;  // 0 when the size is not whole cells
    };
    View viewOf(const QImage &image);
    void makeViews();

    // What a cell-sized block of the image shows: the top-left pixel of a
    // cell-sized piece of some sprite, and that sprite's row stride. Equal
    // pointers mean equal pixels.
    struct Piece {
        const uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
    };
    // Applies one draw of the state to `target_`, block by block, in the
    // order a full repaint paints: fold() every cell, refold() only the cells
    // whose code changed since the last fold and, when the frame or the power
    // look changed, the animated ones. refold() needs a board whose every code
    // has a sprite of its own or is 20; others are folded whole.
    void fold(const GameState &state);
    void refold(const GameState &state);
    const std::array<const View *, 18> &tableFor(const GameState &state) const;

    Sprites sprites_;
    QImage black_;  // one black cell: what every block shows at the start
    mutable QImage image_;

    // Views of the sprites, indexed by code 0..17 for each frame; the ghost
    // codes 7 and 8 also have a power-mode entry. Null where a code has no
    // sprite of its own.
    std::array<std::array<const View *, 18>, 2> normal_{};
    std::array<std::array<const View *, 18>, 2> power_{};
    std::array<View, 25> views_{};

    std::array<Piece, Cells> target_{};         // what each block must show
    mutable std::array<Piece, Cells> shown_{};  // what each block of image_ shows
    mutable bool pending_ = false;              // target_ may differ from shown_
    mutable bool repaintAll_ = false;
    mutable std::vector<QRect> changed_;

    // What the last fold saw: the codes, the sprite table, the pieces of the
    // ghost houses that code-20 blocks show, and the cells with animated codes.
    std::array<i16, Cells> folded_{};
    const std::array<const View *, 18> *foldedTable_ = nullptr;
    std::array<Piece, Cells> cover_{};
    std::vector<int> animated_;
    int odd_ = 0;         // cells with a code that has no sprite of its own (not 17 or 20)
    bool folds_ = false;  // a fold has been made
};

}  // namespace dotrun

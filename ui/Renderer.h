// The board renderer: paints every cell of the board from the sprites into a
// persistent 440 x 360 image by plain block copies. It only reads the state:
// the animation frame and the labels are the rules' (Game::draw).
#pragma once

#include <array>

#include <QImage>
#include <QString>

#include "GameState.h"
#include "Sprites.h"

namespace dotrun {

class Renderer {
public:
    static constexpr int ImageWidth = BoardCols * CellPixels;   // 440
    static constexpr int ImageHeight = BoardRows * CellPixels;  // 360

    Renderer();                          // loads the sprites from the resources; the image starts black
    explicit Renderer(Sprites sprites);  // uses the given sprites

    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Scans the board row by row and copies each cell's sprite for the
    // state's animation frame and power look (code 20 paints nothing). A code
    // without a sprite repeats the sprite chosen last in the same call, or
    // paints pust if none has been chosen yet.
    void paint(const GameState &state);

    // The persistent image of the full board, 440 x 360, Format_RGB32.
    const QImage &image() const { return image_; }

    const Sprites &sprites() const { return sprites_; }

private:
    // A sprite's pixels as the copy loop sees them.
    struct View {
        const uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
        int width = 0;
        int height = 0;
    };
    static View viewOf(const QImage &image);
    void makeViews();

    Sprites sprites_;
    QImage image_;

    // Views of the sprites, indexed by code 0..17 for each frame; the ghost
    // codes 7 and 8 also have a power-mode entry. Null where a code has no
    // sprite of its own.
    std::array<std::array<const View *, 18>, 2> normal_{};
    std::array<std::array<const View *, 18>, 2> power_{};
    std::array<View, 25> views_{};
};

}  // namespace dotrun

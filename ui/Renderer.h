// The board renderer: paints every cell of the board from the sprites into a
// persistent 440 x 360 image by plain block copies, and advances the
// two-frame animation.
#pragma once

#include <QImage>
#include <QString>

#include "GameState.h"
#include "Sprites.h"

namespace dotrun {

class Renderer {
public:
    Renderer();  // loads the sprites from the resources; the image starts black

    // Switches animFrame, sets the three label texts, then scans the board
    // row by row and copies each cell's sprite (code 20 paints nothing).
    void draw(GameState &state);

    // The persistent image of the full board, 440 x 360, Format_RGB32.
    const QImage &image() const { return image_; }

    // Label texts set by the last draw.
    const QString &levelText() const { return levelText_; }
    const QString &scoreText() const { return scoreText_; }
    const QString &livesText() const { return livesText_; }

    const Sprites &sprites() const { return sprites_; }

private:
    Sprites sprites_;
    QImage image_;
    QString levelText_, scoreText_, livesText_;
};

}  // namespace dotrun

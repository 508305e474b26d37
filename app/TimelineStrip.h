// The playback's timeline, a strip under the board: the part of the
// recording played so far, and a mark at the position. It only shows; the
// playback reads the viewer's clicks and drags on it (it keeps all input
// from the game window) and asks it where they fall.
#pragma once

#include <QWidget>

namespace dotrun {

class TimelineStrip : public QWidget {
    Q_OBJECT
public:
    explicit TimelineStrip(QWidget *parent);

    // The strip's height, and the room it takes under the board.
    static constexpr int Height = 12;
    static constexpr int Room = Height + 6;

    // The position as a fraction of the length, 0 to 1.
    void setPosition(double fraction);
    // The fraction of the length at a point of the screen, 0 to 1.
    double fractionAt(const QPoint &global) const;
    // Whether a point of the screen lies on the strip.
    bool covers(const QPoint &global) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fraction_ = 0;
};

}  // namespace dotrun

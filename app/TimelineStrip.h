// The playback's timeline, a strip under the board: the part of the
// recording played so far, a mark at the position, and marks where lives
// were lost, levels ended and games were over. Beside it a label gives the
// position and the length; over it, while the pointer hovers on the strip or
// drags from it, a label gives the time under the pointer.
//
// It only shows; the playback reads the viewer's clicks and drags on it (it
// keeps all input from the game window) and asks it where they fall. The
// strip watches the pointer itself, without taking anything from the
// playback, and turns the mouse wheel over it into steps (wheelStep).
#pragma once

#include <vector>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "Message.h"

namespace dotrun {

class TimelineStrip : public QWidget {
    Q_OBJECT
public:
    explicit TimelineStrip(QWidget *parent);
    ~TimelineStrip() override;

    // The strip's height, and the room it takes under the board.
    static constexpr int Height = 12;
    static constexpr int Room = Height + 6;

    // Something that happened in the game, at a time in ms.
    struct Mark {
        enum Kind { LifeLost, Level, GameOver };
        long long at = 0;
        Kind kind = LifeLost;
    };

    // The position as a fraction of the length, 0 to 1.
    void setPosition(double fraction);
    // The position and the length in ms: the position as a fraction of the
    // length, and the label beside the strip ("m:ss / m:ss").
    void setTimes(long long position, long long length);
    // The marks, at times of the length setTimes gave.
    void setMarks(std::vector<Mark> marks);
    const std::vector<Mark> &marks() const { return marks_; }
    // Adds the mark for the game's message at (a lost life, a level, a game
    // over; nothing for others), once however often it is passed.
    void markMessage(long long at, const Message &message);

    // The fraction of the length at a point of the screen, 0 to 1.
    double fractionAt(const QPoint &global) const;
    // Whether a point of the screen lies on the strip.
    bool covers(const QPoint &global) const;

    // The column of the strip that shows a time, and the colour of a kind of mark.
    int columnOf(long long at) const;
    static QColor markColour(Mark::Kind kind);

    // The labels: the position beside the strip, the time under the pointer.
    QLabel *timeLabel() const { return timeLabel_; }
    QLabel *pointerLabel() const { return pointerLabel_; }

signals:
    // The wheel turned over the strip: +1 a notch forward (away from the
    // viewer), -1 back.
    void wheelStep(int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeTimeLabel();
    void showPointerTime(const QPoint &global);

    double fraction_ = 0;
    long long position_ = 0;
    long long length_ = 0;
    std::vector<Mark> marks_;
    QPointer<QLabel> timeLabel_;
    QPointer<QLabel> pointerLabel_;
    bool dragging_ = false;  // the left button went down on the strip
    int wheelAngle_ = 0;     // eighths of a degree not yet taken as a notch
};

}  // namespace dotrun

// The push button of both windows: a flat face in one colour with a classic
// raised bevel, sunk while pressed, and a dotted rectangle inside while it
// holds the keyboard focus. It paints itself, so it looks the same under
// every widget style and at every scale. Return and Enter click it, like
// Space.
#pragma once

#include <QColor>
#include <QPushButton>

namespace dotrun {

class ClassicButton : public QPushButton {
    Q_OBJECT
public:
    ClassicButton(const QString &text, const QColor &face, QWidget *parent = nullptr);

    // The bevel is two pixels wide; the focus rectangle lies this far inside
    // the button's edge, one pixel of face between them, which leaves the
    // widest caption two pixels of room.
    static constexpr int FocusInset = 3;
    // The room kept free between the focus mark and the caption's ink.
    static constexpr int CaptionGap = 2;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor face_;
};

}  // namespace dotrun

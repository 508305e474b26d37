// The push button of both windows: a flat face in one colour with a classic
// raised bevel, sunk while pressed, and a dotted rectangle inside while it
// holds the keyboard focus. It paints itself, so it looks the same under
// every widget style.
#pragma once

#include <QColor>
#include <QPushButton>

namespace dotrun {

class ClassicButton : public QPushButton {
    Q_OBJECT
public:
    ClassicButton(const QString &text, const QColor &face, QWidget *parent = nullptr);

    QColor face() const { return face_; }

    // The bevel is two pixels wide; the focus rectangle lies this far inside
    // the button's edge.
    static constexpr int FocusInset = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor face_;
};

}  // namespace dotrun

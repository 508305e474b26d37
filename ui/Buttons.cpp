#include "Buttons.h"

#include <QPainter>

namespace dotrun {

namespace {

const QColor Highlight(255, 255, 255);
const QColor Shadow(128, 128, 128);
const QColor DarkShadow(0, 0, 0);

// The two edges of a frame: top and left in one colour, bottom and right in
// the other.
void frame(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// Every second pixel of a rectangle's outline, the classic focus mark.
void dottedFrame(QPainter &painter, const QRect &r)
{
    for (int x = r.left(); x <= r.right(); x += 2) {
        painter.drawPoint(x, r.top());
        painter.drawPoint(x, r.bottom());
    }
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        painter.drawPoint(r.left(), y);
        painter.drawPoint(r.right(), y);
    }
}

}  // namespace

ClassicButton::ClassicButton(const QString &text, const QColor &face, QWidget *parent)
    : QPushButton(text, parent), face_(face)
{
    setAutoDefault(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Button, face_);
    pal.setColor(QPalette::ButtonText, Qt::black);
    setPalette(pal);
}

void ClassicButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = rect();
    const bool sunk = isDown() || isChecked();
    painter.fillRect(r, face_);
    if (sunk) {
        frame(painter, r, DarkShadow, DarkShadow);
        frame(painter, r.adjusted(1, 1, -1, -1), Shadow, face_);
    } else {
        frame(painter, r, Highlight, DarkShadow);
        frame(painter, r.adjusted(1, 1, -1, -1), face_.lighter(120), Shadow);
    }

    // A pressed face moves its caption one pixel down and right.
    const QRect text = sunk ? r.translated(1, 1) : r;
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : Shadow);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());

    if (hasFocus()) {
        painter.setPen(DarkShadow);
        const int inset = FocusInset;
        dottedFrame(painter, text.adjusted(inset, inset, -inset, -inset));
    }
}

}  // namespace dotrun

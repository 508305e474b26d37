#include "Buttons.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

namespace dotrun {

namespace {

const QColor Highlight(255, 255, 255);
const QColor Shadow(128, 128, 128);
const QColor DarkShadow(0, 0, 0);

// The bevel and the focus mark are painted in device pixels, so that every
// line of them is a whole number of pixels wide at any scale and the outer
// edge is the last pixel of the button: scaled logical lines would leave
// the last device row or column in the face colour, or thin a line.
struct DevicePainter {
    QPainter &painter;
    int unit;  // device pixels per line of the bevel

    void fill(int x, int y, int w, int h, const QColor &colour) { painter.fillRect(x, y, w, h, colour); }

    // One frame line of `unit` pixels on each side of the rectangle: top and
    // left in one colour, bottom and right in the other.
    void frame(const QRect &r, const QColor &topLeft, const QColor &bottomRight)
    {
        fill(r.left(), r.top(), r.width(), unit, topLeft);
        fill(r.left(), r.top(), unit, r.height(), topLeft);
        fill(r.left(), r.bottom() - unit + 1, r.width(), unit, bottomRight);
        fill(r.right() - unit + 1, r.top(), unit, r.height(), bottomRight);
    }

    // The classic focus mark: every second dot of a rectangle's outline, a
    // dot being unit x unit pixels.
    void dottedFrame(const QRect &r, const QColor &colour)
    {
        const int step = 2 * unit;
        for (int x = r.left(); x + unit - 1 <= r.right(); x += step) {
            fill(x, r.top(), unit, unit, colour);
            fill(x, r.bottom() - unit + 1, unit, unit, colour);
        }
        for (int y = r.top(); y + unit - 1 <= r.bottom(); y += step) {
            fill(r.left(), y, unit, unit, colour);
            fill(r.right() - unit + 1, y, unit, unit, colour);
        }
    }
};

// The caption's font: the button's own, its letters set a little closer
// where the ink would otherwise come nearer than CaptionGap to the focus
// mark (the 73-pixel buttons of the game window with the fallback faces of
// a Linux desktop).
QFont fittedFont(const QFont &font, const QString &text, int width)
{
    const qreal room = width - 2 * (ClassicButton::FocusInset + 1 + ClassicButton::CaptionGap) - 1;
    QFont fitted = font;
    for (int tenths = 1; tenths <= 6 && QFontMetricsF(fitted).tightBoundingRect(text).width() > room; ++tenths)
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, -0.1 * tenths);
    return fitted;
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

void ClassicButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click a focused button, as Space does; a key held
    // down clicks once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ClassicButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool sunk = isDown() || isChecked();
    const qreal ratio = devicePixelRatioF();

    // The caption, in logical pixels; a pressed face moves it one pixel down
    // and right.
    painter.fillRect(rect(), face_);
    const QRect text = sunk ? rect().translated(1, 1) : rect();
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : Shadow);
    painter.setFont(fittedFont(font(), this->text(), width()));
    painter.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());

    // The rest in device pixels.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    DevicePainter device{painter, std::max(1, static_cast<int>(std::lround(ratio)))};
    const QRect r(0, 0, static_cast<int>(std::lround(width() * ratio)),
                  static_cast<int>(std::lround(height() * ratio)));
    const int u = device.unit;
    if (sunk) {
        device.frame(r, DarkShadow, DarkShadow);
        device.frame(r.adjusted(u, u, -u, -u), Shadow, face_);
    } else {
        device.frame(r, Highlight, DarkShadow);
        device.frame(r.adjusted(u, u, -u, -u), face_.lighter(120), Shadow);
    }
    if (hasFocus()) {
        // FocusInset logical pixels in, but never on the bevel.
        const int inset = std::max(2 * u + 1, static_cast<int>(std::lround(FocusInset * ratio)));
        device.dottedFrame(r.adjusted(inset, inset, -inset, -inset), DarkShadow);
    }
    painter.restore();
}

}  // namespace dotrun

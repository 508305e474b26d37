#include "TimelineStrip.h"

#include <algorithm>

#include <QPainter>

namespace dotrun {

TimelineStrip::TimelineStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeline"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineStrip::setPosition(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Repainted only when the mark moves by a pixel or more.
    if (static_cast<int>(fraction * width()) == static_cast<int>(fraction_ * width()))
        return;
    fraction_ = fraction;
    update();
}

double TimelineStrip::fractionAt(const QPoint &global) const
{
    const int x = mapFromGlobal(global).x();
    return width() > 1 ? std::clamp(static_cast<double>(x) / (width() - 1), 0.0, 1.0) : 0.0;
}

bool TimelineStrip::covers(const QPoint &global) const
{
    return rect().contains(mapFromGlobal(global));
}

void TimelineStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int played = static_cast<int>(fraction_ * (width() - 1));
    painter.fillRect(rect(), QColor(32, 0, 32));
    painter.fillRect(QRect(0, 2, played, height() - 4), QColor(96, 96, 192));
    painter.fillRect(QRect(played - 1, 0, 3, height()), QColor(255, 255, 0));
}

}  // namespace dotrun

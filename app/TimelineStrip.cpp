/*
 * Turns a playback's position, length and events into a painted strip and two time labels. Times
 * become a fraction of the length and then a pixel column; a pointer position goes the other way,
 * to a fraction and back to a time. Both labels are children of the strip's parent, so they are
 * placed in its coordinates and shown, hidden and deleted by hand along with the strip. Pointer
 * and wheel events come through a filter on the whole application. Until setTimes gives a positive
 * length, marks fall in column 0 and no pointer time shows.
 */
#include "TimelineStrip.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "Texts.h"

namespace dotrun {

namespace {

// A notch of a mouse wheel, in eighths of a degree.
constexpr int Notch = 120;

QLabel *timeText(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(32, 0, 32));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(palette);
    label->hide();
    return label;
}

QString timeString(long long ms)
{
    return QString::fromStdString(texts::playbackTime(std::max(0LL, ms)));
}

}  // namespace

TimelineStrip::TimelineStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeline"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without a parent there are no labels, hence the null checks wherever they are used.
    if (parent) {
        timeLabel_ = timeText(parent, "timelineTime");
        timeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pointerLabel_ = timeText(parent, "timelinePointer");
        pointerLabel_->setAlignment(Qt::AlignCenter);
        pointerLabel_->setAutoFillBackground(true);
        pointerLabel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    // The pointer is watched before anything else sees it (the playback keeps
    // the game window's input for itself); nothing but the wheel over the
    // strip is taken.
    qApp->installEventFilter(this);
}

TimelineStrip::~TimelineStrip()
{
    qApp->removeEventFilter(this);
    // The parent owns the labels, so they would outlive the strip. If the parent has deleted them
    // first, the QPointers are null and these deletes do nothing.
    delete timeLabel_;
    delete pointerLabel_;
}

void TimelineStrip::setPosition(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Repainted only when the mark moves by a pixel or more.
    if (static_cast<int>(fraction * width()) == static_cast<int>(fraction_ * width()))
        return;
    // Dropped moves are not lost, since each is compared with the last fraction kept: at width
    // 200, from 0.500 (pixel 100), 0.503 still gives 100 and is dropped, then 0.506 gives 101 and
    // is kept.
    fraction_ = fraction;
    update();
}

void TimelineStrip::setTimes(long long position, long long length)
{
    // The inner max keeps the upper bound from falling below 0, for which std::clamp is undefined.
    position = std::clamp(position, 0LL, std::max(0LL, length));
    if (length != length_)
        update();  // the marks move with the length
    position_ = position;
    length_ = length;
    setPosition(length > 0 ? static_cast<double>(position) / static_cast<double>(length) : 0.0);
    if (timeLabel_) {
        const QString text = timeString(position) + QStringLiteral(" / ") + timeString(length);
        if (timeLabel_->text() != text)
            timeLabel_->setText(text);
        // Placed anew at each call, because the label's width depends on the parent's, which can
        // change without the strip moving or resizing.
        placeTimeLabel();
        // isHidden looks at the strip's own state, not at whether its window is on screen, so the
        // label can be made ready before the window shows.
        timeLabel_->setVisible(!isHidden());
    }
}

namespace {

// Sorting and searching must share this order: markMessage's binary search relies on marks_ being
// sorted by it.
bool earlier(const TimelineStrip::Mark &a, const TimelineStrip::Mark &b)
{
    return a.at != b.at ? a.at < b.at : a.kind < b.kind;
}

}  // namespace

void TimelineStrip::setMarks(std::vector<Mark> marks)
{
    std::sort(marks.begin(), marks.end(), earlier);
    marks_ = std::move(marks);
    update();
}

void TimelineStrip::markMessage(long long at, const Message &message)
{
    Mark mark;
    mark.at = at;
    switch (message.kind) {
    case Message::Kind::LifeLost: mark.kind = Mark::LifeLost; break;
    case Message::Kind::Level: mark.kind = Mark::Level; break;
    case Message::Kind::GameOver: mark.kind = Mark::GameOver; break;
    case Message::Kind::LevelFault: return;
    }
    // A life lost and a game over both at 500 are two marks, the life lost first; a second life
    // lost at 500 finds its equal here and is dropped.
    const auto place = std::lower_bound(marks_.begin(), marks_.end(), mark, earlier);
    if (place != marks_.end() && place->at == at && place->kind == mark.kind)
        return;
    marks_.insert(place, mark);
    update();
}

double TimelineStrip::fractionAt(const QPoint &global) const
{
    // Divided by width - 1 so that the last column gives exactly 1: at width 201, x = 100 gives
    // 0.5 and x = 200 gives 1. Points beyond either end are clamped, as a drag may leave the
    // strip.
    const int x = mapFromGlobal(global).x();
    return width() > 1 ? std::clamp(static_cast<double>(x) / (width() - 1), 0.0, 1.0) : 0.0;
}

bool TimelineStrip::covers(const QPoint &global) const
{
    return isVisible() && rect().contains(mapFromGlobal(global));
}

int TimelineStrip::columnOf(long long at) const
{
    if (length_ <= 0 || width() < 2)
        return 0;
    const double fraction = std::clamp(static_cast<double>(at) / static_cast<double>(length_), 0.0, 1.0);
    // The inverse of fractionAt: with a length of 60000 and width 201, time 15000 is 0.25 of 200,
    // column 50.
    return static_cast<int>(std::lround(fraction * (width() - 1)));
}

QColor TimelineStrip::markColour(Mark::Kind kind)
{
    switch (kind) {
    case Mark::LifeLost: return QColor(255, 64, 64);
    case Mark::Level: return QColor(0, 224, 0);
    case Mark::GameOver: return QColor(255, 255, 255);
    }
    return QColor(255, 255, 255);
}

void TimelineStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int played = static_cast<int>(fraction_ * (width() - 1));
    // Qt does not clear the background of an opaque-painting widget, so this fill has to cover the
    // whole strip.
    painter.fillRect(rect(), QColor(32, 0, 32));
    painter.fillRect(QRect(0, 2, played, height() - 4), QColor(96, 96, 192));
    // The marks by kind, so that a game over shows over a life lost with it.
    for (const Mark::Kind kind : {Mark::LifeLost, Mark::Level, Mark::GameOver})
        for (const Mark &mark : marks_)
            if (mark.kind == kind)
                painter.fillRect(QRect(columnOf(mark.at), 0, 1, height()), markColour(kind));
    // Drawn last, so that no event mark hides the position.
    painter.fillRect(QRect(played - 1, 0, 3, height()), QColor(255, 255, 0));
}

void TimelineStrip::placeTimeLabel()
{
    if (!timeLabel_ || !parentWidget())
        return;
    // In the room right of the strip, up to the window's edge.
    const QRect strip = geometry();
    const int left = strip.right() + 10;
    const int height = Height + 6;
    timeLabel_->setGeometry(left, strip.center().y() - height / 2, std::max(0, parentWidget()->width() - left - 4),
                            height);
}

void TimelineStrip::moveEvent(QMoveEvent *)
{
    placeTimeLabel();
}

void TimelineStrip::resizeEvent(QResizeEvent *)
{
    placeTimeLabel();
}

void TimelineStrip::showEvent(QShowEvent *)
{
    // The text is empty until the first setTimes, and an empty label stays hidden.
    if (timeLabel_ && !timeLabel_->text().isEmpty())
        timeLabel_->show();
}

void TimelineStrip::hideEvent(QHideEvent *)
{
    if (timeLabel_)
        timeLabel_->hide();
    if (pointerLabel_)
        pointerLabel_->hide();
}

void TimelineStrip::showPointerTime(const QPoint &global)
{
    if (!pointerLabel_ || !parentWidget() || length_ <= 0) {
        if (pointerLabel_)
            pointerLabel_->hide();
        return;
    }
    const double fraction = fractionAt(global);
    const auto at = static_cast<long long>(std::llround(fraction * static_cast<double>(length_)));
    const QString text = timeString(at);
    if (pointerLabel_->text() != text)
        pointerLabel_->setText(text);
    // Just over the strip, centred on the pointer's column, inside the window.
    const QSize size(pointerLabel_->fontMetrics().horizontalAdvance(text) + 8, Height + 4);
    const int column = geometry().left() + static_cast<int>(fraction * (width() - 1));
    // Near an edge the label stops following the column: for column 5 and a label 40 wide, 5 - 20
    // = -15 becomes 0.
    const int x = std::clamp(column - size.width() / 2, 0, std::max(0, parentWidget()->width() - size.width()));
    pointerLabel_->setGeometry(QRect(QPoint(x, geometry().top() - size.height() - 1), size));
    pointerLabel_->show();
    pointerLabel_->raise();
}

bool TimelineStrip::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // Each event passes the window and then the widget; what is done here
        // comes out the same either time.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Screen coordinates, since the watched object may be any widget or window.
        const QPoint at = mouse->globalPosition().toPoint();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            dragging_ = covers(at);
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            dragging_ = false;
        // A drag begun on the strip keeps the label up even when the pointer has left it.
        if (dragging_ || covers(at))
            showPointerTime(at);
        else if (pointerLabel_)
            pointerLabel_->hide();
        break;
    }
    case QEvent::Leave:
        if (watched == this && !dragging_ && pointerLabel_)
            pointerLabel_->hide();
        break;
    case QEvent::Wheel: {
        // Taken once: at the window, where every real turn arrives first, or
        // at the strip when it is sent to it directly.
        if (watched != this && (watched->isWidgetType() || !qobject_cast<QWindow *>(watched)))
            break;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (!covers(wheel->globalPosition().toPoint()))
            break;
        const QPoint angle = wheel->angleDelta();
        // Horizontal turning counts only when there is no vertical part. Turns smaller than a
        // notch add up: three of 50 make 150, which gives one step and leaves 30, while a single
        // 240 gives two steps.
        wheelAngle_ += angle.y() != 0 ? angle.y() : angle.x();
        while (wheelAngle_ >= Notch) {
            wheelAngle_ -= Notch;
            emit wheelStep(+1);
        }
        while (wheelAngle_ <= -Notch) {
            wheelAngle_ += Notch;
            emit wheelStep(-1);
        }
        // Stops the event here, so nothing under the pointer also acts on the turn.
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace dotrun

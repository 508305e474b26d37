#include "BoardView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "Game.h"
#include "Keys.h"
#include "Renderer.h"

namespace dotrun {

namespace {
constexpr int SurfaceWidth = 422, SurfaceHeight = 342, Border = 2;
}

BoardView::BoardView(Renderer &renderer, QWidget *parent)
    : QFrame(parent), renderer_(renderer), fullRepaint_(qEnvironmentVariableIntValue("DOTRUN_FULL_REPAINT") == 1)
{
    setObjectName(QStringLiteral("Picture1"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(Border);
    setFixedSize(SurfaceWidth, SurfaceHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &BoardView::showFrame);
}

int BoardView::virtualKey(int qtKey)
{
    const BoardKey *key = boardKeyForQtKey(qtKey);
    return key ? key->virtualKey : 0;
}

int BoardView::frameInterval() const
{
    const QScreen *s = screen();
    const double hz = s ? s->refreshRate() : 0;
    return hz >= 1 ? std::max(1, static_cast<int>(std::floor(1000.0 / hz))) : 16;
}

void BoardView::drawn(const GameState &state)
{
    if (fullRepaint_) {
        renderer_.paint(state);
        update();
        emit frameShown();
        return;
    }
    renderer_.record(state);
    pending_ = true;
    // A batch of timer events ends with showFrame(), which stops this timer;
    // a draw of another event (a key, a click) is shown at the next refresh.
    if (frameTimer_.isActive() || !isVisible())
        return;
    const qint64 since = sinceShown_.isValid() ? sinceShown_.elapsed() : frameInterval();
    frameTimer_.start(static_cast<int>(std::max<qint64>(0, frameInterval() - since)));
}

void BoardView::showFrame()
{
    frameTimer_.stop();
    if (!pending_)
        return;
    pending_ = false;
    sinceShown_.start();
    // One request for all the changed cells: the runs of a row, merged with
    // the runs above and below them.
    const QRect inner = contentsRect();
    QRegion dirty;
    for (const QRect &cells : renderer_.refresh())
        dirty += cells.translated(inner.topLeft()) & inner;
    if (!dirty.isEmpty())
        update(dirty);
    emit frameShown();
}

int BoardView::physicalKey(quint32 scanCode, quint32 keySymbol)
{
#if defined(Q_OS_LINUX)
    // X and Wayland report the evdev key code plus 8: F2..F5 are 68..71
    // whatever the layout. With Ctrl+Alt the layout gives these keys the
    // console-switch symbols XF86Switch_VT_2..5 instead of F2..F5.
    constexpr quint32 KeycodeF2 = 68, SwitchVt2 = 0x1008FE02;
    const int offset = scanCode >= KeycodeF2 && scanCode <= KeycodeF2 + 3     ? static_cast<int>(scanCode - KeycodeF2)
                       : keySymbol >= SwitchVt2 && keySymbol <= SwitchVt2 + 3 ? static_cast<int>(keySymbol - SwitchVt2)
                                                                              : -1;
    return offset < 0 ? 0 : VkF2 + offset;
#else
    (void)scanCode;
    (void)keySymbol;
    return 0;
#endif
}

void BoardView::paintEvent(QPaintEvent *event)
{
    const QRect inner = contentsRect();
    // An expose or a resize may come before the next refresh: bring the image
    // up to date now, and have what changed outside this paint shown too.
    const QRegion painted = event->region();
    QRegion rest;
    for (const QRect &cells : renderer_.refresh())
        rest += cells.translated(inner.topLeft()) & inner;
    rest -= painted;
    if (!rest.isEmpty())
        update(rest);

    const QImage &image = renderer_.image();
    QPainter painter(this);
    // Nearest-neighbour: on a scaled display each image pixel stays a sharp
    // block of whole device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (devicePixelRatioF() == 1.0) {
        // One to one: copy just the parts asked for.
        for (const QRect &r : painted) {
            const QRect part = r & inner;
            if (!part.isEmpty())
                painter.drawImage(part.topLeft(), image, part.translated(-inner.topLeft()));
        }
    } else {
        // Scaled: the whole picture under the paint's clip, so every device
        // pixel samples the image exactly as a full repaint does.
        painter.drawImage(inner.topLeft(), image, QRect(0, 0, inner.width(), inner.height()));
    }
    // The sunken border only when the paint reaches it.
    if (!inner.contains(painted.boundingRect()))
        drawFrame(&painter);
}

int BoardView::eventKey(const QKeyEvent *event)
{
    const int vk = virtualKey(event->key());
    return vk != 0 ? vk : physicalKey(event->nativeScanCode(), event->nativeVirtualKey());
}

void BoardView::keyPressEvent(QKeyEvent *event)
{
    // Shift, Ctrl and Alt do not change the key; every key-down counts,
    // auto-repeat included. A function key that the layout turned into
    // another symbol (Ctrl+Alt+F2 switches consoles) is known by its place.
    const int vk = eventKey(event);
    if (vk == 0) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (vk >= VkF2 && vk <= VkF5)
        functionKeysDown_[static_cast<std::size_t>(vk - VkF2)] = true;
    emit keyDown(vk);
}

void BoardView::keyReleaseEvent(QKeyEvent *event)
{
    // An X server whose keyboard map binds Ctrl+Alt+F2..F5 to console
    // switching keeps the key-down to itself and passes on only the
    // key-up. A function key let go without a key-down seen here therefore
    // acts at its key-up.
    const int vk = event->isAutoRepeat() ? 0 : eventKey(event);
    if (vk < VkF2 || vk > VkF5) {
        QFrame::keyReleaseEvent(event);
        return;
    }
    event->accept();
    bool &down = functionKeysDown_[static_cast<std::size_t>(vk - VkF2)];
    const bool swallowed = !down;
    down = false;
    if (swallowed)
        emit keyDown(vk);
}

void BoardView::focusOutEvent(QFocusEvent *event)
{
    // A key pressed here and let go elsewhere leaves no mark behind.
    functionKeysDown_ = {};
    QFrame::focusOutEvent(event);
}

}  // namespace dotrun

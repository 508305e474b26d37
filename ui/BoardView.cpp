#include "BoardView.h"

#include <QKeyEvent>
#include <QPainter>

#include "Game.h"

namespace dotrun {

namespace {
constexpr int SurfaceWidth = 422, SurfaceHeight = 342, Border = 2;
}

BoardView::BoardView(const QImage &image, QWidget *parent) : QFrame(parent), image_(image)
{
    setObjectName(QStringLiteral("Picture1"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(Border);
    setFixedSize(SurfaceWidth, SurfaceHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int BoardView::virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left: return VkLeft;
    case Qt::Key_Up: return VkUp;
    case Qt::Key_Right: return VkRight;
    case Qt::Key_Down: return VkDown;
    case Qt::Key_F2: return VkF2;
    case Qt::Key_F3: return VkF3;
    case Qt::Key_F4: return VkF4;
    case Qt::Key_F5: return VkF5;
    default: return 0;
    }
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
    {
        QPainter painter(this);
        // Nearest-neighbour: on a scaled display each image pixel stays a
        // sharp block of whole device pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QRect inner = contentsRect();
        painter.drawImage(inner.topLeft(), image_, QRect(0, 0, inner.width(), inner.height()));
    }
    QFrame::paintEvent(event);  // the sunken border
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
    if (onKeyDown)
        onKeyDown(vk);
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
    if (swallowed && onKeyDown)
        onKeyDown(vk);
}

void BoardView::focusOutEvent(QFocusEvent *event)
{
    // A key pressed here and let go elsewhere leaves no mark behind.
    functionKeysDown_ = {};
    QFrame::focusOutEvent(event);
}

}  // namespace dotrun

#include "BoardView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#if defined(DOTRUN_HAVE_XCB)
#include <xcb/xcb.h>
#endif

#include "Game.h"
#include "Keys.h"
#include "RealClock.h"
#include "Renderer.h"

namespace dotrun {

namespace {
constexpr int SurfaceWidth = 422, SurfaceHeight = 342, Border = 2;
}

#if defined(DOTRUN_HAVE_XCB)
// The board's way to the X server: image requests of the changed cells onto
// the top-level window, from a buffer of the image's size kept for the
// window's life. Only for a window of depth 24 on a server that takes 32-bit
// pixels in the host's byte order, as Format_RGB32 holds them.
struct BoardView::Direct {
    xcb_connection_t *connection = nullptr;
    xcb_window_t window = XCB_NONE;  // the window the graphics context is for
    xcb_gcontext_t gc = XCB_NONE;
    bool usable = false;        // the window and the server take the image as it is
    std::vector<quint32> rows;  // one request's pixels, row after row

    explicit Direct(xcb_connection_t *c)
        : connection(c), rows(static_cast<std::size_t>(Renderer::ImageWidth) * CellPixels)
    {}
    ~Direct() { forget(); }

    void forget()
    {
        if (gc != XCB_NONE && connection && !xcb_connection_has_error(connection))
            xcb_free_gc(connection, gc);
        gc = XCB_NONE;
        window = XCB_NONE;
        usable = false;
    }

    // Ready for this window: asks its depth once (one round trip per window).
    bool readyFor(xcb_window_t w)
    {
        if (w == window)
            return usable;
        forget();
        window = w;
        if (xcb_connection_has_error(connection) || Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            return false;
        const xcb_setup_t *setup = xcb_get_setup(connection);
        if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return false;
        bool format = false;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
            if (it.data->depth == 24)
                format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr);
        const bool depth = geometry && geometry->depth == 24;
        std::free(geometry);
        if (!format || !depth)
            return false;
        gc = xcb_generate_id(connection);
        const quint32 noExposures = 0;
        xcb_create_gc(connection, gc, w, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        usable = true;
        return true;
    }

    // One request: the part of the image (image coordinates) at `to` in the window.
    void put(const QImage &image, const QRect &part, QPoint to)
    {
        const int w = part.width(), h = part.height();
        // The runs are one cell high; anything taller gets room (never in play).
        if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > rows.size())
            rows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        const qsizetype stride = image.bytesPerLine();
        const uchar *src = image.constBits() + part.y() * stride + static_cast<qsizetype>(part.x()) * 4;
        quint32 *dst = rows.data();
        for (int y = 0; y < h; ++y, src += stride, dst += w)
            std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<quint16>(w),
                      static_cast<quint16>(h), static_cast<qint16>(to.x()), static_cast<qint16>(to.y()), 0, 24,
                      static_cast<quint32>(w) * static_cast<quint32>(h) * 4,
                      reinterpret_cast<const uint8_t *>(rows.data()));
    }
};
#else
struct BoardView::Direct {};
#endif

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

#if defined(DOTRUN_HAVE_XCB)
    if (!fullRepaint_ && qEnvironmentVariableIntValue("DOTRUN_BOARD_REPAINT") != 1)
        if (const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            if (xcb_connection_t *c = x11->connection())
                direct_ = std::make_unique<Direct>(c);
#endif
}

BoardView::~BoardView() = default;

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
    if (RealClock::firing() || frameTimer_.isActive() || !isVisible())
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
    const std::vector<QRect> &cells = renderer_.refresh();
    if (!cells.empty() && !sendToWindow(cells))
        requestRepaint(cells);
    emit frameShown();
}

void BoardView::requestRepaint(const std::vector<QRect> &cells)
{
    // One request for all the changed cells: the runs of a row, merged with
    // the runs above and below them.
    const QRect inner = contentsRect();
    QRegion dirty;
    for (const QRect &r : cells)
        dirty += r.translated(inner.topLeft()) & inner;
    if (!dirty.isEmpty())
        update(dirty);
}

bool BoardView::sendToWindow(const std::vector<QRect> &cells)
{
#if defined(DOTRUN_HAVE_XCB)
    if (!direct_ || !isVisible() || devicePixelRatioF() != 1.0)
        return false;
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    if (!handle || !handle->isExposed() || !updatesEnabled())
        return false;
    if (!direct_->readyFor(static_cast<xcb_window_t>(handle->winId())))
        return false;
    if (watchedWindow_ != handle) {
        // The window's own backing store lacks the frames sent here: when the
        // server asks for the window's pixels again, the surface repaints.
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        handle->installEventFilter(this);
        watchedWindow_ = handle;
        connect(handle, &QObject::destroyed, this, [this](QObject *gone) {
            if (watchedWindow_ == gone)
                watchedWindow_ = nullptr;
        });
    }
    const QRect inner = contentsRect();
    const QRect visible(0, 0, inner.width(), inner.height());
    const QPoint origin = mapTo(top, inner.topLeft());
    const QImage &image = renderer_.refreshedImage();
    for (const QRect &r : cells) {
        const QRect part = r & visible;
        if (!part.isEmpty())
            direct_->put(image, part, origin + part.topLeft());
    }
    xcb_flush(direct_->connection);
    return true;
#else
    (void)cells;
    return false;
#endif
}

bool BoardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Expose)
        update();
    return QFrame::eventFilter(watched, event);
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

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
#include <QAbstractNativeEventFilter>
#include <QApplication>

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

// The arrows straight from the X connection: an arrow's key event for the
// board's window while the board has the keys is handed to the board as the
// key event Qt would make of it, sent to the board alone, without Qt's key
// translation, its window-system event queue and the window's delivery. Only
// keys that are one arrow on every level and in every group of the keyboard
// map are taken, whatever the modifiers; every other key (F2..F5 too, which
// open windows and so need Qt to know the user's last input), and every key
// while a box, a popup or another widget has the keys, goes Qt's own way.
struct BoardView::KeyPath : QAbstractNativeEventFilter {
    BoardView &view;
    xcb_connection_t *connection;
    std::array<quint8, 256> arrowOf{};  // keycode -> virtual-key code of an arrow, or 0
    bool mapped = false;                // arrowOf holds the present map
    int xkbEvent = -1;                  // the keyboard extension's event code, once asked
    bool xkbAsked = false;
    quint8 releasedKey = 0;  // the key of the last key-up, until the next key-down
    xcb_timestamp_t releasedAt = 0;

    KeyPath(BoardView &v, xcb_connection_t *c) : view(v), connection(c) { qApp->installNativeEventFilter(this); }
    ~KeyPath() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    static int arrowOfSymbol(quint32 sym)
    {
        constexpr quint32 Left = 0xff51, Up = 0xff52, Right = 0xff53, Down = 0xff54;
        switch (sym) {
        case Left: return VkLeft;
        case Up: return VkUp;
        case Right: return VkRight;
        case Down: return VkDown;
        default: return 0;
        }
    }

    // Reads the keyboard map (one round trip, at the first key after a change).
    void readMap()
    {
        arrowOf = {};
        mapped = true;
        if (!xkbAsked) {
            // Its events tell of a new keyboard map.
            xkbAsked = true;
            xcb_query_extension_reply_t *xkb =
                xcb_query_extension_reply(connection, xcb_query_extension(connection, 9, "XKEYBOARD"), nullptr);
            if (xkb && xkb->present)
                xkbEvent = xkb->first_event;
            std::free(xkb);
        }
        const xcb_setup_t *setup = xcb_get_setup(connection);
        const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<quint8>(count)), nullptr);
        if (!reply)
            return;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perKey = reply->keysyms_per_keycode;
        if (xcb_get_keyboard_mapping_keysyms_length(reply) >= count * perKey) {
            for (int k = 0; k < count; ++k) {
                int vk = 0;
                for (int i = 0; i < perKey; ++i) {
                    const xcb_keysym_t sym = syms[k * perKey + i];
                    if (sym == 0)
                        continue;  // no symbol at this level
                    const int here = arrowOfSymbol(sym);
                    if (here == 0 || (vk != 0 && here != vk)) {
                        vk = 0;
                        break;
                    }
                    vk = here;
                }
                arrowOf[static_cast<std::size_t>(first + k)] = static_cast<quint8>(vk);
            }
        }
        std::free(reply);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const int type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            mapped = false;
            return false;
        }
        if (type == xkbEvent) {
            // Byte 1 of a keyboard-extension event is its kind: a new
            // keyboard (0) or a changed map (1).
            const quint8 kind = reinterpret_cast<const quint8 *>(event)[1];
            if (kind <= 1)
                mapped = false;
            return false;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // A held key repeats as a key-up and a key-down of the same time; Qt
        // calls such a key-down an auto-repeat, and so does this path.
        const bool press = type == XCB_KEY_PRESS;
        bool repeated = false;
        if (press) {
            repeated = releasedKey == key->detail && releasedAt == key->time;
            releasedKey = 0;
        } else {
            releasedKey = key->detail;
            releasedAt = key->time;
        }
        if (!view.takesKeysOf(key->event))
            return false;
        if (!mapped)
            readMap();
        const int vk = arrowOf[key->detail];
        if (vk == 0)
            return false;
        const BoardKey *board = boardKeyForVirtualKey(vk);
        Qt::KeyboardModifiers modifiers;
        if (key->state & XCB_MOD_MASK_SHIFT)
            modifiers |= Qt::ShiftModifier;
        if (key->state & XCB_MOD_MASK_CONTROL)
            modifiers |= Qt::ControlModifier;
        if (key->state & XCB_MOD_MASK_1)
            modifiers |= Qt::AltModifier;
        if (key->state & XCB_MOD_MASK_4)
            modifiers |= Qt::MetaModifier;
        QKeyEvent keyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, board->qtKey, modifiers, key->detail, 0,
                           key->state, QString(), repeated);
        QCoreApplication::sendEvent(&view, &keyEvent);
        return true;
    }
};
#else
struct BoardView::Direct {};
struct BoardView::KeyPath {};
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
    if (qEnvironmentVariableIntValue("DOTRUN_QT_KEYS") != 1)
        if (const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            if (xcb_connection_t *c = x11->connection())
                keyPath_ = std::make_unique<KeyPath>(*this, c);
#endif
}

BoardView::~BoardView() = default;

bool BoardView::takesKeysOf(quint32 nativeWindow) const
{
    // As Qt would deliver it: to the board with the keys, in the active
    // window, with no box or popup open.
    QWidget *top = window();
    const QWindow *handle = top->windowHandle();
    return handle && handle->handle() && handle->winId() == nativeWindow && QApplication::focusWidget() == this &&
           QApplication::activeWindow() == top && isEnabled() && isVisible() && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget();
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
    if (!cells.empty() && sendToWindow(cells)) {
        emit frameShown();
        return;
    }
    // The labels first, so that the board's paint below takes theirs along
    // in the same flush.
    emit frameShown();
    if (!cells.empty())
        repaintNow(cells);
}

void BoardView::repaintNow(const std::vector<QRect> &cells)
{
    // One paint of all the changed cells (the runs of a row, merged with the
    // runs above and below them) through the window's backing store, now:
    // no repaint is posted to the event loop. A window not on screen yet
    // takes a repaint request instead.
    const QRect inner = contentsRect();
    QRegion dirty;
    for (const QRect &r : cells)
        dirty += r.translated(inner.topLeft()) & inner;
    if (dirty.isEmpty())
        return;
    const QWindow *handle = window()->windowHandle();
    if (handle && handle->isExposed())
        repaint(dirty);
    else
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

// Picture1: the board surface. It shows the top-left 418 x 338 pixels of the
// renderer's persistent image inside a 2-pixel sunken border and turns key
// presses into virtual-key codes for the game.
//
// A draw is recorded, not painted: the surface shows a frame (the cells that
// changed since the last one) when the real clock has fired a batch of timer
// events (showFrame), or for a draw of some other event at the next display
// refresh.
//
// On X11 at one image pixel per device pixel the frame goes straight to the
// window in the same pass: one image request per run of changed cells, then
// one flush, with no repaint posted and nothing allocated. Elsewhere (Wayland,
// a scaled display) it is one paint of those cells through the widget's own
// painting and the window's backing store, also in the same pass, which
// paints the image only inside them (a window not on screen yet gets a
// repaint request instead). Either way the window shows the same pixels. An expose of the
// window repaints the whole surface through the widget, since the window's
// own backing store has not seen the frames sent straight.
// DOTRUN_FULL_REPAINT=1 in the environment instead repaints every cell and
// the whole surface at every draw (the reference path, for comparison);
// DOTRUN_BOARD_REPAINT=1 paints through the backing store on X11 too.
//
// On X11 the arrows come to the board straight from the X connection while
// it has the keys, as the same key events Qt would deliver, without the work
// of Qt's general key path; DOTRUN_QT_KEYS=1 keeps Qt's path for them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>

#include "GameState.h"

namespace dotrun {

class Renderer;

class BoardView : public QFrame {
    Q_OBJECT
public:
    explicit BoardView(Renderer &renderer, QWidget *parent = nullptr);
    ~BoardView() override;

    // A draw of the state: its board, animation frame and power look are
    // what the surface shows from now on.
    void drawn(const GameState &state);

    // Shows the draws recorded since the last frame now.
    void showFrame();

    // The virtual-key code for a Qt key, or 0 for keys the game ignores.
    static int virtualKey(int qtKey);
    // The virtual-key code of F2..F5 from the physical key (the native scan
    // code, or the native key symbol), or 0.
    static int physicalKey(quint32 scanCode, quint32 keySymbol);
    // The virtual-key code of a key event: by its Qt key, else by its place.
    static int eventKey(const QKeyEvent *event);

signals:
    // The surface shows a frame: the window sets its labels.
    void frameShown();
    // The virtual-key code of every key-down, auto-repeat included.
    void keyDown(int virtualKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int frameInterval() const;  // ms between two display refreshes
    // Sends the changed cells (image coordinates) to the window now; false
    // when this display or this moment cannot take them that way.
    bool sendToWindow(const std::vector<QRect> &cells);
    void repaintNow(const std::vector<QRect> &cells);

    // Whether a key event of this native window would reach the board now.
    bool takesKeysOf(quint32 nativeWindow) const;

    struct Direct;
    std::unique_ptr<Direct> direct_;  // the X11 connection's side, or null
    struct KeyPath;
    std::unique_ptr<KeyPath> keyPath_;  // the arrows from the X11 connection, or null
    QObject *watchedWindow_ = nullptr;  // the window whose exposes repaint the surface

    Renderer &renderer_;
    bool fullRepaint_ = false;
    bool pending_ = false;  // draws recorded since the last frame
    QTimer frameTimer_;
    QElapsedTimer sinceShown_;
    // F2..F5 whose key-down arrived here and whose key-up has not yet.
    std::array<bool, 4> functionKeysDown_{};
};

}  // namespace dotrun

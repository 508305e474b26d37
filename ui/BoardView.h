// Picture1: the board surface. It shows the top-left 418 x 338 pixels of the
// renderer's persistent image inside a 2-pixel sunken border and turns key
// presses into virtual-key codes for the game.
//
// A draw is recorded, not painted: the surface shows a frame (one repaint
// request for all the cells that changed since the last one) when the real
// clock has fired a batch of timer events (showFrame), or for a draw of some
// other event at the next display refresh, and paints the image only inside
// those cells. DOTRUN_FULL_REPAINT=1 in the environment instead repaints
// every cell and the whole surface at every draw (the reference path, for
// comparison).
#pragma once

#include <array>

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
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int frameInterval() const;  // ms between two display refreshes

    Renderer &renderer_;
    bool fullRepaint_ = false;
    bool pending_ = false;  // draws recorded since the last frame
    QTimer frameTimer_;
    QElapsedTimer sinceShown_;
    // F2..F5 whose key-down arrived here and whose key-up has not yet.
    std::array<bool, 4> functionKeysDown_{};
};

}  // namespace dotrun

// Picture1: the board surface. It shows the top-left 418 x 338 pixels of the
// renderer's persistent image inside a 2-pixel sunken border and turns key
// presses into virtual-key codes for the game.
//
// A draw is recorded, not painted: the surface asks for a repaint of the
// cells that changed at most once per display refresh, and paints the image
// only inside them. DOTRUN_FULL_REPAINT=1 in the environment instead repaints
// every cell and the whole surface at every draw (the reference path, for
// comparison).
#pragma once

#include <array>
#include <functional>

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

    // True when every draw repaints everything (DOTRUN_FULL_REPAINT=1).
    bool fullRepaint() const { return fullRepaint_; }

    // Receives the virtual-key code of every key-down, auto-repeat included.
    std::function<void(int)> onKeyDown;

    // The virtual-key code for a Qt key, or 0 for keys the game ignores.
    static int virtualKey(int qtKey);
    // The virtual-key code of F2..F5 from the physical key (the native scan
    // code, or the native key symbol), or 0.
    static int physicalKey(quint32 scanCode, quint32 keySymbol);
    // The virtual-key code of a key event: by its Qt key, else by its place.
    static int eventKey(const QKeyEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Brings the image up to date and asks for a repaint of what changed.
    void showChanges();
    int frameInterval() const;  // ms between two display refreshes

    Renderer &renderer_;
    bool fullRepaint_ = false;
    QTimer frameTimer_;
    QElapsedTimer sinceShown_;
    // F2..F5 whose key-down arrived here and whose key-up has not yet.
    std::array<bool, 4> functionKeysDown_{};
};

}  // namespace dotrun

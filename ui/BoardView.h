// Picture1: the board surface. It shows the top-left 418 x 338 pixels of the
// renderer's persistent image inside a 2-pixel sunken border and turns key
// presses into virtual-key codes for the game.
#pragma once

#include <array>
#include <functional>

#include <QFrame>
#include <QImage>

namespace dotrun {

class BoardView : public QFrame {
    Q_OBJECT
public:
    explicit BoardView(const QImage &image, QWidget *parent = nullptr);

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
    const QImage &image_;
    // F2..F5 whose key-down arrived here and whose key-up has not yet.
    std::array<bool, 4> functionKeysDown_{};
};

}  // namespace dotrun

// The game window: owns the game state, the rules, the renderer and the
// three timers (through the platform), shows the board, the status panel
// and the four command buttons, and opens the rating window.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "Form2.h"
#include "Game.h"
#include "GameState.h"
#include "Host.h"
#include "Platform.h"
#include "Renderer.h"

class QFrame;
class QLabel;
class QPushButton;

namespace dotrun {

class BoardView;

class Form1 : public QWidget, public Host {
    Q_OBJECT
public:
    explicit Form1(Platform &platform, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up before the window is shown: asks for the name and sets up a
    // new game. Returns false when the program is to end instead (an empty
    // name or Cancel, or a level file that cannot be loaded).
    bool startUp();
    // Shows the window centred on the screen with the focus on the board.
    void showCentered();

    GameState &state() { return state_; }
    Game &game() { return game_; }
    Renderer &renderer() { return renderer_; }
    long drawCount() const { return drawCount_; }
    Form2 *ratingWindow() const { return form2_; }

    BoardView *Picture1 = nullptr;
    QFrame *Frame1 = nullptr;
    QLabel *Label2 = nullptr, *Llife = nullptr, *Label3 = nullptr, *Llevel = nullptr, *Label1 = nullptr,
           *Lscore = nullptr;
    QPushButton *Command1 = nullptr, *Command4 = nullptr, *Command2 = nullptr, *Command3 = nullptr;

    // Host
    void enableTimer(TimerId id) override;
    void disableTimer(TimerId id) override;
    bool timerEnabled(TimerId id) const override;
    void setTimerInterval(TimerId id, int ms) override;
    int timerInterval(TimerId id) const override;
    void showMessage(const std::string &text) override;
    float nextRandom() override;
    void reseedRandom() override;
    void draw() override;
    void appendScore(const std::string &name, std::int16_t score) override;
    std::string programDirectory() const override;
    std::string startCaption() const override;
    void setStartCaption(const std::string &caption) override;
    void setLabels(const std::string &level, const std::string &score, const std::string &lives) override;
    void focusBoard() override;
    void showRating() override;
    void exitProgram() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void onTimeout(TimerId id);
    void stopAllTimers();

    Platform &platform_;
    GameState state_;
    Game game_;
    Renderer renderer_;
    QPointer<Form2> form2_;
    long drawCount_ = 0;
    bool closed_ = false;
};

}  // namespace dotrun

// The game window: a view of a game session (GameSession.h). It shows the
// board, the status panel and the four command buttons from the session's
// state, forwards keys, clicks and timer events to the session, shows its
// messages, and opens the rating window.
#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Commands.h"
#include "GameSession.h"
#include "GameState.h"
#include "Input.h"
#include "Platform.h"
#include "Renderer.h"
#include "View.h"

class QFrame;
class QLabel;
class QPushButton;

namespace dotrun {

class BoardView;
class Form2;

class Form1 : public QWidget, public View, private SessionHost, private PlatformClient {
    Q_OBJECT
public:
    explicit Form1(Platform &platform, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up before the window is shown: asks for the name and sets up a
    // new game. Returns false when the program is to end instead (an empty
    // name or Cancel, or a level file that cannot be loaded). On a platform
    // whose prompt waits for the player on the main loop it returns true at
    // once, and startUpOver says how the start-up ended.
    bool startUp();
    // Shows the window centred on the screen with the focus on the board.
    void showCentered();

    GameSession &session() { return session_; }
    GameState &state() { return session_.state(); }
    Renderer &renderer() { return renderer_; }
    long drawCount() const { return session_.state().draws; }
    Form2 *ratingWindow() const;
    // Whether the window has closed (or the program ended): it plays no more.
    bool closed() const { return closed_; }

    BoardView *Picture1 = nullptr;
    QFrame *Frame1 = nullptr;
    QLabel *Label2 = nullptr, *Llife = nullptr, *Label3 = nullptr, *Llevel = nullptr, *Label1 = nullptr,
           *Lscore = nullptr;
    QPushButton *Command1 = nullptr, *Command4 = nullptr, *Command2 = nullptr, *Command3 = nullptr;

    // The button of a command of this window, or null.
    QPushButton *button(WindowCommand command) const;

    // A key-down on the board surface, by virtual-key code.
    void boardKey(int virtualKey);
    // Puts the game back to an earlier state (a playback's jump back): the
    // rating window closes, the timers run again if the window had ended,
    // and the board, the labels and the buttons show the state.
    void restore(const GameState &state);

    // The program is ending for a signal: a finished game whose game-over
    // box is open, or whose record waits to be saved, has its record saved
    // if the score file's lock comes within a short wait. True while that
    // save goes on (the platform says when it is over).
    bool endOnSignal();

    // The window's own commands.
    void startStop();
    void showRating();
    void exitProgram();

    // View
    void drawn() override;
    void labelsChanged() override;
    void runStateChanged() override;

    // The one place a recording listens: every input the window feeds its
    // session (the name, board keys, clicks on its and the rating window's
    // buttons, timer events, message boxes opening and closing) and every
    // value the generator gives, as it happens. Null for none.
    void setTap(driver::InputTap *tap);

signals:
    // The start-up that startUp left waiting for the name prompt is over:
    // ready, or the program is to end.
    void startUpOver(bool ready);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void attachTimers();
    // The start-up with the name given; false when the program is to end.
    bool begin(const QString &name);
    void startedUp(bool ready);
    // Sets the value labels whose number differs from what they show.
    void showLabels();
    // Runs a command of the session; a fault the rules could not handle
    // stops the game.
    template <typename Command>
    void guarded(Command command);
    // The same for input (a key, a click, a closed box), after which the
    // platform sets its wake-up anew; after timer events the clock does.
    template <typename Command>
    void input(Command command);

    // SessionHost
    bool openMessage(const Message &message) override;
    bool appendScore(const std::string &name, std::int16_t score) override;
    // PlatformClient
    void scoreSaved() override;
    void nameGiven(const QString &name) override;
    void timerFired(TimerId id) override;
    void messageClosed() override;
    void frameDue() override;
    void beforeObserved() override { showLabels(); }

    // Hands the tap what the platform sees of the game: the name, the
    // generator's values, the timer events, the boxes and the record's save.
    class PlatformTap : public PlatformObserver {
    public:
        explicit PlatformTap(driver::InputTap &tap) : tap_(tap) {}
        void nameGiven(const QString &name) override;
        void randomDrawn(float value) override { tap_.randomDrawn(value); }
        void timerFired(TimerId id) override;
        void messageOpened(const QString &text) override;
        void messageClosed() override;
        void scoreAppended(const std::string &, std::int16_t) override { tap_.recordSaving(); }

    private:
        driver::InputTap &tap_;
    };
    void tapClick(WindowCommand command);

    Platform &platform_;
    GameSession session_;
    driver::InputTap *tap_ = nullptr;
    std::unique_ptr<PlatformTap> platformTap_;
    Renderer renderer_;
    QPointer<Form2> form2_;
    bool closed_ = false;
    bool starting_ = false;  // the start-up waits for the name prompt or its box
    // On the real clock the labels of a draw are set when its frame is shown;
    // elsewhere (virtual time) at the draw.
    bool labelsPaced_ = false;
    Labels shownLabels_{};
};

}  // namespace dotrun

// What the game window needs from the system beyond its own widgets: the
// services of the rules (generator, messages, the level file, the score
// file), a clock that drives the game's timers, the name prompt, the score
// directory and ending the program. QtPlatform is the real one;
// VirtualPlatform runs on virtual time for the widget tests and the replay tool.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "Game.h"
#include "Services.h"

namespace dotrun {

// The level file's name in the directory that holds it.
inline constexpr const char *LevelFileName = "map.dat";

// Hears, as they happen, the platform's side of a game that a recording needs
// besides the keys and clicks: the generator's values, the timer events, the
// message boxes and the answer to the name prompt. Each call comes before the
// event acts, except messageClosed, which comes once the box has closed.
class PlatformObserver {
public:
    virtual ~PlatformObserver() = default;
    virtual void nameGiven(const QString &name) = 0;
    virtual void randomDrawn(float value) = 0;
    virtual void timerFired(TimerId id) = 0;
    virtual void messageOpened(const QString &text) = 0;
    virtual void messageClosed() = 0;
    virtual void scoreAppended(const std::string &name, std::int16_t score) = 0;  // a game over
};

class Platform : public Services {
public:
    // Drives the game's timers from now on: each event goes to fire.
    using Fire = std::function<void(TimerId)>;
    virtual void attach(Timers &timers, Fire fire) = 0;
    // No more timer events, whatever the timers say (the window has closed).
    virtual void detach() = 0;

    // A modal box titled "Dotrun", OK only, no icon.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // The modal name prompt; the empty string on Cancel.
    virtual QString askName(QWidget *parent) = 0;

    // The directory that holds score.dat.
    virtual QString scoreDirectory() const = 0;
    virtual void exitProgram() = 0;

    // The window the game's own messages belong to.
    void setWindow(QWidget *window) { window_ = window; }

    // The one observer, or none.
    void setObserver(PlatformObserver *observer) { observer_ = observer; }
    PlatformObserver *observer() const { return observer_; }

    // Services: the messages go to the game window, the score record to
    // score.dat in the score directory, a failure to save shown as a message.
    void showMessage(const std::string &text) final;
    void appendScore(const std::string &name, std::int16_t score) override;

private:
    QPointer<QWidget> window_;
    PlatformObserver *observer_ = nullptr;
};

}  // namespace dotrun

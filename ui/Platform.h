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

    // Services: the messages go to the game window, the score record to
    // score.dat in the score directory, a failure to save shown as a message.
    void showMessage(const std::string &text) final;
    void appendScore(const std::string &name, std::int16_t score) final;

private:
    QPointer<QWidget> window_;
};

}  // namespace dotrun

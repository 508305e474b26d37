// What the game window needs from the system beyond its own widgets: the
// three timers, modal message and name boxes, the generator, the program's
// directory and ending the program. QtPlatform is the real one; the replay
// tool replaces it with a virtual clock.
#pragma once

#include <functional>

#include <QString>

#include "Host.h"

class QWidget;

namespace dotrun {

class Platform {
public:
    virtual ~Platform() = default;

    // Timers, with the semantics described in Host.
    virtual void enableTimer(TimerId id) = 0;
    virtual void disableTimer(TimerId id) = 0;
    virtual bool timerEnabled(TimerId id) const = 0;
    virtual void setTimerInterval(TimerId id, int ms) = 0;
    virtual int timerInterval(TimerId id) const = 0;
    // Called for every timeout of an enabled timer.
    void setTimeoutHandler(std::function<void(TimerId)> handler) { onTimeout_ = std::move(handler); }

    // A modal box titled "Dotrun", OK only, no icon.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // The modal name prompt; the empty string on Cancel.
    virtual QString askName(QWidget *parent) = 0;

    virtual float nextRandom() = 0;
    virtual void reseedRandom() = 0;

    virtual QString programDirectory() const = 0;
    virtual void exitProgram() = 0;

protected:
    void timeout(TimerId id)
    {
        if (onTimeout_)
            onTimeout_(id);
    }

private:
    std::function<void(TimerId)> onTimeout_;
};

}  // namespace dotrun

// A platform without real time: a virtual clock drives the three timers,
// message boxes close at once and are logged, the name prompt and the
// generator are answered from scripts. Used by the widget tests and the
// replay tool; nothing waits on the real clock.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <stdexcept>

#include <QString>
#include <QStringList>

#include "Platform.h"
#include "VirtualTimers.h"

namespace dotrun {

class VirtualPlatform : public Platform {
public:
    void enableTimer(TimerId id) override;
    void disableTimer(TimerId id) override;
    bool timerEnabled(TimerId id) const override;
    void setTimerInterval(TimerId id, int ms) override;
    int timerInterval(TimerId id) const override;

    // Advances the clock by ms. Every timer that falls due meanwhile fires at
    // its due time, in time order; at one instant Timer1, Timer2, Timer3.
    // Stops early once the program has ended.
    void advance(long long ms);
    long long now() const { return clock_.now(); }

    void showMessage(QWidget *parent, const QString &text) override;
    QString askName(QWidget *parent) override;

    float nextRandom() override;
    void reseedRandom() override { ++reseeds; }

    QString programDirectory() const override { return directory; }
    void exitProgram() override;

    QString directory;
    QString name;               // the answer to the name prompt
    std::deque<float> randoms;  // values the generator returns next
    QStringList messages;       // every message box, in order
    std::function<void(const QString &)> onMessage;
    // Called when the generator is asked for a value and none is left; when
    // unset, nextRandom throws std::runtime_error.
    std::function<float()> onRandomsExhausted;
    std::function<void()> onExit;
    bool exited = false;
    int reseeds = 0;

private:
    VirtualTimers clock_;
};

}  // namespace dotrun

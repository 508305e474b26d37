// The real platform: three precise Qt timers, Qt's standard message and
// input dialogs, the game's generator and the executable's directory.
#pragma once

#include <array>

#include <QObject>
#include <QTimer>

#include "Platform.h"
#include "Random.h"

namespace dotrun {

class QtPlatform : public QObject, public Platform {
    Q_OBJECT
public:
    explicit QtPlatform(QObject *parent = nullptr);

    void enableTimer(TimerId id) override;
    void disableTimer(TimerId id) override;
    bool timerEnabled(TimerId id) const override;
    void setTimerInterval(TimerId id, int ms) override;
    int timerInterval(TimerId id) const override;

    void showMessage(QWidget *parent, const QString &text) override;
    QString askName(QWidget *parent) override;

    float nextRandom() override { return generator_.next(); }
    void reseedRandom() override { generator_.reseedFromClock(); }

    QString programDirectory() const override;
    void exitProgram() override;

private:
    QTimer &timer(TimerId id) { return timers_[static_cast<int>(id) - 1]; }
    const QTimer &timer(TimerId id) const { return timers_[static_cast<int>(id) - 1]; }

    std::array<QTimer, 3> timers_;
    Generator generator_;
};

}  // namespace dotrun

// SIGTERM, SIGHUP and SIGINT end the program the way its own exit does: the
// handler only writes the signal's number to a pipe, and the event loop reads
// it, tells its listeners (arrived) and leaves every event loop with status
// 128 + the signal, so that the program ends through its normal
// path and removes what it made (temporary folders, the recording's end).
#pragma once

#include <QObject>

class QSocketNotifier;

namespace dotrun {

class SignalQuit : public QObject {
    Q_OBJECT
public:
    explicit SignalQuit(QObject *parent = nullptr);
    ~SignalQuit() override;
    SignalQuit(const SignalQuit &) = delete;
    SignalQuit &operator=(const SignalQuit &) = delete;

    // The signal that came, or 0.
    int received() const { return received_; }
    // The exit status for it: 128 + the signal, or status when none came.
    int status(int status) const { return received_ ? 128 + received_ : status; }

signals:
    // The first signal came: what the program does besides ending every
    // event loop (QCoreApplication::exit(128 + signal)).
    void arrived(int signal);

private:
    void readSignal();

    QSocketNotifier *notifier_ = nullptr;
    int received_ = 0;
};

}  // namespace dotrun

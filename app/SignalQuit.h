// SIGTERM, SIGHUP and SIGINT end the program the way its own exit does: the
// handler only writes the signal's number to a pipe, and the event loop reads
// it and calls the program's reaction (by default it leaves the event loop
// with status 128 + the signal), so that the program ends through its normal
// path and removes what it made (temporary folders, the recording's end).
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace dotrun {

class SignalQuit : public QObject {
    Q_OBJECT
public:
    // onSignal: what the program does on the signal besides ending every
    // event loop (QCoreApplication::exit(128 + signal)).
    explicit SignalQuit(std::function<void(int)> onSignal = {}, QObject *parent = nullptr);
    ~SignalQuit() override;
    SignalQuit(const SignalQuit &) = delete;
    SignalQuit &operator=(const SignalQuit &) = delete;

    // The signal that came, or 0.
    int received() const { return received_; }
    // The exit status for it: 128 + the signal, or status when none came.
    int status(int status) const { return received_ ? 128 + received_ : status; }

private:
    void readSignal();

    std::function<void(int)> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
    int received_ = 0;
};

}  // namespace dotrun

// SIGTERM, SIGHUP and SIGINT end the program the way its own exit does: the
// handler only notes the signal and writes its number to a pipe, and the
// main loop reads it, tells its listeners (arrived) and ends with status
// 128 + the signal, so that the program ends through its normal path and
// removes what it made (temporary folders, the recording's end). A listener
// with work to finish on the main loop first (a record being saved) holds
// the end back until it releases it. install() sets the handler up at the program's start, before any
// event loop, so that a signal while it waits elsewhere (reading standard
// input: wakeFd) is kept for the loop, never the default that ends the
// program on the spot.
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

    // The handler, from now on; again changes nothing.
    static void install();
    // Readable once a signal came (the pipe; the byte is left for the loop),
    // or -1 without the handler.
    static int wakeFd();
    // The first signal that came, also one the event loop has not read yet, or 0.
    static int caught();
    // The exit status for it: 128 + the signal, or status when none came.
    static int statusFor(int status) { return caught() ? 128 + caught() : status; }

    // The signal that came, or 0.
    int received() const { return caught(); }
    int status(int status) const { return statusFor(status); }

    // Called while arrived is heard: the main loop ends only once each hold
    // has been released. Whoever holds it bounds how long it takes.
    void holdExit() { ++holds_; }
    void releaseExit();

signals:
    // The first signal came: what the program does besides ending its main
    // loop (QCoreApplication::exit(128 + signal)).
    void arrived(int signal);

private:
    void readSignal();
    void exitNow();

    QSocketNotifier *notifier_ = nullptr;
    bool told_ = false;
    int signal_ = 0;
    int holds_ = 0;
};

}  // namespace dotrun

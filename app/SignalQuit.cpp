#include "SignalQuit.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace dotrun {

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
int pipeFds[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    if (firstSignal == 0)
        firstSignal = signal;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

void SignalQuit::install()
{
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Signals)
        ::sigaction(s, &action, nullptr);
}

int SignalQuit::wakeFd()
{
    return pipeFds[0];
}

int SignalQuit::caught()
{
    return firstSignal;
}

SignalQuit::SignalQuit(QObject *parent) : QObject(parent)
{
    install();
    if (pipeFds[0] < 0)
        return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalQuit::readSignal);
}

// The handler stays: a signal after the object is gone, on the program's
// way out, is noted for the exit status and ends nothing half-way.
SignalQuit::~SignalQuit() = default;

void SignalQuit::readSignal()
{
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) {
        if (told_)
            continue;  // the first one decides; the program is ending already
        told_ = true;
        signal_ = caught() ? caught() : byte;
        emit arrived(signal_);
        if (holds_ == 0)
            exitNow();
    }
}

void SignalQuit::releaseExit()
{
    if (holds_ > 0 && --holds_ == 0 && told_)
        exitNow();
}

void SignalQuit::exitNow()
{
    // The main loop ends, and none started from now on runs.
    QCoreApplication::exit(128 + signal_);
}

}  // namespace dotrun

/*
 * Passes the timer calls to a virtual clock that moves only in advance(), and answers the other
 * platform calls at once from public fields and callbacks.
 */
#include "VirtualPlatform.h"

namespace dotrun {

void VirtualPlatform::enableTimer(TimerId id)
{
    clock_.enable(id);
}
void VirtualPlatform::disableTimer(TimerId id)
{
    clock_.disable(id);
}
bool VirtualPlatform::timerEnabled(TimerId id) const
{
    return clock_.enabled(id);
}
void VirtualPlatform::setTimerInterval(TimerId id, int ms)
{
    clock_.setInterval(id, ms);
}
int VirtualPlatform::timerInterval(TimerId id) const
{
    return clock_.interval(id);
}

void VirtualPlatform::advance(long long ms)
{
    // The second callback lets exitProgram(), called from a timer handler, end the run early.
    clock_.advance(
        ms, [this](TimerId id) { timeout(id); }, [this] { return exited; });
}

void VirtualPlatform::showMessage(QWidget *, const QString &text)
{
    // Logged first, so onMessage already finds the text in messages.
    messages.append(text);
    if (onMessage)
        onMessage(text);
}

QString VirtualPlatform::askName(QWidget *)
{
    return name;
}

float VirtualPlatform::nextRandom()
{
    if (randoms.empty()) {
        if (onRandomsExhausted)
            return onRandomsExhausted();
        throw std::runtime_error("no scripted random value left");
    }
    const float v = randoms.front();
    randoms.pop_front();
    return v;
}

void VirtualPlatform::exitProgram()
{
    // Set before the callback, so onExit sees the program as ended; the call then returns to its
    // caller.
    exited = true;
    if (onExit)
        onExit();
}

}  // namespace dotrun

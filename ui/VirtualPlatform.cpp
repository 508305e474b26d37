#include "VirtualPlatform.h"

namespace dotrun {

VirtualPlatform::VirtualPlatform()
{
    timers_[0].interval = 100;
    timers_[1].interval = 5000;
    timers_[2].interval = 9500;
}

void VirtualPlatform::enableTimer(TimerId id)
{
    Timer &t = timer(id);
    if (t.enabled)
        return;
    t.enabled = true;
    t.due = now_ + t.interval;
}

void VirtualPlatform::disableTimer(TimerId id) { timer(id).enabled = false; }

bool VirtualPlatform::timerEnabled(TimerId id) const { return timer(id).enabled; }

void VirtualPlatform::setTimerInterval(TimerId id, int ms)
{
    Timer &t = timer(id);
    t.interval = ms;
    if (t.enabled)
        t.due = now_ + ms;
}

int VirtualPlatform::timerInterval(TimerId id) const { return timer(id).interval; }

void VirtualPlatform::advance(long long ms)
{
    const long long end = now_ + ms;
    while (!exited) {
        int next = -1;
        for (int k = 0; k < 3; ++k) {
            const Timer &t = timers_[k];
            if (t.enabled && t.interval > 0 && t.due <= end && (next < 0 || t.due < timers_[next].due))
                next = k;
        }
        if (next < 0)
            break;
        Timer &t = timers_[next];
        now_ = t.due;
        t.due += t.interval;
        timeout(static_cast<TimerId>(next + 1));
    }
    // A nested advance (a message box that stays open for a while) may have
    // moved the clock past this call's end already.
    if (!exited && now_ < end)
        now_ = end;
}

void VirtualPlatform::showMessage(QWidget *, const QString &text)
{
    messages.append(text);
    if (onMessage)
        onMessage(text);
}

QString VirtualPlatform::askName(QWidget *) { return name; }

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
    exited = true;
    if (onExit)
        onExit();
}

}  // namespace dotrun

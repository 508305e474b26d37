/*
 * Runs the game on time that the caller moves: advance() lets the timers run through a span,
 * fire() takes one recorded event, and both reach the attached client through timerEvent(). Boxes,
 * the name prompt and random values are answered from the object's own fields, and an observer or
 * listener, when set, hears of boxes and scores. The client and timer pointers hold only between
 * attach() and detach(), and a timer handler may detach, so they are tested before use.
 */
#include "VirtualPlatform.h"

#include <QDir>

#include "ScoreFile.h"

namespace dotrun {

void VirtualPlatform::advance(long long ms)
{
    // A window that has closed plays no more: its time stands still.
    if (!timers_)
        return;
    // The stop test looks at timers_ too, because a handler may detach in the middle of the span.
    timers_->advance(
        ms, [this](TimerId id) { timerEvent(id); }, [this] { return exited || !timers_; });
}

void VirtualPlatform::useRecordedClock()
{
    // The flag is kept even with no timers attached; attach() then sets their present from
    // clockTime.
    recordedClock = true;
    if (timers_)
        timers_->setNow(clockTime);
}

void VirtualPlatform::setClockTime(long long time)
{
    clockTime = time;
    if (recordedClock && timers_)
        timers_->setNow(time);
}

bool VirtualPlatform::fire(TimerId id)
{
    // An event out of turn is refused: if Timer1 is due first, fire() for Timer2 returns false.
    if (!timers_ || timers_->firstDue(clockTime) != id)
        return false;
    timers_->takeRecorded();
    timerEvent(id);
    return true;
}

void VirtualPlatform::timerEvent(TimerId id)
{
    if (!client_)  // the handler may detach
        return;
    if (PlatformObserver *o = observer()) {
        client_->beforeObserved();
        o->timerFired(id);
    }
    client_->timerFired(id);
}

std::string VirtualPlatform::levelPath() const
{
    if (!levelFile.isEmpty())
        return levelFile.toStdString();
    return QDir(directory).filePath(QString::fromLatin1(LevelFileName)).toStdString();
}

bool VirtualPlatform::openMessage(QWidget *parent, const QString &text)
{
    messages.append(text);
    if (PlatformObserver *o = observer())
        o->messageOpened(text);
    // A listener's answer decides alone; holdBoxes counts only when no listener is set.
    if (listener_)
        return listener_->boxOpened(parent, text, true);
    return !holdBoxes;
}

void VirtualPlatform::closeMessage()
{
    if (PlatformObserver *o = observer())
        o->messageClosed();
    if (client_)
        client_->messageClosed();
}

void VirtualPlatform::showMessage(QWidget *parent, const QString &text)
{
    messages.append(text);
    if (listener_)
        listener_->boxOpened(parent, text, false);
}

bool VirtualPlatform::appendScore(QWidget *parent, const std::string &name, std::int16_t score)
{
    if (PlatformObserver *o = observer())
        o->scoreAppended(name, score);
    // Virtual time: nothing else runs meanwhile, and the save is over when
    // the call returns (while another holder keeps the lock, it waits).
    const ScoreFileResult result = dotrun::appendScore(scoreDirectory().toStdString(), name, score);
    if (!result.ok)
        showMessage(parent, QString::fromStdString(result.error));
    if (listener_)
        listener_->scoreAppended(name, score);
    return true;
}

bool VirtualPlatform::askName(QWidget *, QString &answer)
{
    answer = name;
    return true;
}

float VirtualPlatform::nextRandom()
{
    float v = 0.0f;
    // Scripted values come first: with 0.25 queued and a fallback of 0.5, three draws give 0.25,
    // 0.5, 0.5.
    if (!randoms.empty()) {
        v = randoms.front();
        randoms.pop_front();
    } else if (fallbackRandom) {
        v = *fallbackRandom;
    } else if (listener_) {
        v = listener_->randomsExhausted();
    } else {
        throw std::runtime_error("no scripted random value left");
    }
    if (PlatformObserver *o = observer())
        o->randomDrawn(v);
    return v;
}

void VirtualPlatform::exitProgram()
{
    exited = true;
    if (listener_)
        listener_->programExited();
}

}  // namespace dotrun

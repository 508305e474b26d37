/*
 * Runs a whole game without widgets by standing between the session and its driver. The driver's
 * input arrives as timers, keys, clicks and box closings, which guarded() passes to the session;
 * the session's messages go back to the driver as boxes. Once exitProgram() has set closed_,
 * guarded() drops further commands until restore() puts a state back.
 */
#include "Headless.h"

#include <exception>

#include "GameTexts.h"
#include "Texts.h"

namespace dotrun::driver {

HeadlessSession::HeadlessSession(InputStream *inputs, DriverFront *front)
    : session_(*this, *this, *this), driver_(*this, inputs, front)
{}

std::string HeadlessSession::levelPath() const
{
    // "data" gives "data/map.dat"; an empty directory gives plain "map.dat".
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + "map.dat";
}

bool HeadlessSession::openMessage(const Message &message)
{
    return driver_.boxOpened(texts::messageText(message), true);
}

bool HeadlessSession::appendScore(const std::string &name, std::int16_t score)
{
    records.push_back({name, score});
    return true;
}

bool HeadlessSession::startUp(const std::string &name, std::optional<long long> recordedNow)
{
    // Set before the name is checked, so state() gives the driver a state even when an empty name
    // ends the start.
    started_ = true;
    GameState &s = session_.state();
    // The recorded clock is set before newGame(), so the game begins at that time.
    if (recordedNow)
        s.timers.setNow(*recordedNow);
    s.playerName = name;
    if (name.empty())
        return false;
    session_.newGame();
    return !s.levelBroken;
}

// An exception halts the session first, then opens a box with its text, so it does not reach the
// driver.
template <typename Command>
void HeadlessSession::guarded(Command command)
{
    if (closed_)
        return;
    try {
        command();
    } catch (const std::exception &fault) {
        session_.halt();
        driver_.boxOpened(texts::internalError(fault.what()), false);
    }
}

void HeadlessSession::timer(TimerId id)
{
    guarded([this, id] { session_.timer(id); });
}

void HeadlessSession::closeMessage()
{
    guarded([this] { session_.closeMessage(); });
}

void HeadlessSession::boardKey(int virtualKey)
{
    if (virtualKey == 0)
        return;
    switch (virtualKey) {
    case VkF4: break;  // no rating window
    case VkF5: exitProgram(); break;
    default: guarded([this, virtualKey] { session_.keyDown(virtualKey); }); break;
    }
}

DriverWindow::Click HeadlessSession::click(const Input &in)
{
    // Buttons of the rating window are answered as closed, since none exists here. Command2 is
    // accepted but does nothing.
    if (in.arg.rfind("Form2.", 0) == 0)
        return Click::RatingClosed;
    if (in.arg == "Command1")
        guarded([this] { session_.startStop(); });
    else if (in.arg == "Command4")
        guarded([this] { session_.newGame(); });
    else if (in.arg == "Command3")
        exitProgram();
    else if (in.arg != "Command2")
        return Click::NoSuchButton;
    return Click::Done;
}

void HeadlessSession::restore(const GameState &state)
{
    session_.state() = state;
    closed_ = false;
}

void HeadlessSession::exitProgram()
{
    // closed_ also makes timersRun() false; the timers are disabled before the driver hears of the
    // exit.
    closed_ = true;
    session_.state().timers.disableAll();
    driver_.programExited();
}

}  // namespace dotrun::driver

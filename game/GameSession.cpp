/*
 * Runs the rules on commands and timer events and passes the messages they stop for to the host.
 * Commands are dropped while a message is open or a record is being saved, but timer events still
 * reach the rules. A waiting save holds back the next message until scoreSaved().
 */
#include "GameSession.h"

namespace dotrun {

GameSession::GameSession(Services &services, SessionHost &host, View &view)
    : rules_(state_, services, view), host_(host)
{}

void GameSession::timer(TimerId id)
{
    // While a message is open only Timer2 and Timer3 act, and neither stops
    // for a message.
    const bool open = messageOpen();
    rules_.onTimer(id);
    // A message that was open before the event must not be handed to the host a second time.
    if (!open)
        showMessages();
}

void GameSession::newGame()
{
    if (busy())
        return;
    rules_.newGame();
    showMessages();
}

void GameSession::startStop()
{
    if (busy())
        return;
    rules_.startStop();
}

void GameSession::keyDown(int virtualKey)
{
    if (busy())
        return;
    rules_.keyDown(virtualKey);
    showMessages();
}

void GameSession::closeMessage()
{
    if (!messageOpen())
        return;
    goOn();
    showMessages();
}

void GameSession::goOn()
{
    // Read first, because closeMessage() may clear or replace this message.
    const bool over = rules_.message()->kind == Message::Kind::GameOver;
    rules_.closeMessage();
    if (over)
        saving_ = !host_.appendScore(state_.playerName, state_.score);
}

void GameSession::scoreSaved()
{
    if (!saving_)
        return;
    saving_ = false;
    showMessages();
}

void GameSession::showMessages()
{
    while (const Message *message = rules_.message()) {
        if (saving_)
            return;
        if (!host_.openMessage(*message))
            return;
        goOn();
    }
}

}  // namespace dotrun

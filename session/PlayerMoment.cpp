// The player's state as a value, and back: a viewer keeps these to jump
// anywhere in a recording without playing it from the start. The driver
// keeps the state; the player's moment speaks of it in the script's terms.
#include "Form1.h"
#include "Player.h"

namespace dotrun {

namespace {

Player::Moment inScriptTerms(const driver::SessionDriver::Moment &m)
{
    return Player::Moment{m.game,
                          m.randoms,
                          m.clock,
                          m.recordedClock,
                          m.exited,
                          m.boxes,
                          ScriptInputs::command(m.current),
                          m.ended,
                          m.halted,
                          m.atEnd,
                          *static_cast<const script::Reader::Position *>(m.input.get())};
}

}  // namespace

std::optional<Player::Moment> Player::moment() const
{
    if (!form_ || form_->ratingWindow() || form_->session().saving())
        return std::nullopt;
    std::optional<driver::SessionDriver::Moment> m = driver_.moment();
    if (!m)
        return std::nullopt;
    return inScriptTerms(*m);
}

bool Player::restore(const Moment &m)
{
    return driver_.restore(driver::SessionDriver::Moment{m.game, m.randoms, m.clock, m.recordedClock, m.exited, m.boxes,
                                                         ScriptInputs::input(m.current), m.ended, m.halted, m.atEnd,
                                                         std::make_shared<const script::Reader::Position>(m.reader)});
}

const Player::Moment *Player::startMoment() const
{
    const driver::SessionDriver::Moment *start = driver_.startMoment();
    if (!start)
        return nullptr;
    if (startMomentOf_ != start) {
        startMoment_ = inScriptTerms(*start);
        startMomentOf_ = start;
    }
    return &*startMoment_;
}

}  // namespace dotrun

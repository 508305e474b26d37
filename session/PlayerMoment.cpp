// The player's state as a value, and back: a viewer keeps these to jump
// anywhere in a recording without playing it from the start. The driver
// keeps the state; the player adds what only its window knows.
#include "Form1.h"
#include "Player.h"

namespace dotrun {

std::optional<Player::Moment> Player::moment() const
{
    // The rating window is no part of the game's state, and a record being
    // saved is a step the moment could not put back.
    if (!form_ || form_->ratingWindow() || form_->session().saving())
        return std::nullopt;
    return driver_.moment();
}

bool Player::restore(const Moment &m)
{
    return driver_.restore(m);
}

const Player::Moment *Player::startMoment() const
{
    return driver_.startMoment();
}

}  // namespace dotrun

// The player's state as a value, and back: a viewer keeps these to jump
// anywhere in a recording without playing it from the start.
#include "Form1.h"
#include "Player.h"

namespace dotrun {

std::optional<Player::Moment> Player::moment() const
{
    if (!form_ || form_->ratingWindow() || form_->session().saving())
        return std::nullopt;
    std::optional<script::Reader::Position> at = reader_.position();
    if (!at)
        return std::nullopt;
    return Moment{form_->session().state(),
                  platform_.randoms,
                  platform_.clockTime,
                  platform_.recordedClock,
                  platform_.exited,
                  boxes_,
                  current_,
                  ended_,
                  halted_,
                  atEnd_,
                  std::move(*at)};
}

bool Player::restore(const Moment &m)
{
    if (!form_ || !reader_.setPosition(m.reader))
        return false;
    platform_.randoms = m.randoms;
    if (m.recordedClock && !platform_.recordedClock)
        platform_.useRecordedClock();
    platform_.setClockTime(m.clock);
    platform_.exited = m.exited;
    boxes_ = m.boxes;
    current_ = m.current;
    ended_ = m.ended;
    halted_ = m.halted;
    atEnd_ = m.atEnd;
    form_->restore(m.game);
    settle();
    return true;
}

}  // namespace dotrun

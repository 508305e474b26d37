#include "SessionDriver.h"

#include <algorithm>
#include <limits>

#include "LevelFile.h"
#include "StateLines.h"

namespace dotrun::driver {

SessionDriver::SessionDriver(DriverWindow &window, InputStream *inputs, DriverFront *front)
    : window_(window), inputs_(inputs), front_(front ? front : &nobody_)
{}

// --- time ---

void SessionDriver::advance(long long ms)
{
    // A window that has closed plays no more: its time stands still.
    GameState *s = state();
    if (!s || !window_.timersRun())
        return;
    s->timers.advance(
        ms,
        [this](TimerId id) {
            if (window_.timersRun())  // the handler may close the window
                window_.timer(id);
        },
        [this] { return exited_ || !window_.timersRun(); });
}

std::optional<long long> SessionDriver::nextDue() const
{
    GameState *s = state();
    if (!s || !window_.timersRun())
        return std::nullopt;
    return s->timers.nextDue();
}

bool SessionDriver::step()
{
    const std::optional<long long> due = nextDue();
    if (!due)
        return false;
    const long long now = state()->timers.now();
    advance(*due > now ? *due - now : 0);
    return true;
}

void SessionDriver::useRecordedClock()
{
    recordedClock_ = true;
    if (GameState *s = state(); s && window_.timersRun())
        s->timers.setNow(clockTime_);
    window_.clockSet(clockTime_, true);
}

void SessionDriver::setClockTime(long long time)
{
    clockTime_ = time;
    if (GameState *s = state(); recordedClock_ && s && window_.timersRun())
        s->timers.setNow(time);
    window_.clockSet(time, recordedClock_);
}

bool SessionDriver::fire(TimerId id)
{
    GameState *s = state();
    if (!s || !window_.timersRun() || s->timers.firstDue(clockTime_) != id)
        return false;
    s->timers.takeRecorded();
    window_.timer(id);
    return true;
}

// --- the input ---

void SessionDriver::run()
{
    while (runUntil(std::numeric_limits<long long>::max()) == Pause::Input) {
    }
}

SessionDriver::Pause SessionDriver::runUntil(long long clock)
{
    until_ = clock;
    if (!inputs_)
        return Pause::End;
    while (!ended_ && !atEnd_) {
        const Input *next = inputs_->peek();
        if (!next) {
            inputEnded();
            break;
        }
        // The recorded clock goes on past the moment: the next step plays it.
        if (next->op == Op::At && !next->faulty && !next->tooLong && !next->cut && recordedClock_ &&
            next->number > until_ && next->number >= clockTime_)
            return Pause::Clock;
        settled_ = false;
        std::optional<Input> in = take();
        if (!in) {
            if (!ended_)
                inputEnded();
            break;
        }
        if (!execute(*in))
            ended_ = true;
        if (settled_ && !ended_)
            return Pause::Input;
    }
    return Pause::End;
}

long long SessionDriver::nextClock()
{
    const Input *next = inputs_ ? inputs_->peek() : nullptr;
    return next && next->op == Op::At ? next->number : clockTime_;
}

void SessionDriver::inputEnded()
{
    atEnd_ = true;
    // A box of the game still open stays open: the game stopped recording
    // while it was (it was killed, or a signal ended it there), and what
    // followed its closing is not in the recording.
    if (unfinished())
        halt(Stop::Unfinished, current_);
    else if (!boxes_.empty())
        halt(Stop::StoppedInBox, current_);
}

std::optional<SessionDriver::Moment> SessionDriver::moment() const
{
    GameState *s = state();
    if (!s || !inputs_)
        return std::nullopt;
    std::shared_ptr<const void> at = inputs_->position();
    if (!at)
        return std::nullopt;
    return Moment{*s,       randoms_, clockTime_, recordedClock_, exited_,      boxes_,
                  current_, ended_,   halted_,    atEnd_,         std::move(at)};
}

bool SessionDriver::restore(const Moment &m)
{
    if (!state() || !inputs_ || !inputs_->setPosition(m.input))
        return false;
    randoms_ = m.randoms;
    if (m.recordedClock && !recordedClock_)
        useRecordedClock();
    setClockTime(m.clock);
    exited_ = m.exited;
    boxes_ = m.boxes;
    current_ = m.current;
    ended_ = m.ended;
    halted_ = m.halted;
    atEnd_ = m.atEnd;
    drawsAfterStop_ = 0;
    spread_.seed();
    window_.restore(m.game);
    settle();
    return true;
}

void SessionDriver::stop()
{
    halted_ = true;
    ended_ = true;
}

std::optional<Input> SessionDriver::take()
{
    const Input *next = inputs_->peek();
    // The source stopped inside this input: all before it has played.
    if (next && next->cut) {
        halt(Stop::Cut, *next);
        return std::nullopt;
    }
    std::optional<Input> in = inputs_->next();
    if (in && !front_->admit(*in)) {
        stop();
        return std::nullopt;
    }
    return in;
}

bool SessionDriver::halt(Stop::Kind kind, const Input &in, long long clock)
{
    Stop why;
    why.kind = kind;
    why.input = in;
    why.clock = clock;
    return halt(why);
}

bool SessionDriver::halt(const Stop &why)
{
    if (halted_)
        return false;
    stop();
    front_->stopped(why);
    return false;
}

bool SessionDriver::boxOpened(const std::string &text, bool game)
{
    if (halted_)
        return true;
    front_->messageOpened(text);
    // Virtual time: nobody reads the box, and it closes at once.
    if (!recordedClock_ || !inputs_) {
        front_->messageClosed();
        return true;
    }
    // A message box on the recorded clock: the recording says when it opened
    // (box) and closed (close); what it holds in between happens meanwhile.
    const Input *opening = inputs_->peek();
    if (opening && opening->op != Op::Box)
        halt(Stop::UnexpectedBox, *opening);
    // Where the recording ends, or goes another way, the box closes here.
    std::optional<Input> box;
    if (!opening || opening->op != Op::Box || !(box = take())) {
        front_->messageClosed();
        return true;
    }
    current_ = *box;
    boxes_.push_back(game);
    return false;
}

void SessionDriver::closeBox()
{
    const bool game = boxes_.back();
    boxes_.pop_back();
    front_->messageClosed();
    if (game)
        window_.closeMessage();
}

void SessionDriver::programExited()
{
    exited_ = true;
    print("exit");
}

float SessionDriver::nextRandom()
{
    if (!randoms_.empty()) {
        const float v = randoms_.front();
        randoms_.pop_front();
        return v;
    }
    return recordedRandom();
}

float SessionDriver::recordedRandom()
{
    // The generator has run dry on a recording's clock: the values come from
    // the rand input that follows, which the recording wrote as they were drawn.
    if (halted_)
        return afterStop();
    if (recordedClock_ && inputs_) {
        while (const Input *next = inputs_->peek()) {
            if (next->op != Op::Rand)
                break;
            const std::optional<Input> in = take();
            if (!in)
                return 0.0f;
            current_ = *in;
            if (in->faulty || in->tooLong) {
                halt(Stop::Syntax, *in);
                return 0.0f;
            }
            for (float v : in->values)
                randoms_.push_back(v);
            if (!randoms_.empty()) {
                const float v = randoms_.front();
                randoms_.pop_front();
                return v;
            }
        }
    }
    // At the end of a recording cut off in the middle of an event the values
    // drawn in it were never written: the game stopped recording there.
    const bool atTheEnd = !inputs_ || !inputs_->peek();
    halt(atTheEnd && unfinished() ? Stop::Unfinished : Stop::NoRandom, current_);
    return 0.0f;
}

float SessionDriver::afterStop()
{
    // The game may finish its event; nothing more is played, and what it
    // draws does not matter: 0, as ever. But a rule that draws until it
    // finds a free cell would never end on one value: after a run of them
    // the values spread over [0, 1).
    if (drawsAfterStop_ < SameDrawsAfterStop) {
        ++drawsAfterStop_;
        return 0.0f;
    }
    return static_cast<float>(spread_() % 16777216u) * (1.0f / 16777216.0f);
}

bool SessionDriver::unfinished() const
{
    return inputs_ && inputs_->endPromised() && !inputs_->endSeen();
}

bool SessionDriver::execute(const Input &in)
{
    current_ = in;
    if (in.tooLong)
        return halt(Stop::Syntax, in);
    switch (in.op) {
    case Op::Name:
        if (state())
            return halt(Stop::NameTwice, in);
        return startUp(in);
    case Op::Rand:
        if (in.faulty)
            return halt(Stop::Syntax, in);
        for (float v : in.values)
            randoms_.push_back(v);
        return true;
    case Op::Unknown: return halt(Stop::Syntax, in);
    case Op::At:
        if (in.faulty)
            return halt(Stop::Syntax, in);
        if (recordedClock_ && in.number < clockTime_)
            return halt(Stop::ClockBack, in);
        if (!recordedClock_)
            useRecordedClock();
        setClockTime(in.number);
        front_->clockReached(in.number);
        return !ended_;
    case Op::Maze:
        if (state())
            return halt(Stop::MazeAfterStart, in);
        if (in.faulty)
            return halt(Stop::Syntax, in);
        return useMaze(in);
    case Op::State: return compareState(in);
    default: break;
    }
    if (!state())
        return halt(Stop::BeforeName, in);
    if (in.faulty)
        return halt(Stop::Syntax, in);

    switch (in.op) {
    case Op::Key:
        window_.pressKey(in);
        if (!exited_)
            settle();
        break;
    case Op::Board:
        window_.boardKey(in.virtualKey);
        if (!exited_)
            settle();
        break;
    case Op::Click: click(in); break;
    case Op::Wait:
        if (recordedClock_)
            return halt(Stop::WaitOnRecordedClock, in);
        advance(in.number);
        break;
    case Op::Fire:
        if (!recordedClock_)
            return halt(Stop::FireWithoutClock, in);
        if (!fire(static_cast<TimerId>(in.number)))
            return halt(Stop::TimerNotDue, in, clockTime_);
        break;
    case Op::Box: return halt(Stop::NoBox, in);
    case Op::Close:
        if (boxes_.empty())
            return halt(Stop::CloseWithoutBox, in);
        closeBox();
        break;
    case Op::Dump:
        for (const std::string &line : stateLines(*state(), state()->timers.now()))
            print(line);
        break;
    case Op::Rating: rating(); break;
    case Op::Image:
        if (!window_.writeImage(in))
            return halt(Stop::ImageNotWritten, in);
        break;
    default: break;
    }
    return !exited_ && !ended_;
}

bool SessionDriver::startUp(const Input &in)
{
    if (!window_.startUp(in.arg, recordedClock_ ? std::optional<long long>(clockTime_) : std::nullopt)) {
        // An empty name (or a level file that cannot be loaded) ends the
        // program before the window is shown.
        print("exit");
        return false;
    }
    settle();
    start_ = moment();
    startClock_ = clockTime_;
    return !ended_;
}

bool SessionDriver::useMaze(const Input &in)
{
    // The maze the recording was made on, wherever it is played: the game
    // reads it from memory. It is checked here as the game reads a level
    // file, so that a broken one is named before anything is played.
    Board board{};
    Stop why;
    why.level = readLevelBytes(in.bytes, board, window_.decimalSeparator());
    if (!why.level.ok()) {
        why.kind = Stop::MazeNotALevel;
        why.input = in;
        return halt(why);
    }
    window_.holdLevel(in.bytes);
    return true;
}

bool SessionDriver::compareState(const Input &in)
{
    GameState *s = state();
    if (!s)
        return true;
    const std::vector<std::string> now = stateLines(*s, s->timers.now());
    static const std::string none;
    for (std::size_t k = 0; k < std::max(now.size(), in.lines.size()); ++k) {
        const std::string &recorded = k < in.lines.size() ? in.lines[k] : none;
        const std::string &played = k < now.size() ? now[k] : none;
        if (recorded != played) {
            Stop why;
            why.kind = Stop::StateDiffers;
            why.input = in;
            why.line = k;
            why.played = played;
            // The block's lines follow its header one a line: the stop is
            // about the one that differs (the header when the block lacks it).
            if (k < in.lines.size())
                why.input.line = in.line + 1 + static_cast<int>(k);
            return halt(why);
        }
    }
    return true;
}

void SessionDriver::settle()
{
    window_.settle();
    settled_ = true;
}

void SessionDriver::click(const Input &in)
{
    switch (window_.click(in)) {
    case DriverWindow::Click::RatingClosed: halt(Stop::RatingClosed, in); return;
    case DriverWindow::Click::NoSuchButton: halt(Stop::NoSuchButton, in); return;
    case DriverWindow::Click::Done: break;
    }
    if (!exited_)
        settle();
}

void SessionDriver::rating()
{
    std::vector<std::string> names, scores;
    if (!window_.ratingColumns(names, scores)) {
        print("rating closed");
        return;
    }
    print("rating");
    for (const std::string &line : names)
        print("name " + line);
    for (const std::string &line : scores)
        print("score " + line);
}

}  // namespace dotrun::driver

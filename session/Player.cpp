#include "Player.h"

#include <limits>

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

#include "Form1.h"
#include "Form2.h"
#include "StateDump.h"

namespace dotrun {

using script::Command;
using script::Fault;
using script::Op;

namespace {

// The lines of a column text: each ends at CR LF; no empty line follows the last CR LF.
QStringList columnLines(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

Player::Player(PlayerFront &front, script::Reader &reader) : front_(front), reader_(reader)
{
    platform_.setListener(this);
}

Player::~Player()
{
    platform_.setListener(nullptr);
    form_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Player::run()
{
    while (runUntil(std::numeric_limits<long long>::max()) == Pause::Input) {
    }
}

Player::Pause Player::runUntil(long long clock)
{
    until_ = clock;
    while (!ended_ && !atEnd_) {
        const Command *next = reader_.peek();
        if (!next) {
            inputEnded();
            break;
        }
        // The recorded clock goes on past the moment: the next step plays it.
        if (next->op == Op::At && next->fault == Fault::None && !next->cut && platform_.recordedClock &&
            next->number > until_ && next->number >= platform_.clockTime)
            return Pause::Clock;
        settled_ = false;
        std::optional<Command> c = take();
        if (!c) {
            if (!ended_)
                inputEnded();
            break;
        }
        if (!execute(*c))
            ended_ = true;
        if (settled_ && !ended_)
            return Pause::Input;
    }
    return Pause::End;
}

long long Player::nextClock()
{
    const Command *next = reader_.peek();
    return next && next->op == Op::At ? next->number : platform_.clockTime;
}

void Player::inputEnded()
{
    atEnd_ = true;
    // A box of the game still open stays open: the game stopped recording
    // while it was (it was killed, or a signal ended it there), and what
    // followed its closing is not in the recording.
    if (unfinished())
        halt(PlayerStop::Unfinished, current_);
    else if (!boxes_.empty())
        halt(PlayerStop::StoppedInBox, current_);
}

void Player::stop()
{
    halted_ = true;
    ended_ = true;
}

std::optional<Command> Player::take()
{
    const Command *next = reader_.peek();
    // The game stopped writing the recording inside this line or block: all
    // before it has played.
    if (next && next->cut) {
        halt(PlayerStop::Cut, *next);
        return std::nullopt;
    }
    std::optional<Command> c = reader_.next();
    if (c && !front_.admit(*c)) {
        stop();
        return std::nullopt;
    }
    return c;
}

bool Player::halt(PlayerStop::Kind kind, const Command &c, long long clock)
{
    PlayerStop why;
    why.kind = kind;
    why.command = c;
    why.clock = clock;
    return halt(why);
}

bool Player::halt(const PlayerStop &why)
{
    if (halted_)
        return false;
    stop();
    front_.stopped(why);
    return false;
}

bool Player::boxOpened(QWidget *parent, const QString &text, bool game)
{
    if (halted_)
        return true;
    front_.messageOpened(parent, text);
    // Virtual time: nobody reads the box, and it closes at once.
    if (!platform_.recordedClock) {
        front_.messageClosed();
        return true;
    }
    // A message box on the recorded clock: the recording says when it opened
    // (box) and closed (close); what it holds in between happens meanwhile.
    const Command *opening = reader_.peek();
    if (opening && opening->op != Op::Box)
        halt(PlayerStop::UnexpectedBox, *opening);
    // Where the recording ends, or goes another way, the box closes here.
    std::optional<Command> box;
    if (!opening || opening->op != Op::Box || !(box = take())) {
        front_.messageClosed();
        return true;
    }
    current_ = *box;
    boxes_.push_back(game);
    return false;
}

void Player::closeBox()
{
    const bool game = boxes_.back();
    boxes_.pop_back();
    front_.messageClosed();
    if (game)
        platform_.closeMessage();
}

float Player::recordedRandom()
{
    // The generator has run dry on a recording's clock: the values come from
    // the rand line that follows, which the recording wrote as they were drawn.
    if (halted_)
        return 0.0f;  // the game may finish its event; nothing more is played
    if (platform_.recordedClock) {
        while (const Command *next = reader_.peek()) {
            if (next->op != Op::Rand)
                break;
            const std::optional<Command> c = take();
            if (!c)
                return 0.0f;
            current_ = *c;
            if (c->fault != Fault::None) {
                halt(PlayerStop::Syntax, *c);
                return 0.0f;
            }
            for (float v : c->values)
                platform_.randoms.push_back(v);
            if (!platform_.randoms.empty()) {
                const float v = platform_.randoms.front();
                platform_.randoms.pop_front();
                return v;
            }
        }
    }
    // At the end of a recording cut off in the middle of an event the values
    // drawn in it were never written: the game stopped recording there.
    halt(!reader_.peek() && unfinished() ? PlayerStop::Unfinished : PlayerStop::NoRandom, current_);
    return 0.0f;
}

bool Player::unfinished()
{
    return reader_.endPromised() && !reader_.endSeen();
}

bool Player::execute(const Command &c)
{
    current_ = c;
    if (c.fault == Fault::LineTooLong)
        return halt(PlayerStop::Syntax, c);
    switch (c.op) {
    case Op::Name:
        if (form_)
            return halt(PlayerStop::NameTwice, c);
        return startUp(c);
    case Op::Rand:
        if (c.fault != Fault::None)
            return halt(PlayerStop::Syntax, c);
        for (float v : c.values)
            platform_.randoms.push_back(v);
        return true;
    case Op::Unknown: return halt(PlayerStop::Syntax, c);
    case Op::At:
        if (c.fault != Fault::None)
            return halt(PlayerStop::Syntax, c);
        if (platform_.recordedClock && c.number < platform_.clockTime)
            return halt(PlayerStop::ClockBack, c);
        if (!platform_.recordedClock)
            platform_.useRecordedClock();
        platform_.setClockTime(c.number);
        front_.clockReached(c.number);
        return !ended_;
    case Op::Maze:
        if (form_)
            return halt(PlayerStop::MazeAfterStart, c);
        if (c.fault != Fault::None)
            return halt(PlayerStop::Syntax, c);
        return useMaze(c);
    case Op::State: return compareState(c);
    default: break;
    }
    if (!form_)
        return halt(PlayerStop::BeforeName, c);
    if (c.fault != Fault::None)
        return halt(PlayerStop::Syntax, c);

    switch (c.op) {
    case Op::Key:
        front_.pressKey(c);
        if (!platform_.exited)
            settle();
        break;
    case Op::Board:
        form_->boardKey(c.virtualKey);
        if (!platform_.exited)
            settle();
        break;
    case Op::Click: click(c); break;
    case Op::Wait:
        if (platform_.recordedClock)
            return halt(PlayerStop::WaitOnRecordedClock, c);
        platform_.advance(c.number);
        break;
    case Op::Fire:
        if (!platform_.recordedClock)
            return halt(PlayerStop::FireWithoutClock, c);
        if (!platform_.fire(static_cast<TimerId>(c.number)))
            return halt(PlayerStop::TimerNotDue, c, platform_.clockTime);
        break;
    case Op::Box: return halt(PlayerStop::NoBox, c);
    case Op::Close:
        if (boxes_.empty())
            return halt(PlayerStop::CloseWithoutBox, c);
        closeBox();
        break;
    case Op::Dump:
        for (const QString &line : stateDump(form_->state(), form_->state().timers.now()))
            front_.print(line);
        break;
    case Op::Rating: rating(); break;
    case Op::Image:
        if (!form_->renderer().image().save(c.arg, "PNG"))
            return halt(PlayerStop::ImageNotWritten, c);
        break;
    default: break;
    }
    return !platform_.exited && !ended_;
}

bool Player::startUp(const Command &c)
{
    platform_.name = c.arg;
    form_ = std::make_unique<Form1>(platform_);
    if (!form_->startUp()) {
        // An empty name (or a level file that cannot be loaded) ends the
        // program before the window is shown.
        front_.print(QStringLiteral("exit"));
        return false;
    }
    form_->showCentered();
    front_.shown(*form_);
    settle();
    start_ = moment();
    startClock_ = platform_.clockTime;
    return !ended_;
}

bool Player::useMaze(const Command &c)
{
    // The maze the recording was made on, wherever it is played: the game
    // reads it from memory. It is checked here as the game reads a level
    // file, so that a broken one is named before anything is played.
    std::string bytes = c.bytes.toStdString();
    Board board{};
    PlayerStop why;
    why.level = readLevelBytes(bytes, board, platform_.decimalSeparator());
    if (!why.level.ok()) {
        why.kind = PlayerStop::MazeNotALevel;
        why.command = c;
        return halt(why);
    }
    platform_.levelBytesHeld = std::move(bytes);
    return true;
}

bool Player::compareState(const Command &c)
{
    if (!form_)
        return true;
    const QStringList now = stateDump(form_->state(), form_->state().timers.now());
    for (qsizetype k = 0; k < std::max(now.size(), c.lines.size()); ++k) {
        const QString recorded = k < c.lines.size() ? c.lines.at(k) : QString();
        const QString played = k < now.size() ? now.at(k) : QString();
        if (recorded != played) {
            PlayerStop why;
            why.kind = PlayerStop::StateDiffers;
            why.command = c;
            // The block's lines follow its header one a line: the stop names
            // the one that differs (the header when the block lacks it).
            if (k < c.lines.size()) {
                why.command.line = c.line + 1 + static_cast<int>(k);
                why.command.text = QStringLiteral("# ") + recorded;
            }
            why.recorded = recorded;
            why.played = played;
            return halt(why);
        }
    }
    return true;
}

void Player::settle()
{
    front_.settle(*form_, form_->ratingWindow() != nullptr);
    settled_ = true;
}

void Player::click(const Command &c)
{
    // Any name of the rating window's needs the window open.
    Form2 *rating = form_->ratingWindow();
    if (c.arg.startsWith(QLatin1String("Form2.")) && !rating) {
        halt(PlayerStop::RatingClosed, c);
        return;
    }
    const QByteArray name = c.arg.toUtf8();
    const CommandName *command =
        commandNamed(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    QPushButton *button = !command                            ? nullptr
                          : isRatingCommand(command->command) ? rating->button(command->command)
                                                              : form_->button(command->command);
    if (!button) {
        halt(PlayerStop::NoSuchButton, c);
        return;
    }
    front_.click(button);
    if (!platform_.exited)
        settle();
}

void Player::rating()
{
    Form2 *window = form_->ratingWindow();
    if (!window) {
        front_.print(QStringLiteral("rating closed"));
        return;
    }
    front_.print(QStringLiteral("rating"));
    for (const QString &line : columnLines(window->text1()))
        front_.print(QStringLiteral("name ") + line);
    for (const QString &line : columnLines(window->text2()))
        front_.print(QStringLiteral("score ") + line);
}

}  // namespace dotrun

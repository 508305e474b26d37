/*
 * Carries out the session driver's requests on a real Form1 and its rating window, and passes the
 * driver's reports to the front end in the script's own terms. The form exists only once startUp
 * has run, so state and timersRun check for it, while the other window calls use it directly and
 * need the start-up first. Clicks go through the front, not straight to the button.
 */
#include "Player.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

#include "Form1.h"
#include "Form2.h"

namespace dotrun {

using script::Command;

namespace {

// The lines of a column text: each ends at CR LF; no empty line follows the last CR LF.
std::vector<std::string> columnLines(const QString &text)
{
    // "12\r\n7\r\n" splits into "12", "7" and "", and the last is dropped. An empty text splits
    // into one empty string and so gives no lines.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        out.push_back(line.toStdString());
    return out;
}

}  // namespace

Player::Player(PlayerFront &front, script::Reader &reader)
    : front_(front), inputs_(reader), driver_(*this, &inputs_, this)
{
    platform_.setListener(this);
}

Player::~Player()
{
    // Detached first, so that nothing the form does while it is destroyed reaches the driver
    // through this listener.
    platform_.setListener(nullptr);
    form_.reset();
    // Objects handed to deleteLater are destroyed here, without waiting for an event loop to run
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Player::stopped(const driver::Stop &stop)
{
    PlayerStop why;
    why.kind = stop.kind;
    why.command = ScriptInputs::command(stop.input);
    why.clock = stop.clock;
    why.level = stop.level;
    if (stop.kind == driver::Stop::StateDiffers) {
        const Command &c = why.command;
        const auto k = static_cast<qsizetype>(stop.line);
        // Past the block's last line nothing was recorded: the state played has more lines than
        // the block.
        why.recorded = k < c.lines.size() ? c.lines.at(k) : QString();
        why.played = QString::fromStdString(stop.played);
        // The block's lines follow its header one a line: the stop names the
        // one that differs (the header when the block lacks it).
        if (k < c.lines.size()) {
            why.command.line = c.line + 1 + static_cast<int>(k);
            why.command.text = QStringLiteral("# ") + why.recorded;
        }
    }
    front_.stopped(why);
}

bool Player::boxOpened(QWidget *parent, const QString &text, bool game)
{
    // Kept before the driver is told, because messageOpened hands the front these two and not the
    // driver's string.
    boxParent_ = parent;
    boxText_ = text;
    return driver_.boxOpened(text.toStdString(), game);
}

// --- the driver's window: the game window ---

GameState *Player::state()
{
    return form_ ? &form_->state() : nullptr;
}

bool Player::startUp(const std::string &name, std::optional<long long>)
{
    platform_.name = QString::fromStdString(name);
    form_ = std::make_unique<Form1>(platform_);
    if (!form_->startUp())
        return false;
    form_->showCentered();
    front_.shown(*form_);
    return true;
}

bool Player::timersRun() const
{
    return form_ && !form_->closed();
}

void Player::boardKey(int virtualKey)
{
    form_->boardKey(virtualKey);
}

driver::DriverWindow::Click Player::click(const driver::Input &in)
{
    const Command &c = ScriptInputs::command(in);
    // Any name of the rating window's needs the window open.
    Form2 *rating = form_->ratingWindow();
    if (c.arg.startsWith(QLatin1String("Form2.")) && !rating)
        return Click::RatingClosed;
    const QByteArray name = c.arg.toUtf8();
    // The view points into name, which must therefore outlive the lookup.
    const CommandName *command =
        commandNamed(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    QPushButton *button = !command                            ? nullptr
                          : isRatingCommand(command->command) ? rating->button(command->command)
                                                              : form_->button(command->command);
    // Covers both an unknown name and a window that has no such button.
    if (!button)
        return Click::NoSuchButton;
    front_.click(button);
    return Click::Done;
}

bool Player::ratingColumns(std::vector<std::string> &names, std::vector<std::string> &scores)
{
    Form2 *window = form_->ratingWindow();
    if (!window)
        return false;
    names = columnLines(window->text1());
    scores = columnLines(window->text2());
    return true;
}

bool Player::writeImage(const driver::Input &in)
{
    // The format is given explicitly, so the file name's extension does not matter.
    return form_->renderer().image().save(ScriptInputs::command(in).arg, "PNG");
}

void Player::restore(const GameState &state)
{
    platform_.exited = driver_.exited();
    form_->restore(state);
}

void Player::settle()
{
    front_.settle(*form_, form_->ratingWindow() != nullptr);
}

void Player::clockSet(long long time, bool recorded)
{
    // Only the first recorded time switches the platform over, and it does so before that time is
    // set.
    if (recorded && !platform_.recordedClock)
        platform_.useRecordedClock();
    platform_.setClockTime(time);
}

}  // namespace dotrun

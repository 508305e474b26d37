#include "Playback.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "BoardView.h"
#include "Dialogs.h"
#include "Form1.h"
#include "GameTexts.h"
#include "Platform.h"
#include "PlaybackLive.h"
#include "RealClock.h"
#include "RecordingWords.h"
#include "ScoreFile.h"
#include "ScratchFolder.h"
#include "Texts.h"
#include "TimelineStrip.h"

namespace dotrun {

using script::Command;
using script::Fault;
using script::Op;

namespace {

constexpr auto LongestLine = static_cast<qint64>(script::LongestLine);
// How far ← and → jump, in ms.
constexpr long long JumpMs = 5000;
// Played on unseen, a step gives the main loop its turn after SliceMs, and
// the busy pointer shows once the way has taken a frame.
constexpr qint64 SliceMs = 12;
// How late the title's position may move on, on the wall clock, to come
// with the next event's wake-up.
constexpr double TitleSlackMs = 250;
constexpr qint64 BusyAfterMs = 17;
// Copies the user's score file to the playback's: all of a file the rating
// window can show; of a larger one (which the window refuses with its size)
// a file of the same size that holds only its last bytes, where a game over
// looks, so that the playback's windows and records say what the game's did
// without a copy of it all. Empty, or the system's reason.
std::string copyScores(const std::string &from, const std::string &to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return errno == ENOENT ? std::string() : texts::pathReason(from, errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return {};  // a FIFO or a device: the playback's windows say as the game's did
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return texts::pathReason(to, err);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const off_t from0 =
        size <= kMaxShownScoreBytes ? 0 : st.st_size - static_cast<off_t>(std::min<std::uint64_t>(size, kRepairTail));
    std::string reason;
    if (from0 > 0 && ::ftruncate(out, from0) != 0)
        reason = texts::systemReason(errno);
    std::string block(kScoreReadBlock, '\0');
    for (off_t at = from0; reason.empty() && at < st.st_size;) {
        const ssize_t n = ::pread(in, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = texts::systemReason(errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, block.data() + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                reason = w < 0 ? texts::systemReason(errno) : texts::PartlyWritten;
                break;
            }
            done += w;
        }
        at += n;
    }
    ::close(in);
    if (::close(out) != 0 && reason.empty())
        reason = texts::systemReason(errno);
    return reason;
}

// A problem before anything plays: the box opens, and the program's main
// loop runs until it is closed (or a signal ends the loop).
void showProblemBox(const QString &text)
{
    const QPointer<MessageDialog> box = openMessageDialog(text, nullptr);
    QObject::connect(box, &QDialog::finished, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    delete box.data();
}

}  // namespace

Playback::Playback(const FileLocations &where, QObject *parent) : QObject(parent), where_(where)
{
    soon_.setSingleShot(true);
    soon_.setInterval(0);
    connect(&soon_, &QTimer::timeout, this, &Playback::step);
}

Playback::~Playback()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    closeBoxesAndNotes();
    if (pacer_)
        pacer_->detach();
    // A live game's recorder leaves the window before the game goes.
    live_.reset();
    player_.reset();
}

bool Playback::open(const QString &path, QString *message)
{
    path_ = path;
    const std::string file = path.toStdString();
    auto refuse = [&](const std::string &reason) {
        *message = QString::fromStdString(texts::recordingNotRead(file, reason));
        return false;
    };
    // Opened without waiting (a FIFO would block for ever), and read only if
    // it is a regular file.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(texts::pathReason(name.toStdString(), errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? texts::ErrIsDirectory : texts::NotARegularFile);
    }
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file_.errorString().toStdString());
    }
    QByteArray first = file_.readLine(LongestLine);
    if (first.endsWith('\n'))
        first.chop(1);
    if (first.endsWith('\r'))
        first.chop(1);
    if (first.contains('\0') || !QUtf8StringView(first).isValidUtf8()) {
        *message = QString::fromStdString(texts::recordingFileFault(file, texts::RecNotText));
        return false;
    }
    if (first != script::RecordingMagic) {
        *message = QString::fromStdString(texts::recordingFileFault(file, texts::RecNotARecording));
        return false;
    }
    length_ = lastClock();
    lengthKnown_ = length_ > 0;
    file_.seek(0);
    return true;
}

long long Playback::lastClock()
{
    // The recording's length: its last at line, among the last lines.
    constexpr qint64 Tail = 1 << 16;
    const qint64 from = std::max<qint64>(0, file_.size() - Tail);
    if (!file_.seek(from))
        return 0;
    QList<QByteArray> lines = file_.read(Tail).split('\n');
    if (from > 0 && !lines.isEmpty())
        lines.removeFirst();  // begun before the tail
    long long last = 0;
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith("at "))
            continue;
        const Command c = script::parse(0, QString::fromUtf8(line));
        if (c.op == Op::At && c.fault == Fault::None)
            last = std::max(last, c.number);
    }
    return last;
}

QString Playback::play()
{
    // The playback's own score table: a copy of the user's, so that its
    // rating windows show what the real one did and nothing is written there.
    scores_ = std::make_unique<ScratchFolder>();
    if (!scores_->isValid())
        return problem_ = noScratchFolder(*scores_);
    realScores_ = scoreFilePath(where_.scoreDirectory.toStdString());
    copyScores_ = scoreFilePath(QFile::encodeName(scores_->path()).toStdString());
    // Without a home there is no table to copy (and the current folder's
    // score.dat is nobody's).
    if (const std::string reason =
            where_.scoreDirectory.isEmpty() ? std::string() : copyScores(realScores_, copyScores_);
        !reason.empty()) {
        problem_ = QString::fromStdString(texts::playbackNoScoreCopy(realScores_, copyScores_, reason));
        if (showProblem)
            showProblemBox(problem_);
        return problem_;
    }
    if (readScores())
        startScores_ = scoresNow_;

    // The file is read in blocks and handed on a line at a time: memory
    // stays bounded whatever it holds.
    file_.seek(0);
    lines_ = std::make_unique<script::FileLines>(file_.handle());
    lines_->restart();
    reader_ = std::make_unique<script::Reader>(lines_->source(), lines_->seek());
    player_ = std::make_unique<Player>(*this, *reader_);
    VirtualPlatform &platform = player_->platform();
    platform.directory = scores_->path();
    platform.levelFile = where_.levelFile;
    platform.separator = systemDecimalSeparator();

    // The playback's pace: the wake-ups of real play's clock, at most one a
    // display frame, on the wall clock of the playback.
    wall_.start();
    const RealClock::Time *time = this;
    pacer_ = std::make_unique<RealClock>(nullptr, time);
    pacer_->attach(pace_, *this);

    QCoreApplication::instance()->installEventFilter(this);
    phase_ = Phase::Playing;
    step();
    if (phase_ != Phase::Done)
        QCoreApplication::exec();
    // The main loop may have ended for a signal: the playback ends with it.
    finish();
    if (pacer_)
        pacer_->detach();
    form_ = nullptr;
    player_.reset();
    return problem_;
}

void Playback::step()
{
    if (phase_ != Phase::Playing || inStep_ || !player_)
        return;
    inStep_ = true;
    disarm();
    if (const std::optional<long long> at = std::exchange(restoreFor_, std::nullopt);
        at && !restoreSnapshot(nearestSnapshot(*at))) {
        inStep_ = false;
        finish();
        return;
    }
    // Between two commands, with what the last input posted delivered.
    if (form_)
        keepSnapshot();
    Player::Pause pause = Player::Pause::End;
    QElapsedTimer slice;
    slice.start();
    bool sliceOver = false;
    for (;;) {
        // Played on unseen, the recording goes a few seconds at a time, so
        // that snapshots are kept on the way and a long way gives the main
        // loop its turn.
        const long long limit = playLimit();
        const long long chunk = hidden() ? std::min(limit, player_->nextClock() + SnapshotMs) : limit;
        pause = player_->runUntil(chunk);
        if (pause == Player::Pause::Clock)
            keepSnapshot();
        if (pause == Player::Pause::Clock && chunk < limit) {
            if (slice.elapsed() < SliceMs)
                continue;
            sliceOver = true;
            break;
        }
        // A jump that has come to its moment goes on from there at the pace.
        if (pause == Player::Pause::Clock && target_) {
            endSkip(*target_);
            continue;
        }
        break;
    }
    inStep_ = false;
    if (sliceOver || (pause == Player::Pause::Input && hidden())) {
        // On across the main loop: the picture from before stays, and a way
        // longer than a frame shows the busy pointer.
        freeze();
        if (!busy_ && unseenFor_.elapsed() >= BusyAfterMs) {
            busy_ = true;
            form_->setCursor(Qt::BusyCursor);
        }
        stepSoon();
        return;
    }
    switch (pause) {
    case Player::Pause::Input:
        // What the input posted is delivered by the main loop before the
        // next one acts, as in real play.
        stepSoon();
        return;
    case Player::Pause::End:
        if (scanning_) {
            endScan();
            return;
        }
        thaw();
        reachedEnd();
        return;
    case Player::Pause::Clock: break;
    }
    thaw();
    // The events played since the last wake-up are shown as one frame; the
    // next wake-up comes at the next event, or when the title's position
    // moves on, but not within a frame of the last.
    const double shown = shownClock();
    const double wall = static_cast<double>(wall_.elapsed());
    // The position in the title moves on at most once a second of the wall
    // clock (at x8 by 8 s), so that the title costs no wake-ups.
    // Paused, a step comes only from a key, and its title shows the tick it
    // has come to.
    if (wall >= titleWall_ + 1000 || paused_)
        updateTitle();
    form_->Picture1->showFrame();
    if (paused_)
        return;  // a key wakes it
    const auto next = static_cast<double>(player_->nextClock());
    const auto start = static_cast<double>(gameStart_);
    const double second = start + std::floor((shown - start) / 1000.0) * 1000.0 + 1000.0;
    const double event = wallBase_ + (next - clockBase_) / speed_;
    double title = std::max(titleWall_ + 1000, wallBase_ + (second - clockBase_) / speed_);
    // An event soon after the title's moment brings the title with it: no
    // wake-up of its own for the title while the game ticks.
    if (event <= title + TitleSlackMs)
        title = event;
    armAt(std::min(event, title));
}

long long Playback::playLimit() const
{
    // Up to the window's showing the recording plays at once (shown() holds
    // the player at that moment); a jump, End and a jump to the next box play
    // unseen; else up to the moment the viewer sees.
    if (!shown_ || scanning_ || toEnd_ || toBox_ || toTick_)
        return std::numeric_limits<long long>::max();
    if (target_)
        return *target_;
    return static_cast<long long>(std::floor(shownClock()));
}

void Playback::stepSoon()
{
    soon_.start();
}

void Playback::armAt(double wallMs)
{
    const auto at = static_cast<long long>(std::ceil(wallMs));
    pace_.setInterval(TimerId::Timer1, static_cast<int>(std::clamp(at - pacer_->eventTime(), 1LL, 3600LL * 1000)));
    pace_.enable(TimerId::Timer1);
    pacer_->timersChanged();
}

void Playback::disarm()
{
    soon_.stop();
    if (pacer_ && pace_.enabled(TimerId::Timer1)) {
        pace_.disable(TimerId::Timer1);
        pacer_->timersChanged();
    }
}

void Playback::timerFired(TimerId)
{
    pace_.disable(TimerId::Timer1);
    if (phase_ == Phase::Live)
        liveStep();
    else
        step();
}

void Playback::reachedEnd()
{
    if (problem_.isEmpty() && player_->atEnd() && !named_)
        problem_ = QString::fromStdString(
            texts::recordingFileFault(path_.toStdString(), commands_ == 0 ? texts::RecEmpty : texts::RecNoName));
    if (!problem_.isEmpty()) {
        stopAtProblem();
        return;
    }
    if (viewerEnded_ || !shown_) {
        finish();
        return;
    }
    // The last state stays in view with a closing note; the title shows
    // the end (or, where the playing stopped early, that moment).
    toEnd_ = false;
    target_.reset();
    toBox_ = false;
    toTick_ = false;
    for (const QPointer<QWidget> &box : boxes_)
        if (box && !box->isVisible())
            box->show();
    form_->Picture1->showFrame();
    showMoment(std::max(shownClock(), static_cast<double>(player_->platform().clockTime)));
    phase_ = Phase::AtEnd;
    if (!endResult_.isEmpty())
        note(std::exchange(endResult_, QString()));
    note(cutLine_ > 0          ? QString::fromStdString(texts::playbackCut(cutLine_))
         : unfinishedLine_ > 0 ? QString::fromStdString(texts::playbackUnfinished(unfinishedLine_))
                               : QString::fromUtf8(texts::PlaybackEnded));
}

void Playback::stopAtProblem()
{
    // The board shows the moment of the stop, and so do the title and the
    // strip.
    closeBoxesAndNotes();
    thaw();
    if (form_) {
        form_->Picture1->showFrame();
        showMoment(static_cast<double>(player_->platform().clockTime));
    }
    phase_ = Phase::Stopped;
    if (!showProblem || viewerEnded_) {
        finish();
        return;
    }
    note(problem_);
}

void Playback::finish()
{
    if (phase_ == Phase::Done)
        return;
    phase_ = Phase::Done;
    // Called from the viewer's own events too: what goes is deleted once
    // they have been handled, the game itself when play() returns.
    disarm();
    thaw();
    closeBoxesAndNotes();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    emit finished();
    QCoreApplication::exit(0);
}

void Playback::closeBoxesAndNotes()
{
    notesWaiting_.clear();
    for (const QPointer<QWidget> &box : boxes_)
        if (box)
            box->close();
    boxes_.clear();
    // Forgotten before it goes: its destruction still sends events through
    // the filter, which must no longer take it for the note shown.
    QWidget *note = note_.data();
    note_.clear();
    if (note) {
        note->hide();
        note->deleteLater();
    }
}

void Playback::copyUserScores()
{
    ::unlink(copyScores_.c_str());
    if (!where_.scoreDirectory.isEmpty())
        copyScores(realScores_, copyScores_);
}

QString Playback::noScratchFolder(const ScratchFolder &scores)
{
    const QString problem = QString::fromStdString(
        texts::playbackNoScratch(QDir::toNativeSeparators(scores.pattern()).toStdString(),
                                 texts::pathReason(QFile::encodeName(scores.pattern()).toStdString(), scores.error())));
    if (showProblem)
        showProblemBox(problem);
    return problem;
}

std::string Playback::fault(const Command &c, const std::string &what) const
{
    const std::string file = path_.toStdString();
    // The wording depends on whether the game window has appeared yet.
    return shown_ ? texts::recordingFaultLater(file, c.line, c.text.toStdString(), what)
                  : texts::recordingFault(file, c.line, c.text.toStdString(), what);
}

bool Playback::admit(const Command &c)
{
    const std::string what = recordingLineFault(c);
    if (!what.empty()) {
        problem_ = QString::fromStdString(fault(c, what));
        return false;
    }
    ++commands_;
    named_ = named_ || c.op == Op::Name;
    if (c.op == Op::Fire && c.number == static_cast<long long>(TimerId::Timer1) && player_)
        tickPlays();
    return true;
}

void Playback::tickPlays()
{
    // The game's tick is about to play, at the clock of its at line: it is
    // counted (and its moment kept, the first time it passes). A step to the
    // next tick becomes a jump to this moment: it ends once all that the
    // recording has at this moment has played.
    const long long clock = player_->platform().clockTime;
    if (static_cast<std::size_t>(ticks_) == tickTimes_.size())
        tickTimes_.push_back(clock);
    ++ticks_;
    if (toTick_) {
        toTick_ = false;
        target_ = clock;
        player_->holdAt(clock);
    }
}

void Playback::stopped(const PlayerStop &stop)
{
    const Command &c = stop.command;
    const std::string line = c.text.toStdString();
    auto offTrack = [&](const std::string &what) { return texts::playbackOffTrack(c.line, line, what); };
    std::string message;
    switch (stop.kind) {
    case PlayerStop::Syntax: message = fault(c, recordingFaultWords(c)); break;
    case PlayerStop::NameTwice: message = fault(c, texts::RecNameTwice); break;
    case PlayerStop::BeforeName: message = fault(c, texts::RecBeforeName); break;
    case PlayerStop::ClockBack: message = fault(c, texts::RecClockBack); break;
    case PlayerStop::WaitOnRecordedClock:
    case PlayerStop::ImageNotWritten: message = fault(c, texts::RecNotInRecording); break;
    case PlayerStop::FireWithoutClock: message = fault(c, texts::RecFireBeforeAt); break;
    case PlayerStop::MazeAfterStart: message = fault(c, texts::RecMazeAfterName); break;
    case PlayerStop::NoSuchButton: message = fault(c, texts::recBadButton(c.arg.toStdString())); break;
    case PlayerStop::CloseWithoutBox: message = fault(c, texts::RecCloseWithoutBox); break;
    case PlayerStop::RatingClosed: message = offTrack(texts::OffRatingClosed); break;
    case PlayerStop::NoRandom: message = offTrack(texts::OffNoRandom); break;
    case PlayerStop::TimerNotDue: message = offTrack(texts::offTimer(static_cast<int>(c.number), stop.clock)); break;
    case PlayerStop::UnexpectedBox: message = offTrack(texts::OffUnexpectedBox); break;
    case PlayerStop::NoBox: message = offTrack(texts::OffNoBox); break;
    case PlayerStop::StateDiffers:
        message = offTrack(texts::offState(stop.recorded.toStdString(), stop.played.toStdString()));
        break;
    case PlayerStop::MazeNotALevel: {
        // The game's words for the fault, after the name of the file.
        const std::string words = texts::levelFaultMessage(stop.level, std::string());
        message = fault(c, texts::recMazeNotALevel(words.substr(texts::levelFile(std::string()).size())));
        break;
    }
    case PlayerStop::Unfinished:
    case PlayerStop::StoppedInBox:
        // Not a fault: the note at the end says where the recording stops.
        unfinishedLine_ = c.line;
        return;
    case PlayerStop::Cut:
        // The game ended while it wrote this line: all before it has played.
        cutLine_ = c.line;
        return;
    }
    problem_ = QString::fromStdString(message);
}

void Playback::messageOpened(QWidget *parent, const QString &text)
{
    if (scanning_) {
        markBox();
        return;
    }
    // A picture of the game's box: it shows what the game showed, and takes
    // neither the focus nor any input, so the viewer's keys and the strip
    // go on working while it is up.
    auto *box = new MessageDialog(text, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    box->setFocusPolicy(Qt::NoFocus);
    boxes_.append(box);
    markBox();
    // A jump passes over the boxes on its way, unseen; one to the next box
    // ends at it.
    if (toBox_)
        endSkip(player_->platform().clockTime);
    if (!hidden())
        box->show();
}

void Playback::markBox()
{
    const long long clock = player_->platform().clockTime;
    boxTimes_.insert(clock);
    // The game's message, seen or passed over, gets its mark on the timeline.
    if (strip_ && form_ && form_->state().pending)
        strip_->markMessage(clock - player_->startClock(), form_->state().pending->message);
}

void Playback::messageClosed()
{
    if (boxes_.isEmpty())
        return;
    // The entry leaves the stack even if its box is gone already and the pointer is null.
    if (QPointer<QWidget> box = boxes_.takeLast())
        box->close();
}

void Playback::shown(Form1 &form)
{
    form_ = &form;
    shown_ = true;
    // The timeline goes under the board; the window grows by its room, and
    // the rest of its layout stays.
    auto *strip = new TimelineStrip(&form);
    const QRect board = form.Picture1->geometry();
    strip->setGeometry(board.x(), form.height() + (TimelineStrip::Room - TimelineStrip::Height) / 2 - 2, board.width(),
                       TimelineStrip::Height);
    form.resize(form.width(), form.height() + TimelineStrip::Room);
    strip->show();
    strip_ = strip;
    connect(strip, &TimelineStrip::wheelStep, this, [this](int direction) { jumpTo(jumpStep(direction)); });
    const long long clock = player_->platform().clockTime;
    gameStart_ = clock;
    wallBase_ = static_cast<double>(wall_.elapsed());
    clockBase_ = static_cast<double>(clock);
    // The recording plays once unseen to its end first (endScan), then from
    // here on at its pace.
    scanning_ = true;
    freeze();
    player_->holdAt(clock);
    updateTitle();
}

void Playback::settle(Form1 &, bool) {}

// With clockBase_ 5000, wallBase_ 2000, speed_ 4 and 2500 ms elapsed, the clock shown is 5000 +
// 500 * 4 = 7000. During a pause it stands still.
double Playback::shownClock() const
{
    if (paused_)
        return pausedClock_;
    return clockBase_ + (static_cast<double>(wall_.elapsed()) - wallBase_) * speed_;
}

void Playback::showMoment(double clock)
{
    clockBase_ = pausedClock_ = clock;
    wallBase_ = static_cast<double>(wall_.elapsed());
    updateTitle();
}

bool Playback::hidden() const
{
    return scanning_ || target_.has_value() || toBox_ || toTick_ || toEnd_;
}

void Playback::endSkip(long long clock)
{
    // The jump has come to its moment: the boxes open there show, and the
    // playback goes on from it.
    target_.reset();
    toBox_ = false;
    toTick_ = false;
    if (player_)
        player_->holdAt(clock);
    showMoment(static_cast<double>(clock));
    for (const QPointer<QWidget> &box : boxes_)
        if (box && !box->isVisible())
            box->show();
}

void Playback::clockReached(long long clock)
{
    // A recording whose last lines give no time (or that goes on past them)
    // is at least as long as it has played.
    length_ = std::max(length_, clock);
}

void Playback::jumpTo(long long clock)
{
    // While End plays the rest, no jump; once it has, a jump back.
    if (!player_ || !shown_ || inStep_ || scanning_ || (phase_ != Phase::Playing && phase_ != Phase::AtEnd) ||
        viewerEnded_)
        return;
    if (toEnd_ && !player_->finished())
        return;
    const long long start = player_->startClock();
    clock = std::clamp(clock, start, std::max(start, length_));
    if (clock == length_ && !lengthKnown_)
        clock = std::numeric_limits<long long>::max();  // on to the end, wherever it is
    const long long played = player_->platform().clockTime;
    toBox_ = false;
    toTick_ = false;
    // From the moment played to when no snapshot is nearer the target.
    const Snapshot *from = nearestSnapshot(clock);
    if (clock >= played && (from ? from->moment.clock : start) <= played) {
        // Forward, or back among the events not played yet.
        if (player_->finished())
            return;
        target_ = clock;
    } else {
        rewindTo(clock);
    }
    stepSoon();
}

void Playback::rewindTo(long long clock)
{
    // A jump back (or far on): the next step puts the game, the recording's
    // reader and the score table back to the nearest snapshot before the
    // target, then plays to it unseen. Nothing changes before then, so that
    // the window shows no picture on the way.
    closeBoxesAndNotes();
    toEnd_ = false;
    endResult_.clear();
    cutLine_ = 0;
    unfinishedLine_ = 0;
    phase_ = Phase::Playing;
    target_ = clock;
    restoreFor_ = clock;
}

long long Playback::jumpStep(int direction) const
{
    // Five seconds on from the second of game time the title shows, so that
    // it then shows the moment exactly.
    const auto start = static_cast<double>(gameStart_);
    return gameStart_ + static_cast<long long>(std::floor((shownClock() - start) / 1000.0)) * 1000 + direction * JumpMs;
}

void Playback::nextBox()
{
    if (!player_ || !shown_ || inStep_ || toEnd_ || phase_ != Phase::Playing || player_->finished())
        return;
    target_.reset();
    toTick_ = false;
    toBox_ = true;
    // On from the nearest snapshot before the next box (or the end) when it
    // is later than the moment played to.
    const long long played = player_->platform().clockTime;
    const auto box = boxTimes_.upper_bound(played);
    const Snapshot *from = nearestSnapshot(box != boxTimes_.end() ? *box : std::numeric_limits<long long>::max());
    if (from && from->moment.clock > played) {
        closeBoxesAndNotes();
        restoreFor_ = from->moment.clock;
    }
    stepSoon();
}

void Playback::frameStep(int direction)
{
    // No step while a jump or End plays on unseen. The key pauses first: a
    // viewer who steps wants the picture to hold still.
    if (!player_ || !shown_ || inStep_ || hidden() || viewerEnded_ ||
        (phase_ != Phase::Playing && phase_ != Phase::AtEnd))
        return;
    setPaused(true);
    if (direction > 0) {
        // On to the next tick the recording has, unseen on the way.
        if (phase_ != Phase::Playing || player_->finished())
            return;
        toTick_ = true;
        stepSoon();
        return;
    }
    // Back to the moment of the tick before the one the board shows (ticks
    // that share a moment are one picture), or to the start before the first.
    long long to = player_->startClock();
    if (ticks_ > 0) {
        const long long shown = tickTimes_[static_cast<std::size_t>(ticks_ - 1)];
        for (auto k = static_cast<std::size_t>(ticks_ - 1); k-- > 0;)
            if (tickTimes_[k] < shown) {
                to = tickTimes_[k];
                break;
            }
    }
    jumpTo(to);
}

void Playback::previousBox()
{
    // The box before the one just shown when it came less than two seconds
    // ago, so that the key pressed again goes further back.
    const double shown = shownClock();
    long long to = player_ ? player_->startClock() : 0;
    for (long long t : boxTimes_)
        if (static_cast<double>(t) < shown - 2000)
            to = t;
    jumpTo(to);
}

void Playback::toEnd()
{
    if (!player_ || !shown_ || phase_ != Phase::Playing || player_->finished())
        return;
    // The rest plays unseen: the boxes on the way stay hidden. It plays from
    // the last snapshot when that is later, with the last result passed on
    // the way up to it.
    toEnd_ = true;
    target_.reset();
    toBox_ = false;
    toTick_ = false;
    const long long played = player_->platform().clockTime;
    if (!snapshots_.empty() && snapshots_.rbegin()->first > played) {
        const Snapshot &last = snapshots_.rbegin()->second;
        endResult_ = last.resultAt > played ? last.result : QString();
        closeBoxesAndNotes();
        restoreFor_ = snapshots_.rbegin()->first;
    }
    for (const QPointer<QWidget> &box : boxes_)
        if (box)
            box->hide();
    setPaused(false);
    stepSoon();
}

void Playback::setSpeed(int speed)
{
    speed = std::clamp(speed, 1, 8);
    const double now = shownClock();
    clockBase_ = now;
    wallBase_ = static_cast<double>(wall_.elapsed());
    speed_ = speed;
    updateTitle();
    stepSoon();
}

void Playback::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    if (paused) {
        pausedClock_ = shownClock();
    } else {
        clockBase_ = pausedClock_;
        wallBase_ = static_cast<double>(wall_.elapsed());
    }
    paused_ = paused;
    updateTitle();
    stepSoon();
}

void Playback::updateTitle()
{
    if (!form_)
        return;
    titleWall_ = static_cast<double>(wall_.elapsed());
    // Game time: the program's start-up and the name prompt do not count.
    const long long length = std::max(0LL, length_ - gameStart_);
    const auto at = static_cast<long long>(
        std::clamp(shownClock() - static_cast<double>(gameStart_), 0.0, static_cast<double>(length)));
    form_->setWindowTitle(QString::fromStdString(texts::playbackTitle(speed_, paused_, ticks_, at, length)));
    if (strip_ && length > 0)
        strip_->setTimes(at, length);
}

void Playback::scoreAppended(const std::string &name, std::int16_t score)
{
    // A jump passes over the game overs on its way; End keeps the last.
    scoresChanged_ = true;
    const QString text = QString::fromStdString(texts::playbackScore(name, score));
    lastResult_ = text;
    lastResultAt_ = player_->platform().clockTime;
    if (toEnd_)
        endResult_ = text;
    else if (!hidden())
        note(text);
}

void Playback::click(QPushButton *button)
{
    // A click in the rating window may empty the score table.
    scoresChanged_ = true;
    button->click();
}

void Playback::note(const QString &text)
{
    if (note_ || !notesWaiting_.isEmpty())
        notesWaiting_.append(text);
    else
        showNote(text);
}

void Playback::showNote(const QString &text)
{
    auto *box = new MessageDialog(text, form_ && form_->isVisible() ? form_ : nullptr);
    box->setWindowModality(Qt::NonModal);
    // OK and Return accept the box, Escape rejects it: either closes it, and
    // the next note, if any, comes up in its place. The last one closed at
    // the end (or after an early stop) ends the playback.
    connect(box, &QDialog::finished, this, [this, box] {
        box->deleteLater();
        if (note_ != box)
            return;
        note_.clear();
        if (!notesWaiting_.isEmpty())
            showNote(notesWaiting_.takeFirst());
        else if (phase_ == Phase::AtEnd || phase_ == Phase::Stopped)
            finish();
    });
    note_ = box;
    box->show();
    box->raise();
    box->activateWindow();
    if (noteMs > 0)
        QTimer::singleShot(noteMs, box, &QDialog::reject);
}

bool Playback::isNote(const QObject *watched) const
{
    if (!note_)
        return false;
    if (const auto *widget = qobject_cast<const QWidget *>(watched))
        return widget->window() == note_;
    // Keys and mouse buttons reach the note's native window first.
    return watched == static_cast<const QObject *>(note_->windowHandle());
}

bool Playback::noteKey(QEvent *event)
{
    // The note takes the keys that close it; the viewer's other keys steer
    // the playback behind it, and Space is kept from its button.
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return false;
    default: break;
    }
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        viewerKey(key->key());
    return true;
}

void Playback::end()
{
    if (phase_ == Phase::Live) {
        liveEnd();
        finish();
        return;
    }
    viewerEnded_ = true;
    if (player_)
        player_->stop();
    finish();
}

bool Playback::viewerKey(int key)
{
    // The keys pressed while the recording is first played through act once
    // it has been.
    if (scanning_ && key != Qt::Key_F5) {
        keysWaiting_.push_back(key);
        return true;
    }
    if (phase_ == Phase::Live) {
        liveKey(key);
        return true;
    }
    switch (key) {
    case Qt::Key_F5: end(); return true;
    case Qt::Key_Space: setPaused(!paused_); return true;
    case Qt::Key_1: setSpeed(1); return true;
    case Qt::Key_2: setSpeed(2); return true;
    case Qt::Key_4: setSpeed(4); return true;
    case Qt::Key_8: setSpeed(8); return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setSpeed(speed_ * 2); return true;
    case Qt::Key_Minus: setSpeed(speed_ / 2); return true;
    case Qt::Key_Right: jumpTo(jumpStep(+1)); return true;
    case Qt::Key_Left: jumpTo(jumpStep(-1)); return true;
    case Qt::Key_Home: jumpTo(player_ ? player_->startClock() : 0); return true;
    case Qt::Key_PageDown: nextBox(); return true;
    case Qt::Key_PageUp: previousBox(); return true;
    case Qt::Key_End: toEnd(); return true;
    case Qt::Key_Period: frameStep(+1); return true;
    case Qt::Key_Comma: frameStep(-1); return true;
    case Qt::Key_T: takeOver(); return true;
    default: return false;
    }
}

bool Playback::eventFilter(QObject *watched, QEvent *event)
{
    if (phase_ == Phase::Live)
        return liveEvent(watched, event);
    // The recording's keys and clicks reach the game directly; the viewer's
    // are kept from it. The notes take the viewer's keys and clicks.
    if (isNote(watched)) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return noteKey(event);
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            viewerKey(static_cast<QKeyEvent *>(event)->key());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        // A click or a drag on the timeline jumps there.
        if (const auto *mouse = static_cast<QMouseEvent *>(event); strip_ && mouse->buttons() & Qt::LeftButton) {
            const QPoint at = mouse->globalPosition().toPoint();
            if (event->type() == QEvent::MouseButtonPress)
                dragging_ = strip_->covers(at);
            if (dragging_ && player_) {
                const auto start = static_cast<double>(player_->startClock());
                jumpTo(static_cast<long long>(start + strip_->fractionAt(at) * (static_cast<double>(length_) - start)));
            }
        }
        return event->type() == QEvent::MouseButtonPress || dragging_;
    case QEvent::MouseButtonRelease: dragging_ = false; return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: return true;
    case QEvent::Close:
        if (form_ && watched == form_ && phase_ != Phase::Done) {
            // The viewer closed the game window: the playback ends with it.
            viewerEnded_ = true;
            if (player_)
                player_->stop();
            QTimer::singleShot(0, this, &Playback::finish);
        }
        return QObject::eventFilter(watched, event);
    default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace dotrun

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
#include <QEventLoop>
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
#include "RealClock.h"
#include "ScoreFile.h"
#include "ScratchFolder.h"
#include "Texts.h"
#include "TimelineStrip.h"

namespace dotrun {

using script::Command;
using script::Fault;
using script::Op;

namespace {

// Longer lines are no recording's; memory stays bounded whatever the file holds.
constexpr qint64 LongestLine = 1 << 20;
// How far ← and → jump, in ms.
constexpr long long JumpMs = 5000;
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

std::string faultWhat(const Command &c)
{
    const std::string detail = c.detail.toStdString();
    switch (c.fault) {
    case Fault::None: break;
    case Fault::UnknownCommand: return texts::RecUnknownCommand;
    case Fault::TakesNoArgument: return texts::RecTakesNoArgument;
    case Fault::TakesOneArgument: return texts::RecTakesOneArgument;
    case Fault::BadNumber: return texts::recNotANumber(detail);
    case Fault::OutOfRange: return texts::recOutOfRange(detail);
    case Fault::BadMilliseconds: return texts::RecBadMilliseconds;
    case Fault::BadKey: return texts::recBadKey(detail);
    case Fault::BadTimer: return texts::recBadTimer(detail);
    case Fault::ImageNeedsFile: return texts::RecNotInRecording;
    case Fault::BadMaze: return texts::RecBadMaze;
    case Fault::MazeTooLarge: return texts::recMazeTooLarge(script::MaxMazeBytes);
    }
    return std::string();
}

bool inRecording(Op op)
{
    switch (op) {
    case Op::At:
    case Op::Fire:
    case Op::Rand:
    case Op::Name:
    case Op::Board:
    case Op::Click:
    case Op::Box:
    case Op::Close:
    case Op::Maze:
    case Op::State: return true;
    default: return false;
    }
}

}  // namespace

Playback::Playback(const FileLocations &where, QObject *parent) : QObject(parent), where_(where) {}

Playback::~Playback()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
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
    ScratchFolder scores;
    if (!scores.isValid())
        return problem_ = noScratchFolder(scores);
    const std::string real = scoreFilePath(where_.scoreDirectory.toStdString());
    const std::string copy = scoreFilePath(QFile::encodeName(scores.path()).toStdString());
    // Without a home there is no table to copy (and the current folder's
    // score.dat is nobody's).
    if (const std::string reason = where_.scoreDirectory.isEmpty() ? std::string() : copyScores(real, copy);
        !reason.empty()) {
        problem_ = QString::fromStdString(texts::playbackNoScoreCopy(real, copy, reason));
        if (showProblem) {
            MessageDialog box(problem_, nullptr);
            box.exec();
        }
        return problem_;
    }

    // The file is read in blocks and handed on a line at a time: memory
    // stays bounded whatever it holds.
    QByteArray block;
    qsizetype at = 0;
    const script::Reader::Source source = [this, &block, &at](std::string &line) {
        line.clear();
        bool tooLong = false;
        for (;;) {
            if (at == block.size()) {
                block = file_.read(1 << 16);
                at = 0;
                if (block.isEmpty())
                    return !line.empty() || tooLong;
            }
            const qsizetype end = block.indexOf('\n', at);
            const qsizetype stop = end < 0 ? block.size() : end + 1;
            // Beyond the longest line the rest of it is passed over; the
            // reader sees the line too long.
            const qsizetype room = std::max<qsizetype>(0, LongestLine + 1 - static_cast<qsizetype>(line.size()));
            tooLong = tooLong || stop - at > room;
            line.append(block.constData() + at, static_cast<std::size_t>(std::min(stop - at, room)));
            at = stop;
            if (end >= 0) {
                if (tooLong && line.back() != '\n')
                    line.push_back('\n');
                return true;
            }
        }
    };
    script::Reader reader(source);
    Player player(*this, reader);
    player_ = &player;
    player.activateWindows = false;
    VirtualPlatform &platform = player.platform();
    platform.directory = scores.path();
    platform.levelFile = where_.levelFile;
    platform.separator = systemDecimalSeparator();

    // The playback's pace: the wake-ups of real play's clock, at most one a
    // display frame, on the wall clock of the playback.
    wall_.start();
    RealClock pacer(nullptr, this);
    pacer_ = &pacer;
    pacer.attach(pace_, *this);

    QCoreApplication::instance()->installEventFilter(this);
    const std::string file = path_.toStdString();
    for (;;) {
        player.run();
        if (problem_.isEmpty() && player.atEnd() && !named_)
            problem_ = QString::fromStdString(
                texts::recordingFileFault(file, commands_ == 0 ? texts::RecEmpty : texts::RecNoName));
        if (problem_.isEmpty() && !viewerEnded_ && shown_ && !rewindWanted_) {
            // The last state stays in view with a closing note.
            note(cutLine_ > 0          ? QString::fromStdString(texts::playbackCut(cutLine_))
                 : unfinishedLine_ > 0 ? QString::fromStdString(texts::playbackUnfinished(unfinishedLine_))
                                       : QString::fromUtf8(texts::PlaybackEnded));
            waitForNotes();
        }
        closeBoxesAndNotes();
        if (!rewindWanted_ || !problem_.isEmpty() || viewerEnded_)
            break;
        // A jump back: the game from its start, the recording read anew, the
        // score table as it was; the jump's target is played to unseen.
        rewindWanted_ = false;
        toEnd_ = false;
        file_.seek(0);
        block.clear();
        at = 0;
        reader = script::Reader(source);
        if (!where_.scoreDirectory.isEmpty()) {
            ::unlink(copy.c_str());
            copyScores(real, copy);
        }
        if (!player.rewind())
            break;
    }
    pacer.detach();
    pacer_ = nullptr;
    QCoreApplication::instance()->removeEventFilter(this);
    if (!problem_.isEmpty() && showProblem) {
        MessageDialog box(problem_, form_ && form_->isVisible() ? form_ : nullptr);
        box.exec();
    }
    player_ = nullptr;
    form_ = nullptr;
    return problem_;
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
    delete note;
}

QString Playback::noScratchFolder(const ScratchFolder &scores)
{
    const QString problem = QString::fromStdString(
        texts::playbackNoScratch(QDir::toNativeSeparators(scores.pattern()).toStdString(),
                                 texts::pathReason(QFile::encodeName(scores.pattern()).toStdString(), scores.error())));
    if (showProblem) {
        MessageDialog box(problem, nullptr);
        box.exec();
    }
    return problem;
}

std::string Playback::fault(const Command &c, const std::string &what) const
{
    const std::string file = path_.toStdString();
    return shown_ ? texts::recordingFaultLater(file, c.line, c.text.toStdString(), what)
                  : texts::recordingFault(file, c.line, c.text.toStdString(), what);
}

bool Playback::admit(const Command &c)
{
    if (c.cut) {
        // The game ended while it wrote this line: all before it has played.
        cutLine_ = c.line;
        return false;
    }
    std::string what;
    if (c.notText)
        what = texts::RecNotText;
    else if (c.text.size() > LongestLine)
        what = texts::RecLineTooLong;
    else if (c.op == Op::Unknown)
        what = texts::RecUnknownCommand;
    else if (!inRecording(c.op))
        what = texts::RecNotInRecording;
    if (!what.empty()) {
        problem_ = QString::fromStdString(fault(c, what));
        return false;
    }
    ++commands_;
    named_ = named_ || c.op == Op::Name;
    return true;
}

void Playback::stopped(const PlayerStop &stop)
{
    const Command &c = stop.command;
    const std::string line = c.text.toStdString();
    auto offTrack = [&](const std::string &what) { return texts::playbackOffTrack(c.line, line, what); };
    std::string message;
    switch (stop.kind) {
    case PlayerStop::Syntax: message = fault(c, faultWhat(c)); break;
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
        // Not a fault: the note at the end says where the recording stops.
        unfinishedLine_ = c.line;
        wake();
        return;
    }
    problem_ = QString::fromStdString(message);
    wake();
}

void Playback::messageOpened(QWidget *parent, const QString &text)
{
    auto *box = new MessageDialog(text, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    boxes_.append(box);
    const long long clock = player_->platform().clockTime;
    boxTimes_.insert(clock);
    // The game's message, seen or passed over, gets its mark on the timeline.
    if (strip_ && form_ && form_->state().pending)
        strip_->markMessage(clock - player_->startClock(), form_->state().pending->message);
    // A jump passes over the boxes on its way, unseen; one to the next box
    // ends at it.
    if (toBox_)
        endSkip(clock);
    if (!skipping())
        box->show();
}

void Playback::messageClosed()
{
    if (boxes_.isEmpty())
        return;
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
    wallBase_ = static_cast<double>(wall_.elapsed());
    clockBase_ = static_cast<double>(player_->platform().clockTime);
    updateTitle();
}

double Playback::shownClock() const
{
    if (paused_)
        return pausedClock_;
    return clockBase_ + (static_cast<double>(wall_.elapsed()) - wallBase_) * speed_;
}

bool Playback::skipping() const
{
    return target_.has_value() || toBox_ || rewindWanted_;
}

void Playback::endSkip(long long clock)
{
    // The jump has come to its moment: the boxes open there show, and the
    // playback goes on from it.
    target_.reset();
    toBox_ = false;
    clockBase_ = static_cast<double>(clock);
    wallBase_ = static_cast<double>(wall_.elapsed());
    pausedClock_ = clockBase_;
    for (const QPointer<QWidget> &box : boxes_)
        if (box && !box->isVisible())
            box->show();
    updateTitle();
}

void Playback::clockReached(long long clock)
{
    // A recording whose last lines give no time (or that goes on past them)
    // is at least as long as it has played.
    length_ = std::max(length_, clock);
    if (!shown_)
        return;
    for (;;) {
        if (player_->ended() || toEnd_ || rewindWanted_ || toBox_)
            return;
        if (target_) {
            if (clock < *target_)
                return;
            endSkip(*target_);
        }
        const double shown = shownClock();
        if (shown >= static_cast<double>(clock))
            return;
        // The position in the title moves on at most once a second of the
        // wall clock (at ×8 by 8 s), so that the title costs no wake-ups.
        const double wall = static_cast<double>(wall_.elapsed());
        if (wall >= titleWall_ + 1000)
            updateTitle();
        // The events played since the last wake-up are shown as one frame;
        // the next wake-up comes at the next event, or when the title's
        // position moves on, but not within a frame of the last.
        form_->Picture1->showFrame();
        if (paused_) {
            waitUntil(-1);
        } else {
            const double second = std::floor(shown / 1000.0) * 1000.0 + 1000.0;
            const double title = std::max(titleWall_ + 1000, wallBase_ + (second - clockBase_) / speed_);
            waitUntil(std::min(wallBase_ + (static_cast<double>(clock) - clockBase_) / speed_, title));
        }
    }
}

void Playback::waitUntil(double wallMs)
{
    QEventLoop loop;
    QEventLoop *outer = waiting_;
    waiting_ = &loop;
    if (wallMs >= 0) {
        const auto at = static_cast<long long>(std::ceil(wallMs));
        pace_.setInterval(TimerId::Timer1, static_cast<int>(std::clamp(at - pacer_->eventTime(), 1LL, 3600LL * 1000)));
        pace_.enable(TimerId::Timer1);
        pacer_->timersChanged();
    }
    loop.exec();
    pace_.disable(TimerId::Timer1);
    pacer_->timersChanged();
    waiting_ = outer;
}

void Playback::timerFired(TimerId)
{
    pace_.disable(TimerId::Timer1);
    wake();
}

void Playback::wake()
{
    if (waiting_)
        waiting_->quit();
}

void Playback::jumpTo(long long clock)
{
    // While End plays the rest, no jump; once it has, a jump back.
    if (!player_ || !shown_ || (toEnd_ && !player_->ended()) || !problem_.isEmpty() || viewerEnded_)
        return;
    const long long start = player_->startClock();
    clock = std::clamp(clock, start, std::max(start, length_));
    if (clock == length_ && !lengthKnown_)
        clock = std::numeric_limits<long long>::max();  // on to the end, wherever it is
    const long long played = player_->platform().clockTime;
    toBox_ = false;
    if (clock >= played) {
        // Forward, or back among the events not played yet.
        if (player_->ended())
            return;
        target_ = clock;
    } else {
        target_ = clock;
        rewindWanted_ = true;
        if (!player_->ended())
            player_->interrupt();
    }
    wake();
}

long long Playback::jumpStep(int direction) const
{
    // Five seconds on from the second the title shows, so that it then
    // shows the moment exactly.
    return static_cast<long long>(std::floor(shownClock() / 1000.0)) * 1000 + direction * JumpMs;
}

void Playback::nextBox()
{
    if (!player_ || !shown_ || toEnd_ || !problem_.isEmpty() || player_->ended())
        return;
    target_.reset();
    toBox_ = true;
    wake();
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

void Playback::setSpeed(int speed)
{
    speed = std::clamp(speed, 1, 8);
    const double now = shownClock();
    clockBase_ = now;
    wallBase_ = static_cast<double>(wall_.elapsed());
    speed_ = speed;
    updateTitle();
    wake();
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
    wake();
}

void Playback::updateTitle()
{
    if (!form_)
        return;
    titleWall_ = static_cast<double>(wall_.elapsed());
    const long long start = player_ ? player_->startClock() : 0;
    const auto at =
        static_cast<long long>(std::clamp(shownClock(), 0.0, static_cast<double>(std::max(start, length_))));
    form_->setWindowTitle(QString::fromStdString(texts::playbackTitle(speed_, paused_, at, length_)));
    if (strip_ && length_ > start)
        strip_->setTimes(at - start, length_ - start);
}

void Playback::scoreAppended(const std::string &name, std::int16_t score)
{
    // A jump passes over the game overs on its way.
    if (skipping())
        return;
    note(QString::fromStdString(texts::playbackScore(name, score)));
}

void Playback::click(QPushButton *button)
{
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
    auto *box = new MessageDialog(text, form_);
    box->setWindowModality(Qt::NonModal);
    // OK and Return accept the box, Escape rejects it: either closes it, and
    // the next note, if any, comes up in its place.
    connect(box, &QDialog::finished, this, [this, box] {
        box->deleteLater();
        note_.clear();
        if (!notesWaiting_.isEmpty())
            showNote(notesWaiting_.takeFirst());
        wake();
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

void Playback::waitForNotes()
{
    // A note that closes wakes the loop, and so does a jump back. The title
    // shows the end.
    if (form_)
        form_->Picture1->showFrame();
    if (player_)
        clockBase_ = pausedClock_ = std::max(shownClock(), static_cast<double>(player_->platform().clockTime));
    wallBase_ = static_cast<double>(wall_.elapsed());
    updateTitle();
    while ((note_ || !notesWaiting_.isEmpty()) && !viewerEnded_ && !rewindWanted_) {
        QEventLoop loop;
        QEventLoop *outer = waiting_;
        waiting_ = &loop;
        loop.exec();
        waiting_ = outer;
    }
}

void Playback::end()
{
    viewerEnded_ = true;
    if (player_)
        player_->stop();
    wake();
}

bool Playback::viewerKey(int key)
{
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
    case Qt::Key_End:
        toEnd_ = true;
        setPaused(false);
        wake();
        return true;
    default: return false;
    }
}

bool Playback::eventFilter(QObject *watched, QEvent *event)
{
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
        if (form_ && watched == form_) {
            // The viewer closed the game window: the playback ends with it.
            viewerEnded_ = true;
            if (player_)
                player_->stop();
            wake();
        }
        return QObject::eventFilter(watched, event);
    default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace dotrun

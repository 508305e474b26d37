// Taking over a playback: the game goes on live from the moment shown.
// The recording's game state is the live game's: the same window and
// platform, now with the real clock driving the timers (each event taken at
// the moment it is due, as a real game takes them) and the viewer's keys
// reaching the board. The new recording is the recording's lines up to the
// moment, then the live game's, which the game's recorder writes from the
// window's tap as it does for any game, so that it plays back like any
// recording; its game overs go to the playback's copy
// of the score table, never to the player's score.dat.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include "BoardView.h"
#include "Form1.h"
#include "Form2.h"
#include "Game.h"
#include "Keys.h"
#include "PlaybackLive.h"
#include "Texts.h"
#include "TimelineStrip.h"

namespace dotrun {

bool Playback::Live::boxOpened(QWidget *parent, const QString &text, bool game)
{
    if (!game) {
        // Nothing waits for it (a score file or the recording that cannot
        // be written): it shows as a note.
        playback.note(text);
        return true;
    }
    // A box the player closes, as in the game; the timers go on meanwhile.
    auto *dialog = new MessageDialog(text, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QDialog::finished, &playback, [this] { playback.liveBoxClosed(); });
    box = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return false;
}

void Playback::Live::scoreAppended(const std::string &name, std::int16_t score)
{
    playback.note(QString::fromStdString(texts::takeOverScore(name, score)));
}

float Playback::Live::randomsExhausted()
{
    return random.next();
}

void Playback::Live::programExited()
{
    playback.liveEnd();
}

void Playback::takeOver()
{
    // From a moment the recording has played to and left quiet: no jump on
    // the way, no box of the game or rating window open, the game not ended.
    if (!player_ || !form_ || !shown_ || inStep_ || hidden() || viewerEnded_ ||
        (phase_ != Phase::Playing && phase_ != Phase::AtEnd) || player_->exited() || !boxes_.isEmpty() ||
        form_->ratingWindow() || form_->state().pending)
        return;
    const long long clock = std::max(static_cast<long long>(std::ceil(shownClock())), player_->platform().clockTime);
    const script::Command *next = reader_->peek();
    // The lines before the next command (at the end: all but a line the
    // game was writing when it stopped).
    const int lines = next ? next->line - 1 : cutLine_ > 0 ? cutLine_ - 1 : std::numeric_limits<int>::max();

    // Beside the recording: NAME-from-M-SS.rec, or with -2, -3... after it.
    const QFileInfo original(path_);
    const QString stem = original.completeBaseName() + QStringLiteral("-from-") +
                         QString::fromStdString(texts::playbackTime(clock - gameStart_)).replace(u':', u'-');
    int fd = -1;
    QString path;
    for (int k = 1; fd < 0 && k < 1000; ++k) {
        path =
            original.dir().filePath(stem + (k > 1 ? QStringLiteral("-%1").arg(k) : QString()) + QStringLiteral(".rec"));
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    QFile prefix;
    if (fd < 0 || !prefix.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        note(QString::fromStdString(texts::takeOverNotWritten(path.toStdString(), texts::systemReason(err))));
        return;
    }
    // The recording's lines up to the moment (without an end mark: the
    // game goes on).
    QFile in(path_);
    if (in.open(QIODevice::ReadOnly)) {
        for (int n = 1; n <= lines && !in.atEnd(); ++n) {
            QByteArray line = in.readLine(static_cast<qint64>(script::LongestLine) + 2);
            if (line.endsWith('\n'))
                line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line != script::EndMark)
                prefix.write(line + '\n');
        }
    }
    prefix.close();

    closeBoxesAndNotes();
    disarm();
    thaw();
    setPaused(false);
    phase_ = Phase::Live;
    takeOverFile_ = path;
    auto live = std::make_unique<Live>(*this);
    live->base = live->clock = clock;
    live->wallBase = static_cast<double>(wall_.elapsed());
    // The game draws on as the real program does: the game's own generator,
    // seeded from the clock.
    live->random.reseedFromClock();
    // The recording goes on from the prefix, written from the window's tap
    // as a real game's is.
    live->recorder.resume(fd, path, player_->platform().clockTime);
    live->recorder.watch(*form_);
    player_->platform().setListener(live.get());
    live_ = std::move(live);
    form_->setWindowTitle(QString::fromStdString(texts::takeOverTitle(QFileInfo(path).fileName().toStdString())));
    // The window as in play: no strip under the board.
    if (strip_) {
        strip_->hide();
        form_->resize(form_->width(), form_->height() - TimelineStrip::Room);
    }
    form_->Picture1->setFocus();
    liveStep();
}

void Playback::liveStep()
{
    if (phase_ != Phase::Live || !live_ || live_->ended)
        return;
    Live &live = *live_;
    VirtualPlatform &platform = player_->platform();
    live.clock = std::max(live.clock, live.base + static_cast<long long>(wall_.elapsed() - live.wallBase));
    platform.setClockTime(live.clock);
    // Every timer due by now, each as the real clock takes it.
    while (phase_ == Phase::Live) {
        const std::optional<TimerId> due = form_->state().timers.firstDue(live.clock);
        if (!due)
            break;
        platform.fire(*due);
    }
    if (phase_ != Phase::Live)
        return;
    form_->Picture1->showFrame();
    if (const std::optional<long long> next = form_->state().timers.nextDue())
        armAt(live.wallBase + static_cast<double>(*next - live.base));
}

void Playback::liveKey(int key)
{
    const BoardKey *board = boardKeyForQtKey(key);
    if (!board || !live_)
        return;
    // The timers due by now come first, as the real clock takes them.
    liveStep();
    if (!live_ || live_->ended)
        return;
    form_->boardKey(board->virtualKey);
    if (!live_ || live_->ended)
        return;  // F5 ended the game
    liveStep();
}

void Playback::liveBoxClosed()
{
    if (!live_ || !live_->box)
        return;
    Live &live = *live_;
    live.box.clear();
    live.clock = std::max(live.clock, live.base + static_cast<long long>(wall_.elapsed() - live.wallBase));
    player_->platform().setClockTime(live.clock);
    player_->platform().closeMessage();
    if (!live_ || live_->ended)
        return;
    form_->Picture1->setFocus();
    liveStep();
}

void Playback::liveEnd()
{
    if (!live_ || live_->ended)
        return;
    Live &live = *live_;
    live.ended = true;
    // The game's last state and the end mark, unless the game's own end
    // (F5, Exit) has written them.
    live.recorder.finish();
    if (form_)
        form_->setTap(nullptr);
    if (live.box)
        live.box->close();
    player_->platform().setListener(nullptr);
    viewerEnded_ = true;
    QTimer::singleShot(0, this, &Playback::finish);
}

bool Playback::liveEvent(QObject *watched, QEvent *event)
{
    // The game's box and the notes take their own keys and clicks.
    if (const auto *widget = qobject_cast<const QWidget *>(watched);
        (live_ && live_->box && widget && widget->window() == live_->box) || isNote(watched))
        return isNote(watched) && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                   ? noteKey(event)
                   : false;
    if (live_ && live_->box && watched == static_cast<const QObject *>(live_->box->windowHandle()))
        return false;
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    const bool click = event->type() == QEvent::MouseButtonRelease;
    // The rating window takes its own keys and clicks, as in a game, the
    // timers due by then coming first.
    if (QWidget *rating = form_ ? form_->ratingWindow() : nullptr) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if ((widget && widget->window() == rating) || watched == static_cast<const QObject *>(rating->windowHandle())) {
            if (click || event->type() == QEvent::KeyPress || event->type() == QEvent::Close)
                liveStep();
            return false;
        }
    }
    // So do the game window's buttons, unless the game's box is open (a
    // game's box keeps them from the player): the window's own handle
    // passes the mouse on to the widget under it, where the rest stops.
    if (mouse && form_ && !(live_ && live_->box)) {
        if (watched == static_cast<const QObject *>(form_->windowHandle()))
            return false;
        if (const auto *button = qobject_cast<const QAbstractButton *>(watched); button && button->window() == form_) {
            if (click) {
                liveStep();
                if (!live_ || live_->ended)
                    return true;
                // The timers as the command has left them.
                QTimer::singleShot(0, this, &Playback::liveStep);
            }
            return false;
        }
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            liveKey(static_cast<QKeyEvent *>(event)->key());
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: return true;
    case QEvent::Close:
        if (form_ && watched == form_)
            liveEnd();
        return false;
    default: return false;
    }
}

}  // namespace dotrun

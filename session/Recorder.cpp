/*
 * Turns the callbacks of a running game into lines of a replay script, appended to one file as
 * play goes on. open prepares the file and registers with the platform as its observer; watch then
 * hooks the game window and its rating windows. Most events pass through record, which first
 * writes whatever was held back: drawn values, a game-over state, a changed clock. Once recording_
 * is false, after a normal end or a failed write, later callbacks write nothing and the game plays
 * on.
 */
#include "Recorder.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QEvent>
#include <QTimer>

#include "Form1.h"
#include "Form2.h"
#include "QtPlatform.h"
#include "Script.h"
#include "StateDump.h"
#include "Texts.h"

namespace dotrun {

namespace {
// Drawn values are held until this many are waiting or another line or a flush needs them out
// first.
constexpr int RandomsPerLine = 16;
constexpr long long FlushEvery = 1000;  // ms of play
}  // namespace

Recorder::Recorder(QtPlatform &platform, QObject *parent) : QObject(parent), platform_(platform) {}

Recorder::~Recorder()
{
    if (platform_.observer() == this)
        platform_.setObserver(nullptr);
}

// Callers set errno to 0 before the file operation, so a nonzero value here comes from that
// operation; otherwise the file's own error text is used.
std::string Recorder::lastReason() const
{
    return errno != 0 ? texts::systemReason(errno) : file_.errorString().toStdString();
}

bool Recorder::open(const QString &path, QString *message)
{
    auto refuse = [&](const std::string &reason) {
        *message = QString::fromStdString(texts::recordingNotCreated(path.toStdString(), reason));
        file_.close();
        return false;
    };
    // Opened without waiting (a FIFO without a reader would block for ever)
    // and refused unless it is a regular file; only then emptied.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(S_ISDIR(st.st_mode) ? texts::ErrIsDirectory : texts::NotARegularFile);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return refuse(texts::pathReason(name.toStdString(), errno));
    // Asked again on the open descriptor, because the path may have come to name something else
    // since the stat above.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? texts::ErrIsDirectory : texts::NotARegularFile);
    }
    if (::ftruncate(fd, 0) != 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        return refuse(texts::systemReason(err));
    }
    // On success file_ owns fd and closes it; on failure it is still ours to close.
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file_.errorString().toStdString());
    }
    QByteArray heading = QByteArray(script::RecordingMagic) + "\n# Play it back with: dotrun --play FILE\n";
    // The maze goes with the recording, so that it plays the same anywhere.
    QFile level(QString::fromStdString(platform_.levelPath()));
    constexpr qint64 LargestMaze = 1 << 20;
    // A level file that cannot be opened or exceeds 1048576 bytes leaves the recording without a
    // maze block. Reading one byte past the limit reveals a file that grew after size(), which is
    // then left out rather than cut short.
    if (level.open(QIODevice::ReadOnly) && level.size() <= LargestMaze) {
        const QByteArray bytes = level.read(LargestMaze + 1);
        if (bytes.size() <= LargestMaze)
            heading += script::mazeBlock(bytes).join(QLatin1Char('\n')).toUtf8() + '\n';
    }
    errno = 0;
    if (file_.write(heading) != heading.size() || !file_.flush())
        return refuse(lastReason());
    recording_ = true;
    platform_.setObserver(this);
    return true;
}

void Recorder::watch(Form1 &form)
{
    form_ = &form;
    form.onBoardKey = [this](int vk) {
        const QString line = QStringLiteral("board ") + script::boardKeyName(vk);
        // F5 ends the recording, so it goes to end, which puts the state before this line.
        if (vk == VkF5)
            end(line);
        else
            record(line);
    };
    form.onClick = [this](const QString &button) {
        const QString line = QStringLiteral("click ") + button;
        if (button == QLatin1String("Command3"))
            end(line);
        else
            record(line);
    };
    form.onRatingOpened = [this](Form2 &rating) {
        // Clear is heard before it acts, so a message box it opens comes
        // after it; the window's closing, by its button or its close box,
        // shows up as an event.
        rating.onClick = [this](const QString &button) {
            if (button == QLatin1String("Command2"))
                record(QStringLiteral("click Form2.Command2"));
        };
        rating.installEventFilter(this);
    };
    // The game window's showing and closing show up as events.
    form.installEventFilter(this);
}

bool Recorder::eventFilter(QObject *watched, QEvent *event)
{
    if (recording_ && form_) {
        if (watched == form_) {
            if (event->type() == QEvent::Show)
                shown_ = true;
            else if (event->type() == QEvent::Close)
                end();
        } else if (qobject_cast<Form2 *>(watched) && event->type() == QEvent::Close) {
            // Either way of closing the rating window is recorded as a click on its first button,
            // the form a script can replay.
            record(QStringLiteral("click Form2.Command1"));
        }
    }
    return QObject::eventFilter(watched, event);
}

void Recorder::finish()
{
    // end clears recording_, so the block below runs only when the window was never shown and
    // there is no state to write.
    if (recording_ && shown_)
        end();
    if (recording_) {
        flush();
        file_.close();
        recording_ = false;
    }
}

void Recorder::nameGiven(const QString &name)
{
    record(name.isEmpty() ? QStringLiteral("name") : QStringLiteral("name ") + name);
    flush();
}

void Recorder::randomDrawn(float value)
{
    if (!recording_)
        return;
    randoms_.append(script::randomText(value));
    if (randoms_.size() >= RandomsPerLine)
        writeRandoms();
}

void Recorder::timerFired(TimerId id)
{
    record(QStringLiteral("fire %1").arg(static_cast<int>(id)));
}

void Recorder::messageOpened(const QString &text)
{
    if (!recording_)
        return;
    writeRandoms();
    QString shown = text;
    // The text goes into a single comment line; a line break in it would start a line that is read
    // as a command.
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    write(QStringLiteral("# message: ") + shown);
    // Written directly, not through record, so it gets no at line and a pending game-over state
    // waits for the next recorded event.
    write(QStringLiteral("box"));
    flush();
}

void Recorder::messageClosed()
{
    record(QStringLiteral("close"));
    flush();
}

void Recorder::scoreAppended(const std::string &, std::int16_t)
{
    // Only marks the state as due; record writes it ahead of the next event.
    gameOver_ = true;
    flush();
}

void Recorder::record(const QString &line)
{
    if (!recording_)
        return;
    // The order matters: values drawn since the last event belong before this one, and the state
    // is dumped with the previous clock, before lastAt_ moves on. With lastAt_ at 1200, an event
    // at 1200 adds no at line, while one at 1250 is preceded by "at 1250".
    writeRandoms();
    if (gameOver_) {
        gameOver_ = false;
        writeState("game over");
    }
    const long long now = platform_.eventTime();
    if (now != lastAt_) {
        write(QStringLiteral("at %1").arg(now));
        lastAt_ = now;
    }
    write(line);
    if (now - lastFlush_ >= FlushEvery)
        flush();
}

void Recorder::end(const QString &lastLine)
{
    if (!recording_)
        return;
    writeRandoms();
    // The end state replaces a pending game-over one; left set, the flag would make record write a
    // second block before the closing line.
    gameOver_ = false;
    if (form_ && shown_)
        writeState("end");
    if (!lastLine.isEmpty())
        record(lastLine);
    flush();
    file_.close();
    recording_ = false;
}

void Recorder::writeState(const char *title)
{
    write(QStringLiteral("# state (%1):").arg(QLatin1String(title)));
    // form_ must be set by now. Before the first at line lastAt_ is -1, and the dump then takes 0
    // as its clock.
    for (const QString &line : stateDump(*form_, lastAt_ < 0 ? 0 : lastAt_))
        write(QStringLiteral("# ") + line);
}

void Recorder::writeRandoms()
{
    if (randoms_.isEmpty())
        return;
    const QString line = QStringLiteral("rand ") + randoms_.join(QLatin1Char(' '));
    randoms_.clear();
    write(line);
}

void Recorder::write(const QString &line)
{
    if (!recording_)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    errno = 0;
    if (file_.write(bytes) != bytes.size())
        failed();
}

void Recorder::flush()
{
    if (!recording_)
        return;
    writeRandoms();
    errno = 0;
    // Checked again because writeRandoms may have failed and ended the recording.
    if (recording_ && !file_.flush())
        failed();
    lastFlush_ = platform_.eventTime();
}

void Recorder::failed()
{
    // The game goes on without the recording. The message waits for the
    // event loop: it must not open in the middle of a game event.
    const QString text = QString::fromStdString(texts::recordingBroken(file_.fileName().toStdString(), lastReason()));
    recording_ = false;
    file_.close();
    QPointer<Form1> form(form_);
    QtPlatform *platform = &platform_;
    // Captures copies instead of this, so the message does not depend on the recorder still
    // existing. The QPointer yields null if the window is gone by then, and the call is dropped if
    // the platform is destroyed first.
    QTimer::singleShot(0, platform, [platform, form, text] { platform->showMessage(form.data(), text); });
}

}  // namespace dotrun

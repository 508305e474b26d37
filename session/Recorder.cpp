#include "Recorder.h"

#include <cerrno>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>

#include "Form1.h"
#include "Leftovers.h"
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

Recorder::Recorder(Platform &platform, QObject *parent) : QObject(parent), platform_(platform) {}

Recorder::~Recorder()
{
    if (form_)
        form_->setTap(nullptr);
    discardPart();
}

mode_t Recorder::currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Callers set errno to 0 before the file operation, so a nonzero value here comes from that
// operation; otherwise the file's own error text is used.
std::string Recorder::lastReason() const
{
    return errno != 0 ? texts::systemReason(errno) : file_.errorString().toStdString();
}

namespace {

// The prefix of the files a recording is written to before the name is
// given: "DIR/.NAME.dotrun-PID-", then six letters of mkostemp.
std::string partPrefix(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + ".dotrun-";
}

// Removes what recordings of path left there when their games were killed
// before the name was given: the files whose process is gone.
void removeStaleParts(const std::string &path)
{
    const std::string prefix = partPrefix(path);
    const std::size_t slash = prefix.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : prefix.substr(0, slash);
    removeLeftovers(dir, prefix.substr(slash == std::string::npos ? 0 : slash + 1), LeftoverKind::File);
}

}  // namespace

std::string Recorder::replaceRefusal(const QByteArray &name)
{
    // Only a recording is replaced: whatever else lies at the path (the score
    // table, a maze, anybody's file) stays as it is.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT ? std::string() : texts::pathReason(name.toStdString(), errno);
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? texts::ErrIsDirectory : texts::NotARegularFile;
    if (st.st_size == 0)
        return {};
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return texts::pathReason(name.toStdString(), errno);
    const std::string magic = std::string(script::RecordingMagic);
    std::string head(magic.size() + 2, '\0');
    const ssize_t n = ::read(fd, head.data(), head.size());
    ::close(fd);
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const bool recording = head.rfind(magic + "\n", 0) == 0 || head.rfind(magic + "\r\n", 0) == 0 || head == magic;
    return recording ? std::string() : texts::RecordOverOtherFile;
}

bool Recorder::open(const QString &path, QString *message)
{
    auto refuse = [&](const std::string &reason) {
        *message = QString::fromStdString(texts::recordingNotCreated(path.toStdString(), reason));
        discardPart();
        return false;
    };
    path_ = QFile::encodeName(path);
    removeStaleParts(path_.toStdString());
    if (const std::string reason = replaceRefusal(path_); !reason.empty())
        return refuse(reason);
    // The recording is written beside the file, which it replaces only once
    // the name has been given: a Cancel of the prompt, or a game killed
    // before it, leaves the file as it was.
    std::string part = partPrefix(path_.toStdString()) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(part.data(), O_CLOEXEC);
    if (fd < 0)
        return refuse(texts::pathReason(path_.toStdString(), errno));
    part_ = QByteArray::fromStdString(part);
    // Marked as this process's, so that only a part whose game is gone is
    // ever removed by another.
    markOwnFile(fd);
    ::fchmod(fd, 0666 & ~currentUmask());
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file_.errorString().toStdString());
    }
    QByteArray heading =
        QByteArray(script::RecordingMagic) + "\n# Play it back with: dotrun --play FILE\n" + script::EndPromise + "\n";
    // The maze goes with the recording, so that it plays the same anywhere.
    QFile level(QString::fromStdString(platform_.levelPath()));
    constexpr qint64 LargestMaze = script::MaxMazeBytes;
    if (const std::string *held = platform_.levelBytes(); held && static_cast<qint64>(held->size()) <= LargestMaze) {
        const QByteArray bytes = QByteArray::fromStdString(*held);
        heading += script::mazeBlock(bytes).join(QLatin1Char('\n')).toUtf8() + '\n';
    } else if (level.open(QIODevice::ReadOnly) && level.size() <= LargestMaze) {
        const QByteArray bytes = level.read(LargestMaze + 1);
        if (bytes.size() <= LargestMaze)
            heading += script::mazeBlock(bytes).join(QLatin1Char('\n')).toUtf8() + '\n';
    }
    errno = 0;
    if (file_.write(heading) != heading.size() || !file_.flush())
        return refuse(lastReason());
    recording_ = true;
    return true;
}

void Recorder::resume(int fd, const QString &path, long long clock)
{
    path_ = QFile::encodeName(path);
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failed();
        return;
    }
    startClock_ = lastFlush_ = clock;
    recording_ = true;
    shown_ = true;
}

void Recorder::discardPart()
{
    file_.close();
    if (!part_.isEmpty())
        ::unlink(part_.constData());
    part_.clear();
}

void Recorder::watch(Form1 &form)
{
    form_ = &form;
    form.setTap(this);
}

void Recorder::input(const driver::Input &in)
{
    switch (in.op) {
    case driver::Op::Name: nameGiven(QString::fromStdString(in.arg)); break;
    case driver::Op::Board: {
        const QString line = QStringLiteral("board ") + script::boardKeyName(in.virtualKey);
        if (in.virtualKey == VkF5)
            end(line);
        else
            record(line);
        break;
    }
    case driver::Op::Click: {
        const QString line = QStringLiteral("click ") + QString::fromStdString(in.arg);
        if (in.arg == commandName(WindowCommand::Exit))
            end(line);
        else
            record(line);
        break;
    }
    case driver::Op::Fire: record(QStringLiteral("fire %1").arg(in.number)); break;
    case driver::Op::Box: messageOpened(QString::fromStdString(in.arg)); break;
    case driver::Op::Close:
        record(QStringLiteral("close"));
        flush();
        break;
    default: break;
    }
}

void Recorder::closing()
{
    if (recording_ && form_)
        end();
}

void Recorder::finish()
{
    if (recording_ && shown_)
        end();
    if (recording_) {
        flush();
        file_.close();
        recording_ = false;
    }
    discardPart();
}

void Recorder::nameGiven(const QString &name)
{
    if (!recording_)
        return;
    if (name.isEmpty()) {
        // No game: the file at the path stays as it was.
        recording_ = false;
        discardPart();
        return;
    }
    // The file may have changed since the start; only a recording is replaced.
    if (const std::string reason = replaceRefusal(path_); !reason.empty()) {
        errno = 0;
        failedFor(reason);
        return;
    }
    unmarkOwnFile(static_cast<int>(file_.handle()));
    if (::rename(part_.constData(), path_.constData()) != 0) {
        failedFor(texts::pathReason(path_.toStdString(), errno));
        return;
    }
    part_.clear();
    record(QStringLiteral("name ") + name);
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

void Recorder::recordSaving()
{
    gameOver_ = true;
    flush();
}

void Recorder::record(const QString &line)
{
    if (!recording_)
        return;
    writeRandoms();
    if (gameOver_) {
        gameOver_ = false;
        writeState("game over");
    }
    const long long now = platform_.clock().eventTime();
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
    gameOver_ = false;
    if (form_ && shown_)
        writeState("end");
    if (!lastLine.isEmpty())
        record(lastLine);
    // The recording is whole: a playback that finds this line knows that
    // nothing is missing after it.
    write(QString::fromLatin1(script::EndMark));
    flush();
    file_.close();
    recording_ = false;
}

void Recorder::writeState(const char *title)
{
    write(QStringLiteral("# state (%1):").arg(QLatin1String(title)));
    for (const QString &line : stateDump(form_->state(), lastAt_ < 0 ? startClock_ : lastAt_))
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
    if (recording_ && !file_.flush())
        failed();
    lastFlush_ = platform_.clock().eventTime();
}

void Recorder::failed()
{
    failedFor(lastReason());
}

void Recorder::failedFor(const std::string &reason)
{
    // The game goes on without the recording. The message waits for the
    // event loop: it must not open in the middle of a game event.
    const QString text = QString::fromStdString(texts::recordingBroken(path_.toStdString(), reason));
    recording_ = false;
    discardPart();
    QPointer<Form1> form(form_);
    QTimer::singleShot(0, this, [this, form, text] { platform_.showMessage(form.data(), text); });
}

}  // namespace dotrun

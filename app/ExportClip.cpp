/*
 * Turns a recording into an animated GIF. exportClip checks the times and both files, has
 * recordingFrames play the recording on a platform without windows, and hands the resulting board
 * pictures to GifClip. One QFile serves openRecording, lastClock and then FileLines, so the first
 * two rewind it before they succeed. The output is created only after the checks and the scratch
 * folder have succeeded, and failures reported after that remove it again.
 */
#include "ExportClip.h"

#ifdef DOTRUN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cerrno>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStyleFactory>

#include "FileLocations.h"
#include "GifClip.h"
#include "Platform.h"
#include "RecordingFrames.h"
#include "RecordingWords.h"
#include "Renderer.h"
#include "ScoreFile.h"
#include "ScratchFolder.h"
#include "Sprites.h"
#include "Texts.h"

namespace dotrun {

namespace {

// 1,048,576 bytes. This bounds the memory that a file without line ends can take, in openRecording
// as well as in FileLines.
constexpr qsizetype LongestLine = 1 << 20;
// A progress line at most this often, once the clip takes longer.
constexpr qint64 ProgressMs = 1000;

void printError(const std::string &text)
{
    const QByteArray bytes = QString::fromStdString("dotrun: " + text + "\n").toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The colours of the sprites (and the black the board starts as): all a
// board picture holds.
std::vector<std::uint32_t> spriteColours()
{
    // A set, so that a colour shared by many pixels and sprites takes one entry.
    std::set<std::uint32_t> colours{0xFF000000u};
    const Sprites sprites = Sprites::load();
    auto add = [&colours](const QImage &image) {
        for (int y = 0; y < image.height(); ++y) {
            // Reads a pixel as one 32-bit value, so the sprites must be in a 32-bit format. Going
            // row by row through constScanLine allows for padding between rows.
            const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
            // Collecting stops at 257 colours, one more than a GIF palette can hold: the work
            // stays bounded, yet an excess is still visible in the result.
            for (int x = 0; x < image.width() && colours.size() <= 256; ++x)
                colours.insert(row[x]);
        }
    };
    for (const QImage *image : {&sprites.pust, &sprites.toch, &sprites.Neuyz, &sprites.rip, &sprites.Kl, &sprites.Kr,
                                &sprites.Kv, &sprites.Kn, &sprites.Lv, &sprites.Lh, &sprites.Ulv})
        add(*image);
    for (const auto *frames :
         {&sprites.Pl, &sprites.Pr, &sprites.Pn, &sprites.Pv, &sprites.E1, &sprites.E2, &sprites.E3})
        for (const QImage &image : *frames)
            add(image);
    return {colours.begin(), colours.end()};
}

// The raw lines of a file, read in blocks; beyond the longest line the rest
// of it is passed over and the reader sees the line too long.
class FileLines {
public:
    // Keeps a reference, so the file must outlive this object. Reading starts at the file's
    // current position.
    explicit FileLines(QFile &file) : file_(file) {}
    // Gives the next line with its '\n', or without one if the file ends first; false means
    // nothing is left. A line may span blocks: from "ab\ncd" and then "ef\n" the calls give "ab\n"
    // and "cdef\n", because at_ and block_ keep the unread rest.
    bool next(std::string &line)
    {
        line.clear();
        bool tooLong = false;
        for (;;) {
            if (at_ == block_.size()) {
                block_ = file_.read(1 << 16);
                at_ = 0;
                // An empty block means the end of the file or a failed read; both end the lines.
                if (block_.isEmpty())
                    return !line.empty() || tooLong;
            }
            const qsizetype end = block_.indexOf('\n', at_);
            const qsizetype stop = end < 0 ? block_.size() : end + 1;
            // One byte beyond LongestLine may be stored, so a line of 1,048,576 bytes with its
            // newline just fits. Of a longer one 1,048,577 bytes are kept, and the rest is read
            // but dropped.
            const qsizetype room = std::max<qsizetype>(0, LongestLine + 1 - static_cast<qsizetype>(line.size()));
            tooLong = tooLong || stop - at_ > room;
            line.append(block_.constData() + at_, static_cast<std::size_t>(std::min(stop - at_, room)));
            at_ = stop;
            if (end >= 0) {
                // The newline was among the dropped bytes. It is put back so that the cut line
                // ends like the others and does not look like an unfinished last line.
                if (tooLong && line.back() != '\n')
                    line.push_back('\n');
                return true;
            }
        }
    }

private:
    QFile &file_;
    QByteArray block_;
    qsizetype at_ = 0;
};

// Opens the recording as the playback does: without waiting (a FIFO would
// block for ever), a regular file, UTF-8 text whose first line marks it.
bool openRecording(QFile &file, const QString &path, struct stat *st)
{
    const std::string name = path.toStdString();
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        printError(texts::recordingNotRead(name, texts::pathReason(encoded.toStdString(), errno)));
        return false;
    }
    // fstat looks at the file actually opened, not at whatever the path names by now. The caller
    // also uses st to recognise the recording under another name.
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        printError(
            texts::recordingNotRead(name, S_ISDIR(st->st_mode) ? texts::ErrIsDirectory : texts::NotARegularFile));
        return false;
    }
    // On success the QFile owns the descriptor and closes it; until then each failure has to close
    // it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        printError(texts::recordingNotRead(name, file.errorString().toStdString()));
        return false;
    }
    QByteArray first = file.readLine(LongestLine);
    if (first.endsWith('\n'))
        first.chop(1);
    // The '\n' has to go first, or the '\r' of a "\r\n" ending would not be last.
    if (first.endsWith('\r'))
        first.chop(1);
    // Bytes that are not text get a message of their own, apart from readable text that merely
    // lacks the mark.
    if (first.contains('\0') || !QUtf8StringView(first).isValidUtf8()) {
        printError(texts::clipFileFault(name, texts::RecNotText));
        return false;
    }
    if (first != script::RecordingMagic) {
        printError(texts::clipFileFault(name, texts::RecNotARecording));
        return false;
    }
    // The mark line is part of what the script reader gets later, so reading starts over.
    file.seek(0);
    return true;
}

// The recording's last clock: its last at line, among the last lines.
long long lastClock(QFile &file)
{
    // Only the last 65,536 bytes are searched: a file of 100,000 bytes is read from 34,464. If no
    // at line falls within them the result is 0, which affects nothing but the end time in the
    // progress line.
    constexpr qint64 Tail = 1 << 16;
    const qint64 from = std::max<qint64>(0, file.size() - Tail);
    long long last = 0;
    if (file.seek(from)) {
        QList<QByteArray> lines = file.read(Tail).split('\n');
        if (from > 0 && !lines.isEmpty())
            lines.removeFirst();  // begun before the tail
        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.startsWith("at "))
                continue;
            const script::Command c = script::parse(0, QString::fromUtf8(line));
            // Lines that do not parse, such as one cut off at the end of the file, are passed
            // over.
            if (c.op == script::Op::At && c.fault == script::Fault::None)
                last = std::max(last, c.number);
        }
    }
    file.seek(0);
    return last;
}

}  // namespace

std::optional<long long> parseClipTime(const QString &text)
{
    // The limits on digits keep the sum well inside a long long. A lone number is seconds; with
    // one colon the first field is minutes, with two it is hours.
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:(\\d{1,6}):)?(\\d{1,6}):)?(\\d{1,9})(?:[.,](\\d{1,3}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // A field left out converts to 0 just like a typed "0", so its presence is judged by the
    // captured length. "75:00" is accepted, as the leading field has no upper limit of 59, but
    // "1:75" and "1:5" are refused.
    const bool hasHours = match.capturedLength(1) > 0;
    const bool hasMinutes = match.capturedLength(2) > 0;
    const long long hours = match.captured(1).toLongLong();
    const long long minutes = match.captured(2).toLongLong();
    const long long seconds = match.captured(3).toLongLong();
    // After a colon the field below counts only up to 59, in two digits.
    if (hasMinutes && (seconds > 59 || match.capturedLength(3) != 2))
        return std::nullopt;
    if (hasHours && (minutes > 59 || match.capturedLength(2) != 2))
        return std::nullopt;
    // Padded on the right to milliseconds: "5" becomes "500". "1:05.5" is then (1 * 60 + 5) * 1000
    // + 500 = 65500.
    QString fraction = match.captured(4);
    while (fraction.size() < 3)
        fraction += QLatin1Char('0');
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction.toLongLong();
}

int exportClip(int, char *argv[], const ClipOptions &options)
{
    long long from = 0;
    // Negative means no end was given, so the clip runs to the recording's end.
    long long to = -1;
    for (const auto &[value, option, into] :
         {std::tuple{&options.from, "--from", &from}, std::tuple{&options.to, "--to", &to}}) {
        if (value->isEmpty())
            continue;
        const std::optional<long long> ms = parseClipTime(*value);
        if (!ms) {
            printError(texts::clipBadTime(option, value->toStdString()));
            return 2;
        }
        *into = *ms;
    }
    // Equal times are let through.
    if (to >= 0 && to < from) {
        printError(texts::ClipToBeforeFrom);
        return 2;
    }

    const std::string recordingName = options.recording.toStdString();
    const std::string outputName = options.output.toStdString();
    QFile recording;
    struct stat in {};
    if (!openRecording(recording, options.recording, &in))
        return 1;
    const QByteArray output = QFile::encodeName(options.output);
    if (struct stat out{}; ::stat(output.constData(), &out) == 0) {
        // Replacing the recording itself would lose it before it is read.
        if (out.st_dev == in.st_dev && out.st_ino == in.st_ino) {
            printError(texts::clipNotWritten(outputName, texts::ClipOverRecording));
            return 1;
        }
        if (!options.force) {
            printError(texts::clipExists(outputName));
            return 1;
        }
    }

    // No window is shown, whatever display there is; the board's picture
    // needs no fonts, so fontconfig starts from an empty configuration.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    hideMachineNotes();
#ifdef DOTRUN_HAVE_FONTCONFIG
    // Fontconfig holds its own reference to the current configuration, so the destroy call gives
    // up only this one.
    FcConfig *noFonts = FcConfigCreate();
    FcConfigSetCurrent(noFonts);
    FcConfigDestroy(noFonts);
#endif
    // Only the program's name is passed on, so a -platform option in argv cannot replace the
    // platform set above. Qt chooses the platform while constructing the application, hence the
    // environment is prepared first. qtArgc is a variable because Qt keeps a reference to it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The played game's score table: a copy of the user's, so that the game
    // overs go as they went and nothing is written there.
    ScratchFolder scores;
    if (!scores.isValid()) {
        printError(
            texts::clipNoScratch(QDir::toNativeSeparators(scores.pattern()).toStdString(),
                                 texts::pathReason(QFile::encodeName(scores.pattern()).toStdString(), scores.error())));
        return 1;
    }
    const FileLocations where = locateFiles();
    // The result of the copy is not checked: a user without a score file simply starts with an
    // empty folder.
    if (!where.scoreDirectory.isEmpty())
        QFile::copy(QString::fromStdString(scoreFilePath(QFile::encodeName(where.scoreDirectory).toStdString())),
                    QString::fromStdString(scoreFilePath(QFile::encodeName(scores.path()).toStdString())));

    // Without --force, O_EXCL makes the creation fail if a file has appeared since the check
    // above; the EEXIST branch then gives the same message as that check.
    const int fd =
        ::open(output.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (options.force ? O_TRUNC : O_EXCL), 0666);
    if (fd < 0) {
        printError(errno == EEXIST ? texts::clipExists(outputName)
                                   : texts::clipNotWritten(outputName, texts::pathReason(output.toStdString(), errno)));
        return 1;
    }
    GifClip gif;
    // For failures once the output exists: reports, removes the unfinished file and returns the
    // exit status.
    auto failed = [&](const std::string &message) {
        printError(message);
        ::unlink(output.constData());
        return 1;
    };
    if (!gif.open(fd, Renderer::ImageWidth, Renderer::ImageHeight, spriteColours()))
        return failed(texts::clipNotWritten(outputName, gif.error()));

    QElapsedTimer wall;
    wall.start();
    qint64 lastProgress = 0;
    bool progressShown = false;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    // The progress line counts to the clip's end, or to the recording's.
    const long long recordingEnd = lastClock(recording);
    std::string end = to >= 0 ? texts::playbackTime(to) : std::string();
    FramesRequest request;
    request.path = options.recording;
    request.scoreDirectory = scores.path();
    request.levelFile = where.levelFile;
    request.separator = systemDecimalSeparator();
    request.from = from;
    request.to = to;
    request.step = ClipStepMs;
    // Without --to the end is known only when the playback reports its start: a last clock of
    // 95000 and a start of 5000 show an end of 90000 ms. The callbacks refer to local variables,
    // so request must not be used after this function returns.
    request.started = [&](long long start) {
        if (to < 0)
            end = texts::playbackTime(std::max(0LL, recordingEnd - start));
    };
    // A picture that was not redrawn only lengthens the previous frame. Delay is 20 / 10 = 2
    // hundredths of a second, and the row length is passed in pixels, four bytes each. Returning
    // false leads to the result.stopped branch below, which reports the GIF's error.
    request.frame = [&](const QImage &board, long long at, bool drawn) {
        constexpr int Delay = static_cast<int>(ClipStepMs / 10);
        if (!(drawn ? gif.add(reinterpret_cast<const std::uint32_t *>(board.constBits()),
                              static_cast<int>(board.bytesPerLine() / 4), Delay)
                    : gif.extend(Delay)))
            return false;
        // lastProgress starts at 0, so a clip finished within the first second prints no progress
        // at all.
        if (const qint64 now = wall.elapsed(); now - lastProgress >= ProgressMs) {
            lastProgress = now;
            const std::string line = "dotrun: " + texts::clipProgress(texts::playbackTime(at), end);
            const QByteArray bytes = QString::fromStdString(line + (terminal ? "\r" : "\n")).toLocal8Bit();
            std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
            std::fflush(stderr);
            progressShown = true;
        }
        return true;
    };
    FileLines lines(recording);
    script::Reader reader([&lines](std::string &line) { return lines.next(line); });
    const FramesResult result = recordingFrames(reader, request);
    // On a terminal the progress line ends in "\r" and is still open; this keeps a following
    // message from overwriting it.
    if (progressShown && terminal)
        std::fputc('\n', stderr);
    if (!result.problem.isEmpty())
        return failed(result.problem.toStdString());
    if (result.stopped)
        return failed(
            texts::clipNotWritten(outputName, gif.tooManyColours() ? texts::ClipTooManyColours : gif.error()));
    // Known only after playing, since the length comes with the result: a start of 65500 in a
    // recording of 60000 ms is refused.
    if (from > result.length)
        return failed(
            texts::clipStartsAfterEnd(recordingName, texts::playbackTime(from), texts::playbackTime(result.length)));
    // Finishing can fail as well, so success is reported only after it.
    if (!gif.finish())
        return failed(texts::clipNotWritten(outputName, gif.error()));
    return 0;
}

}  // namespace dotrun

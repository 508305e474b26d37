// Playing recordings back (dotrun --play): broken files get a message naming
// the line and the fault; a recording plays on the maze it carries; a game
// that goes another way than its state blocks say is stopped at the block; a
// last line cut off plays up to it; a jump back to the start plays the same
// game again. Generator values survive the trip
// through their text.
#include <sys/resource.h>
#include <sys/xattr.h>

#include <cerrno>
#include <csignal>

#include <QtTest>

#include "Leftovers.h"
#include "Playback.h"
#include "QtPlatform.h"
#include "Recorder.h"
#include "Script.h"
#include "Texts.h"
#include "Windows.h"

using namespace dotrun;
using test::sourceFile;

class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void brokenRecordings_data();
    void brokenRecordings();
    void soundRecordingPlays();
    void noScratchFolderPlaysNothing();
    void scoreCopyFailsPlaysNothing();
    void playsOnItsOwnMaze_data();
    void playsOnItsOwnMaze();
    void longRecordingStreams();
    void endMark_data();
    void recordReplacesOnlyRecordings_data();
    void recordReplacesOnlyRecordings();
    void endMark();
    void jumpBackPlaysTheSameGame();
    void scoreNote_data();
    void scoreNote();
    void randomTextReadsBack();
    void randomReadingAgreesWithQt();
    void mazeBlockReadsBack_data();
    void mazeBlockReadsBack();
};

namespace {

const QByteArray Head = QByteArray(script::RecordingMagic) + "\n";
// The head, the clock, the name and the values the start-up draws: the next
// line is line 5.
const QByteArray Named = Head + "at 0\nname Ann\nrand 0.5 0.5 0.5 0.5\n";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plays bytes as a recording on the shipped maze (unless it carries its
// own); the message it stopped with, or empty.
struct Played {
    QString message;
    int cutLine = 0;
    QString path;
    int unfinishedLine = 0;
};
Played play(const QByteArray &bytes)
{
    static QTemporaryDir dir;
    Played result;
    result.path = dir.filePath(QStringLiteral("game.rec"));
    QFile file(result.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {QStringLiteral("cannot write the recording"), 0, QString()};
    file.close();
    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    playback.showProblem = false;
    playback.noteMs = 10;
    if (!playback.open(result.path, &result.message))
        return result;
    result.message = playback.play();
    result.cutLine = playback.cutLine();
    result.unfinishedLine = playback.unfinishedLine();
    return result;
}

}  // namespace

void TestRecording::brokenRecordings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // a part of the message

    QTest::newRow("another program's file") << QByteArray("rand 0.5\nname Ann\n") << "это не запись игры Dotrun";
    QTest::newRow("empty file") << QByteArray() << "это не запись игры Dotrun";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "не текст в кодировке UTF-8";
    QTest::newRow("no commands") << Head << "нет ни одной команды";
    QTest::newRow("no name") << Head + "at 5\nrand 0.5\n"
                             << "нет имени игрока";
    QTest::newRow("unknown command") << Named + "at 10\njump 3\n"
                                     << "строка 6 («jump 3»): неизвестная команда";
    QTest::newRow("replay-only command") << Named + "wait 100\n"
                                         << "строка 5 («wait 100»): такой команды";
    QTest::newRow("NUL byte") << Named + QByteArray("at 1\0\n", 6) << "строка 5 (";
    QTest::newRow("value out of range") << Head + "rand 0.25 1.5\nname Ann\n"
                                        << "строка 2 («rand 0.25 1.5»): значение «1.5»";
    QTest::newRow("value rounding to 1") << Head + "rand 0.99999999\nname Ann\n"
                                         << "значение «0.99999999»";
    QTest::newRow("not a number") << Head + "rand 0.2x\nname Ann\n"
                                  << "«0.2x» — не число";
    QTest::newRow("no such timer") << Named + "at 5\nfire 4\n"
                                   << "строка 6 («fire 4»): таймера «4» нет";
    QTest::newRow("clock goes back") << Named + "at 500\nat 499\n"
                                     << "строка 6 («at 499»): время в записи идёт назад";
    QTest::newRow("bad time") << Named + "at -3\n"
                              << "целое число миллисекунд";
    QTest::newRow("key the board ignores") << Named + "board 65\n"
                                           << "клавиши «65» на поле игры не бывает";
    QTest::newRow("no such button") << Named + "click Command9\n"
                                    << "кнопки «Command9» нет";
    QTest::newRow("argument too many") << Named + "box now\n"
                                       << "у этой команды не бывает параметров";
    QTest::newRow("close without box") << Named + "close\n"
                                       << "строка 5 («close»): close без открытого";
    QTest::newRow("event before the name") << Head + "at 5\nfire 1\nname Ann\n"
                                           << "строка 3 («fire 1»): до имени";
    QTest::newRow("name twice") << Named + "name Bob\n"
                                << "строка 5 («name Bob»): имя игрока в записи уже было";
    // A maze block is checked as the game reads a level file, before anything plays.
    QTest::newRow("maze block: not a level")
        << Head + "# maze: 5 bytes\n#|1|x|\nat 0\nname Ann\n"
        << "строка 2 («# maze: 5 bytes»): лабиринт в записи не годится как файл уровня: лабиринт, строка 1: «x» — "
           "не число. Просмотр не начат.";
    QTest::newRow("maze block: not a level, after at 0")
        << Head + "at 0\n# maze: 5 bytes\n#|1|x|\nname Ann\n"
        << "строка 3 («# maze: 5 bytes»): лабиринт в записи не годится как файл уровня: лабиринт, строка 1:";
    QTest::newRow("maze block: no cell") << Head + "# maze: 2 bytes\n#|%0D\nname Ann\n"
                                         << "лабиринт в записи не годится как файл уровня: лабиринт пуст";
    QTest::newRow("maze block: more lines than it names")
        << Head + "# maze: 5 bytes\n" + QByteArray("#|1|1|\n").repeated(1000) + "name Ann\n"
        << "строка 2 («# maze: 5 bytes»): лабиринт в записи повреждён";
    QTest::newRow("maze block: larger than any maze") << Head + "# maze: 2000000 bytes\n#|1|\nname Ann\n"
                                                      << "лабиринт в записи больше 1048576 байт";
}

void TestRecording::brokenRecordings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const Played played = play(bytes);
    QVERIFY2(played.message.contains(expected), qPrintable(played.message));
    QVERIFY2(played.message.startsWith(QStringLiteral("Запись «%1»").arg(played.path)), qPrintable(played.message));
}

void TestRecording::soundRecordingPlays()
{
    // CR LF line ends, comments and blanks are all fine.
    const QByteArray bytes = Head + "# a comment\r\nat 3\r\nname  Ann \r\nrand 0.5 0.25 0.5 0.25\r\n\r\nat 1200\r\n"
                                    "board F2\r\nat 1300\r\nfire 1\r\n";
    const Played played = play(bytes);
    QVERIFY2(played.message.isEmpty(), qPrintable(played.message));
    QCOMPARE(played.cutLine, 0);
}

// With no folder for its own score table a playback would write into the
// user's: it does not start, and says where the folder could not be made.
void TestRecording::noScratchFolderPlaysNothing()
{
    QTemporaryDir dir;
    const QString scores = dir.filePath(QStringLiteral("score.dat"));
    QFile keep(scores);
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("a\r\n 1 \r\n") == 8);
    keep.close();
    const QString path = dir.filePath(QStringLiteral("game.rec"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Named + "at 1200\nboard F2\nat 1300\nfire 1\n");
    file.close();

    // A temporary folder that is a file: no folder can be made in it.
    const QByteArray tmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", scores.toLocal8Bit());
    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    playback.showProblem = false;
    QString message;
    QVERIFY(playback.open(path, &message));
    message = playback.play();
    hadTmp ? qputenv("TMPDIR", tmp) : qunsetenv("TMPDIR");

    QVERIFY2(message.startsWith(QStringLiteral("Не удалось создать временный каталог «%1/dotrun-").arg(scores)),
             qPrintable(message));
    QVERIFY2(message.contains(QString::fromStdString(texts::systemReason(ENOTDIR))), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("Просмотр не начат.")), qPrintable(message));
    QVERIFY(keep.open(QIODevice::ReadOnly));
    QCOMPARE(keep.readAll(), QByteArray("a\r\n 1 \r\n"));
}

// The copy of the score table cannot be written (a full or limited TMPDIR):
// the playback does not start on a table other than the user's, and says why.
void TestRecording::scoreCopyFailsPlaysNothing()
{
    QTemporaryDir dir;
    const QByteArray table = QByteArray("Ann\r\n 12 \r\n").repeated(100);
    QFile keep(dir.filePath(QStringLiteral("score.dat")));
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write(table) == table.size());
    keep.close();
    const QString path = dir.filePath(QStringLiteral("game.rec"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Named + "at 1200\nboard F2\n");
    file.close();

    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    playback.showProblem = false;
    QString message;
    QVERIFY(playback.open(path, &message));
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    rlimit small = before;
    small.rlim_cur = 100;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    message = playback.play();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(message.startsWith(QStringLiteral("Не удалось скопировать таблицу результатов «%1»")
                                    .arg(dir.filePath(QStringLiteral("score.dat")))),
             qPrintable(message));
    QVERIFY2(message.contains(QString::fromStdString(texts::systemReason(EFBIG))), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("Просмотр не начат.")), qPrintable(message));
}

void TestRecording::playsOnItsOwnMaze_data()
{
    // recorded_maze.replay was recorded on tests/replay/level/map.dat, not on the shipped
    // maze the playback locates; it ends with its state block.
    const QByteArray recording = readFile(sourceFile("tests/replay/recorded_maze.replay"));
    const qsizetype block = recording.indexOf("# state (end):");
    const qsizetype score = recording.indexOf("score=", block);
    // The message names the block's line that differs, with its text as edited.
    const qsizetype scoreStart = recording.lastIndexOf('\n', score) + 1;
    const int scoreLine = static_cast<int>(recording.left(scoreStart).count('\n')) + 1;
    const qsizetype lastLine = recording.lastIndexOf('\n', recording.size() - 2) + 1;
    QByteArray edited = recording;
    edited.replace(score, 7, "score=9");

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // a part of it, or empty
    QTest::addColumn<int>("cutLine");
    QTest::newRow("as recorded") << recording << QString() << 0;
    QTest::newRow("edited: the state block differs")
        << edited
        << QStringLiteral("Строка %1 записи («%2»): игра пошла иначе")
               .arg(scoreLine)
               .arg(QString::fromUtf8(edited.mid(scoreStart, edited.indexOf('\n', scoreStart) - scoreStart)))
        << 0;
    QTest::newRow("last line cut off") << recording.left(lastLine + 3) << QString()
                                       << static_cast<int>(recording.count('\n'));
}

void TestRecording::playsOnItsOwnMaze()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, cutLine);
    QVERIFY(bytes.size() > 100);
    const Played played = play(bytes);
    if (message.isEmpty())
        QVERIFY2(played.message.isEmpty(), qPrintable(played.message));
    else
        QVERIFY2(played.message.contains(message), qPrintable(played.message));
    QCOMPARE(played.cutLine, cutLine);
}

// A recording that promises its end mark and lacks it stopped being written
// there (the game was killed): it plays to its last whole event and ends
// without a fault; one made before the promise plays as it always did.
void TestRecording::endMark_data()
{
    const QByteArray promised = Head + script::EndPromise + "\n";
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // a part of it, or empty
    QTest::addColumn<int>("unfinishedLine");
    QTest::newRow("cut in the start-up") << promised + "at 0\nname Ann\n" << QString() << 4;
    QTest::newRow("cut after a whole event") << promised + "at 0\nname Ann\nrand 0.5 0.5 0.5 0.5\nat 1200\nboard F2\n"
                                             << QString() << 7;
    QTest::newRow("written to its end") << promised + "at 0\nname Ann\nrand 0.5 0.5 0.5 0.5\nat 1200\nboard F2\n# end\n"
                                        << QString() << 0;
    QTest::newRow("made before the end mark, cut in the start-up")
        << Head + "at 0\nname Ann\n"
        << QStringLiteral("Строка 3 записи («name Ann»): игра пошла иначе") << 0;
    QTest::newRow("made before the end mark, whole") << Named + "at 1200\nboard F2\n" << QString() << 0;
}

void TestRecording::endMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, unfinishedLine);
    const Played played = play(bytes);
    if (message.isEmpty())
        QVERIFY2(played.message.isEmpty(), qPrintable(played.message));
    else
        QVERIFY2(played.message.contains(message), qPrintable(played.message));
    QCOMPARE(played.unfinishedLine, unfinishedLine);
}

// --record FILE replaces a recording, never another file (the score table,
// a maze), and only once the name has been given: a Cancel of the prompt
// leaves the file as it was, and nothing is left beside it. What a recording
// killed before the name left beside the file goes at the next --record.
void TestRecording::recordReplacesOnlyRecordings_data()
{
    QTest::addColumn<QByteArray>("before");  // nothing: no file
    QTest::addColumn<QString>("name");       // the answer to the prompt
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("replaced");
    const QByteArray scores = "Ann\r\n 12 \r\n";
    QTest::newRow("score file") << scores << "Bob" << false << false;
    QTest::newRow("maze") << readFile(sourceFile("assets/map.dat")) << "Bob" << false << false;
    QTest::newRow("recording") << Named + "at 5\n"
                               << "Bob" << true << true;
    QTest::newRow("recording, CR LF") << Head.chopped(1) + "\r\nat 0\r\n"
                                      << "Bob" << true << true;
    QTest::newRow("recording, prompt cancelled") << Named << "" << true << false;
    QTest::newRow("empty file") << QByteArray("") << "Bob" << true << true;
    QTest::newRow("no file") << QByteArray() << "Bob" << true << true;
    QTest::newRow("no file, prompt cancelled") << QByteArray() << "" << true << false;
}

void TestRecording::recordReplacesOnlyRecordings()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.rec"));
    if (!before.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    // What a game killed before its name left: a dead process's file goes,
    // a live one's stays.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    const QString stale = dir.filePath(QStringLiteral(".game.rec.dotrun-%1-abcdef").arg(deadPid));
    const QString live = dir.filePath(QStringLiteral(".game.rec.dotrun-1-abcdef"));
    for (const auto &[leftover, pid] : {std::pair{stale, deadPid}, std::pair{live, qint64(1)}}) {
        QFile f(leftover);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const std::string mark = makerMarkFor(pid);
        if (::fsetxattr(f.handle(), MarkAttribute, mark.data(), mark.size(), 0) != 0 && errno == EOPNOTSUPP)
            QSKIP("no extended attributes here: no part is marked, none removed");
    }
    {
        QtPlatform platform(sourceFile("assets/map.dat"), dir.path());
        Recorder recorder(platform);
        QString message;
        QCOMPARE(recorder.open(path, &message), opens);
        if (!opens) {
            QCOMPARE(message, QString::fromStdString(
                                  texts::recordingNotCreated(path.toStdString(), texts::RecordOverOtherFile)));
        } else {
            // Until the name is given the file is as it was.
            QCOMPARE(QFileInfo::exists(path), !before.isNull());
            QCOMPARE(readFile(path), before.isNull() ? QByteArray() : before);
            recorder.nameGiven(name);
        }
        recorder.finish();
    }
    const QByteArray after = readFile(path);
    if (replaced) {
        QVERIFY2(after.startsWith(Head + "# Play it back with: dotrun --play FILE\n# ends with: # end\n# maze: "),
                 after.left(200).constData());
        QVERIFY(after.contains("\nname " + name.toUtf8() + "\n"));
    } else {
        QCOMPARE(QFileInfo::exists(path), !before.isNull());
        QCOMPARE(after, before.isNull() ? QByteArray() : before);
    }
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("game.rec"));
    QCOMPARE(left, QStringList{QStringLiteral(".game.rec.dotrun-1-abcdef")});
}

void TestRecording::longRecordingStreams()
{
    // A recording is played as it is read: a long one takes no more memory
    // than a short one (a reader of the whole file took 70 times its size).
    constexpr int Lines = 1000000;
    QByteArray bytes = Named + QByteArray("at 1\n").repeated(Lines) + "board F5\n";
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const Played played = play(bytes);
    bytes.clear();
    QVERIFY2(played.message.isEmpty(), qPrintable(played.message));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine");
#endif
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 64 * 1024,
             qPrintable(QStringLiteral("%1 kB more").arg(after.ru_maxrss - before.ru_maxrss)));
}

// A real game (three lives lost, state block at the end) played to its end,
// back to the start with Home from the result note, and to the end again:
// the game from its start goes the same way, and each note closes with
// Escape, one after the other.
void TestRecording::jumpBackPlaysTheSameGame()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.rec"));
    QVERIFY(QFile::copy(sourceFile("tests/record/capture.rec"), path));
    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    playback.showProblem = false;
    QString message;
    QVERIFY(playback.open(path, &message));

    auto visible = [](const char *name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        return nullptr;
    };
    auto press = [](QWidget *to, int key) {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    };
    int step = 0;
    int notes = 0;
    QTimer viewer;
    connect(&viewer, &QTimer::timeout, this, [&] {
        QWidget *form = visible("Form1");
        QWidget *note = visible("MessageDialog");
        if (step == 0 && form) {
            press(form, Qt::Key_End);  // the rest at once: to the result note
            step = 1;
        } else if (step == 1 && note) {
            press(note, Qt::Key_Home);
            step = 2;
        } else if (step == 2 && form && !note) {
            press(form, Qt::Key_End);
            step = 3;
        } else if (step >= 3 && note && note->property("closing").isNull()) {
            note->setProperty("closing", true);
            press(note, Qt::Key_Escape);
            ++notes;
        }
    });
    viewer.start(20);
    QTimer::singleShot(20000, &viewer, [&] {
        if (QWidget *form = visible("Form1"))
            press(form, Qt::Key_F5);
    });
    message = playback.play();
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(step, 3);
    QCOMPARE(notes, 2);  // the result, then the end
}

void TestRecording::scoreNote_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("words");
    for (int n : {1, 21, 101, 1341})
        QTest::newRow(qPrintable(QString::number(n))) << n << QStringLiteral("%1 очко").arg(n);
    for (int n : {2, 3, 4, 22, 104})
        QTest::newRow(qPrintable(QString::number(n))) << n << QStringLiteral("%1 очка").arg(n);
    for (int n : {0, 5, 11, 12, 14, 20, 111, 112, 149})
        QTest::newRow(qPrintable(QString::number(n))) << n << QStringLiteral("%1 очков").arg(n);
}

void TestRecording::scoreNote()
{
    // The note a playback shows for a game over, in correct Russian.
    QFETCH(int, score);
    QFETCH(QString, words);
    const QString note = QString::fromStdString(texts::playbackScore("Ann", score));
    QVERIFY2(note.contains(QStringLiteral("«Ann» — ") + words + QStringLiteral(" — ")), qPrintable(note));
}

void TestRecording::randomTextReadsBack()
{
    // The generator's values are k / 2^24; a spread of them, the smallest
    // (whose shortest text would need an exponent) and the largest.
    for (std::uint32_t k = 0; k < (1u << 24); k += (k < 4096 ? 1 : 97)) {
        const float value = static_cast<float>(k) * (1.0f / 16777216.0f);
        const QString text = script::randomText(value);
        const std::optional<float> back = script::readRandom(text);
        QVERIFY2(back && *back == value, qPrintable(text));
    }
    const float largest = 16777215.0f / 16777216.0f;
    QCOMPARE(script::readRandom(script::randomText(largest)), std::optional<float>(largest));
}

void TestRecording::randomReadingAgreesWithQt()
{
    // The quick reading of rand values against the pattern and Qt's own
    // decimal reading, on texts of every shape: short and long, halfway
    // cases, values that round to 1, and texts that are no decimal.
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    auto reference = [](const QString &text) -> std::optional<float> {
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        const float value = static_cast<float>(text.toDouble());
        return value >= 0.0f && value < 1.0f ? std::optional<float>(value) : std::nullopt;
    };
    QStringList texts{QStringLiteral("0"), QStringLiteral("0."), QStringLiteral(".5"), QStringLiteral("5."),
                      QStringLiteral("00.25"), QStringLiteral("."), QStringLiteral("1"), QStringLiteral("0.99999997"),
                      QStringLiteral("0.99999998"), QStringLiteral("0.999999999"), QStringLiteral("0.5.5"),
                      QStringLiteral("-0.5"), QStringLiteral("+0.5"), QStringLiteral("0.5\n"), QStringLiteral("0,5"),
                      QStringLiteral(" 0.5"), QStringLiteral("1e-3"), QStringLiteral("0x1"), QStringLiteral("٠.٥"),
                      QString(),
                      // Just above a halfway point between two floats: read
                      // through double it is the halfway point, which rounds
                      // to the even one below.
                      QStringLiteral("0.750000029802322388562674237988403547205962240695953369140625"),
                      QStringLiteral("0.999999910593032837781424237988403547205962240695953369140625")};
    for (const int length : {299, 300, 301, 400})
        for (const char *head : {"0.", "0.000", "9"})
            texts << QString::fromLatin1(head).leftJustified(length - 1, QLatin1Char('0')) + QLatin1Char('1');
    QRandomGenerator random(21);
    for (int n = 0; n < 20000; ++n) {
        QString text;
        const int digits = 1 + static_cast<int>(random.bounded(n % 4 == 0 ? 40u : 10u));
        for (int k = 0; k < digits; ++k)
            text += QLatin1Char(static_cast<char>('0' + random.bounded(10)));
        // Mostly values in range: "0.ddd" and ".ddd"; else the point anywhere, or none.
        const quint32 shape = random.bounded(4u);
        if (shape < 2)
            text.prepend(shape == 0 ? QStringLiteral("0.") : QStringLiteral("."));
        else if (shape == 2)
            text.insert(static_cast<qsizetype>(random.bounded(static_cast<quint32>(digits) + 1)), u'.');
        texts << text;
    }
    for (const QString &text : texts) {
        const std::optional<float> expected = reference(text);
        const std::optional<float> read = script::readRandom(text);
        QVERIFY2(read == expected, qPrintable(text));
        if (read)
            QVERIFY2(std::memcmp(&*read, &*expected, sizeof(float)) == 0, qPrintable(text));
    }
}

void TestRecording::mazeBlockReadsBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("shipped maze") << readFile(sourceFile("assets/map.dat"));
    QTest::newRow("no line end at the end") << QByteArray("1|2|\r\n3|");
    QTest::newRow("empty lines, %, bytes outside ASCII") << QByteArray("\n\n%41\t\xff\0|\n", 11);
    QTest::newRow("empty") << QByteArray();
}

void TestRecording::mazeBlockReadsBack()
{
    QFETCH(QByteArray, bytes);
    const QStringList block = script::mazeBlock(bytes);
    QByteArray text = block.join(QLatin1Char('\n')).toUtf8() + "\nname Ann\n";
    script::Reader reader([&text](std::string &line) {
        if (text.isEmpty())
            return false;
        const qsizetype end = text.indexOf('\n') + 1;
        line = text.left(end).toStdString();
        text.remove(0, end);
        return true;
    });
    const std::optional<script::Command> maze = reader.next();
    QVERIFY(maze && maze->op == script::Op::Maze);
    QCOMPARE(maze->fault, script::Fault::None);
    QCOMPARE(maze->bytes, bytes);
    const std::optional<script::Command> name = reader.next();
    QVERIFY(name && name->op == script::Op::Name && name->line == block.size() + 1);
}

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"

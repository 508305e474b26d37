// The viewer of recordings (dotrun --play) as a viewer uses it, and the
// recordings that the game stopped writing part way, through both players
// (dotrun-replay and --play):
//  - the strip takes the mouse while a box of the game shows;
//  - a killed recording, and one ended by closing the window, seek back from
//    their end;
//  - End shows none of the boxes it passes and one result note;
//  - --exit-at-end closes the note of a divergence by itself;
//  - a jump that stops at a divergence shows that moment in the title;
//  - the title counts game time, from the name on, and a jump lands on the
//    board that dotrun-replay shows for the recording cut at that moment;
//  - . and , step one tick of the game on and back, onto the same boards;
//  - a recording cut inside a line or a state block, or ended with a box
//    open, plays to its last whole event and says that it stops there;
//  - the strip marks every box of the recording from the start.
#include <functional>

#include <QRegularExpression>

#include <QLabel>
#include <QProcess>
#include <QtTest>

#include "Dialogs.h"
#include "Form1.h"
#include "Playback.h"
#include "Script.h"
#include "StateDump.h"
#include "Texts.h"
#include "TimelineStrip.h"
#include "Windows.h"

using namespace dotrun;
using test::gameWindow;
using test::sourceFile;

namespace {

// The real game's recording of one game: three lives lost, a box each, the
// last the game over; the end state block; F5.
QList<QByteArray> captureLines()
{
    QFile file(sourceFile("tests/record/capture.rec"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The lines of capture.rec up to and without the one that starts with prefix
// (its count-th such line), each with its line end.
QByteArray captureUpTo(const QByteArray &prefix, int count = 1)
{
    QByteArray bytes;
    for (const QByteArray &line : captureLines()) {
        if (line.startsWith(prefix) && --count == 0)
            break;
        bytes += line + '\n';
    }
    return bytes;
}

// The number of that line.
int lineOf(const QByteArray &prefix, int count = 1)
{
    return static_cast<int>(captureUpTo(prefix, count).count('\n')) + 1;
}

QByteArray capture()
{
    return captureUpTo("\x01");
}

QWidget *visibleWindow(const std::function<bool(QWidget *)> &which)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && which(w))
            return w;
    return nullptr;
}

// A box of the game (a lost life, the game over) or a note of the playback.
MessageDialog *dialogSaying(const QString &part)
{
    return qobject_cast<MessageDialog *>(visibleWindow([&](QWidget *w) {
        auto *box = qobject_cast<MessageDialog *>(w);
        return box && box->label()->text().contains(part);
    }));
}

void press(QWidget *to, int key)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// A click on the strip, at a fraction of its length, as the window system
// delivers it (a modal window would keep it from the game window).
void clickStrip(Form1 *form, double fraction)
{
    auto *strip = form->findChild<TimelineStrip *>();
    const QPoint at = strip->mapTo(form, QPoint(static_cast<int>(strip->width() * fraction), strip->height() / 2));
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
}

// Counts the boxes of the game that are shown.
class ShowCounter : public QObject {
public:
    QStringList boxes, notes;
    ShowCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShowCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<MessageDialog *>(watched)) {
                const QString text = box->label()->text();
                if (text.startsWith(QStringLiteral("Просмотр записи")))
                    notes << text;
                else
                    boxes << text;
            }
        return false;
    }
};

struct Viewed {
    QString message;
    int cutLine = 0;
    int unfinishedLine = 0;
    bool watchdog = false;  // the playback had to be ended from outside
};

// Plays bytes in the viewer while step(n) is called every 20 ms (n counts
// the calls); a watchdog ends the playback after limitMs.
Viewed view(const QByteArray &bytes, const std::function<void(int)> &step, int noteMs = 0, int limitMs = 20000,
            bool showProblem = false)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.rec"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {QStringLiteral("cannot write the recording")};
    file.close();
    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    playback.showProblem = showProblem;
    playback.noteMs = noteMs;
    Viewed result;
    if (!playback.open(path, &result.message))
        return result;
    int n = 0;
    QTimer viewer;
    QObject::connect(&viewer, &QTimer::timeout, [&] { step(n++); });
    viewer.start(20);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        result.watchdog = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QDialog *>(w); box && box->isVisible())
                box->reject();
        if (Form1 *form = gameWindow())
            press(form, Qt::Key_F5);
    });
    watchdog.start(limitMs);
    result.message = playback.play();
    result.cutLine = playback.cutLine();
    result.unfinishedLine = playback.unfinishedLine();
    return result;
}

// What the game window showed after a key of the viewer.
struct Seen {
    QString title;
    QString stripLabel;
    QStringList dump;       // the game's state
    bool boxShown = false;  // a box of the game shows
};

// Plays bytes in the viewer and presses keys (' ' Space, n PgDn, > →, < ←,
// h Home, . and ,) one at a time, each once the one before has changed the
// title and a step of the main loop more has passed; keeps what the window
// showed after each.
QList<Seen> stepThrough(const QByteArray &bytes, const QString &keys, Viewed *viewed)
{
    static const QHash<QChar, int> keyOf{{' ', Qt::Key_Space}, {'n', Qt::Key_PageDown}, {'>', Qt::Key_Right},
                                         {'<', Qt::Key_Left},  {'h', Qt::Key_Home},     {'.', Qt::Key_Period},
                                         {',', Qt::Key_Comma}};
    QList<Seen> seen;
    qsizetype next = 0;
    bool pressed = false;
    int changedAt = -1;
    QString before;
    *viewed = view(bytes, [&](int n) {
        Form1 *form = gameWindow();
        if (!form)
            return;
        if (!pressed) {
            if (next == keys.size()) {
                press(form, Qt::Key_F5);
                return;
            }
            before = form->windowTitle();
            press(form, keyOf.value(keys[next]));
            pressed = true;
            changedAt = -1;
            return;
        }
        if (form->windowTitle() == before)
            return;
        if (changedAt < 0) {
            changedAt = n;
            return;
        }
        Seen s;
        s.title = form->windowTitle();
        s.stripLabel = form->findChild<TimelineStrip *>()->timeLabel()->text();
        s.dump = stateDump(form->state(), form->state().timers.now());
        s.boxShown = visibleWindow([](QWidget *w) {
                         auto *box = qobject_cast<MessageDialog *>(w);
                         return box && !box->label()->text().startsWith(QStringLiteral("Просмотр записи"));
                     }) != nullptr;
        seen << s;
        pressed = false;
        ++next;
    });
    return seen;
}

// What dotrun-replay shows for bytes cut at a moment (every line before the
// first event after it): the state dump, and whether a box of the game is
// open there.
Seen replayedAt(const QByteArray &bytes, long long clock)
{
    QByteArray cut;
    int open = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith("at ") && line.mid(3).toLongLong() > clock)
            break;
        open += line == "box" ? 1 : line == "close" ? -1 : 0;
        cut += line + '\n';
    }
    const test::ReplayRun replay = test::replayScript(cut + "dump\n");
    Seen s;
    s.boxShown = open > 0;
    const QStringList out = QString::fromUtf8(replay.out).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : out)
        if (!s.dump.isEmpty() || line.startsWith(QStringLiteral("time ")))
            if (!line.startsWith(QStringLiteral("message ")) && line != QStringLiteral("exit"))
                s.dump << line;
    return s;
}

// The moment of each tick (Timer1 event) of a recording, in order.
QList<long long> tickClocks(const QByteArray &bytes)
{
    QList<long long> ticks;
    long long clock = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith("at "))
            clock = line.mid(3).toLongLong();
        else if (line == "fire 1")
            ticks << clock;
    }
    return ticks;
}

// The recording's clock at its name line.
long long nameClock(const QByteArray &bytes)
{
    long long clock = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith("at "))
            clock = line.mid(3).toLongLong();
        else if (line.startsWith("name"))
            break;
    }
    return clock;
}

// capture.rec as if its name had been typed ms later: every moment after
// the program's start later by as much.
QByteArray nameTypedLater(long long ms)
{
    QByteArray bytes;
    for (QByteArray line : captureLines()) {
        for (const QByteArray &prefix : {QByteArray("at "), QByteArray("# time ")})
            if (line.startsWith(prefix))
                line = prefix + QByteArray::number(line.mid(prefix.size()).toLongLong() + ms);
        bytes += line + '\n';
    }
    return bytes;
}

}  // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void stripWorksWhileABoxShows();
    void seeksBackFromTheEnd_data();
    void seeksBackFromTheEnd();
    void endShowsNoBoxes();
    void exitAtEndClosesADivergence();
    void stopShowsItsMoment();
    void titleCountsGameTime();
    void frameSteps_data();
    void frameSteps();
    void stoppedRecordings_data();
    void stoppedRecordings();
    void longLinesAreBounded();
    void marksTheWholeRecordingAtOnce();
};

// PgDn lands on the first lost life, Space pauses there; a click on the
// strip at its start jumps back before the box, and the box goes.
void TestViewer::stripWorksWhileABoxShows()
{
    int stage = 0, pausedAt = 0;
    const Viewed v = view(
        capture(),
        [&](int n) {
            Form1 *form = gameWindow();
            if (!form)
                return;
            MessageDialog *box = dialogSaying(QStringLiteral("Осталось 2"));
            if (stage == 0) {
                press(form, Qt::Key_PageDown);
                stage = 1;
            } else if (stage == 1 && box) {
                press(form, Qt::Key_Space);
                pausedAt = n;
                stage = 2;
            } else if (stage == 2 && n > pausedAt + 25 && box) {
                clickStrip(form, 0.02);
                stage = 3;
            } else if (stage == 3 && !box) {
                stage = 4;
                press(form, Qt::Key_F5);
            }
        },
        0, 10000);
    QVERIFY2(!v.watchdog, qPrintable(QStringLiteral("stage %1").arg(stage)));
    QCOMPARE(stage, 4);
}

// At the end note, Home plays the recording again from its start: the note
// goes, the game window stays, and the end comes a second time.
void TestViewer::seeksBackFromTheEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("end");      // End first, to the end at once
    QTest::addColumn<QString>("note");  // the first note at the end
    QTest::newRow("killed (no end mark)") << captureUpTo("at 5523") << false << "перестала записываться";
    // The window closed: the end state block and the end mark, no last event.
    QTest::newRow("window closed, End") << captureUpTo("at 9648") + "# end\n" << true << "результат «Tester»";
}

void TestViewer::seeksBackFromTheEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, end);
    QFETCH(QString, note);
    int stage = 0, ends = 0;
    const Viewed v = view(bytes, [&](int) {
        Form1 *form = gameWindow();
        MessageDialog *shown = dialogSaying(note);
        if (stage == 0 && form) {
            press(form, end ? Qt::Key_End : Qt::Key_8);
            stage = 1;
        } else if (stage == 1 && shown) {
            ++ends;
            press(shown, Qt::Key_Home);
            stage = 2;
        } else if (stage == 2 && !shown) {
            QVERIFY(form);
            press(form, Qt::Key_End);
            stage = 3;
        } else if (stage == 3 && shown) {
            ++ends;
            press(form ? static_cast<QWidget *>(form) : shown, Qt::Key_F5);
            stage = 4;
        }
    });
    QVERIFY2(!v.watchdog, qPrintable(QStringLiteral("stage %1").arg(stage)));
    QVERIFY2(v.message.isEmpty(), qPrintable(v.message));
    QCOMPARE(ends, 2);
}

// End from the start passes three boxes and the game over: none of the boxes
// shows, and the notes are the result and the end, one each.
void TestViewer::endShowsNoBoxes()
{
    ShowCounter shows;
    bool pressed = false;
    const Viewed v = view(
        capture(),
        [&](int) {
            if (Form1 *form = gameWindow(); form && !pressed) {
                press(form, Qt::Key_End);
                pressed = true;
            }
        },
        50);
    QVERIFY(!v.watchdog);
    QVERIFY2(v.message.isEmpty(), qPrintable(v.message));
    QVERIFY2(shows.boxes.isEmpty(), qPrintable(shows.boxes.join('|')));
    QCOMPARE(shows.notes.size(), 2);
    QVERIFY2(shows.notes.first().contains("результат «Tester» — 27"), qPrintable(shows.notes.first()));
    QCOMPARE(shows.notes.last(), QString::fromUtf8(texts::PlaybackEnded));
}

namespace {

// capture.rec with its second lost life's close a moment late: the game
// goes another way there (a timer falls due before it).
QByteArray divergent()
{
    QByteArray bytes = capture();
    bytes.replace("at 5438\nclose\n", "at 5538\nclose\n");
    return bytes;
}

}  // namespace

// --exit-at-end: the divergence's note closes by itself, and the playback
// ends with its message.
void TestViewer::exitAtEndClosesADivergence()
{
    QVERIFY(divergent() != capture());
    const Viewed v = view(
        divergent(),
        [&](int n) {
            if (Form1 *form = gameWindow(); form && n == 0)
                press(form, Qt::Key_End);
        },
        200, 15000, true);
    QVERIFY2(!v.watchdog, "the divergence's note stayed");
    QVERIFY2(v.message.contains("строка"), qPrintable(v.message));
}

// A jump (End) that stops at the divergence: the title and the strip show
// the moment of the stop, not the start.
void TestViewer::stopShowsItsMoment()
{
    QString title;
    const Viewed v = view(
        divergent(),
        [&](int n) {
            Form1 *form = gameWindow();
            if (form && n == 0)
                press(form, Qt::Key_End);
            else if (form && dialogSaying(QStringLiteral("строка")))
                title = form->windowTitle();
        },
        1500, 15000, true);
    QVERIFY(!v.watchdog);
    QVERIFY2(title.contains(QStringLiteral("0:05 / ")), qPrintable(title));
}

// The name typed 20 s after the program's start: the title and the strip's
// label count from it. Paused, → goes 5 s of game time on, Home and ← back
// to its start, each onto the board dotrun-replay shows there.
void TestViewer::titleCountsGameTime()
{
    const QByteArray bytes = nameTypedLater(20000);
    const long long start = nameClock(bytes);
    QCOMPARE(start, 20121);
    Viewed v;
    const QList<Seen> seen = stepThrough(bytes, " >h><", &v);
    QVERIFY(!v.watchdog);
    QVERIFY2(v.message.isEmpty(), qPrintable(v.message));
    QCOMPARE(seen.size(), 5);
    const QStringList positions{"", "0:05", "0:00", "0:05", "0:00"};
    for (qsizetype k = 0; k < seen.size(); ++k) {
        const Seen &s = seen[k];
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(", пауза, такт \\d+, (\\d+):(\\d\\d) / 0:09$")).match(s.title);
        QVERIFY2(m.hasMatch(), qPrintable(s.title));
        QCOMPARE(s.stripLabel, s.title.mid(s.title.lastIndexOf(", ") + 2));
        if (positions[k].isEmpty())
            continue;
        QCOMPARE(m.captured(1) + ":" + m.captured(2), positions[k]);
        const long long at = start + (m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 1000;
        const Seen replayed = replayedAt(bytes, at);
        QCOMPARE(s.dump, replayed.dump);
        QCOMPARE(s.boxShown, replayed.boxShown);
    }
}

// Paused, . and , move exactly one tick on and back (the first key pauses,
// too), onto the board and the boxes dotrun-replay shows at that tick's
// moment: from the start, across the first lost life's box, and back from
// the game over.
void TestViewer::frameSteps_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("firstTick");  // the tick after the first key that lands on one, or -1: any
    QTest::newRow("on from the start, the first key pausing") << "...," << -1;
    QTest::newRow("across the lost life's box") << " n.,," << 14;
    QTest::newRow("back from the game over") << " nnn,,." << 14;
}

void TestViewer::frameSteps()
{
    QFETCH(QString, keys);
    QFETCH(int, firstTick);
    const QByteArray bytes = capture();
    const QList<long long> ticks = tickClocks(bytes);
    QCOMPARE(ticks.size(), 70);
    Viewed v;
    const QList<Seen> seen = stepThrough(bytes, keys, &v);
    QVERIFY(!v.watchdog);
    QVERIFY2(v.message.isEmpty(), qPrintable(v.message));
    QCOMPARE(seen.size(), keys.size());
    int tick = -1;
    for (qsizetype k = 0; k < seen.size(); ++k) {
        const Seen &s = seen[k];
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(", пауза, такт (\\d+), ")).match(s.title);
        QVERIFY2(m.hasMatch(), qPrintable(s.title));
        const int shown = m.captured(1).toInt();
        const QChar key = keys[k];
        if (key == '.' || key == ',') {
            if (tick >= 0)
                QCOMPARE(shown, tick + (key == '.' ? 1 : -1));
        }
        if (key != ' ') {
            // Each key but Space lands on a tick: the board is that tick's.
            QVERIFY(shown > 0 && shown <= ticks.size());
            if (tick < 0 && firstTick >= 0)
                QCOMPARE(shown, firstTick);
            tick = shown;
            const Seen replayed = replayedAt(bytes, ticks[shown - 1]);
            QCOMPARE(s.dump, replayed.dump);
            QCOMPARE(s.boxShown, replayed.boxShown);
        }
    }
    // The game over's box: the last tick's (nnn) with the box open; one tick
    // back, the box is gone.
    if (keys.contains("nnn")) {
        QVERIFY2(seen[3].title.contains(QStringLiteral("такт 70, ")), qPrintable(seen[3].title));
        QVERIFY(seen[3].boxShown);
        QVERIFY(!seen[4].boxShown);
    }
}

// Recordings that the game stopped writing part way: dotrun-replay exits 0
// and says where; --play ends with the note of the line.
void TestViewer::stoppedRecordings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("replaySays");
    QTest::addColumn<int>("cutLine");         // --play: the line cut off, or 0
    QTest::addColumn<int>("unfinishedLine");  // --play: the last line played, or 0

    const QByteArray whole = capture();
    const int endBlock = lineOf("# state (end):");
    QTest::newRow("cut inside a rand line") << captureUpTo("rand 0.07416797") + "rand 0.0741"
                                            << "cut off inside this line" << lineOf("rand 0.07416797") << 0;
    QTest::newRow("cut inside an at line") << captureUpTo("at 5523") + "at 55"
                                           << "cut off inside this line" << lineOf("at 5523") << 0;
    QTest::newRow("cut inside a fire line") << captureUpTo("fire 1", 20) + "fir"
                                            << "cut off inside this line" << lineOf("fire 1", 20) << 0;
    QTest::newRow("cut at a line end inside the state block")
        << captureUpTo("# draws 66") << "cut off inside this line" << endBlock << 0;
    QTest::newRow("cut inside a line of the state block") << captureUpTo("# draws 66") + "# dra"
                                                          << "cut off inside this line" << endBlock << 0;
    QTest::newRow("ended with a lost-life box open") << captureUpTo("at 2187") + "# end\n"
                                                     << "message box is open" << 0 << lineOf("box");
    QTest::newRow("killed with a lost-life box open") << captureUpTo("at 2187") << "no end mark" << 0 << lineOf("box");
    QVERIFY(whole.endsWith("# end\n"));
}

void TestViewer::stoppedRecordings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, replaySays);
    QFETCH(int, cutLine);
    QFETCH(int, unfinishedLine);

    const test::ReplayRun replay = test::replayScript(bytes);
    QVERIFY(replay.finished);
    const QString err = QString::fromUtf8(replay.err);
    QCOMPARE(replay.exitCode, 0);
    QVERIFY2(err.contains(replaySays), qPrintable(err));

    const Viewed v = view(
        bytes,
        [](int n) {
            if (Form1 *form = gameWindow(); form && n == 0)
                press(form, Qt::Key_End);
        },
        20);
    QVERIFY(!v.watchdog);
    QVERIFY2(v.message.isEmpty(), qPrintable(v.message));
    QCOMPARE(v.cutLine, cutLine);
    QCOMPARE(v.unfinishedLine, unfinishedLine);
}

// dotrun-replay keeps no more of a line than the longest a script may have:
// a long comment costs no memory, and a long command is a script error.
void TestViewer::longLinesAreBounded()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(sourceFile("assets/map.dat"), dir.filePath("map.dat")));
    QProcess replay;
    replay.setProgram(QDir(qEnvironmentVariable("DOTRUN_BIN_DIR")).filePath("dotrun-replay"));
    replay.setArguments({dir.path()});
    replay.start();
    QVERIFY(replay.waitForStarted());
    replay.write("rand 0.5 0.5 0.5 0.5\nname Ann\n# ");
    const QByteArray mebibyte(1 << 20, 'x');
    for (int k = 0; k < 96; ++k) {
        replay.write(mebibyte);
        QVERIFY(replay.waitForBytesWritten(10000));
    }
    replay.write("\ndump\n");
    QVERIFY(replay.waitForBytesWritten(10000));
    // The dump has come: the comment has been read. The tool's peak memory
    // so far, while it still runs.
    QByteArray out;
    while (!out.contains("\nboard\n") && replay.waitForReadyRead(10000))
        out += replay.readAllStandardOutput();
    QVERIFY2(out.startsWith("time "), out.constData());
    QFile status(QStringLiteral("/proc/%1/status").arg(replay.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmHWM:");
    QVERIFY(at >= 0);
    const long peakKb = text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLong();
    QVERIFY2(peakKb < 64 * 1024, qPrintable(QStringLiteral("%1 kB").arg(peakKb)));
    replay.write("rand " + QByteArray(2 << 20, '5') + "\n");
    replay.closeWriteChannel();
    QVERIFY(replay.waitForFinished(30000));
    const QString err = QString::fromUtf8(replay.readAllStandardError());
    QCOMPARE(replay.exitCode(), 2);
    QVERIFY2(err.contains("line 5") && err.contains("longer than"), qPrintable(err.left(200)));
}

// As soon as the playback shows its start, the strip marks every box of
// the recording where it opened: two lost lives, then the game over.
void TestViewer::marksTheWholeRecordingAtOnce()
{
    const QByteArray bytes = capture();
    const long long start = nameClock(bytes);
    QList<long long> boxes;
    long long clock = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith("at "))
            clock = line.mid(3).toLongLong();
        else if (line == "box")
            boxes << clock - start;
    }
    QCOMPARE(boxes.size(), 3);
    std::vector<TimelineStrip::Mark> marks;
    QString title;
    const Viewed v = view(bytes, [&](int) {
        Form1 *form = gameWindow();
        if (!form || !marks.empty())
            return;
        title = form->windowTitle();
        marks = form->findChild<TimelineStrip *>()->marks();
        press(form, Qt::Key_F5);
    });
    QVERIFY(!v.watchdog);
    QVERIFY2(title.contains(QStringLiteral(", 0:00 / 0:09")), qPrintable(title));
    QCOMPARE(marks.size(), std::size_t{3});
    for (std::size_t k = 0; k < marks.size(); ++k) {
        QCOMPARE(marks[k].at, boxes[static_cast<qsizetype>(k)]);
        QCOMPARE(marks[k].kind, k < 2 ? TimelineStrip::Mark::LifeLost : TimelineStrip::Mark::GameOver);
    }
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"

// Data files that go wrong, in a real temporary directory: map.dat at
// start-up and at New game through the game window on a virtual clock, and
// score.dat at the rating window, at game over and at Clear. A level fault
// must be told in Russian with the file, the line and the problem, and stop
// the game; a score file fault must be told in Russian and lose nothing; a
// missing score file reads as empty. Nothing may crash or hang.
#include <random>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "Form1.h"
#include "Form2.h"
#include "Texts.h"
#include "VirtualPlatform.h"

using namespace dotrun;

namespace {

enum class Setup { Bytes, Missing, Directory, Unreadable, ReadOnly, Device };

const bool runningAsRoot = ::geteuid() == 0;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Puts the data file at path into the state the case asks for.
bool prepare(const QString &path, Setup setup, const QByteArray &bytes)
{
    QFile::remove(path);
    QDir().rmdir(path);
    switch (setup) {
    case Setup::Missing: return true;
    case Setup::Directory: return QDir().mkdir(path);
    case Setup::Bytes: return writeAll(path, bytes);
    case Setup::Unreadable: return writeAll(path, bytes) && QFile::setPermissions(path, QFile::WriteOwner);
    case Setup::ReadOnly: return writeAll(path, bytes) && QFile::setPermissions(path, QFile::ReadOwner);
    case Setup::Device: return QFile::link(QStringLiteral("/dev/zero"), path);  // endless NUL bytes
    }
    return false;
}

QByteArray shippedMap()
{
    return readAll(QStringLiteral(DOTRUN_SOURCE_ROOT "/assets/map.dat"));
}

// All walls but a corridor from the ghost house exit round to the player's
// start cell: ghost 0 reaches the player some ten ticks after every reset,
// so three lives are gone within a few virtual seconds.
QByteArray deadlyMap()
{
    QByteArray text;
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 21; ++x) {
            int code = 16;
            if ((y == 4 && x >= 10 && x <= 12) || (x == 12 && y >= 5 && y <= 8) || (y == 8 && x == 11))
                code = 0;
            if (x == 10 && y == 6)
                code = 7;
            if (x == 10 && y == 8)
                code = 3;
            text += QByteArray::number(code) + "|";
        }
        text += "\r\n";
    }
    return text;
}

QByteArray repeatLine(const QByteArray &line, int times)
{
    QByteArray text;
    for (int k = 0; k < times; ++k)
        text += line;
    return text;
}

struct Window {
    QTemporaryDir dir;
    VirtualPlatform platform;
    std::unique_ptr<Form1> form;

    Window()
    {
        platform.directory = dir.path();
        platform.name = QStringLiteral("Тест");
        platform.fallbackRandom = 0.25f;
        form = std::make_unique<Form1>(platform);
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    bool anyTimer() const
    {
        const Timers &t = form->state().timers;
        return t.enabled(TimerId::Timer1) || t.enabled(TimerId::Timer2) || t.enabled(TimerId::Timer3);
    }
};

}  // namespace

class TestBadFiles : public QObject {
    Q_OBJECT
private slots:
    void levelFile_data();
    void levelFileAtStartUp_data() { levelFile_data(); }
    void levelFileAtStartUp();
    void levelFileAtNewGame_data() { levelFile_data(); }
    void levelFileAtNewGame();

    void scoreFileAtRating_data();
    void scoreFileAtRating();
    void scoreFileAtGameOver_data();
    void scoreFileAtGameOver();
    void scoreFileAtClear_data();
    void scoreFileAtClear();
};

void TestBadFiles::levelFile_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");  // a part of the message; empty: no fault
    QTest::addColumn<int>("line");         // the line the message names; 0: none

    const QString unreadable = QStringLiteral("не найден или не читается");
    const QByteArray row = repeatLine("0|", 21) + "\r\n";
    std::mt19937 rng(7);
    QByteArray junk;
    for (int k = 0; k < 4096; ++k)
        junk += static_cast<char>(rng() & 0xFF);

    QTest::newRow("missing") << int(Setup::Missing) << QByteArray() << unreadable << 0;
    QTest::newRow("directory") << int(Setup::Directory) << QByteArray() << unreadable << 0;
    QTest::newRow("unreadable") << int(Setup::Unreadable) << shippedMap() << unreadable << 0;
    // A file that gives no cell would leave a board that can be neither won nor lost.
    QTest::newRow("empty") << int(Setup::Bytes) << QByteArray() << QStringLiteral("пуст") << 0;
    QTest::newRow("line ends only") << int(Setup::Bytes) << QByteArray("\r\n\r\n") << QStringLiteral("пуст") << 0;
    QTest::newRow("number over 1 MB long") << int(Setup::Bytes) << row + QByteArray(1 << 20, '7') + "|\r\n"
                                           << QStringLiteral("вне диапазона") << 2;
    QTest::newRow("line over 1 MB of cells") << int(Setup::Bytes) << repeatLine("0|", 600000) + "\r\n"
                                             << QStringLiteral("больше 22 клеток") << 1;
    QTest::newRow("line over 1 MB without a bar")
        << int(Setup::Bytes) << row + row + QByteArray(1 << 20, 'x') << QStringLiteral("нет ни одного знака «|»") << 3;
    QTest::newRow("binary field") << int(Setup::Bytes) << QByteArray("0|\x01\xff\xfe\x80|\r\n", 9)
                                  << QStringLiteral("«????» — не число") << 1;
    QTest::newRow("binary junk") << int(Setup::Bytes) << junk << QStringLiteral("строка") << 0;
    QTest::newRow("a cell in line 19") << int(Setup::Bytes) << repeatLine(row, 18) + "0|\r\n"
                                       << QStringLiteral("лишняя строка") << 19;
    QTest::newRow("empty lines after row 18") << int(Setup::Bytes) << repeatLine(row, 18) + "\r\n\r\n7\r\n"
                                              << QString() << 0;
    QTest::newRow("23 cells") << int(Setup::Bytes) << repeatLine("0|", 23) + "\r\n"
                              << QStringLiteral("больше 22 клеток") << 1;
}

void TestBadFiles::levelFileAtStartUp()
{
    QFETCH(int, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(int, line);
    if (Setup(setup) == Setup::Unreadable && runningAsRoot)
        QSKIP("root reads a file without read permission");

    Window w;
    QVERIFY(prepare(w.path("map.dat"), Setup(setup), bytes));
    const bool started = w.form->startUp();

    if (problem.isEmpty()) {
        QVERIFY(started);
        QVERIFY2(w.platform.messages.isEmpty(), qPrintable(w.platform.messages.join('\n')));
        w.form->session().startStop();
        w.platform.advance(3000);
        QVERIFY(w.form->drawCount() > 1);
        return;
    }
    // The program is to end after telling the user.
    QVERIFY(!started);
    QVERIFY(w.form->state().levelBroken);
    QCOMPARE(w.platform.messages.size(), 1);
    const QString m = w.platform.messages.first();
    QVERIFY2(m.contains(QStringLiteral("Файл уровня «") + w.path("map.dat") + QStringLiteral("»")), qPrintable(m));
    QVERIFY2(m.contains(problem), qPrintable(m));
    if (line > 0)
        QVERIFY2(m.contains(QStringLiteral("строка %1:").arg(line)), qPrintable(m));
    QVERIFY2(m.size() < 400, "the message quotes too much of the file");
    QVERIFY(!w.anyTimer());
}

void TestBadFiles::levelFileAtNewGame()
{
    QFETCH(int, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(int, line);
    if (Setup(setup) == Setup::Unreadable && runningAsRoot)
        QSKIP("root reads a file without read permission");

    Window w;
    QVERIFY(writeAll(w.path("map.dat"), shippedMap()));
    QVERIFY(w.form->startUp());
    w.form->Command1->click();  // Start
    w.platform.advance(2000);
    const qsizetype before = w.platform.messages.size();  // lost lives, perhaps

    QVERIFY(prepare(w.path("map.dat"), Setup(setup), bytes));
    w.form->Command4->click();  // New game
    if (problem.isEmpty()) {
        QCOMPARE(w.platform.messages.size(), before);
        QVERIFY(!w.form->state().levelBroken);
        return;
    }
    QCOMPARE(w.platform.messages.size(), before + 1);
    const QString m = w.platform.messages.last();
    QVERIFY2(m.contains(w.path("map.dat")) && m.contains(problem), qPrintable(m));
    if (line > 0)
        QVERIFY2(m.contains(QStringLiteral("строка %1:").arg(line)), qPrintable(m));

    // The game stands paused, as the caption says, and Start goes on, on
    // the board as far as it was read, until a reset meets the fault again
    // and pauses it once more.
    QVERIFY(!w.anyTimer());
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStart));
    w.form->Command1->click();
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStop));
    QVERIFY(w.anyTimer());
    long draws = w.form->drawCount();
    w.platform.advance(20000);
    QVERIFY(w.form->drawCount() > draws);
    if (w.form->Command1->text() == QString::fromUtf8(texts::CaptionStart))
        QVERIFY(!w.anyTimer());
    draws = w.form->drawCount();

    // Once the file is mended, New game and Start play again.
    QVERIFY(prepare(w.path("map.dat"), Setup::Bytes, shippedMap()));
    w.form->Command4->click();
    w.form->Command1->click();
    w.platform.advance(1000);
    QVERIFY(!w.form->state().levelBroken);
    QVERIFY(w.form->drawCount() > draws + 5);
}

void TestBadFiles::scoreFileAtRating_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");   // the names column after its header, in order
    QTest::addColumn<QStringList>("scores");  // the scores column likewise; empty: not compared
    QTest::addColumn<QString>("problem");     // a part of the load's message; empty: none

    QTest::newRow("missing") << int(Setup::Missing) << QByteArray() << QStringList() << QStringList() << QString();
    QTest::newRow("directory") << int(Setup::Directory) << QByteArray() << QStringList() << QStringList()
                               << QStringLiteral("это каталог");
    QTest::newRow("/dev/zero") << int(Setup::Device) << QByteArray() << QStringList() << QStringList()
                               << QStringLiteral("это устройство, а не обычный файл");
    QTest::newRow("unreadable") << int(Setup::Unreadable) << QByteArray("ann\r\n 4 \r\n") << QStringList()
                                << QStringList() << QStringLiteral("нет доступа");
    // The last name has no score line: an empty score, ranked below every number.
    QTest::newRow("odd number of lines") << int(Setup::Bytes) << QByteArray("ann\r\n 40 \r\nbob\r\n")
                                         << QStringList{"bob", "ann"} << QStringList{"", " 40 "} << QString();
    QTest::newRow("non-numeric and out of range")
        << int(Setup::Bytes) << QByteArray("a\r\n 99999 \r\nb\r\n abc \r\nc\r\n-40000\r\nd\r\n 5 \r\ne\r\n\r\n")
        << QStringList{"b", "e", "c", "d", "a"} << QStringList{" abc ", "", "-40000", " 5 ", " 99999 "} << QString();
    QTest::newRow("NUL bytes") << int(Setup::Bytes) << QByteArray("a\0b\r\n 1 \r\n\0\r\n\0 \r\n", 16)
                               << QStringList{QString(QChar(0)), QStringLiteral("a") + QChar(0) + "b"}
                               << QStringList{QString(QChar(0)) + " ", " 1 "} << QString();

    // One line of 10 MB, as a file of another kind in score.dat's place gives.
    QByteArray oneLong = QByteArray(10 << 20, 'x') + "\r\n 5 \r\n";
    QTest::newRow("10 MB name") << int(Setup::Bytes) << oneLong << QStringList{QString(10 << 20, 'x')}
                                << QStringList{" 5 "} << QString();

    // More records than a 16-bit count holds: scores descending in file
    // order, each in four records. Shown lowest first, ties in file order.
    QByteArray many;
    QStringList manyNames, manyScores;
    const int n = 100000;
    for (int k = 0; k < n; ++k)
        many += "p" + QByteArray::number(k) + "\r\n " + QByteArray::number((n - 1 - k) / 4) + " \r\n";
    for (int v = 0; v < n / 4; ++v) {
        for (int k = n - 4 - 4 * v; k <= n - 1 - 4 * v; ++k) {
            manyNames << "p" + QString::number(k);
            manyScores << " " + QString::number(v) + " ";
        }
    }
    QTest::newRow("100000 records") << int(Setup::Bytes) << many << manyNames << manyScores << QString();
}

void TestBadFiles::scoreFileAtRating()
{
    QFETCH(int, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, scores);
    QFETCH(QString, problem);
    if (Setup(setup) == Setup::Unreadable && runningAsRoot)
        QSKIP("root reads a file without read permission");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.dat"));
    QVERIFY(prepare(path, Setup(setup), bytes));
    QStringList shown;
    QElapsedTimer clock;
    clock.start();
    Form2 form(dir.path());
    QObject::connect(&form, &Form2::messageRaised, [&](const QString &text) { shown << text; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(clock.elapsed() < 60000, "the rating window took over a minute to open");
    QTRY_COMPARE(shown.size(), problem.isEmpty() ? 0 : 1);

    QString text1 = Form2::header1(), text2 = Form2::header2();
    for (const QString &n : names)
        text1 += n + "\r\n";
    for (const QString &s : scores)
        text2 += s + "\r\n";
    QCOMPARE(form.text1(), text1);
    if (!scores.isEmpty() || names.isEmpty())
        QCOMPARE(form.text2(), text2);
    if (!problem.isEmpty()) {
        QVERIFY2(shown.first().contains(path) && shown.first().contains(problem), qPrintable(shown.first()));
        QCOMPARE(form.loadError(), shown.first());
    }
    // Reading changed nothing.
    if (Setup(setup) == Setup::Bytes)
        QCOMPARE(readAll(path), bytes);
    form.close();
}

// The ways score.dat refuses a write, and the reason the message gives.
static void unwritableScoreFile_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("problem");
    QTest::newRow("directory") << int(Setup::Directory) << QStringLiteral("это каталог");
    QTest::newRow("read-only file") << int(Setup::ReadOnly) << QStringLiteral("нет доступа");
    QTest::newRow("/dev/zero") << int(Setup::Device) << QStringLiteral("это устройство, а не обычный файл");
}

void TestBadFiles::scoreFileAtGameOver_data()
{
    unwritableScoreFile_data();
}

void TestBadFiles::scoreFileAtGameOver()
{
    QFETCH(int, setup);
    QFETCH(QString, problem);
    if (Setup(setup) == Setup::ReadOnly && runningAsRoot)
        QSKIP("root writes to a read-only file");

    Window w;
    const QString path = w.path("score.dat");
    const QByteArray before("ann\r\n 40 \r\n");
    QVERIFY(writeAll(w.path("map.dat"), deadlyMap()));
    QVERIFY(prepare(path, Setup(setup), before));
    QVERIFY(w.form->startUp());
    w.form->Command1->click();
    w.platform.advance(20000);

    QCOMPARE(w.form->state().lives, i16(0));
    const QStringList &m = w.platform.messages;
    QCOMPARE(m.size(), 4);
    QCOMPARE(m.at(2), QStringLiteral("Game Over"));
    QVERIFY2(m.at(3).startsWith(QStringLiteral("Не удалось сохранить результат в файл «") + path), qPrintable(m.at(3)));
    QVERIFY2(m.at(3).contains(problem), qPrintable(m.at(3)));
    if (Setup(setup) == Setup::ReadOnly)
        QCOMPARE(readAll(path), before);
    else if (Setup(setup) == Setup::Directory)
        QVERIFY(QFileInfo(path).isDir());

    // The window goes on: New game and Start play on.
    w.form->Command4->click();
    w.form->Command1->click();
    w.platform.advance(500);
    QCOMPARE(w.form->state().lives, i16(3));
}

// setup: what score.dat turns into between load and Clear.
void TestBadFiles::scoreFileAtClear_data()
{
    unwritableScoreFile_data();
}

void TestBadFiles::scoreFileAtClear()
{
    QFETCH(int, setup);
    QFETCH(QString, problem);
    if (Setup(setup) == Setup::ReadOnly && runningAsRoot)
        QSKIP("root writes to a read-only file");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.dat"));
    const QByteArray bytes("ann\r\n 40 \r\nbob\r\n 5 \r\n");
    QVERIFY(writeAll(path, bytes));
    QStringList shown;
    Form2 form(dir.path());
    QObject::connect(&form, &Form2::messageRaised, [&](const QString &text) { shown << text; });
    form.show();
    const QString text1 = form.text1(), text2 = form.text2();
    QVERIFY(text1.endsWith(QStringLiteral("bob\r\nann\r\n")));

    QVERIFY(prepare(path, Setup(setup), bytes));
    form.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(path) && shown.first().contains(problem), qPrintable(shown.first()));
    // The table and the file keep what they had.
    QCOMPARE(form.text1(), text1);
    QCOMPARE(form.text2(), text2);
    if (Setup(setup) == Setup::ReadOnly)
        QCOMPARE(readAll(path), bytes);
    form.close();
}

QTEST_MAIN(TestBadFiles)
#include "tst_badfiles.moc"

// The score file: record bytes, reading rules, clearing, failures, ranking.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codepage.h"
#include "ScoreFile.h"
#include "ScoreOrder.h"
#include "Texts.h"

using namespace dotrun;

namespace {

using Records = std::vector<ScoreRecord>;

// A file that can't be opened gives a marker text instead of an empty array, so a comparison with
// an expected empty file, as after clearing, fails when the file is in fact gone.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Truncating lets one test write the same path several times, as largeInputs does. The QFile
// closes on return, so the bytes are in the file before the caller goes on. A failed check by
// default leaves only this helper: the failure is recorded, but the calling test runs on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The score functions take the folder, not the file, and add score.dat themselves; this gives them
// that folder as UTF-8.
std::string dirOf(const QTemporaryDir &d)
{
    return d.path().toStdString();
}

QString datPath(const QTemporaryDir &d)
{
    return d.filePath(QStringLiteral("score.dat"));
}

// "name|score;name|score" for compact comparisons; a missing score shows as
// an empty text after the bar.
QString describe(const Records &records)
{
    QStringList parts;
    for (const ScoreRecord &r : records)
        parts << QString::fromStdString(r.name) + '|' + QString::fromStdString(r.score);
    // The separators are not escaped, so test names and scores must not hold a bar or a semicolon.
    // No records give an empty text, while one record with both parts empty gives "|", so the two
    // cases stay apart.
    return parts.join(';');
}

}  // namespace

// Checks the score file from the bytes of one record up to the ranking of a whole table. Qt Test
// runs the private slots in the order declared and runs a slot once for each row of the _data slot
// of the same name. Tests that touch files make their own temporary folder, so no test relies on
// what another one left. A few change state of the whole process (current folder, file size limit,
// signal handling) and put it back before their checks, because a failed QVERIFY leaves the
// function at once.
class TestScoreFile : public QObject {
    Q_OBJECT
private slots:
    void recordBytes_data();
    void recordBytes();
    void appendCreatesThenAppends();
    void roundTrip_data();
    void roundTrip();
    void parse_data();
    void parse();
    void largeInputs();
    void clear_data();
    void clear();
    void directoryInPlaceOfFile();
    void notAFileRefused_data();
    void notAFileRefused();
    void pathReasons_data();
    void pathReasons();
    void readOnlyDirectory();
    void shortWriteIsRolledBack_data();
    void shortWriteIsRolledBack();
    void appendAfterBrokenEnd_data();
    void appendAfterBrokenEnd();
    void appendAfterBrokenEndOfHugeFile_data();
    void appendAfterBrokenEndOfHugeFile();
    void fifoInPlaceOfFile();
    void noScoreFolder();
    void replacedWhileWaiting_data();
    void replacedWhileWaiting();
    void scoreValue_data();
    void scoreValue();
    void sortOrder_data();
    void sortOrder();
    void sortMatchesConvertingAtEveryComparison();
    void exchangeSortMatchesLiteral_data();
    void exchangeSortMatchesLiteral();
};

// A record is a name line and a score line, both ended by CR LF. The score has a blank in the
// sign's place when it is not negative, and one blank after the digits: 42 is written as " 42 "
// and -300 as "-300 ".
void TestScoreFile::recordBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("score");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("abc 42") << "abc" << 42 << QByteArray("6162630d0a203432200d0a");
    QTest::newRow("zero") << "a" << 0 << QByteArray("610d0a2030200d0a");
    QTest::newRow("negative") << "a" << -5 << QByteArray("610d0a2d35200d0a");
    // This row and the next are the ends of the std::int16_t range, the type the encoder takes the
    // score in.
    QTest::newRow("16-bit limits low") << "a" << -32768 << QByteArray("610d0a2d3332373638200d0a");
    QTest::newRow("16-bit limits high") << "a" << 32767 << QByteArray("610d0a203332373637200d0a");
    QTest::newRow("cyrillic") << "Имя" << 1 << QByteArray("c8ecff0d0a2031200d0a");
    QTest::newRow("euro is 0x88") << "€" << 1 << QByteArray("880d0a2031200d0a");
    QTest::newRow("unrepresentable") << "a中b" << 1 << QByteArray("613f620d0a2031200d0a");
    // Each CR and each LF turns into one blank, so a CR LF pair leaves two. A CR kept in the name
    // would end its line early, and from there on names and scores would change places for the
    // reader.
    QTest::newRow("cr lf in name") << "a\r\nb\rc\nd" << 1
                                   << QByteArray("6120206220632064"
                                                 "0d0a2031200d0a");
    QTest::newRow("blanks kept") << " x " << 7 << QByteArray("2078200d0a2037200d0a");
}

void TestScoreFile::recordBytes()
{
    QFETCH(QString, name);
    QFETCH(int, score);
    QFETCH(QByteArray, hex);
    // The cast loses nothing, since the scores in the table all lie within -32768..32767.
    const std::string bytes = encodeScoreRecord(name.toStdString(), static_cast<std::int16_t>(score));
    // toHex() gives lower-case digits, so the expected texts in the table must be lower case as
    // well.
    QCOMPARE(QByteArray::fromStdString(bytes).toHex(), hex);
}

// The first append has to create the file, as the folder starts empty; the later ones must leave
// the bytes already there as they are.
void TestScoreFile::appendCreatesThenAppends()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScoreFileResult r = appendScore(dirOf(dir), "abc", 42);
    QVERIFY2(r.ok, r.error.c_str());
    QCOMPARE(readAll(datPath(dir)), QByteArray("abc\r\n 42 \r\n"));

    // The same record twice stays two records.
    r = appendScore(dirOf(dir), "abc", 42);
    QVERIFY(r.ok);
    QCOMPARE(readAll(datPath(dir)), QByteArray("abc\r\n 42 \r\nabc\r\n 42 \r\n"));
    QCOMPARE(describe(readScores(dirOf(dir))), QStringLiteral("abc| 42 ;abc| 42 "));

    // Invalid UTF-8 in the name is not passed on as raw bytes.
    r = appendScore(dirOf(dir), std::string("x\xff\xc3y", 4), 1);
    QVERIFY(r.ok);
    // Two question marks for two bad bytes: 0xff never occurs in UTF-8, and 0xc3 needs a
    // continuation byte but is followed by y. The y itself must survive and not be swallowed as
    // part of a broken sequence.
    QVERIFY(readAll(datPath(dir)).endsWith("x??y\r\n 1 \r\n"));
}

// What is read can differ from what was saved: characters outside the file's code page come back
// as question marks and line breaks as blanks, while leading and trailing blanks are kept.
void TestScoreFile::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("nameRead");
    QTest::addColumn<QString>("scoreRead");

    QTest::newRow("blanks") << "  padded name  " << 42 << "  padded name  "
                            << " 42 ";
    QTest::newRow("cyrillic") << "Ёлка Щука №5" << 0 << "Ёлка Щука №5"
                              << " 0 ";
    QTest::newRow("euro") << "€uro" << 12345 << "€uro"
                          << " 12345 ";
    QTest::newRow("unrepresentable") << "中文 ok" << 3 << "?? ok"
                                     << " 3 ";
    QTest::newRow("line breaks") << "a\nb\r\nc" << 9 << "a b  c"
                                 << " 9 ";
    QTest::newRow("negative") << "n" << -300 << "n"
                              << "-300 ";
}

// Another record is saved first, so the one under test is found at index 1 only if its name line
// really starts a new record after the existing one.
void TestScoreFile::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(int, score);
    QFETCH(QString, nameRead);
    QFETCH(QString, scoreRead);

    QTemporaryDir dir;
    QVERIFY(appendScore(dirOf(dir), "first", 1).ok);
    QVERIFY(appendScore(dirOf(dir), name.toStdString(), static_cast<std::int16_t>(score)).ok);
    ScoreFileResult result;
    const Records records = readScores(dirOf(dir), &result);
    QVERIFY(result.ok);
    QCOMPARE(records.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(records[1].name), nameRead);
    QCOMPARE(QString::fromStdString(records[1].score), scoreRead);
}

// The reading rules: lines are taken in pairs, name then score. A CR ends a line and an LF right
// after it belongs to that line end; any other LF is ordinary text. Text left at the end without a
// CR still counts as a line, and a name with no score line gets an empty score.
void TestScoreFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("records");

    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("two records") << QByteArray("a\r\n 1 \r\nb\r\n 2 \r\n") << "a| 1 ;b| 2 ";
    QTest::newRow("no final cr lf") << QByteArray("a\r\n 1 \r\nb\r\n 2 ") << "a| 1 ;b| 2 ";
    QTest::newRow("cr alone ends a line") << QByteArray("a\r 1 \rb\r 2 \r") << "a| 1 ;b| 2 ";
    QTest::newRow("lone lf stays in the text") << QByteArray("a\nb\r\n 1\n \r\n") << "a\nb| 1\n ";
    QTest::newRow("file of lone lfs") << QByteArray("\n\n") << "\n\n|";
    // The first CR ends "a", the second CR with its LF ends an empty line, so the lines are "a",
    // "" and " 1 ". Paired up, they give a with an empty score, then a record named " 1 " with no
    // score.
    QTest::newRow("cr cr lf: an empty line") << QByteArray("a\r\r\n 1 \r\n") << "a|; 1 |";
    QTest::newRow("last name without score line") << QByteArray("a\r\n 1 \r\nb\r\n") << "a| 1 ;b|";
    QTest::newRow("last name without cr lf") << QByteArray("a\r\n 1 \r\nb") << "a| 1 ;b|";
    // Two empty lines are one record whose name and score are both empty, which differs from the
    // empty file's no records at all.
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << "|";
    // Reading doesn't interpret the score: tabs, leading zeros and letters stay in the text.
    // Turning it into a number is left to scoreValue.
    QTest::newRow("score text kept as read") << QByteArray("a\r\n\t 07x \r\n") << "a|\t 07x ";
    QTest::newRow("cp1251 back to utf-8") << QByteArray("\xc8\xec\xff \x88\xb9\r\n 1 \r\n") << "Имя €№| 1 ";
    QTest::newRow("undefined byte 0x98") << QByteArray("a\x98z\r\n 1 \r\n") << "a?z| 1 ";
    // The lengths 8 and 5 are given because the literals hold NUL bytes; without them each text
    // would end at its first NUL and the row would test something else.
    QTest::newRow("nul bytes") << QByteArray("a\0b\r\n\0\r\n", 8) << QString::fromUtf8("a\0b|\0", 5);
}

// The same bytes go through parseScores in memory and through readScores from a file, and both
// must give the same records. The empty row also shows that a file of no bytes reads as a success.
void TestScoreFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, records);
    QCOMPARE(describe(parseScores(bytes.toStdString())), records);

    // The same through the file.
    QTemporaryDir dir;
    writeAll(datPath(dir), bytes);
    ScoreFileResult result;
    QCOMPARE(describe(readScores(dirOf(dir), &result)), records);
    QVERIFY(result.ok);
}

// Three 10 MiB files go through the same path, each replacing the last. The times are only
// printed; the checks are on the number and the content of the records.
void TestScoreFile::largeInputs()
{
    const int size = 10 * 1024 * 1024;
    QTemporaryDir dir;
    QElapsedTimer timer;

    // One huge line: a single record with an empty score.
    writeAll(datPath(dir), QByteArray(size, 'x'));
    timer.start();
    Records records = readScores(dirOf(dir));
    qInfo("10 MB single line: %lld ms", static_cast<long long>(timer.elapsed()));
    QCOMPARE(records.size(), std::size_t{1});
    // An x takes one byte both in the file and in UTF-8, so the name must be exactly as long as
    // the file.
    QCOMPARE(records[0].name.size(), std::size_t(size));
    QVERIFY(records[0].score.empty());

    // NUL bytes throughout.
    writeAll(datPath(dir), QByteArray(size, '\0'));
    records = readScores(dirOf(dir));
    QCOMPARE(records.size(), std::size_t{1});
    // The explicit length matters: a NUL is part of the name, and code that handled it as a C
    // string would return an empty one.
    QCOMPARE(records[0].name, std::string(size, '\0'));

    // Many short records.
    const QByteArray rec("\xc8\xec\xff\r\n 123 \r\n");
    // One record is 12 bytes, and the integer division gives 873813 of them, so the file ends with
    // a whole record a little short of 10 MiB.
    writeAll(datPath(dir), rec.repeated(size / rec.size()));
    timer.start();
    records = readScores(dirOf(dir));
    qInfo("10 MB of %d records: %lld ms", size / int(rec.size()), static_cast<long long>(timer.elapsed()));
    QCOMPARE(records.size(), std::size_t(size / rec.size()));
    // The last record is the telling one: a line lost or added anywhere before it would put a
    // score text in place of its name.
    QCOMPARE(records.back().name, std::string("Имя"));
    QCOMPARE(records.back().score, std::string(" 123 "));
}

void TestScoreFile::clear_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << false;
    QTest::newRow("existing file") << true;
}

// Clearing leaves an empty file behind in both rows, so it creates the file if there was none and
// doesn't remove it if there was.
void TestScoreFile::clear()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    if (exists)
        QVERIFY(appendScore(dirOf(dir), "abc", 5).ok);
    const ScoreFileResult r = clearScores(dirOf(dir));
    QVERIFY2(r.ok, r.error.c_str());
    QVERIFY(QFile::exists(datPath(dir)));
    QCOMPARE(QFileInfo(datPath(dir)).size(), 0);
    ScoreFileResult readResult;
    QVERIFY(readScores(dirOf(dir), &readResult).empty());
    QVERIFY(readResult.ok);

    // Appending after Clear starts the file anew.
    QVERIFY(appendScore(dirOf(dir), "n", 1).ok);
    QCOMPARE(readAll(datPath(dir)), QByteArray("n\r\n 1 \r\n"));
}

// A folder named score.dat must make all three operations fail with a reason of their own wording.
// The append's message also says that the result was not saved, which the other two have no need
// of.
void TestScoreFile::directoryInPlaceOfFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("score.dat")));
    const std::string path = dirOf(dir) + "/score.dat";

    const ScoreFileResult a = appendScore(dirOf(dir), "abc", 1);
    QVERIFY(!a.ok);
    QCOMPARE(QString::fromStdString(a.error),
             QString::fromStdString("Не удалось сохранить результат в файл «" + path +
                                    "»: это каталог, а не файл. Результат не сохранён."));

    const ScoreFileResult c = clearScores(dirOf(dir));
    QVERIFY(!c.ok);
    QCOMPARE(QString::fromStdString(c.error),
             QString::fromStdString("Не удалось очистить файл «" + path + "»: это каталог, а не файл."));

    ScoreFileResult r;
    QVERIFY(readScores(dirOf(dir), &r).empty());
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.error),
             QString::fromStdString("Не удалось прочитать файл «" + path + "»: это каталог, а не файл."));
    // Clearing must not have removed or replaced the folder, even though it is empty.
    QVERIFY(QFileInfo(QString::fromStdString(path)).isDir());

    // A missing directory is a missing file for reading, an error for writing.
    const std::string gone = dirOf(dir) + "/no-such-dir";
    // The result is set to a failure first, so the ok seen afterwards must have been written by
    // readScores and is not just the initial value.
    r = {false, "x"};
    QVERIFY(readScores(gone, &r).empty());
    QVERIFY(r.ok);
    QVERIFY(!appendScore(gone, "abc", 1).ok);
}

// Devices and pipes in score.dat's place take no record and give none: each
// operation returns at once with the reason. (A device would swallow the
// record, /dev/zero would read as endless bytes.)
void TestScoreFile::notAFileRefused_data()
{
    QTest::addColumn<QString>("target");  // what score.dat links to; "fifo": a FIFO in its place
    QTest::addColumn<QString>("reason");  // in the append's and the read's message
    QTest::newRow("/dev/null") << "/dev/null"
                               << "это устройство, а не обычный файл";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "это устройство, а не обычный файл";
    QTest::newRow("/dev/full") << "/dev/full"
                               << "это устройство, а не обычный файл";
    QTest::newRow("fifo") << "fifo"
                          << "это не обычный файл";
}

// A FIFO is made in place, while a device is reached through a symbolic link, so the refusal has
// to come from what the link leads to. A device this system lacks skips its row.
void TestScoreFile::notAFileRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (target == "fifo")
        QVERIFY(::mkfifo(datPath(dir).toLocal8Bit().constData(), 0600) == 0);
    else if (!QFileInfo::exists(target))
        QSKIP("no such device here");
    else
        QVERIFY(QFile::link(target, datPath(dir)));

    const ScoreFileResult a = appendScore(dirOf(dir), "abc", 1);
    QVERIFY(!a.ok);
    // Both texts are passed to a single arg() call, which fills the places in one pass, so a
    // percent sign in the temporary path is not taken for another place.
    QCOMPARE(QString::fromStdString(a.error),
             QStringLiteral("Не удалось сохранить результат в файл «%1»: %2. Результат не сохранён.")
                 .arg(datPath(dir), reason));
    ScoreFileResult r;
    QVERIFY(readScores(dirOf(dir), &r).empty());
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.error),
             QStringLiteral("Не удалось прочитать файл «%1»: %2.").arg(datPath(dir), reason));
    // A FIFO without a reader refuses the opening itself (see fifoInPlaceOfFile).
    if (target != "fifo") {
        const ScoreFileResult c = clearScores(dirOf(dir));
        QVERIFY(!c.ok);
        QCOMPARE(QString::fromStdString(c.error),
                 QStringLiteral("Не удалось очистить файл «%1»: %2.").arg(datPath(dir), reason));
    }
}

// A missing file, a missing folder (the first one missing named) and a folder
// without access each say so.
void TestScoreFile::pathReasons_data()
{
    QTest::addColumn<QString>("path");  // below the temporary folder
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");  // %1: the temporary folder
    QTest::newRow("missing file") << "game.rec" << ENOENT << "файл не найден";
    QTest::newRow("missing folder") << "gone/game.rec" << ENOENT << "каталог «%1/gone» не найден";
    QTest::newRow("missing folders") << "gone/deeper/game.rec" << ENOENT << "каталог «%1/gone» не найден";
    // With the slash at the end, gone is itself the thing that is missing and not a folder on the
    // way to it, so the plain wording applies.
    QTest::newRow("trailing slash") << "gone/" << ENOENT << "файл не найден";
    QTest::newRow("no access to the file") << "exists" << EACCES << "нет доступа";
    // The folder is made with ordinary rights and the code EACCES is passed in by hand, so the row
    // works for root too. Unlike the row above, the file itself is not there, and the message
    // names the folder.
    QTest::newRow("no access to the folder") << "locked/score.dat" << EACCES << "нет доступа к каталогу «%1/locked»";
    QTest::newRow("other codes as before") << "exists" << EROFS << "файловая система доступна только для чтения";
}

void TestScoreFile::pathReasons()
{
    QFETCH(QString, path);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    writeAll(dir.filePath("exists"), "x");
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    const std::string full = (dir.path() + '/' + path).toStdString();
    // The error code comes from the table and not from a failed call, so the wording can be tested
    // without bringing about each error. The files made above matter too: the same code gives
    // different texts depending on what exists along the path.
    QCOMPARE(QString::fromStdString(texts::pathReason(full, error)), reason.arg(dir.path()));

    // Through the score file: a folder that is not there.
    if (path == "gone/deeper/game.rec") {
        // Only this row goes on to the real operations, which must pass on the same reason, naming
        // the first missing folder and not the deeper one.
        const std::string gone = (dir.path() + "/gone/deeper").toStdString();
        const QString expected = QStringLiteral("каталог «%1/gone» не найден").arg(dir.path());
        QVERIFY(QString::fromStdString(appendScore(gone, "abc", 1).error).contains(expected));
        QVERIFY(QString::fromStdString(clearScores(gone).error).contains(expected));
    }
}

// Write access is taken from the file and then from its folder, so an append can neither write the
// old file nor put a new one in its place.
void TestScoreFile::readOnlyDirectory()
{
    if (geteuid() == 0)
        QSKIP("running as root: permissions do not stop writes");
    QTemporaryDir dir;
    QVERIFY(appendScore(dirOf(dir), "abc", 1).ok);
    QFile::setPermissions(datPath(dir), QFileDevice::ReadOwner);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const ScoreFileResult a = appendScore(dirOf(dir), "abc", 2);
    const ScoreFileResult c = clearScores(dirOf(dir));
    // Access to the folder is given back before any check: a failed check returns at once, and
    // QTemporaryDir could not delete the file in a folder it may not write to.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!a.ok);
    QVERIFY(QString::fromStdString(a.error).contains(QStringLiteral("нет доступа")));
    QVERIFY(!c.ok);
    QVERIFY(QString::fromStdString(c.error).startsWith(QStringLiteral("Не удалось очистить файл «")));
    // This must come before the next change of permissions, which takes away the right to read the
    // file.
    QCOMPARE(readAll(datPath(dir)), QByteArray("abc\r\n 1 \r\n"));

    // Now the opposite case: the owner may write but not read, so reading has to report the
    // refusal and not pass the file off as empty.
    QFile::setPermissions(datPath(dir), QFileDevice::WriteOwner);
    ScoreFileResult r;
    QVERIFY(readScores(dirOf(dir), &r).empty());
    QVERIFY(!r.ok);
    QVERIFY(QString::fromStdString(r.error).contains(QStringLiteral("нет доступа")));
}

// A file size limit makes the write stop part-way (or not start at all): the
// file must be back at its old length afterwards.
void TestScoreFile::shortWriteIsRolledBack_data()
{
    QTest::addColumn<int>("headroom");
    QTest::newRow("part of the record fits") << 5;
    QTest::newRow("nothing fits") << 0;
}

// The old file has 100 bytes and the new record, "abc\r\n 42 \r\n", has 11. With a headroom of 5
// the limit is 105, so the write stops after 5 bytes and these must be cut off again; with 0 the
// first byte already fails.
void TestScoreFile::shortWriteIsRolledBack()
{
    QFETCH(int, headroom);
    QTemporaryDir dir;
    const QByteArray before = QByteArray("old\r\n 1 \r\n").repeated(10);
    writeAll(datPath(dir), before);

    struct rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    struct rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(before.size() + headroom);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write return an error that appendScore can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const ScoreFileResult a = appendScore(dirOf(dir), "abc", 42);
    // Only the soft limit was lowered, so it can be raised again without special rights. It holds
    // for every file the process writes, so it is lifted before the checks and their output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!a.ok);
    QVERIFY(QString::fromStdString(a.error).startsWith(QStringLiteral("Не удалось сохранить результат в файл «")));
    QCOMPARE(readAll(datPath(dir)), before);
}

// A file cut inside a record: the old records read as before, and the new
// record stands on its own.
void TestScoreFile::appendAfterBrokenEnd_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("after");  // the records read after appending Bob with 3
    QTest::newRow("whole records") << QByteArray("Ann\r\n 1 \r\n") << "Ann| 1 ;Bob| 3 ";
    QTest::newRow("empty file") << QByteArray() << "Bob| 3 ";
    QTest::newRow("score line without cr lf") << QByteArray("Ann\r\n 27") << "Ann| 27;Bob| 3 ";
    QTest::newRow("name line without score line") << QByteArray("Ann\r\n 1 \r\nZed\r\n") << "Ann| 1 ;Zed|;Bob| 3 ";
    QTest::newRow("name line without cr lf") << QByteArray("Ann\r\n 1 \r\nZed") << "Ann| 1 ;Zed|;Bob| 3 ";
    QTest::newRow("lone cr ends the last line") << QByteArray("Ann\r 1 \r") << "Ann| 1 ;Bob| 3 ";
    // The CR has already ended the name, so one more line end gives the empty score line:
    // "Zed\r\r\n" reads as the lines "Zed" and "".
    QTest::newRow("lone cr after a name") << QByteArray("Zed\r") << "Zed|;Bob| 3 ";
    // The LF belongs to the score text and the line is still open. Taken for a line end, it would
    // leave Bob's name glued to Ann's score.
    QTest::newRow("lone lf does not end a line") << QByteArray("Ann\r\n 1\n") << "Ann| 1\n;Bob| 3 ";
    QTest::newRow("cr cr lf: an empty score line") << QByteArray("Ann\r\r\n") << "Ann|;Bob| 3 ";
}

// The result is compared with the table and with what the parser made of the old bytes, so an
// append may add a record but not change how the earlier ones read.
void TestScoreFile::appendAfterBrokenEnd()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, after);
    QTemporaryDir dir;
    writeAll(datPath(dir), before);
    const QString oldRecords = describe(parseScores(before.toStdString()));
    QVERIFY(appendScore(dirOf(dir), "Bob", 3).ok);
    const QString records = describe(readScores(dirOf(dir)));
    QCOMPARE(records, after);
    // With no old records there is nothing to put a semicolon after, hence the separate case.
    QCOMPARE(records, oldRecords.isEmpty() ? QStringLiteral("Bob| 3 ") : oldRecords + ";Bob| 3 ");
    // A second append needs no more mending.
    const QByteArray once = readAll(datPath(dir));
    QVERIFY(appendScore(dirOf(dir), "Cy", 4).ok);
    // The first append left the file on a record boundary, so the second may add its own bytes and
    // nothing else.
    QCOMPARE(readAll(datPath(dir)), once + "Cy\r\n 4 \r\n");
}

// A huge score file (sparse: NUL bytes but for its start and its end) that
// ends inside a record or on a boundary. Whether the last line is a name line
// depends on the lines before it, also on a CR a gigabyte away at the start,
// never on what the last line looks like (a name may be a number).
void TestScoreFile::appendAfterBrokenEndOfHugeFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("headRecordLine");  // the file starts with "Ann\r\n": one line more
    QTest::addColumn<QByteArray>("end");       // the file's last bytes
    QTest::addColumn<QByteArray>("repair");    // what goes before the new record
    // Each ending is tried with and without the extra first line. That line moves all later ones
    // by one place, so the same last bytes are a score line in one case and a name line in the
    // other.
    struct Ending {
        const char *name;
        QByteArray end;
        QByteArray evenRepair;  // without the head line
        QByteArray oddRepair;   // with it
    };
    // Take " 12 " at the end: without the head line the NUL bytes are the name and " 12 " the
    // score, so nothing is missing. With it, Ann takes the NUL bytes as her score, " 12 " becomes
    // a name, and an empty score line must follow. In the last row the NUL line itself is last and
    // unended: a name needing two line ends, or Ann's score needing one.
    const Ending endings[] = {
        {"score line", "\r\n 12 \r\n", "", "\r\n"},
        {"numeric name", "\r\n42\r\n", "", "\r\n"},
        {"negative number", "\r\n-7 \r\n", "", "\r\n"},
        {"empty last line", "\r\n\r\n", "", "\r\n"},
        {"number and a lone cr", "\r\n 3\r", "", "\r\n"},
        {"plain name", "\r\nBob\r\n", "", "\r\n"},
        {"number without cr lf", "\r\n 9 ", "\r\n", "\r\n\r\n"},
        {"NUL bytes to the end", "", "\r\n\r\n", "\r\n"},
    };
    for (const qint64 size : {257ll << 20, 1ll << 30}) {
        for (const Ending &e : endings) {
            for (const bool head : {false, true}) {
                const QString row = QStringLiteral("%1 MiB, %2%3")
                                        .arg(size >> 20)
                                        .arg(QString::fromLatin1(e.name), head ? QStringLiteral(", head line") : "");
                QTest::newRow(qPrintable(row)) << size << head << e.end << (head ? e.oddRepair : e.evenRepair);
            }
        }
    }
}

// Builds the file, appends once, and checks the exact repair bytes between the old end and the new
// record.
void TestScoreFile::appendAfterBrokenEndOfHugeFile()
{
    QFETCH(qint64, size);
    QFETCH(bool, headRecordLine);
    QFETCH(QByteArray, end);
    QFETCH(QByteArray, repair);
    QTemporaryDir dir;
    {
        QFile f(datPath(dir));
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (headRecordLine)
            QCOMPARE(f.write("Ann\r\n"), 5);
        // Growing the file by resize() fills the gap with NUL bytes without writing them. It
        // doesn't move the write position, so the seek is needed to put the ending last.
        QVERIFY(f.resize(size - end.size()));
        QVERIFY(f.seek(size - end.size()));
        QCOMPARE(f.write(end), end.size());
    }
    QElapsedTimer clock;
    clock.start();
    const ScoreFileResult r = appendScore(dirOf(dir), "Bob", 3);
    QVERIFY2(r.ok, r.error.c_str());
    qDebug("append to a file of %lld bytes: %lld ms", size, clock.elapsed());
    QFile f(datPath(dir));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The 10 is the length of Bob's record: 3 for the name, 3 for " 3 " and two line ends of 2
    // bytes each.
    QCOMPARE(f.size(), size + repair.size() + 10);
    // Reading starts at the old end, so only the repair and the new record are loaded, not up to a
    // gigabyte before them.
    QVERIFY(f.seek(size));
    QCOMPARE(f.readAll(), repair + "Bob\r\n 3 \r\n");
}

// No score folder (no home directory): every operation says so and touches
// no file, not the current folder's score.dat either.
void TestScoreFile::noScoreFolder()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // An empty folder taken as a relative path would lead to the current folder. Making that the
    // temporary one puts a score.dat exactly where such a mistake would read, extend or empty it.
    QVERIFY(QDir::setCurrent(dir.path()));
    writeAll(datPath(dir), "Ann\r\n 1 \r\n");
    ScoreFileResult read;
    const ScoreTable table = loadScoreTable(std::string(), &read);
    const ScoreFileResult saved = appendScore(std::string(), "Bob", 2);
    const ScoreFileResult cleared = clearScores(std::string());
    // The old current folder is set again before the checks, so that a failed one can't leave the
    // process in a folder about to be deleted.
    QDir::setCurrent(before);
    QVERIFY(table.empty());
    for (const ScoreFileResult &r : {read, saved, cleared}) {
        QVERIFY(!r.ok);
        QVERIFY2(QString::fromStdString(r.error).contains(QString::fromStdString(texts::NoHome)), r.error.c_str());
        QVERIFY2(QString::fromStdString(r.error).contains(QString::fromStdString(texts::UserDataPlace)),
                 r.error.c_str());
    }
    QCOMPARE(readAll(datPath(dir)), QByteArray("Ann\r\n 1 \r\n"));
}

// Another program replaces score.dat (by rename, or removes it) while this one
// waits for the old file's lock: the operation starts again on the file now at
// the path, and the record is not lost with the old one.
void TestScoreFile::replacedWhileWaiting_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("removed");  // removed, not replaced
    QTest::newRow("append, renamed over") << "append" << false;
    QTest::newRow("append, removed") << "append" << true;
    QTest::newRow("clear, renamed over") << "clear" << false;
    QTest::newRow("load, renamed over") << "load" << false;
    QTest::newRow("load, removed") << "load" << true;
}

// One process plays both programs. A flock() lock belongs to the opening of the file and not to
// the process, so the lock held here also blocks the operation's own opening of score.dat.
void TestScoreFile::replacedWhileWaiting()
{
    QFETCH(QString, operation);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    writeAll(datPath(dir), "Old\r\n 1 \r\n");
    const int held = ::open(datPath(dir).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    int calls = 0;
    bool replaced = false;
    const LockWait wait = [&](long long) {
        // The first call comes while the operation waits on the old file. The path is changed
        // before the lock is let go; the other way round, the operation could get the lock with
        // the old file still in place, and nothing would be tested.
        if (calls++ == 0) {
            if (removed) {
                replaced = QFile::remove(datPath(dir));
            } else {
                QFile f(dir.filePath("score.new"));
                // flush() is needed before the rename because QFile buffers and the file is still
                // open here: the operation must find all 10 bytes as soon as the new file is at
                // the path.
                replaced = f.open(QIODevice::WriteOnly) && f.write("New\r\n 2 \r\n") == 10 && f.flush() &&
                           ::rename(dir.filePath("score.new").toLocal8Bit().constData(),
                                    datPath(dir).toLocal8Bit().constData()) == 0;
            }
            ::close(held);  // the other program is done with the old file
        }
        // The first 999 calls answer true and the thousandth false, so the wait is not told to go
        // on without end.
        return calls < 1000;
    };
    if (operation == "append") {
        QVERIFY(appendScore(dirOf(dir), "Bob", 3, wait).ok);
        // After a removal the append has to create the file afresh, so Old must not come back;
        // after a replacement Bob goes behind the record of the new file.
        QCOMPARE(readAll(datPath(dir)),
                 removed ? QByteArray("Bob\r\n 3 \r\n") : QByteArray("New\r\n 2 \r\nBob\r\n 3 \r\n"));
    } else if (operation == "clear") {
        QVERIFY(clearScores(dirOf(dir), wait).ok);
        QCOMPARE(readAll(datPath(dir)), QByteArray());
    } else {
        ScoreFileResult r;
        const ScoreTable table = loadScoreTable(dirOf(dir), &r, wait);
        QVERIFY(r.ok);
        // A file removed during the wait counts as a missing one: an empty table and still a
        // success.
        QCOMPARE(describe(table.records()), removed ? QString() : QStringLiteral("New| 2 "));
    }
    // Without a call to wait the operation never met the lock, and the checks above would prove
    // nothing about waiting.
    QVERIFY(calls >= 1);
    // The lambda returns bool, so QVERIFY, which returns without a value, can't stand inside it;
    // the outcome is carried out in this variable.
    QVERIFY(replaced);
}

// A FIFO as score.dat: every operation returns at once with a Russian reason.
void TestScoreFile::fifoInPlaceOfFile()
{
    QTemporaryDir dir;
    QVERIFY(::mkfifo(datPath(dir).toLocal8Bit().constData(), 0600) == 0);
    QElapsedTimer timer;
    timer.start();
    const ScoreFileResult a = appendScore(dirOf(dir), "abc", 1);
    const ScoreFileResult c = clearScores(dirOf(dir));
    ScoreFileResult r;
    QVERIFY(readScores(dirOf(dir), &r).empty());
    QVERIFY(timer.elapsed() < 2000);
    for (const ScoreFileResult &result : {a, c, r}) {
        QVERIFY(!result.ok);
        // Only the text after the closing quote is searched, since the path before it has Latin
        // letters of its own. Three Latin letters in a row there would mean that a system message
        // got through untranslated.
        const QString text = QString::fromStdString(result.error).section(QStringLiteral("»"), 1);
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))), qPrintable(text));
    }
    QVERIFY2(QString::fromStdString(a.error).contains(QStringLiteral("это не обычный файл")), a.error.c_str());
    QVERIFY2(QString::fromStdString(c.error).contains(QStringLiteral("канал или устройство, которое никто не читает")),
             c.error.c_str());
    // Codes with no text of their own still read as Russian.
    QCOMPARE(QString::fromStdString(texts::systemReason(12345)), QStringLiteral("системная ошибка с кодом 12345"));
}

// Blanks and tabs around the number and a sign before it are accepted, and numbers outside the
// 16-bit range are moved to its nearest end. Anything else gives INT_MIN, which lies below -32768
// and so can't be mistaken for a real score.
void TestScoreFile::scoreValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("as written") << " 42 " << 42;
    QTest::newRow("zero") << " 0 " << 0;
    QTest::newRow("negative") << "-5 " << -5;
    QTest::newRow("no blanks") << "17" << 17;
    QTest::newRow("plus sign, leading zeros, tabs") << "\t+007 " << 7;
    QTest::newRow("high limit") << " 32767 " << 32767;
    QTest::newRow("low limit") << "-32768 " << -32768;
    QTest::newRow("above range") << " 32768 " << 32767;
    QTest::newRow("below range") << "-32769" << -32768;
    // Thirty digits fit no built-in integer type, so the clamping must also work where a plain
    // conversion would overflow.
    QTest::newRow("far out of range") << "123456789012345678901234567890" << 32767;
    QTest::newRow("empty") << "" << INT_MIN;
    QTest::newRow("blanks only") << "   " << INT_MIN;
    QTest::newRow("sign only") << " - " << INT_MIN;
    QTest::newRow("letters") << "abc" << INT_MIN;
    QTest::newRow("digits and letters") << " 12a " << INT_MIN;
    QTest::newRow("inner blank") << " 1 2 " << INT_MIN;
    QTest::newRow("decimal point") << "1.5" << INT_MIN;
}

void TestScoreFile::scoreValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // The namespace has to be written out: inside the class the plain name means this test slot,
    // which hides the function.
    QCOMPARE(dotrun::scoreValue(text.toStdString()), value);
}

void TestScoreFile::sortOrder_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("sorted");

    // Scores rise from first to last, and the exact exchanges matter. A is compared with B (equal,
    // no swap), then with C (2 > 1, swap), giving C, B, A; B and A are equal and stay. A stable
    // sort would give C, A, B and fail.
    QTest::newRow("equal scores do not keep file order") << "A| 2 ;B| 2 ;C| 1 "
                                                         << "C| 1 ;B| 2 ;A| 2 ";
    QTest::newRow("numeric, not textual") << "a| 10 ;b| 9 "
                                          << "b| 9 ;a| 10 ";
    QTest::newRow("texts kept with blanks") << "x| 40 ;y| 5 ;z| 17 "
                                            << "y| 5 ;z| 17 ;x| 40 ";
    // Texts that are no number rank below even -32768, so m ends up after e and w although its
    // score is the lowest possible one.
    QTest::newRow("non-numbers rank lowest") << "n| 3 ;e|;w|abc;m|-32768 "
                                             << "e|;w|abc;m|-32768 ;n| 3 ";
    // big counts as 32767 and low as -32768, so each ties with its neighbour, while the texts
    // themselves stay as they were.
    QTest::newRow("out of range clamps, ties stay unswapped") << "big| 99999 ;max| 32767 ;low|-40000;min|-32768 "
                                                              << "low|-40000;min|-32768 ;big| 99999 ;max| 32767 ";
    QTest::newRow("single record") << "only|junk"
                                   << "only|junk";
}

void TestScoreFile::sortOrder()
{
    QFETCH(QString, input);
    QFETCH(QString, sorted);
    Records records;
    for (const QString &part : input.split(';')) {
        // An empty score still gives two fields, since split() keeps empty parts: "e|" becomes "e"
        // and "".
        const QStringList fields = part.split('|');
        records.push_back({fields[0].toStdString(), fields[1].toStdString()});
    }
    sortScores(records);
    QCOMPARE(describe(records), sorted);
}

// Sorts 400 records with sortScores and with a plain double loop that converts both texts at each
// comparison. Ten texts for so many records make plenty of ties, and the names are running
// numbers, so a different order among equal scores shows up.
void TestScoreFile::sortMatchesConvertingAtEveryComparison()
{
    const char *texts[] = {" 1 ", " 2 ", " 3 ", "-1 ", " 0 ", "", "x", " 40000 ", " 32767 ", " 01 "};
    // The fixed seed makes each run test the same records, so a failure can be repeated.
    QRandomGenerator rng(1234);
    Records records;
    for (int k = 0; k < 400; ++k)
        records.push_back({std::to_string(k), texts[rng.bounded(int(std::size(texts)))]});

    Records expected = records;
    const std::size_t n = expected.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (dotrun::scoreValue(expected[i].score) > dotrun::scoreValue(expected[j].score))
                std::swap(expected[i], expected[j]);

    sortScores(records);
    QCOMPARE(describe(records), describe(expected));
}

// The block-wise exchange sort against the exchange sort written out, on
// lengths around the block size, runs of equal values and descending runs
// (where almost every comparison swaps).
void TestScoreFile::exchangeSortMatchesLiteral_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("range");  // values drawn from 0..range-1; 0: descending with ties
    QTest::newRow("empty") << 0 << 5;
    QTest::newRow("one") << 1 << 5;
    QTest::newRow("below a block") << 31 << 3;
    QTest::newRow("block and one") << 33 << 4;
    QTest::newRow("few values") << 1000 << 3;
    QTest::newRow("many values") << 2049 << 100000;
    // With range 0 the values come from (count - k) / 3: 500 once, then 499 three times, 498 three
    // times and so on down to 0.
    QTest::newRow("descending with ties") << 1500 << 0;
    // 65537 values shifted by 32768 cover -32768..32768, one more than there are scores; the extra
    // one, 32768, stands for a text that is no number.
    QTest::newRow("all scores and no number") << 3000 << 65537;
    QTest::newRow("values past the score range") << 500 << 70000;
}

void TestScoreFile::exchangeSortMatchesLiteral()
{
    QFETCH(int, count);
    QFETCH(int, range);
    // The seed depends on the row's numbers, so the rows draw different values but each row draws
    // the same ones on every run.
    QRandomGenerator rng(count * 7 + range);
    std::vector<int> values;
    for (int k = 0; k < count; ++k) {
        // The values drawn are shifted to lie around zero, so that negative ones take part: a
        // range of 5 gives -2..2.
        const int v = range == 0 ? (count - k) / 3 : rng.bounded(range) - range / 2;
        values.push_back(v == 32768 ? kUnrankedScore : v);  // the rank below every number
    }

    std::vector<int> v = values;
    // Starts as 0, 1, 2 and so on, and is swapped along with the values, so in the end entry k is
    // the original index of the value ranked k-th. That is the form in which exchangeSortOrder
    // gives its result.
    std::vector<std::size_t> expected(v.size());
    for (std::size_t k = 0; k < v.size(); ++k)
        expected[k] = k;
    // Written as i + 1 < size because the empty row has size 0, where size - 1 would wrap round to
    // a huge unsigned number.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (v[i] > v[j]) {
                std::swap(v[i], v[j]);
                std::swap(expected[i], expected[j]);
            }
    // The default and both explicit lane settings must give the very same permutation, ties
    // included; an order that is merely sorted is not enough.
    QVERIFY(exchangeSortOrder(values) == expected);
    QVERIFY(exchangeSortOrder(values, SortLanes::Four) == expected);
    QVERIFY(exchangeSortOrder(values, SortLanes::One) == expected);
}

// Runs the tests with a core application and no GUI, so no display is needed. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScoreFile)
#include "tst_scorefile.moc"

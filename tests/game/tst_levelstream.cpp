// The level file read as a stream: the same result whatever the pieces,
// bounded memory and time on huge files, an empty file as a fault, and no
// hang on a FIFO.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GameTexts.h"
#include "LevelFile.h"

using namespace dotrun;

// Checks that a level gives one result whether it is parsed in one call, fed to a reader in pieces
// or read from disk. Test texts go through readLevel, LevelReader and readLevelFile, and the
// outcomes are compared both as a printed result and as board cells. Boards start from a known
// pattern where untouched cells matter. The remaining cases cover fault messages, a sparse file
// read in a memory-limited child process, and a pipe with no writer.
Q_DECLARE_METATYPE(dotrun::LevelFault)

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro under AddressSanitizer; Clang answers through __has_feature. That query
// sits in a nested #if because a preprocessor without __has_feature could not parse it in a
// combined condition.
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// Gives neighbouring cells different values, such as 203 at column 3 of row 2, so a cell the
// reader wrongly clears, shifts or overwrites shows up in a comparison.
Board patterned()
{
    Board b;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            b(x, y) = static_cast<i16>(y * 100 + x);
    return b;
}

// Flattens the whole result into one string, so a single QCOMPARE covers its fields and a failure
// prints both sides in full.
QString describe(const LevelResult &r)
{
    return QStringLiteral("fault %1 line %2 field [%3] noBar %4 cells %5")
        .arg(int(r.fault))
        .arg(r.line)
        .arg(QString::fromStdString(r.field))
        .arg(r.noBar)
        .arg(r.cells);
}

// A short write counts as failure. The file is closed when f goes out of scope, so the bytes are
// flushed before a test opens the path for reading.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestLevelStream : public QObject {
    Q_OBJECT
private slots:
    // Texts where a piece boundary could fall at a place that matters: a "|"
    // as the last character, CR and LF split, a long field.
    void piecesGiveTheWholeTextsResult_data()
    {
        QTest::addColumn<QByteArray>("text");
        // 202 bytes, so even the largest piece size, 64, splits this field several times.
        const QByteArray longBlanks = QByteArray(100, ' ') + "7" + QByteArray(100, ' ') + "|";
        QTest::newRow("cells") << QByteArray("1|2|3|\r\n4|5|");
        QTest::newRow("bar as last character") << QByteArray("1||\r\n2|");
        QTest::newRow("empty field") << QByteArray("1||2|");
        QTest::newRow("lone bar line") << QByteArray("|\r\n|\n|\r3|");
        QTest::newRow("single char after last bar") << QByteArray("1|2\r\n3|45");
        QTest::newRow("cr then lf") << QByteArray("1|\r\r\n2|\n\r3|");
        QTest::newRow("no bar at all") << QByteArray("5|\r\n12");
        QTest::newRow("long blanks around a number") << longBlanks;
        QTest::newRow("long junk field") << QByteArray(200, 'x') + "|";
        // The count-and-fill constructor keeps the NUL bytes; a plain C string would end at the
        // first.
        QTest::newRow("long junk without a bar") << QByteArray("1|") + QByteArray(200, '\0');
        QTest::newRow("long leading zeros") << QByteArray(300, '0') + "12|";
        QTest::newRow("long blanks only") << QByteArray("1|") + QByteArray(150, '\t') + "|";
        QTest::newRow("long fraction") << QByteArray("2.5") + QByteArray(200, '0') + "1|";
        QTest::newRow("a cell on line 19") << QByteArray("\r\n").repeated(18) + "4|";
        QTest::newRow("23 cells") << QByteArray("1|").repeated(23);
    }
    void piecesGiveTheWholeTextsResult()
    {
        QFETCH(QByteArray, text);
        // The explicit size keeps embedded NULs in the view. It only borrows the bytes, so text
        // must outlive it.
        const std::string_view whole(text.constData(), static_cast<std::size_t>(text.size()));
        Board expectedBoard = patterned();
        const LevelResult expected = readLevel(whole, expectedBoard);

        // Size 1 cuts at every position; 2 and 3 shift the cuts. For "1|\r\r\n2|", size 2 gives
        // "1|", "\r\r", "\n2", "|", parting the second CR from its LF.
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
            Board b = patterned();
            LevelReader reader(b);
            for (std::size_t p = 0; p < whole.size(); p += piece)
                reader.feed(whole.substr(p, piece));
            const LevelResult got = reader.finish();
            QCOMPARE(describe(got), describe(expected));
            // Checked for faulty texts too: cells stored before the fault must be the same for
            // each piece size.
            QVERIFY2(b.cells() == expectedBoard.cells(), qPrintable(QStringLiteral("piece %1").arg(piece)));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("map.dat"));
        QVERIFY(writeFile(path, text));
        Board b = patterned();
        const LevelResult fromFile = readLevelFile(path.toStdString(), b);
        QCOMPARE(describe(fromFile), describe(expected));
        QVERIFY(b.cells() == expectedBoard.cells());
    }

    void emptyFileIsAFault_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("no bytes") << QByteArray() << true;
        QTest::newRow("line ends only") << QByteArray("\r\n\r\n\n\r") << true;
        // A line of one character yields no cell and no fault of its own, even "7" without a bar,
        // so the file as a whole counts as empty.
        QTest::newRow("single characters only") << QByteArray("7\r\n|\r\n") << true;
        QTest::newRow("one cell") << QByteArray("\r\n5|") << false;
        QTest::newRow("a few rows") << QByteArray("1|2|\r\n3|\r\n") << false;
    }
    void emptyFileIsAFault()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, empty);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("map.dat"));
        QVERIFY(writeFile(path, text));
        Board b = patterned();
        const LevelResult r = readLevelFile(path.toStdString(), b);
        if (!empty) {
            QVERIFY2(r.ok(), qPrintable(describe(r)));
            return;
        }
        QCOMPARE(r.fault, LevelFault::Empty);
        // An empty file must leave the caller's board as it was.
        QVERIFY(b.cells() == patterned().cells());
        QCOMPARE(QString::fromStdString(texts::levelFaultMessage(r, "/games/map.dat")),
                 QStringLiteral("Файл уровня «/games/map.dat» пуст: в нём нет ни одной клетки."));
    }

    void messageSaysWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QString at = QStringLiteral("Файл уровня «m», строка 2: ");
        QTest::newRow("no bar in the line")
            << QByteArray("1|\r\n12")
            << at + "в строке нет ни одного знака «|»: каждая клетка — число, за которым стоит «|».";
        QTest::newRow("characters after the last bar")
            << QByteArray("1|\r\n3|12") << at + "после последнего «|» стоят лишние знаки.";
        // The leading blanks must not use up the kept part of the field, or the message would show
        // no "z" at all.
        QTest::newRow("huge field cut short")
            << QByteArray("1|\r\n") + QByteArray(1000, ' ') + QByteArray(1000, 'z') + QByteArray(1000, ' ') + "|"
            << at + "«zzzzzzzzzzzzzzzzzzzz…» — не число.";
    }
    void messageSaysWhatIsWrong()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        Board b;
        const LevelResult r = readLevel(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), b);
        QCOMPARE(QString::fromStdString(texts::levelFaultMessage(r, "m")), message);
        QVERIFY(r.field.size() <= LevelReader::KeptField);
    }

    // A sparse file of some gigabytes: a good level followed by NUL bytes.
    // Read in a child process whose address space is limited to far less
    // than the file, so reading it whole would fail there.
    void hugeFileInBoundedMemory()
    {
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("map.dat")).toLocal8Bit();
        const QByteArray rows = QByteArray("0|").repeated(21) + "\r\n";
        QVERIFY(writeFile(QString::fromLocal8Bit(path), rows.repeated(18)));
        // Opened without O_TRUNC, so the 18 good rows stay at the front.
        const int fd = ::open(path.constData(), O_WRONLY);
        QVERIFY(fd >= 0);
        // The shift is done in off_t because 3 GiB does not fit a 32-bit int.
        const off_t size = off_t{3} << 30;
        const bool grown = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!grown)
            QSKIP("the file system cannot hold a sparse file of 3 GB");

        QElapsedTimer timer;
        timer.start();
        // A child takes the memory limit, so the test process itself stays unrestricted. It leaves
        // through _exit, which skips destructors, so its copy of dir cannot delete the file the
        // parent still owns.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // AddressSanitizer reserves a huge range of address space for its shadow memory, so
            // the limit would break the child under it.
            if (!Sanitized) {
                struct rlimit limit {};
                ::getrlimit(RLIMIT_AS, &limit);
                limit.rlim_cur = rlim_t{1} << 30;  // far below the file's 3 GB
                ::setrlimit(RLIMIT_AS, &limit);
            }
            // Exit codes tell the parent what happened: 0 for the expected fault after 18 * 21 =
            // 378 cells, 2 for another result, 3 for an exception such as a failed allocation.
            int status = 1;
            try {
                Board b;
                const LevelResult r = readLevelFile(path.toStdString(), b);
                // Row 19 is one line of NUL bytes without a "|".
                status = r.fault == LevelFault::NoSeparator && r.line == 19 && r.noBar && r.cells == 18 * 21 ? 0 : 2;
            } catch (...) {
                status = 3;
            }
            ::_exit(status);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        qInfo("3 GB sparse level file: %lld ms", static_cast<long long>(timer.elapsed()));
        // WEXITSTATUS has a meaning only if the child exited normally rather than by a signal.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(timer.elapsed() < 30000, "reading took too long");
    }

    void fifoDoesNotHang()
    {
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("map.dat")).toLocal8Bit();
        // Nothing opens the write end, so an ordinary blocking open for reading would wait
        // forever.
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        Board b;
        QCOMPARE(readLevelFile(path.toStdString(), b).fault, LevelFault::Missing);
    }
};

QTEST_GUILESS_MAIN(TestLevelStream)
#include "tst_levelstream.moc"

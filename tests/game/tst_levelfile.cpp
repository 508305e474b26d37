// The level file reader: how lines become cells, where it stops, and what the
// user is told.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "GameRig.h"
#include "GameTexts.h"
#include "LevelFile.h"

using namespace dotrun;
using namespace dotrun::test;

// Column types of a data table must be known to Qt's metatype system; the addColumn and QFETCH
// calls for LevelFault rest on this.
Q_DECLARE_METATYPE(dotrun::LevelFault)

namespace {

// No table row expects 99 in a cell, so a stray write shows up as a difference. A new row that
// stores 99 would weaken that check.
constexpr i16 Untouched = 99;  // every cell holds this before the read

// "c,r=v c,r=v ..." lists the cells the read must have set; all others keep Untouched.
void verifyCells(const Board &b, const QString &expected)
{
    Board want;
    want.fill(Untouched);
    // SkipEmptyParts makes an empty list yield no items, so the whole board must then be
    // untouched. Without it the split would give one empty item, and kv[1] below would be out of
    // range.
    for (const QString &item : expected.split(' ', Qt::SkipEmptyParts)) {
        const QStringList kv = item.split('=');
        const QStringList cr = kv[0].split(',');
        // Column first, then row: "1,0=2" splits into "1,0" and "2", and sets want(1, 0) to 2.
        want(cr[0].toInt(), cr[1].toInt()) = static_cast<i16>(kv[1].toInt());
    }
    // The whole board is compared, not just the listed cells. QFAIL returns from this helper only,
    // not from the test that called it, so callers put the call last.
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            if (b(x, y) != want(x, y))
                QFAIL(
                    qPrintable(QString("cell (%1, %2) is %3, expected %4").arg(x).arg(y).arg(b(x, y)).arg(want(x, y))));
}

std::string lines(int count, const std::string &line)
{
    std::string t;
    for (int k = 0; k < count; ++k)
        t += line + "\r\n";
    return t;
}

}  // namespace

// The reader is driven at three levels: text in memory through readLevel, a real file through
// readLevelFile, and the result turned into a user message by levelFaultMessage. Each data table
// is paired with the slot of the same name without "_data", and the columns must be fetched under
// the same names and types.
class TestLevelFile : public QObject {
    Q_OBJECT

private slots:
    // The fraction may follow "." or the system's decimal separator.
    void decimalSeparator_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        // -1000 is a marker, not a cell value, so no row here can expect a real -1000.
        QTest::addColumn<int>("value");  // -1000: the field is not a number
        QTest::newRow("comma system, comma") << ","
                                             << "2,5|" << 2;
        // 3.5 goes up to 4 while 2.5 above goes down to 2: ties go to the even neighbour, so the
        // pair tells this apart from plain rounding up or cutting off.
        QTest::newRow("comma system, comma rounds to even") << ","
                                                            << "3,5|" << 4;
        QTest::newRow("comma system, point still read") << ","
                                                        << " 2.5 |" << 2;
        QTest::newRow("comma system, two separators") << ","
                                                      << "2,5,1|" << -1000;
        QTest::newRow("point system, comma is no number") << "."
                                                          << "2,5|" << -1000;
    }
    void decimalSeparator()
    {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(int, value);
        Board b;
        // The board is not filled first, which is fine because its cell is looked at only after a
        // successful read.
        const LevelResult r = readLevel(text.toStdString(), b, separator.at(0).toLatin1());
        if (value == -1000) {
            QCOMPARE(r.fault, LevelFault::NotANumber);
        } else {
            QVERIFY(r.ok());
            QCOMPARE(int(b(0, 0)), value);
        }
    }

    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<LevelFault>("fault");
        QTest::addColumn<int>("line");

        using F = LevelFault;
        QTest::newRow("three cells") << QByteArray("1|2|3|") << "0,0=1 1,0=2 2,0=3" << F::None << 0;
        // One leftover character is dropped silently, so "1|2|3" gives two cells. Two or more are
        // a NoSeparator fault, as the row with "1|2|34" shows.
        QTest::newRow("single char after last bar is never read")
            << QByteArray("1|2|3") << "0,0=1 1,0=2" << F::None << 0;
        // The line still counts as a row although it sets no cell: the 5 lands in row 1, not row
        // 0.
        QTest::newRow("lone digit sets nothing") << QByteArray("7\r\n5|") << "0,1=5" << F::None << 0;
        QTest::newRow("lone bar sets nothing") << QByteArray("|\r\n5|") << "0,1=5" << F::None << 0;
        QTest::newRow("empty lines count as rows") << QByteArray("\r\n\r\n4|") << "0,2=4" << F::None << 0;
        QTest::newRow("final CR LF gives no extra row") << QByteArray("1|\r\n2|\r\n") << "0,0=1 0,1=2" << F::None << 0;
        QTest::newRow("lone LF and lone CR end lines")
            << QByteArray("1|\n2|\r3|\r\n4|") << "0,0=1 0,1=2 0,2=3 0,3=4" << F::None << 0;
        QTest::newRow("blanks, signs, negative")
            << QByteArray(" 11 |\t-3\t|+16|-0|") << "0,0=11 1,0=-3 2,0=16 3,0=0" << F::None << 0;
        QTest::newRow("fractions round half to even")
            << QByteArray("2.5|3.5|-0.5|2.51|-2.5|0.49|") << "0,0=2 1,0=4 2,0=0 3,0=3 4,0=-2 5,0=0" << F::None << 0;
        // The range applies to the rounded value: 32767.4 becomes 32767 and -32768.5 ties to the
        // even -32768, so both fit. 32767.5 further down ties to 32768 and is rejected.
        QTest::newRow("range ends") << QByteArray("-32768|32767|32767.4|-32768.5|")
                                    << "0,0=-32768 1,0=32767 2,0=32767 3,0=-32768" << F::None << 0;
        QTest::newRow("22 cells fill the row")
            << QByteArray(lines(1, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|").c_str())
            << "0,0=1 1,0=2 2,0=3 3,0=4 4,0=5 5,0=6 6,0=7 7,0=8 8,0=9 9,0=10 10,0=11 11,0=12 12,0=13 "
               "13,0=14 14,0=15 15,0=16 16,0=17 17,0=18 18,0=19 19,0=20 20,0=21 21,0=22"
            << F::None << 0;
        QTest::newRow("lines after the 18th without cells are harmless")
            << QByteArray((lines(17, "") + "5|\r\n\r\n7\r\n|\r\n").c_str()) << "0,17=5" << F::None << 0;

        // Faults stop the read; the cells before them stay.
        QTest::newRow("empty field: two bars") << QByteArray("1|\r\n2||3|") << "0,0=1 0,1=2" << F::EmptyField << 2;
        // A leading bar is a fault only when more follows; the lone bar above is accepted.
        QTest::newRow("empty field: leading bar") << QByteArray("1|\r\n|3|") << "0,0=1" << F::EmptyField << 2;
        QTest::newRow("not a number") << QByteArray("1|abc|2|") << "0,0=1" << F::NotANumber << 1;
        // A field of blanks is reported as NotANumber, not EmptyField, which is kept for fields
        // with no characters at all.
        QTest::newRow("blanks only") << QByteArray("1|  |") << "0,0=1" << F::NotANumber << 1;
        QTest::newRow("exponent is not a number") << QByteArray("1e2|") << "" << F::NotANumber << 1;
        QTest::newRow("comma is not the separator") << QByteArray("2,5|") << "" << F::NotANumber << 1;
        QTest::newRow("sign alone") << QByteArray("-|") << "" << F::NotANumber << 1;
        QTest::newRow("out of range high") << QByteArray("\r\n3|40000|") << "0,1=3" << F::OutOfRange << 2;
        QTest::newRow("rounds out of range") << QByteArray("32767.5|") << "" << F::OutOfRange << 1;
        QTest::newRow("out of range low") << QByteArray("-32769|") << "" << F::OutOfRange << 1;
        // Five thousand nines must still count as a number that is too large, not as unreadable
        // text.
        QTest::newRow("huge digit string")
            << QByteArray(("1|" + std::string(5000, '9') + "|").c_str()) << "0,0=1" << F::OutOfRange << 1;
        QTest::newRow("two chars after last bar") << QByteArray("1|2|34") << "0,0=1 1,0=2" << F::NoSeparator << 1;
        QTest::newRow("no bar at all") << QByteArray("5|\r\n12") << "0,0=5" << F::NoSeparator << 2;
        // Twenty-two ones fill the row and the 9 is the 23rd cell. It must not wrap into the next
        // row, which verifyCells would notice at (0, 1).
        QTest::newRow("23 cells")
            << QByteArray(lines(1, std::string("1|") + "1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|9|").c_str())
            << "0,0=1 1,0=1 2,0=1 3,0=1 4,0=1 5,0=1 6,0=1 7,0=1 8,0=1 9,0=1 10,0=1 11,0=1 12,0=1 13,0=1 "
               "14,0=1 15,0=1 16,0=1 17,0=1 18,0=1 19,0=1 20,0=1 21,0=1"
            << F::TooManyCells << 1;
        QTest::newRow("a cell on line 19") << QByteArray((lines(18, "") + "4|").c_str()) << "" << F::TooManyRows << 19;
    }
    void readsLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, cells);
        QFETCH(LevelFault, fault);
        QFETCH(int, line);

        Board b;
        b.fill(Untouched);
        // The length is passed along, so the text does not end at a NUL byte.
        const LevelResult r = readLevel(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), b);
        QCOMPARE(r.fault, fault);
        QCOMPARE(r.line, line);
        verifyCells(b, cells);
    }

    void survivesHugeAndBinaryInput()
    {
        Board b;
        b.fill(Untouched);

        // A one-megabyte line of cells stops at the 23rd cell.
        std::string longLine;
        while (longLine.size() < (1u << 20))
            longLine += "1|";
        QCOMPARE(readLevel(longLine, b).fault, LevelFault::TooManyCells);

        // A one-megabyte line without a bar.
        QCOMPARE(readLevel(std::string(1u << 20, 'x'), b).fault, LevelFault::NoSeparator);

        // Binary junk with NUL bytes and high bytes.
        std::string junk;
        // 131 is odd, so every 256 consecutive values of k produce each byte value once, starting
        // 7, 138; the 4096 bytes hold sixteen such rounds, line ends and bars included.
        for (int k = 0; k < 4096; ++k)
            junk += static_cast<char>((k * 131 + 7) & 0xFF);
        const LevelResult r = readLevel(junk, b);
        QVERIFY(!r.ok());
        const std::string msg = texts::levelFaultMessage(r, "/x/map.dat");
        const QByteArray bytes(msg.data(), static_cast<qsizetype>(msg.size()));
        // Decoding replaces malformed sequences with U+FFFD, so the bytes survive the round trip
        // only if the message, including any quoted junk, was valid.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);  // well-formed UTF-8
    }

    void readsFiles()
    {
        QTemporaryDir dir;
        Board b;
        b.fill(Untouched);

        // The path is only a name at this point; the same path is written further down, so the
        // missing-file check has to come first.
        const std::string missing = (dir.path() + "/map.dat").toStdString();
        QCOMPARE(readLevelFile(missing, b).fault, LevelFault::Missing);
        QCOMPARE(readLevelFile(dir.path().toStdString(), b).fault, LevelFault::Missing);  // a directory

        QFile f(QString::fromStdString(missing));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is opened without the Text flag, so the CR LF pairs reach the disk unchanged.
        f.write("1|2|\r\n\r\n3|");
        f.close();
        QVERIFY(readLevelFile(missing, b).ok());
        // The board was filled once, before the two failed reads, so this also proves that they
        // wrote nothing.
        verifyCells(b, "0,0=1 1,0=2 0,2=3");
    }

    void faultMessages_data()
    {
        QTest::addColumn<LevelFault>("fault");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");

        using F = LevelFault;
        const QString at = "Файл уровня «/games/map.dat», строка 5: ";
        // With no line to point at, line is 0 and the message leaves the line number out.
        QTest::newRow("missing") << F::Missing << 0 << ""
                                 << "Файл уровня «/games/map.dat» не найден или не читается.";
        QTest::newRow("empty") << F::EmptyField << 5 << ""
                               << at + "пустое поле (два знака «|» подряд или «|» в начале строки).";
        QTest::newRow("nan") << F::NotANumber << 5 << " abc " << at + "«abc» — не число.";
        // The quoted field is cut after 20 characters, a to t, and an ellipsis marks the cut.
        QTest::newRow("nan cut short") << F::NotANumber << 5 << "abcdefghijklmnopqrstuvwxyz"
                                       << at + "«abcdefghijklmnopqrst…» — не число.";
        // The tab and the \x01 each become one question mark, so control characters never reach
        // the message.
        QTest::newRow("nan control chars") << F::NotANumber << 5 << "a\tb\x01" << at + "«a?b?» — не число.";
        QTest::newRow("range") << F::OutOfRange << 5 << "40000"
                               << at + "число «40000» вне диапазона от -32768 до 32767.";
        QTest::newRow("separator") << F::NoSeparator << 5 << "12" << at + "после последнего «|» стоят лишние знаки.";
        QTest::newRow("cells") << F::TooManyCells << 5 << "1" << at + "в строке больше 22 клеток.";
        QTest::newRow("rows") << F::TooManyRows << 5 << "1" << at + "лишняя строка: на поле только 18 строк.";
    }
    void faultMessages()
    {
        QFETCH(LevelFault, fault);
        QFETCH(int, line);
        QFETCH(QString, field);
        QFETCH(QString, message);
        const LevelResult r{fault, line, field.toStdString()};
        QCOMPARE(QString::fromStdString(texts::levelFaultMessage(r, "/games/map.dat")), message);
    }
};

QTEST_GUILESS_MAIN(TestLevelFile)
#include "tst_levelfile.moc"

// Reading recordings: broken files get a message naming the line and the
// fault, and generator values survive the trip through their text.
#include <QtTest>

#include "Playback.h"
#include "Script.h"

using namespace dotrun;

class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void brokenRecordings_data();
    void brokenRecordings();
    void soundRecordingLoads();
    void randomTextReadsBack();
};

namespace {
const QByteArray Head = QByteArray(script::RecordingMagic) + "\n";
}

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
    QTest::newRow("unknown command") << Head + "name Ann\nat 10\njump 3\n"
                                     << "строка 4 («jump 3»): неизвестная команда";
    QTest::newRow("replay-only command") << Head + "name Ann\nwait 100\n"
                                         << "строка 3 («wait 100»): такой команды";
    QTest::newRow("cut off mid-line") << Head + "name Ann\nat 100\nfir"
                                      << "строка 4 («fir»): строка оборвана";
    QTest::newRow("value out of range") << Head + "rand 0.25 1.5\nname Ann\n"
                                        << "строка 2 («rand 0.25 1.5»): значение «1.5»";
    QTest::newRow("value rounding to 1") << Head + "rand 0.99999999\nname Ann\n"
                                         << "значение «0.99999999»";
    QTest::newRow("not a number") << Head + "rand 0.2x\nname Ann\n"
                                  << "«0.2x» — не число";
    QTest::newRow("no such timer") << Head + "name Ann\nat 5\nfire 4\n"
                                   << "строка 4 («fire 4»): таймера «4» нет";
    QTest::newRow("clock goes back") << Head + "name Ann\nat 500\nat 499\n"
                                     << "строка 4 («at 499»): время в записи идёт назад";
    QTest::newRow("bad time") << Head + "name Ann\nat -3\n"
                              << "целое число миллисекунд";
    QTest::newRow("key the board ignores") << Head + "name Ann\nboard 65\n"
                                           << "клавиши «65» на поле игры не бывает";
    QTest::newRow("no such button") << Head + "name Ann\nclick Command9\n"
                                    << "кнопки «Command9» нет";
    QTest::newRow("argument too many") << Head + "name Ann\nbox now\n"
                                       << "у этой команды не бывает параметров";
    QTest::newRow("close without box") << Head + "name Ann\nclose\n"
                                       << "строка 3 («close»): close без открытого";
    QTest::newRow("event before the name") << Head + "at 5\nfire 1\nname Ann\n"
                                           << "строка 3 («fire 1»): до имени";
    QTest::newRow("name twice") << Head + "name Ann\nname Bob\n"
                                << "строка 3 («name Bob»): имя игрока в записи уже было";
}

void TestRecording::brokenRecordings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    Playback playback;
    QString message;
    QVERIFY(!playback.parse(bytes, QStringLiteral("game.rec"), &message));
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.startsWith(QStringLiteral("Запись «game.rec»")), qPrintable(message));
}

void TestRecording::soundRecordingLoads()
{
    // CR LF line ends, comments, blanks and a box left open at the end (a
    // recording cut off at a line end) are all fine.
    Playback playback;
    QString message;
    const QByteArray bytes = Head + "# a comment\r\nat 3\r\nname  Ann \r\nrand 0.5 0.25\r\n\r\nat 1200\r\nboard F2\r\n"
                                    "at 1300\r\nfire 1\r\n# message: Game Over\r\nbox\r\nat 1400\r\nfire 2\r\n";
    QVERIFY2(playback.parse(bytes, QStringLiteral("game.rec"), &message), qPrintable(message));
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

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"

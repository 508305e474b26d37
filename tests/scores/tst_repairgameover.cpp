// Score files over 1 MiB that end inside a record, saved to by a real game
// over (dotrun-replay plays a game to its end): the old records read as they
// did before and the new record stands on its own, whatever the last line
// holds.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ScoreFile.h"

using namespace dotrun;

namespace {

// Three lives lost on the corridor loop: the game over saves "Аня  Lee", 21.
const char *const GameOver = "rand 0.25 0.25 0.75 0.75\n"
                             "name Аня  Lee\n"
                             "key F2\n"
                             "rand 0.25 0.75 0.25 0.25\n"
                             "rand 0.25 0.25 0.25 0.25\n"
                             "rand 0.85 0.4375\n"
                             "wait 5200\n";

QString describe(const std::vector<ScoreRecord> &records)
{
    QStringList parts;
    for (const ScoreRecord &r : records)
        parts << QString::fromStdString(r.name) + '|' + QString::fromStdString(r.score);
    return parts.join(';');
}

}  // namespace

class TestRepairGameOver : public QObject {
    Q_OBJECT
private slots:
    void tailOverOneMebibyte_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("number name, cr lf") << QByteArray("12345\r\n");
        QTest::newRow("negative number name, cr lf") << QByteArray("-17\r\n");
        QTest::newRow("number name in blanks, cr lf") << QByteArray(" 42 \r\n");
        QTest::newRow("number name, no line end") << QByteArray("12345");
        QTest::newRow("number name, lone cr") << QByteArray("7\r");
        QTest::newRow("number name, lone lf") << QByteArray("8\n");
        QTest::newRow("blank name, cr lf") << QByteArray("\r\n");
        QTest::newRow("blanks as name, cr lf") << QByteArray("   \r\n");
        QTest::newRow("blanks as name, no line end") << QByteArray("   ");
        QTest::newRow("word name, cr lf") << QByteArray("Zed\r\n");
        QTest::newRow("whole record") << QByteArray("Bob\r\n 5 \r\n");
        QTest::newRow("score line without line end") << QByteArray("Bob\r\n 5");
        QTest::newRow("word as score line") << QByteArray("Bob\r\nabc\r\n");
        QTest::newRow("empty score line") << QByteArray("Bob\r\n\r\n");
    }

    void tailOverOneMebibyte()
    {
        QFETCH(QByteArray, tail);
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("DOTRUN_SOURCE_DIR")) + "/tests/replay/game_over/map.dat",
                            dir.filePath("map.dat")));
        // Whole records of odd lengths, some with number names, past 1 MiB.
        QByteArray before;
        for (int k = 0; before.size() <= (1 << 20) + 4096; ++k)
            before += (k % 3 == 0 ? QByteArray::number(k) : "Pl" + QByteArray(k % 5, 'x')) + "\r\n " +
                      QByteArray::number(k % 1000) + " \r\n";
        before += tail;
        {
            QFile f(dir.filePath("score.dat"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        QProcess replay;
        replay.start(QStringLiteral(DOTRUN_REPLAY), {dir.path()});
        replay.write(GameOver);
        replay.closeWriteChannel();
        QVERIFY(replay.waitForFinished(60000));
        QVERIFY2(replay.exitCode() == 0, replay.readAllStandardError().constData());
        QVERIFY(replay.readAllStandardOutput().contains("message Game Over"));

        const QString old = describe(parseScores(before.toStdString()));
        const QString now = describe(readScores(dir.path().toStdString()));
        QCOMPARE(now, old + ";Аня  Lee| 21 ");
    }
};

QTEST_GUILESS_MAIN(TestRepairGameOver)
#include "tst_repairgameover.moc"

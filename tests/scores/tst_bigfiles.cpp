// Huge and sparse score files under an address-space limit: the readers
// refuse what they cannot show with a message naming the file and its size,
// or show it; the program never ends on it, and the game's own appends still
// work on a file too large to show.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestBigFiles : public QObject {
    Q_OBJECT
private slots:
    void underAddressLimit_data()
    {
        QTest::addColumn<qint64>("size");   // a sparse file of NUL bytes
        QTest::addColumn<int>("limitMb");   // RLIMIT_AS of the probe
        QTest::addColumn<QString>("mode");  // read or window
        QTest::addColumn<QString>("expect");
        const qint64 gb3 = 3ll << 30;
        const QString tooLarge = "error Не удалось прочитать файл «%1»: файл слишком велик для показа: 3221225472 байт";
        QTest::newRow("3 GB, read") << gb3 << 1536 << "read" << tooLarge;
        QTest::newRow("3 GB, window") << gb3 << 1536 << "window" << tooLarge;
        QTest::newRow("40 GB, read")
            << (40ll << 30) << 1536 << "read"
            << "error Не удалось прочитать файл «%1»: файл слишком велик для показа: 42949672960 байт";
        // The largest file shown: one line of 64 MiB, a single record.
        QTest::newRow("64 MiB, window") << (64ll << 20) << 1536 << "window"
                                        << "rows 1";
        // Too little memory for it: the window says so and goes on.
        QTest::newRow("64 MiB, window, little memory") << (64ll << 20) << 0 << "window"
                                                       << "error Не удалось прочитать файл «%1»: не хватает памяти.";
    }

    void underAddressLimit()
    {
        QFETCH(qint64, size);
        QFETCH(int, limitMb);
        QFETCH(QString, mode);
        QFETCH(QString, expect);
        QTemporaryDir dir;
        const QString path = dir.filePath("score.dat");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        }
        QProcess probe;
        // 0: just above what the window needs without the file.
        int limit = limitMb;
        if (limit == 0)
            limit = baseMb();
        probe.start(QStringLiteral(DOTRUN_RATING_PROBE), {dir.path(), QString::number(limit), mode});
        QVERIFY(probe.waitForFinished(120000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        if (out.startsWith("skip"))
            QSKIP("the address-space limit does not work with the sanitizer");
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                 qPrintable(out + probe.readAllStandardError()));
        QVERIFY2(out.contains(expect.contains("%1") ? expect.arg(path) : expect), qPrintable(out));
        if (mode == "read" && size > (64ll << 20)) {
            // The record went to the end of the file, after the mended last line.
            QVERIFY2(out.contains("\nsaved"), qPrintable(out));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.size(), size + 4 + 12);
            QVERIFY(f.seek(size));
            QCOMPARE(f.readAll(), QByteArray("\r\n\r\nprobe\r\n 1 \r\n"));
        }
    }

private:
    // The address space the window takes without a file, plus a margin too
    // small for a 64 MiB file's copies.
    int baseMb()
    {
        QTemporaryDir empty;
        for (int mb = 256; mb <= 4096; mb += 64) {
            QProcess probe;
            probe.start(QStringLiteral(DOTRUN_RATING_PROBE), {empty.path(), QString::number(mb), "window"});
            probe.waitForFinished(60000);
            if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return mb + 80;
        }
        return 4096;
    }
};

QTEST_GUILESS_MAIN(TestBigFiles)
#include "tst_bigfiles.moc"

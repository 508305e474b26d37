// dotrun --check-maze FILE... on the table of small mazes: the findings the
// editor shows, one a line with its weight, and the exit status (0 playable,
// 1 not, 2 unreadable); several files and standard input; what the path
// names, in the editor's words.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "GameTexts.h"
#include "LevelFile.h"
#include "MazeChecks.h"
#include "RuleMazes.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

// The maze that the rule mazes and the faulty file are derived from. The read's result is dropped
// here; the row for the shipped maze expects status 0.
Maze shipped()
{
    LevelResult r;
    return Maze::fromFile(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat").toStdString(), &r);
}

// The status stays -1 when the program crashed or ran out of time, which no expected status
// equals, so such a run fails the comparison.
struct Run {
    int status = -1;
    QString out, err;
};

// Runs the built program with the given paths and feeds it the input as standard input. This is
// the global function; editor::checkMaze is the check called in this process, whose findings give
// the expected output.
Run checkMaze(const QStringList &paths, const QByteArray &input = {})
{
    QProcess p;
    p.start(QDir(qEnvironmentVariable("DOTRUN_BIN_DIR")).filePath("dotrun"), QStringList{"--check-maze"} + paths);
    p.write(input);
    // Closing the channel gives the program its end of input; without it, a run reading "-" could
    // wait for more until the time limit.
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

class TestCheckMaze : public QObject {
    Q_OBJECT

private slots:
    // A row carries an index into the rule table, and -1 stands for the shipped maze unchanged.
    void ruleMazes_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t k = 0; k < test::ruleMazes().size(); ++k)
            QTest::newRow(test::ruleMazes()[k].name) << static_cast<int>(k);
        QTest::newRow("the shipped maze") << -1;
    }
    // Compares two ways to the same findings: the program reading the maze from a file, and the
    // check called here on the maze in memory. Exit status and output must agree exactly.
    void ruleMazes()
    {
        QFETCH(int, row);
        const Maze m =
            row < 0 ? shipped() : test::ruleMaze(shipped(), test::ruleMazes()[static_cast<std::size_t>(row)]);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("maze.dat"));
        int error = 0;
        QVERIFY(writeLevelFile(path.toStdString(), m.toText(), &error));

        const Run run = ::checkMaze({path});
        const auto found = editor::checkMaze(m);
        QCOMPARE(run.status, playable(found) ? 0 : 1);
        // The status is also held against the table, since the program and the check in this
        // process could agree on a wrong verdict.
        if (row >= 0)
            QCOMPARE(run.status, test::ruleMazes()[static_cast<std::size_t>(row)].playable ? 0 : 1);
        else
            QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QString::fromStdString(report(found)));
        QVERIFY(run.err.isEmpty());
        if (row >= 0) {
            const test::RuleMaze &r = test::ruleMazes()[static_cast<std::size_t>(row)];
            const auto f =
                std::find_if(found.begin(), found.end(), [&](const Finding &g) { return g.topic == r.topic; });
            if (r.present) {
                // The weight word and the line end are matched with the text, so a finding
                // reported with the other weight fails.
                const char *weight = r.severity == Severity::Fault ? "ошибка: " : "предупреждение: ";
                QVERIFY(run.out.contains(QString::fromUtf8(weight) + QString::fromStdString(f->text) + "\n"));
            }
        }
    }

    // A file that cannot be read: the editor's message for its cause (the
    // game's words for a broken level), status 2, nothing on stdout.
    void unreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // in the message; empty: the game's own message
        QTest::newRow("no file") << "missing"
                                 << "файл не найден";
        QTest::newRow("a broken field") << "broken"
                                        << "";
        QTest::newRow("a folder") << "folder"
                                  << "это каталог, а не файл";
        QTest::newRow("a FIFO") << "fifo"
                                << "это не обычный файл (канал или сокет)";
        QTest::newRow("a device") << "device"
                                  << "это устройство, а не файл";
        QTest::newRow("a link loop") << "loop"
                                     << "символические ссылки в пути ведут по кругу";
        QTest::newRow("a dangling link") << "dangling"
                                         << "файл не найден";
        // Refused by its size, at once: nothing of it is read.
        QTest::newRow("4 GB, sparse") << "huge"
                                      << "файл слишком велик для лабиринта: 4294967296 байт";
    }
    // Builds the path that the row's kind names, runs the program on it and checks status, streams
    // and time. "missing" needs no branch, as nothing is created in the fresh folder.
    void unreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("maze.dat"));
        if (kind == "broken") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The second line has a letter where the other fields hold digits, so the file opens
            // but is no level.
            f.write("1|2|\r\n7|x|\r\n");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            // Opening a FIFO for reading normally blocks until someone opens it for writing, and
            // nobody does here: a program that simply opened it would hang.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "device") {
            path = QStringLiteral("/dev/null");
        } else if (kind == "loop") {
            // Each of the two links points at the other, so the path never resolves to a file.
            QVERIFY(QFile::link(dir.filePath("b"), path) && QFile::link(path, dir.filePath("b")));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(dir.filePath("gone.dat"), path));
        } else if (kind == "huge") {
            QFile f(path);
            // 4LL << 30 is 4294967296, the size the message must name; the LL is needed because
            // the value does not fit a 32-bit int.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(4LL << 30));
        }
        QElapsedTimer clock;
        clock.start();
        const Run run = ::checkMaze({path});
        // Five seconds is far under the 30 that checkMaze() waits, so a program that blocks on one
        // of these paths is caught here.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QString message;
        if (reason.isEmpty()) {
            Board board;
            message = QString::fromStdString(
                texts::levelFaultMessage(readLevelFile(path.toStdString(), board), path.toStdString()));
        } else {
            QVERIFY2(run.err.contains(reason), qPrintable(run.err));
            message = QStringLiteral("Не удалось открыть лабиринт «%1»: ").arg(path);
        }
        QVERIFY2(run.err.startsWith("dotrun: " + message), qPrintable(run.err));
        QVERIFY(run.err.endsWith("\n") && run.err.count('\n') == 1);
    }

    // Several files, each under its name, in order, and standard input as
    // "-": the status is the worst of them.
    void severalFiles_data()
    {
        QTest::addColumn<QStringList>("files");  // sound, faulty, missing, "-"
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("errors");  // lines on standard error
        const QByteArray shippedText = shipped().toText().c_str();
        QTest::newRow("two sound") << QStringList{"sound", "sound"} << QByteArray() << 0 << 0;
        QTest::newRow("sound and faulty") << QStringList{"sound", "faulty"} << QByteArray() << 1 << 0;
        // The sound file comes last to show that a later good result does not lower the status.
        QTest::newRow("faulty before missing") << QStringList{"faulty", "missing", "sound"} << QByteArray() << 2 << 1;
        QTest::newRow("standard input") << QStringList{"-"} << shippedText << 0 << 0;
        // This text can be read as a level yet is no playable maze, hence 1; the empty input in
        // the next row gives 2.
        QTest::newRow("standard input, faulty") << QStringList{"sound", "-"} << QByteArray("1|\r\n") << 1 << 0;
        QTest::newRow("standard input, empty") << QStringList{"-"} << QByteArray() << 2 << 1;
        // More than any level file: refused without reading to its end.
        QTest::newRow("standard input, too large") << QStringList{"-"} << QByteArray(3 << 20, '1') << 2 << 1;
    }
    void severalFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(int, errors);
        QTemporaryDir dir;
        int error = 0;
        Maze faulty = shipped();
        faulty.set(1, 0, CellEmpty);  // a dot short
        QVERIFY(writeLevelFile(dir.filePath("sound").toStdString(), shipped().toText(), &error));
        QVERIFY(writeLevelFile(dir.filePath("faulty").toStdString(), faulty.toText(), &error));
        QStringList paths;
        // "missing" gets a path like the others but no file is written for it; "-" must stay bare
        // to mean standard input.
        for (const QString &f : files)
            paths << (f == "-" ? f : dir.filePath(f));
        const Run run = ::checkMaze(paths, input);
        QCOMPARE(run.status, status);
        QCOMPARE(run.err.count('\n'), errors);

        auto reportOf = [&](const QString &f) -> QString {
            // Status 2 can stand for unreadable input here because the rows that pair "-" with it
            // list no other file.
            if (f == "missing" || (f == "-" && status == 2))
                return {};
            const Maze m = f == "sound"    ? shipped()
                           : f == "faulty" ? faulty
                                           : Maze::fromText(input.toStdString(), nullptr);
            return QString::fromStdString(report(editor::checkMaze(m)));
        };
        QString want;
        for (int k = 0; k < files.size(); ++k) {
            // Headings appear only with several files, and an empty line parts a heading from the
            // report before it: two files give name, report, empty line, name, report. An
            // unreadable file keeps its heading with nothing under it.
            if (files.size() > 1)
                want += (k ? "\n" : "") + (files[k] == "-" ? QStringLiteral("стандартный ввод") : paths[k]) + ":\n";
            want += reportOf(files[k]);
        }
        QCOMPARE(run.out, want);
    }
};

// No application object is made; QProcess is driven by its blocking waits, which need no event
// loop.
QTEST_APPLESS_MAIN(TestCheckMaze)
#include "tst_checkmaze.moc"

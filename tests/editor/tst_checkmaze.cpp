// dotrun --check-maze FILE on the table of small mazes: the findings the
// editor shows, one a line with its weight, and the exit status (0 playable,
// 1 not, 2 unreadable).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "GameTexts.h"
#include "LevelFile.h"
#include "MazeChecks.h"
#include "RuleMazes.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

Maze shipped()
{
    LevelResult r;
    return Maze::fromFile(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat").toStdString(), &r);
}

struct Run {
    int status = -1;
    QString out, err;
};

Run checkMaze(const QString &path)
{
    QProcess p;
    p.start(QDir(qEnvironmentVariable("DOTRUN_BIN_DIR")).filePath("dotrun"), {QStringLiteral("--check-maze"), path});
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
    void ruleMazes_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t k = 0; k < test::ruleMazes().size(); ++k)
            QTest::newRow(test::ruleMazes()[k].name) << static_cast<int>(k);
        QTest::newRow("the shipped maze") << -1;
    }
    void ruleMazes()
    {
        QFETCH(int, row);
        const Maze m =
            row < 0 ? shipped() : test::ruleMaze(shipped(), test::ruleMazes()[static_cast<std::size_t>(row)]);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("maze.dat"));
        int error = 0;
        QVERIFY(writeLevelFile(path.toStdString(), m.toText(), &error));

        const Run run = ::checkMaze(path);
        const auto found = editor::checkMaze(m);
        QCOMPARE(run.status, playable(found) ? 0 : 1);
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
                const char *weight = r.severity == Severity::Fault ? "ошибка: " : "предупреждение: ";
                QVERIFY(run.out.contains(QString::fromUtf8(weight) + QString::fromStdString(f->text) + "\n"));
            }
        }
    }

    // A file the game cannot read: its message, status 2, nothing on stdout.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("text");  // empty: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("a broken field") << QByteArray("1|2|\r\n7|x|\r\n");
    }
    void unreadable()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("maze.dat"));
        if (!text.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        Board board;
        const std::string message =
            texts::levelFaultMessage(readLevelFile(path.toStdString(), board), path.toStdString());
        const Run run = ::checkMaze(path);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, "dotrun: " + QString::fromStdString(message) + "\n");
    }
};

QTEST_APPLESS_MAIN(TestCheckMaze)
#include "tst_checkmaze.moc"

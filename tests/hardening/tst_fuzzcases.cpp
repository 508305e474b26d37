// Every saved fuzz input, the seed corpora and the crash cases kept beside
// this test, through the same checks the fuzz targets make.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "LevelCheck.h"
#include "ScoreCheck.h"

namespace {

// Builds one row per file, named by directory and file name, so a failing row points to the input
// that caused it and equal names in two directories stay apart.
void addFiles(const QStringList &dirs)
{
    QTest::addColumn<QString>("path");
    int count = 0;
    for (const QString &d : dirs) {
        const QDir dir(QStringLiteral(DOTRUN_SOURCE_ROOT "/") + d);
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(d + "/" + f.fileName())) << f.filePath();
            ++count;
        }
    }
    // A directory that is missing or empty just adds no rows, so the total over all of them is
    // what stops a run that would check nothing.
    if (count == 0)
        qFatal("no saved inputs found");
}

// Aborts on an unreadable file, which would otherwise pass for an empty input. The std::string
// keeps embedded NUL bytes.
std::string readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll().toStdString();
}

}  // namespace

class TestFuzzCases : public QObject {
    Q_OBJECT
private slots:
    void level_data()
    {
        addFiles({QStringLiteral("fuzz/corpus/level"), QStringLiteral("tests/hardening/cases/level")});
    }
    void level()
    {
        QFETCH(QString, path);
        // A new directory for each row keeps one input's files away from the next.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // More play than a fuzz run gives each input.
        const std::string problem = dotrun::hardening::checkLevelBytes(readAll(path), dir.path().toStdString(), {4000});
        // An empty string means the checks held; otherwise it is the failure text.
        QVERIFY2(problem.empty(), problem.c_str());
    }

    void scores_data()
    {
        addFiles({QStringLiteral("fuzz/corpus/scores"), QStringLiteral("tests/hardening/cases/scores")});
    }
    void scores()
    {
        QFETCH(QString, path);
        const std::string problem = dotrun::hardening::checkScoreBytes(readAll(path));
        QVERIFY2(problem.empty(), problem.c_str());
    }
};

QTEST_GUILESS_MAIN(TestFuzzCases)
#include "tst_fuzzcases.moc"

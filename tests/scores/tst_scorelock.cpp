// Several running games on one score file: two processes append at once, on
// a roomy disk and on a tiny one that fills up, and several games end while
// another game holds the lock for long. Every record an append reports saved
// must be in the file whole, and the file must end on a record boundary with
// no stray bytes.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

#include "ScoreFile.h"

using namespace dotrun;

namespace {

struct Run {
    QSet<QString> saved;  // "A 12"
};

// Starts one helper per tag at the same time and collects what each reports saved.
bool runWriters(const QString &dir, int count, const QStringList &tags, const QStringList &clearEvery, Run &run)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(DOTRUN_SCORE_APPENDER),
                 {dir, QString::number(count), tags[i], clearEvery.value(i, QStringLiteral("0"))});
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        if (!p->waitForFinished(60000) || p->exitCode() != 0)
            return false;
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("saved "))
                run.saved.insert(QString::fromLatin1(line.mid(6)));
    }
    return true;
}

// Checks the file's form; returns the records it holds as "TAG N", or an
// error text in problem.
QSet<QString> checkFile(const QString &path, QString &problem)
{
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    QSet<QString> found;
    if (bytes.contains('\0'))
        problem = QStringLiteral("NUL bytes in the file");
    else if (!bytes.isEmpty() && (!bytes.endsWith("\r\n") || bytes.count('\r') % 2 != 0))
        problem = QStringLiteral("the file does not end on a record boundary: ...") +
                  QString::fromLatin1(bytes.right(30).toPercentEncoding());
    const QRegularExpression nameForm(QStringLiteral("^([A-Z])(\\d+)x*$"));
    for (const ScoreRecord &r : parseScores(bytes.toStdString())) {
        const auto m = nameForm.match(QString::fromStdString(r.name));
        if (!m.hasMatch() || r.score != QStringLiteral(" %1 ").arg(m.captured(2)).toStdString()) {
            problem = QStringLiteral("a broken record: ") + QString::fromStdString(r.name + "|" + r.score);
            break;
        }
        const QString key = m.captured(1) + ' ' + m.captured(2);
        if (found.contains(key))
            problem = QStringLiteral("a record twice: ") + key;
        found.insert(key);
    }
    return found;
}

// A tmpfs of the given size mounted on a directory, unmounted at the end.
struct TinyDisk {
    QTemporaryDir dir;
    QString error;
    bool mounted = false;
    explicit TinyDisk(const char *size)
    {
        if (::mount("tmpfs", dir.path().toLocal8Bit().constData(), "tmpfs", 0, size) == 0)
            mounted = true;
        else
            error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TinyDisk()
    {
        if (mounted)
            ::umount2(dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
};

// Starts the helper with every write held back 0.2 s and every truncate 1 s
// (strace's fault injection), when strace is there: each game then reads the
// end of the file long before it writes, as a slow disk would let it, and any
// game writing without the lock meets the others' bytes.
void startSlowed(QProcess &p, const QStringList &args)
{
    static const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        p.start(QStringLiteral(DOTRUN_SCORE_APPENDER), args);
        return;
    }
    // LeakSanitizer cannot stop a traced process at its exit: a sanitizer
    // build's helper would abort there and lose what it printed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(strace,
            QStringList{"-f", "-o", "/dev/null", "-e", "trace=write,ftruncate", "-e", "inject=write:delay_enter=200000",
                        "-e", "inject=ftruncate:delay_enter=1000000", QStringLiteral(DOTRUN_SCORE_APPENDER)} +
                args);
}

// Starts the helper holding the lock on score.dat in dir; returns once it has it.
std::unique_ptr<QProcess> holdLock(const QString &dir, int ms, const char *kind)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(DOTRUN_SCORE_APPENDER), {dir, "hold", QString::number(ms), kind});
    if (!p->waitForReadyRead(10000) || !p->readLine().startsWith("held"))
        return nullptr;
    return p;
}

}  // namespace

class TestScoreLock : public QObject {
    Q_OBJECT
private slots:
    // A reader (another game's rating window) keeps the shared lock for 8 s,
    // longer than any wait the appends might give up after, while eight games
    // end and, in the second case, a Clear runs, on a file whose last record
    // has lost its score line. No append may go on without the lock: each one
    // would mend the end again and shift the records after it.
    void longHeldLock_data()
    {
        QTest::addColumn<bool>("withClear");
        QTest::newRow("eight games end") << false;
        QTest::newRow("eight games end and a Clear runs") << true;
    }
    void longHeldLock()
    {
        QFETCH(bool, withClear);
        QTemporaryDir dir;
        const QString path = dir.filePath("score.dat");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Z1\r\n 5 \r\nZ2\r\n");  // a half record at the end
        f.close();

        QElapsedTimer clock;
        clock.start();
        auto holder = holdLock(dir.path(), 8000, "shared");
        QVERIFY(holder);
        std::vector<std::unique_ptr<QProcess>> games;
        const QStringList tags{"A", "B", "C", "D", "E", "F", "G", "H"};
        for (const QString &tag : tags) {
            games.push_back(std::make_unique<QProcess>());
            startSlowed(*games.back(), {dir.path(), "2", tag});
        }
        std::unique_ptr<QProcess> clear;
        if (withClear) {
            clear = std::make_unique<QProcess>();
            startSlowed(*clear, {dir.path(), "clear"});
        }
        QSet<QString> saved;
        QHash<QString, QStringList> savedBy;  // tag -> records in the order saved
        for (auto &p : games) {
            QVERIFY(p->waitForFinished(60000));
            for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
                if (line.startsWith("saved ")) {
                    const QString key = QString::fromLatin1(line.mid(6));
                    saved.insert(key);
                    savedBy[key.left(1)] << key;
                }
        }
        QVERIFY(holder->waitForFinished(60000));
        QVERIFY2(clock.elapsed() >= 7900, "an append finished while the lock was held");
        QCOMPARE(saved.size(), 16);  // each game waited and saved both records
        if (clear) {
            QVERIFY(clear->waitForFinished(60000));
            QVERIFY(clear->readAllStandardOutput().startsWith("cleared"));
        }

        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QByteArray bytes = back.readAll();
        QString problem;
        if (withClear) {
            // Records saved before the Clear are gone, the ones after it are
            // there: for each game, what is left is the end of what it saved.
            const QSet<QString> left = checkFile(path, problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            for (auto it = savedBy.cbegin(); it != savedBy.cend(); ++it) {
                bool kept = false;
                for (const QString &key : it.value()) {
                    QVERIFY2(!kept || left.contains(key), qPrintable(key + " lost after an earlier record was kept"));
                    kept = kept || left.contains(key);
                }
            }
            QVERIFY(left.size() <= saved.size());
        } else {
            // The old records read as before (the half one with an empty
            // score), then come every game's records, whole.
            const QByteArray old("Z1\r\n 5 \r\nZ2\r\n\r\n");
            QVERIFY2(bytes.startsWith(old), bytes.left(40).toPercentEncoding().constData());
            QFile rest(dir.filePath("rest.dat"));
            QVERIFY(rest.open(QIODevice::WriteOnly));
            rest.write(bytes.mid(old.size()));
            rest.close();
            const QSet<QString> found = checkFile(rest.fileName(), problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(found, saved);
        }
    }

    void twoWritersLoseNothing()
    {
        QTemporaryDir dir;
        Run run;
        QVERIFY(runWriters(dir.path(), 300, {"A", "B"}, {}, run));
        QString problem;
        const QSet<QString> found = checkFile(dir.filePath("score.dat"), problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(run.saved.size(), 600);
        QCOMPARE(found, run.saved);
    }

    // The disk fills part-way through; appends fail, some with half a record
    // written. Every round starts on an empty disk, with the writers' records
    // of other lengths, so the fill stops at other places in a record.
    void fillingDiskLosesNothing()
    {
        TinyDisk disk("size=8k");
        if (!disk.mounted)
            QSKIP(qPrintable("cannot mount a small tmpfs (needs root): " + disk.error));
        const QString path = disk.dir.filePath("score.dat");
        for (int round = 0; round < 20; ++round) {
            QFile::remove(path);
            Run run;
            QVERIFY(runWriters(disk.dir.path(), 400 + round * 7, {"A", "B"}, {}, run));
            QString problem;
            const QSet<QString> found = checkFile(path, problem);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + problem));
            for (const QString &key : run.saved)
                QVERIFY2(
                    found.contains(key),
                    qPrintable(QStringLiteral("round %1: %2 reported saved, not in the file").arg(round).arg(key)));
            QVERIFY2(run.saved.size() < 800, "the disk never filled up");
        }
    }

    // One writer clears now and then while the other appends on a full disk:
    // a Clear between an append and its clean-up must not leave NUL bytes or
    // half a record behind.
    void clearDuringFailedAppends()
    {
        TinyDisk disk("size=8k");
        if (!disk.mounted)
            QSKIP(qPrintable("cannot mount a small tmpfs (needs root): " + disk.error));
        const QString path = disk.dir.filePath("score.dat");
        for (int round = 0; round < 10; ++round) {
            QFile::remove(path);
            Run run;
            QVERIFY(runWriters(disk.dir.path(), 900, {"A", "B"}, {"0", QString::number(300 + round * 11)}, run));
            QString problem;
            checkFile(path, problem);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + problem));
        }
    }
};

QTEST_GUILESS_MAIN(TestScoreLock)
#include "tst_scorelock.moc"

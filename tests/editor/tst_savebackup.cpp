// A save over a maze of two names (hard links), killed with SIGKILL at each of
// its steps (strace stops it at the chosen system call): the old maze is never
// lost. A whole copy of it stays beside the file until the file reads back
// whole, no later save removes it, and the next open says where it is and
// offers it back; a copy made before the file changed goes without a word.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BackupOffer.h"
#include "Editor.h"
#include "EditorTexts.h"
#include "EditorWindow.h"
#include "LevelSave.h"

using namespace dotrun::editor;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// What saves left beside the file: backups, and parts (which only a file
// system with extended attributes lets the next save recognise and remove).
QStringList besideFiles(const QTemporaryDir &dir)
{
    const QString probe = dir.filePath("xattr-probe");
    QFile(probe).open(QIODevice::WriteOnly);
    const bool marks = ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(marks ? ".dotrun-" : ".dotrun-backup-");
}

// Answers every question box that opens with the button of that text, and
// notes the questions, until it goes.
class Answerer : public QObject {
public:
    explicit Answerer(QString button) : button_(std::move(button))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked.append(box->text());
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button_)
                    return b->click();
            box->reject();
        });
        timer_.start();
    }
    QStringList asked;

private:
    QString button_;
    QTimer timer_;
};

// The old maze, and a new one that is shorter and differs from its start.
QByteArray oldMaze()
{
    return contents(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat"));
}
QByteArray newMaze()
{
    QByteArray m = oldMaze().left(400);
    m = m.left(m.lastIndexOf("\r\n") + 2);
    m[0] = m[0] == '1' ? '2' : '1';
    return m;
}

}  // namespace

class TestSaveBackup : public QObject {
    Q_OBJECT
private slots:
    void killedMidSave_data();
    void killedMidSave();
    void openInTheWindowOffersIt();
};

void TestSaveBackup::killedMidSave_data()
{
    QTest::addColumn<QString>("inject");     // strace's -e inject=... (the save is killed there)
    QTest::addColumn<QString>("fileAfter");  // old, new or mixed: what the file holds after the kill
    QTest::addColumn<bool>("asked");         // the next open offers the old maze back
    QTest::addColumn<QString>("button");
    QTest::newRow("while copying the old maze") << "pwrite64:signal=KILL:when=1"
                                                << "old" << false << "";
    QTest::newRow("before the file changed") << "pwrite64:signal=KILL:when=2"
                                             << "old" << false << "";
    QTest::newRow("at the truncate, given back") << "ftruncate:signal=KILL"
                                                 << "mixed" << true << texts::ButtonRestore;
    QTest::newRow("at the truncate, kept") << "ftruncate:signal=KILL"
                                           << "mixed" << true << texts::ButtonKeepAsIs;
    QTest::newRow("new maze whole, not yet synced, given back") << "fsync:signal=KILL:when=3"
                                                                << "new" << true << texts::ButtonRestore;
}

void TestSaveBackup::killedMidSave()
{
    QFETCH(QString, inject);
    QFETCH(QString, fileAfter);
    QFETCH(bool, asked);
    QFETCH(QString, button);
    QTemporaryDir dir;
    const QString path = dir.filePath("map.dat"), other = dir.filePath("other.dat");
    const QByteArray oldBytes = oldMaze(), newBytes = newMaze();
    put(path, oldBytes);
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    put(dir.filePath("new.txt"), newBytes);

    QProcess saver;
    saver.start("strace", {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + inject.section(':', 0, 0), "-e",
                           "inject=" + inject, DOTRUN_LEVEL_SAVER, path, dir.filePath("new.txt")});
    if (!saver.waitForStarted())
        QSKIP("strace is not there");
    QVERIFY(saver.waitForFinished(30000));
    const QByteArray said = saver.readAllStandardOutput() + saver.readAllStandardError();
    if (said.contains("PTRACE") || said.contains("ptrace"))
        QSKIP("no ptrace here");
    QVERIFY2(!said.contains("saved"), said.constData());

    const QByteArray expected = fileAfter == "old" ? oldBytes : fileAfter == "new" ? newBytes : QByteArray();
    if (fileAfter == "mixed")
        QVERIFY(contents(path) != oldBytes && contents(path) != newBytes);
    else
        QCOMPARE(contents(path), expected);
    QCOMPARE(contents(other), contents(path));

    const std::vector<std::string> backups = findSaveBackups(QFile::encodeName(path).toStdString());
    if (asked) {
        QCOMPARE(backups.size(), std::size_t(1));
        QCOMPARE(contents(QFile::decodeName(QByteArray::fromStdString(backups[0]))), oldBytes);
        // A save made meanwhile (another program's, or this one's through
        // the other name) removes no backup.
        QVERIFY(saveLevelFile(QFile::encodeName(other).toStdString(), contents(path).toStdString()).ok);
        QCOMPARE(findSaveBackups(QFile::encodeName(path).toStdString()), backups);
    }

    Answerer answerer(button.isEmpty() ? QString(texts::ButtonKeepAsIs) : button);
    QWidget parent;
    offerSaveBackups(&parent, path);
    QCOMPARE(answerer.asked.size(), asked ? 1 : 0);
    if (asked) {
        QVERIFY2(answerer.asked[0].contains(QString::fromStdString(backups[0])), qPrintable(answerer.asked[0]));
        QVERIFY(answerer.asked[0].contains(path));
    }
    const bool restored = button == texts::ButtonRestore;
    if (restored) {
        QCOMPARE(contents(path), oldBytes);
        QCOMPARE(contents(other), oldBytes);
        QCOMPARE(inodeOf(path), inodeOf(other));
    }
    // A copy goes only when the file holds the old maze again (or held it
    // all along); the killed save's part, if any, is removed by the next save.
    const bool kept = asked && !restored;
    QCOMPARE(findSaveBackups(QFile::encodeName(path).toStdString()).size(), std::size_t(kept ? 1 : 0));
    QVERIFY(saveLevelFile(QFile::encodeName(path).toStdString(), contents(path).toStdString()).ok);
    QCOMPARE(besideFiles(dir).size(), kept ? 1 : 0);
    QCOMPARE(inodeOf(path), inodeOf(other));
}

// Opening the maze in the editor's window asks first, and then shows the
// maze given back.
void TestSaveBackup::openInTheWindowOffersIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("map.dat"), other = dir.filePath("other.dat");
    put(path, newMaze());
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    // What a save killed after writing leaves: the old maze beside the file,
    // under a dead process's name.
    QProcess gone;
    gone.start("true");
    QVERIFY(gone.waitForStarted());
    const qint64 dead = gone.processId();
    QVERIFY(gone.waitForFinished());
    const QString backup = dir.filePath(QStringLiteral(".map.dat.dotrun-backup-%1-aB3xYz").arg(dead));
    put(backup, oldMaze());

    EditorEnvironment env;
    env.shippedMaze = [] { return QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat"); };
    env.userDataDirectory = [&dir] { return dir.filePath("data"); };
    env.gameProgram = dir.filePath("no-game");
    EditorWindow window(env);
    Answerer answerer(texts::ButtonRestore);
    QVERIFY(window.openFile(path));
    QCOMPARE(answerer.asked.size(), 1);
    QCOMPARE(contents(other), oldMaze());
    QVERIFY(!QFile::exists(backup));
}

QTEST_MAIN(TestSaveBackup)
#include "tst_savebackup.moc"

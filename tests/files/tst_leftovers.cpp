// What killed processes leave behind is removed only when this program made
// it and its process is surely gone: a name alone (a user's folder, one that
// another user renamed) is not enough, nor is a process of another PID
// namespace or host; links are not followed. The temporary folders' place is
// TMPDIR as set, never the current folder in place of a missing one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Leftovers.h"
#include "ScratchFolder.h"
#include "Texts.h"

using namespace dotrun;

namespace {

qint64 deadPid()
{
    QProcess gone;
    gone.start(QStringLiteral("true"));
    gone.waitForStarted();
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

// A mark of this host, boot and namespace for pid, with one field changed.
std::string markFor(qint64 pid, const QString &change = {})
{
    std::string mark = makerMarkFor(pid);
    if (change.isEmpty())
        return mark;
    const std::string key = change.toStdString() + " ";
    const std::size_t at = mark.find("\n" + key);
    const std::size_t end = mark.find('\n', at + 1);
    return mark.substr(0, at + 1 + key.size()) + "elsewhere" + mark.substr(end);
}

void write(const QString &path, const std::string &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Runs a command; its status, or -1 when it did not run.
int run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

}  // namespace

class TestLeftovers : public QObject {
    Q_OBJECT
private slots:
    void folders_data();
    void folders();
    void files_data();
    void files();
    void scratchFolderPlace_data();
    void scratchFolderPlace();
    void ownFolderRemovedOnlyWhereItIs();
    void anotherUserInASharedFolder();
    void anotherPidNamespace();
};

void TestLeftovers::folders_data()
{
    QTest::addColumn<QString>("name");  // %1: a pid that is gone
    QTest::addColumn<QString>("mark");  // what the folder holds as its maker's mark
    QTest::addColumn<bool>("removed");
    QTest::newRow("made and marked, process gone") << "dotrun-%1-aB3xYz"
                                                   << "gone" << true;
    QTest::newRow("made before the system started") << "dotrun-%1-aB3xYz"
                                                    << "earlier boot" << true;
    QTest::newRow("a user's folder of such a name") << "dotrun-%1-photos"
                                                    << "none" << false;
    QTest::newRow("renamed from a live process's") << "dotrun-%1-aB3xYz"
                                                   << "live" << false;
    QTest::newRow("another PID namespace") << "dotrun-%1-aB3xYz"
                                           << "other pidns" << false;
    QTest::newRow("another host") << "dotrun-%1-aB3xYz"
                                  << "other host" << false;
    QTest::newRow("process alive") << "dotrun-1-aB3xYz"
                                   << "live" << false;
    QTest::newRow("not a mkdtemp name") << "dotrun-%1-aB3xYz.old"
                                        << "gone" << false;
    QTest::newRow("six characters, one not of mkdtemp") << "dotrun-%1-aB3x.z"
                                                        << "gone" << false;
    QTest::newRow("the mark a link to a mark") << "dotrun-%1-aB3xYz"
                                               << "link" << false;
    QTest::newRow("a link to a marked folder") << "dotrun-%1-aB3xYz"
                                               << "folder link" << false;
}

void TestLeftovers::folders()
{
    QFETCH(QString, name);
    QFETCH(QString, mark);
    QFETCH(bool, removed);
    const qint64 dead = deadPid();
    QTemporaryDir dir, elsewhere;
    const QString entry = dir.filePath(name.contains("%1") ? name.arg(dead) : name);
    const qint64 markPid = name.startsWith("dotrun-1-") || mark == "live" ? 1 : dead;
    if (mark == "folder link") {
        // The entry is a link; what it names (outside the folder) is marked.
        write(elsewhere.filePath(MarkFileName), markFor(dead));
        write(elsewhere.filePath("score.dat"), "Ann\r\n 1 \r\n");
        QVERIFY(QFile::link(elsewhere.path(), entry));
    } else {
        QVERIFY(QDir().mkdir(entry));
        write(entry + "/score.dat", "Ann\r\n 1 \r\n");
        QVERIFY(QDir().mkdir(entry + "/sub"));
        write(entry + "/sub/kept.txt", "x");
        if (mark == "link") {
            write(elsewhere.filePath("mark"), markFor(dead));
            QVERIFY(QFile::link(elsewhere.filePath("mark"), entry + "/" + MarkFileName));
        } else if (mark != "none") {
            const QString changed = mark == "other pidns"    ? "pidns"
                                    : mark == "other host"   ? "host"
                                    : mark == "earlier boot" ? "boot"
                                                             : QString();
            write(entry + "/" + MarkFileName, markFor(markPid, changed));
        }
    }
    ScratchFolder::removeStale(dir.path());
    QCOMPARE(!QFileInfo(entry).exists() && !QFileInfo(entry).isSymLink(), removed);
    if (!removed && mark != "folder link")
        QVERIFY(QFile::exists(entry + "/sub/kept.txt") && QFile::exists(entry + "/score.dat"));
    if (mark == "folder link")
        QVERIFY(QFile::exists(elsewhere.filePath("score.dat")));
}

void TestLeftovers::files_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("secondName");  // a hard link to it elsewhere
    QTest::addColumn<bool>("removed");
    QTest::newRow("marked, process gone") << "gone" << false << true;
    QTest::newRow("no mark") << "none" << false << false;
    QTest::newRow("another PID namespace") << "other pidns" << false << false;
    QTest::newRow("process alive") << "live" << false << false;
    QTest::newRow("a second name elsewhere") << "gone" << true << false;
}

void TestLeftovers::files()
{
    QFETCH(QString, mark);
    QFETCH(bool, secondName);
    QFETCH(bool, removed);
    const qint64 dead = deadPid();
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral(".game.rec.dotrun-%1-Qw3rTy").arg(dead));
    write(entry, "# dotrun recording 1\n");
    if (mark != "none") {
        const std::string text = markFor(mark == "live" ? ::getpid() : dead, mark == "other pidns" ? "pidns" : "");
        if (::setxattr(bytes(entry).constData(), MarkAttribute, text.data(), text.size(), 0) != 0 &&
            errno == EOPNOTSUPP)
            QSKIP("no extended attributes here");
    }
    if (mark == "live") {
        // A live process's own: named with its pid.
        const QString own = dir.filePath(QStringLiteral(".game.rec.dotrun-%1-Qw3rTy").arg(::getpid()));
        QVERIFY(QFile::rename(entry, own));
    }
    if (secondName)
        QVERIFY(::link(bytes(entry).constData(), bytes(dir.filePath("other.rec")).constData()) == 0);
    removeLeftovers(bytes(dir.path()).toStdString(), ".game.rec.dotrun-", LeftoverKind::File);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.filter(".dotrun-").isEmpty(), removed);
}

void TestLeftovers::scratchFolderPlace_data()
{
    QTest::addColumn<QString>("tmpdir");  // relative to a fresh folder, the current one
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("reason");  // %1: the fresh folder
    QTest::newRow("missing") << "gone/tmp" << false << QString::fromStdString(texts::errDirectoryMissing("%1/gone"));
    QTest::newRow("a file") << "file" << false << QString::fromStdString(texts::systemReason(ENOTDIR));
    QTest::newRow("relative, there") << "sub" << true << QString();
}

void TestLeftovers::scratchFolderPlace()
{
    QFETCH(QString, tmpdir);
    QFETCH(bool, valid);
    QFETCH(QString, reason);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir("sub"));
    write(base.filePath("file"), "x");
    const QString before = QDir::currentPath();
    const QByteArray savedTmp = qgetenv("TMPDIR");
    QVERIFY(QDir::setCurrent(base.path()));
    qputenv("TMPDIR", tmpdir.toUtf8());
    {
        const ScratchFolder folder;
        QCOMPARE(folder.isValid(), valid);
        if (valid) {
            QCOMPARE(QFileInfo(folder.path()).absolutePath(), base.filePath(tmpdir));
            QVERIFY(QFile::exists(folder.path() + "/" + MarkFileName));
        } else {
            QVERIFY2(folder.pattern().startsWith(base.filePath(tmpdir) + "/dotrun-"), qPrintable(folder.pattern()));
            QCOMPARE(QString::fromStdString(texts::pathReason(bytes(folder.pattern()).toStdString(), folder.error())),
                     reason.contains("%1") ? reason.arg(base.path()) : reason);
        }
        // Nothing in the current folder but what was there.
        QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"file", "sub"}));
    }
    QVERIFY(QDir(base.filePath("sub")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    qputenv("TMPDIR", savedTmp);
    QVERIFY(QDir::setCurrent(before));
}

// The folder a process made goes at its end, and only that one: another
// folder put in its place (a rename in a shared folder) stays.
void TestLeftovers::ownFolderRemovedOnlyWhereItIs()
{
    QTemporaryDir dir;
    const std::string parent = bytes(dir.path()).toStdString();
    const OwnFolder made = makeOwnFolder(parent, "dotrun-");
    QVERIFY(!made.path.empty());
    const QString path = QFile::decodeName(QByteArray::fromStdString(made.path));
    QVERIFY(QFile::rename(path, dir.filePath("moved")));
    QVERIFY(QDir().mkdir(path));
    write(path + "/photo.jpg", "x");
    removeOwnFolder(made);
    QVERIFY(QFile::exists(path + "/photo.jpg"));
    QVERIFY(QFile::exists(dir.filePath("moved")));

    const OwnFolder second = makeOwnFolder(parent, "dotrun-");
    write(QFile::decodeName(QByteArray::fromStdString(second.path)) + "/score.dat", "x");
    removeOwnFolder(second);
    QVERIFY(!QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(second.path))));
}

// Two throwaway users and a shared folder without the sticky bit: what the
// other user renames or makes there is never removed by the victim's clean-up.
void TestLeftovers::anotherUserInASharedFolder()
{
    if (::geteuid() != 0)
        QSKIP("needs root to make two users");
    const QString tag = QString::number(::getpid());
    const QString victim = "drlv" + tag, other = "drlo" + tag;
    for (const QString &user : {victim, other})
        if (run("useradd", {"--no-create-home", "--shell", "/usr/sbin/nologin", user}) != 0)
            QSKIP("useradd does not work here");
    struct Users {
        QStringList names;
        ~Users()
        {
            for (const QString &n : names)
                run("userdel", {n});
        }
    } users{{victim, other}};
    const auto as = [](const QString &user, const QStringList &command, QByteArray *out = nullptr) {
        const passwd *pw = ::getpwnam(user.toLocal8Bit().constData());
        if (!pw)
            return -1;
        return run("setpriv",
                   QStringList{"--reuid", QString::number(pw->pw_uid), "--regid", QString::number(pw->pw_gid),
                               "--clear-groups", "--"} +
                       command,
                   out);
    };
    const passwd *vpw = ::getpwnam(victim.toLocal8Bit().constData());
    QVERIFY(vpw);

    QTemporaryDir base;
    const QString shared = base.filePath("shared");
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(bytes(base.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(bytes(shared).constData(), 0777) == 0);  // no sticky bit
    const qint64 dead = deadPid();

    // The victim's own folder, renamed by the other user to a dead process's name.
    QVERIFY(as(victim, {"mkdir", shared + "/photos"}) == 0);
    QVERIFY(as(victim, {"touch", shared + "/photos/cat.jpg"}) == 0);
    const QString renamed = shared + QStringLiteral("/dotrun-%1-photos").arg(dead);
    QCOMPARE(as(other, {"mv", shared + "/photos", renamed}), 0);

    // A live scratch folder of the victim's, renamed so too.
    QProcess live;
    live.start("setpriv", {"--reuid", QString::number(vpw->pw_uid), "--regid", QString::number(vpw->pw_gid),
                           "--clear-groups", "--", DOTRUN_LEFTOVER_PROBE, "make", shared});
    QVERIFY(live.waitForReadyRead(10000));
    const QString livePath = QString::fromLocal8Bit(live.readLine()).trimmed();
    const QString liveRenamed = shared + QStringLiteral("/dotrun-%1-Xy12Zq").arg(dead);
    QCOMPARE(as(other, {"mv", livePath, liveRenamed}), 0);

    // The other user's own folder with a copy of a victim's mark.
    const QString planted = shared + QStringLiteral("/dotrun-%1-Pl4nTd").arg(dead);
    QVERIFY(as(other, {"mkdir", planted}) == 0);
    write(base.filePath("mark"), markFor(dead));
    QVERIFY(as(other, {"cp", base.filePath("mark"), planted + "/" + MarkFileName}) == 0);

    QByteArray out;
    QCOMPARE(as(victim, {DOTRUN_LEFTOVER_PROBE, "clean", shared}, &out), 0);
    QCOMPARE(out, QByteArray("cleaned\n"));
    QVERIFY(QFile::exists(renamed + "/cat.jpg"));
    QVERIFY(QFile::exists(liveRenamed + "/" + MarkFileName));
    QVERIFY(QFile::exists(planted + "/" + MarkFileName));
    live.closeWriteChannel();
    QVERIFY(live.waitForFinished(10000));
    // The live one, moved away, is not followed to its new name.
    QVERIFY(QFile::exists(liveRenamed + "/" + MarkFileName));
    QVERIFY(QDir(shared).removeRecursively());
}

// A clean-up in another PID namespace sharing the folder: the live folder of
// this namespace stays, though its pid names no process there.
void TestLeftovers::anotherPidNamespace()
{
    if (::geteuid() != 0 || run("unshare", {"--pid", "--fork", "--mount-proc", "true"}) != 0)
        QSKIP("needs root and unshare to make a PID namespace");
    QTemporaryDir dir;
    QProcess live;
    live.start(DOTRUN_LEFTOVER_PROBE, {"make", dir.path()});
    QVERIFY(live.waitForReadyRead(10000));
    const QString livePath = QString::fromLocal8Bit(live.readLine()).trimmed();
    QByteArray out;
    QCOMPARE(run("unshare", {"--pid", "--fork", "--mount-proc", DOTRUN_LEFTOVER_PROBE, "clean", dir.path()}, &out), 0);
    QCOMPARE(out, QByteArray("cleaned\n"));
    QVERIFY(QFile::exists(livePath + "/" + MarkFileName));
    live.closeWriteChannel();
    QVERIFY(live.waitForFinished(10000));
    QVERIFY(!QFile::exists(livePath));
}

QTEST_GUILESS_MAIN(TestLeftovers)
#include "tst_leftovers.moc"

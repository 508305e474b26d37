// The editor's save keeps what the user has: links followed, hard links kept,
// owner, group and mode (without setuid/setgid) kept, a read-only file or
// another user's replaced only when the user agrees, and nothing left beside
// the file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Leftovers.h"
#include "LevelSave.h"

using namespace dotrun::editor;

namespace {

// The two texts differ in length (6 and 8 bytes) as well as in content, so a save that stops
// halfway or changes nothing can't be taken for a finished one.
const std::string Old = "1|1|\r\n";
const std::string New = "16|16|\r\n";

std::string contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

// A failed check here returns from this helper only: the failure is recorded, but the calling test
// runs on.
void put(const QString &path, const std::string &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// Follows links. The result of stat is not checked: for a path that leads nowhere the zeroed
// struct comes back, so compare its fields only in rows where the file exists.
struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

}  // namespace

class TestLevelSave : public QObject {
    Q_OBJECT
private slots:
    void keepsWhatTheUserHas_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("agree");  // the answer for a read-only file
        // It matters only in the "readonly" rows; the others expect that the question is never
        // put.
        QTest::addColumn<int>("error");   // 0: saved
        QTest::newRow("new file") << "new" << true << 0;
        QTest::newRow("plain file") << "plain" << true << 0;
        QTest::newRow("symbolic link") << "link" << true << 0;
        QTest::newRow("link to a link") << "link2" << true << 0;
        QTest::newRow("dangling link") << "dangling" << true << 0;
        QTest::newRow("link loop") << "loop" << true << ELOOP;
        QTest::newRow("hard link") << "hard" << true << 0;
        QTest::newRow("read-only, kept") << "readonly" << false << EACCES;
        QTest::newRow("read-only, replaced") << "readonly" << true << 0;
        QTest::newRow("read-only hard link, replaced") << "readonlyhard" << true << 0;
        QTest::newRow("setuid and setgid") << "setuid" << true << 0;
        QTest::newRow("another owner") << "owner" << true << 0;
        QTest::newRow("directory") << "dir" << true << EISDIR;
        QTest::newRow("fifo") << "fifo" << true << EINVAL;
    }

    void keepsWhatTheUserHas()
    {
        QFETCH(QString, setup);
        QFETCH(bool, agree);
        QFETCH(int, error);
        QTemporaryDir dir;
        // The save always goes to path. target is the file at the end of the links, and other is a
        // second name: the middle link, the partner in the loop or the second hard link.
        const QString path = dir.filePath("map.dat"), target = dir.filePath("real.dat"), other = dir.filePath("b.dat");
        // The link stores its target as written, so a bare name such as "real.dat" is looked up in
        // the link's own folder.
        auto link = [](const QString &to, const QString &at) {
            QVERIFY(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0);
        };
        // Only rows where path is itself a regular file get the old text here; writing through a
        // link would create or change the file behind it.
        if (setup != "new" && setup != "dangling" && setup != "loop" && setup != "dir" && setup != "fifo" &&
            !setup.startsWith("link"))
            put(path, Old);
        if (setup == "link" || setup == "link2") {
            put(target, Old);
            if (setup == "link2") {
                // The chain is map.dat to b.dat to real.dat, so following a single link would not
                // be enough.
                link("real.dat", other);
                link("b.dat", path);
            } else {
                link("real.dat", path);
            }
        } else if (setup == "dangling") {
            // real.dat is never created here: the save has to make it where the link points.
            link("real.dat", path);
        } else if (setup == "loop") {
            link("b.dat", path);
            link("map.dat", other);
        } else if (setup == "hard" || setup == "readonlyhard") {
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
        } else if (setup == "dir") {
            QVERIFY(QDir(dir.path()).mkdir("map.dat"));
        } else if (setup == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
        }
        // The mode is set after the old text is written, as an ordinary user could not open a 0444
        // file for writing. A hard link shares the mode, so both names become read-only.
        if (setup.startsWith("readonly"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        if (setup == "setuid")
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 06755) == 0);
        if (setup == "owner") {
            if (::geteuid() != 0)
                QSKIP("only root may give a file to another owner");
            // Owner and group get different numbers, so mixing them up in the save would show.
            QVERIFY(::chown(QFile::encodeName(path).constData(), 1234, 1235) == 0);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        }
        const struct stat before = statOf(path);
        // What a save killed before its end left: a dead process's file goes.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        // The id has to be read before the process is waited for, because QProcess reports 0 once
        // it has finished.
        const qint64 dead = gone.processId();
        QVERIFY(gone.waitForFinished());
        // The leftover lies beside the file that is really written: with a link that is real.dat,
        // so a dead process 4321 gives .real.dat.dotrun-4321-abcdef.
        const QString stale = setup.startsWith("link") || setup == "dangling"
                                  ? dir.filePath(QStringLiteral(".real.dat.dotrun-%1-abcdef").arg(dead))
                                  : dir.filePath(QStringLiteral(".map.dat.dotrun-%1-abcdef").arg(dead));
        if (setup != "loop") {  // a loop names no file to save beside
            put(stale, Old);
            // Marked as its maker would have; where the file system keeps no
            // extended attributes no save marks its parts, and none is left.
            const std::string mark = dotrun::makerMarkFor(dead);
            if (::setxattr(QFile::encodeName(stale).constData(), dotrun::MarkAttribute, mark.data(), mark.size(), 0) !=
                0)
                QVERIFY(QFile::remove(stale));
        }

        int asked = 0;
        const LevelSave r = saveLevelFile(QFile::encodeName(path).toStdString(), New, [&] {
            ++asked;
            return agree;
        });
        QCOMPARE(r.ok, error == 0);
        QCOMPARE(r.error, error);
        // Exactly one question for a read-only file and none otherwise. The same count is expected
        // when the test runs as root, whom the mode bits would not stop.
        QCOMPARE(asked, setup.startsWith("readonly") ? 1 : 0);

        if (setup == "link" || setup == "link2" || setup == "dangling") {
            // The link must survive as a link, with the new text in the file it leads to.
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(contents(target), New);
        } else if (setup == "loop" || setup == "dir" || setup == "fifo") {
            // The contents are not read in these rows: opening a fifo for reading would wait for a
            // writer.
            QVERIFY(!QFileInfo(path).isFile() || setup == "fifo");
        } else if (error == 0) {
            QCOMPARE(contents(path), New);
        } else {
            // Only the read-only file whose replacement was declined gets here.
            QCOMPARE(contents(path), Old);
        }
        if (setup == "hard" || setup == "readonlyhard") {
            QCOMPARE(contents(other), New);
            // The same inode with two names shows the file was rewritten in place. Renaming a new
            // file over path would leave the old text under the other name.
            QCOMPARE(statOf(path).st_ino, before.st_ino);
            QCOMPARE(statOf(path).st_nlink, nlink_t(2));
        }
        if (setup.startsWith("readonly") || setup == "plain")
            QCOMPARE(statOf(path).st_mode & 07777, before.st_mode & 07777);
        // 06755 loses setuid (04000) and setgid (02000), which leaves 0755.
        if (setup == "setuid")
            QCOMPARE(statOf(path).st_mode & 07777, mode_t(0755));
        if (setup == "owner") {
            QCOMPARE(statOf(path).st_uid, uid_t(1234));
            QCOMPARE(statOf(path).st_gid, gid_t(1235));
            QCOMPARE(statOf(path).st_mode & 07777, mode_t(0600));
        }
        if (setup == "new") {
            // The umask can only be read by setting it, so it is put back at once. With a umask of
            // 022 a new file is expected to have 0666 & ~022 = 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QCOMPARE(statOf(path).st_mode & 07777, mode_t(0666 & ~mask));
        }
        // Nothing beside the file.
        const QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // This covers both the planted leftover and the save's own temporary files. Their names
        // start with a dot, hence the Hidden filter above.
        for (const QString &name : left)
            QVERIFY2(!name.contains(".dotrun-"), qPrintable(name));
    }

    // A user saving over another user's file (root's 0644 file in a folder
    // the user may write) is asked first, whatever the mode bits say: kept
    // on "no", replaced on "yes".
    void anotherUsersFileAsks_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void anotherUsersFileAsks()
    {
        QFETCH(bool, agree);
        if (::geteuid() != 0)
            QSKIP("only root may act as another user here");
        QTemporaryDir dir;
        // QTemporaryDir makes its folder for the owner alone; without this the child could neither
        // reach the file nor create one beside it.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const QString path = dir.filePath("map.dat");
        put(path, Old);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        const std::string file = QFile::encodeName(path).toStdString();
        // Root asks about its own file here, so the answer is no; the child asks the same after
        // changing its user.
        QVERIFY(!fileOfAnother(file));

        // The save runs as nobody, in a child; its status tells what it saw.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must leave through _exit on every path. Returning, as a failed QVERIFY does,
        // would run the remaining tests twice and delete the parent's temporary folder.
        if (child == 0) {
            // The group goes first, since the right to change it is lost with the user id. 100
            // can't be confused with a result, as the four bits below add up to 15 at most.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            std::string owner;
            const bool other = fileOfAnother(file, &owner) && owner == "root";
            int asked = 0;
            const LevelSave r = saveLevelFile(file, New, [&] {
                ++asked;
                return agree;
            });
            ::_exit((other ? 1 : 0) | (asked == 1 ? 2 : 0) | (r.ok ? 4 : 0) | (r.declined ? 8 : 0));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Agreed gives 1 + 2 + 4 = 7, declined gives 1 + 2 + 8 = 11.
        QCOMPARE(WEXITSTATUS(status), 1 | 2 | (agree ? 4 : 8));
        QCOMPARE(contents(path), agree ? New : Old);
        // After a yes the file belongs to the child's user: it could not write into root's file,
        // so a new one took its place.
        QCOMPARE(statOf(path).st_uid, agree ? uid_t(65534) : uid_t(0));
    }

    // Opening names the real cause before anything is read; a huge file is
    // refused at once with its size.
    void openCheck_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::newRow("level file") << "file" << int(LevelOpenCheck::Fine);
        QTest::newRow("missing") << "none" << int(LevelOpenCheck::Missing);
        QTest::newRow("dangling link") << "dangling" << int(LevelOpenCheck::Dangling);
        QTest::newRow("link loop") << "loop" << int(LevelOpenCheck::LinkLoop);
        QTest::newRow("directory") << "dir" << int(LevelOpenCheck::Directory);
        QTest::newRow("fifo") << "fifo" << int(LevelOpenCheck::NotRegular);
        QTest::newRow("device") << "/dev/null" << int(LevelOpenCheck::Device);
        QTest::newRow("4 GB sparse file") << "huge" << int(LevelOpenCheck::TooLarge);
    }

    void openCheck()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("map.dat");
        // Taken from the path in the temporary folder, before the device row points path
        // elsewhere.
        const QByteArray p = QFile::encodeName(path);
        if (setup == "file")
            put(path, Old);
        else if (setup == "dangling")
            QVERIFY(::symlink("gone.dat", p.constData()) == 0);
        else if (setup == "loop")
            QVERIFY(::symlink("map.dat", p.constData()) == 0);
        else if (setup == "dir")
            QVERIFY(QDir(dir.path()).mkdir("map.dat"));
        else if (setup == "fifo")
            QVERIFY(::mkfifo(p.constData(), 0644) == 0);
        else if (setup.startsWith('/'))
            path = setup;
        else if (setup == "huge") {
            QFile f(path);
            // Resizing sets the length without writing data. 4ll << 30 is 4294967296, one more
            // than 32 bits can hold, so a size cut to 32 bits would come out as 0.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(4ll << 30));
        }
        QElapsedTimer timer;
        timer.start();
        const LevelOpenCheck c = checkLevelFileToOpen(QFile::encodeName(path).toStdString());
        QCOMPARE(int(c.kind), kind);
        // Reading the huge file through would be likely to exceed this limit.
        QVERIFY(timer.elapsed() < 1000);
        if (setup == "huge")
            QCOMPARE(c.size, 4ll << 30);
        // The link stores only "gone.dat"; the check has to report the full path, resolved from
        // the link's folder.
        if (setup == "dangling")
            QCOMPARE(QString::fromStdString(c.target), dir.filePath("gone.dat"));
    }
};

// No widgets are used, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLevelSave)
#include "tst_levelsave.moc"

// Where the game looks for map.dat and keeps score.dat, and when it finds a display.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "CommandLine.h"
#include "FileLocations.h"
#include "QtPlatform.h"

using namespace dotrun;

// Checks three start-up decisions against tables: which map.dat and score directory are chosen,
// where the user's data directory lies, and whether a display can be used. QtTest runs a test slot
// once per row of the slot with the same name plus "_data", so the names and types fetched must
// match the columns added there. The file choice runs on real directories in a temporary folder.
// Environment values are passed as arguments, which leaves the process's own environment out of
// the result. One test goes on from the chosen path to QtPlatform, where the directory has to come
// into being.
class TestFileLocations : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void scoreDirectoryIsMade();
    void userData_data();
    void userData();
    void display_data();
    void display();
};

void TestFileLocations::choice_data()
{
    // Four directories: the program's, the user's and two installed ones.
    // "maps" lists those that hold a map.dat; "dirMap" those where map.dat is
    // a directory instead of a file.
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<QStringList>("dirMap");
    QTest::addColumn<bool>("withInstalled");
    QTest::addColumn<QString>("levelDir");
    QTest::addColumn<QString>("scoreDir");
    QTest::addColumn<bool>("portable");

    const QStringList none;
    QTest::newRow("portable copy") << QStringList{"prog"} << none << true << "prog"
                                   << "prog" << true;
    // A map beside the program settles both answers: the level and the scores stay in "prog", and
    // the other three maps are not considered.
    QTest::newRow("portable wins over every other map")
        << QStringList{"prog", "user", "sys1", "sys2"} << none << true << "prog"
        << "prog" << true;
    QTest::newRow("installed: the user's own map first") << QStringList{"user", "sys1"} << none << true << "user"
                                                         << "user" << false;
    // List order decides between installed directories. Scores still go to "user": the level may
    // come from an installed directory, the score file does not.
    QTest::newRow("installed: first installed dir with a map") << QStringList{"sys1", "sys2"} << none << true << "sys1"
                                                               << "user" << false;
    QTest::newRow("installed: later dir when the first lacks it") << QStringList{"sys2"} << none << true << "sys2"
                                                                  << "user" << false;
    // A check for mere existence would pick "prog" here and call the copy portable. Both
    // directories named map.dat have to be passed over before "sys2" is reached.
    QTest::newRow("a directory named map.dat is no level")
        << QStringList{"sys2"} << QStringList{"prog", "user"} << true << "sys2"
        << "user" << false;
    // The level path is filled in even when no such file exists, here sys1/map.dat.
    QTest::newRow("no map anywhere: named in the first installed dir") << none << none << true << "sys1"
                                                                       << "user" << false;
    QTest::newRow("no map and no installed dirs: named in the user's dir") << none << none << false << "user"
                                                                           << "user" << false;
}

void TestFileLocations::choice()
{
    QFETCH(QStringList, maps);
    QFETCH(QStringList, dirMap);
    QFETCH(bool, withInstalled);
    QFETCH(QString, levelDir);
    QFETCH(QString, scoreDir);
    QFETCH(bool, portable);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir base(root.path());
    // All four directories exist in every row, so a row differs only in its map.dat entries and in
    // the installed list passed.
    for (const char *name : {"prog", "user", "sys1", "sys2"})
        QVERIFY(base.mkpath(QString::fromLatin1(name)));
    for (const QString &dir : maps) {
        // Opening for writing creates an empty file, so the choice has to work without any level
        // content.
        QFile file(base.filePath(dir + "/map.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // mkpath fails where a plain file already has that name, so a row must not list one directory
    // in both "maps" and "dirMap".
    for (const QString &dir : dirMap)
        QVERIFY(base.mkpath(dir + "/map.dat"));

    const QStringList installed =
        withInstalled ? QStringList{base.filePath("sys1"), base.filePath("sys2")} : QStringList{};
    const FileLocations found = locateFiles(base.filePath("prog"), base.filePath("user"), installed);
    QCOMPARE(found.levelFile, base.filePath(levelDir + "/map.dat"));
    QCOMPARE(found.scoreDirectory, base.filePath(scoreDir));
    QCOMPARE(found.portable, portable);
}

void TestFileLocations::scoreDirectoryIsMade()
{
    // An installed copy's first game over finds no user data directory yet.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString user = root.filePath("home/.local/share/dotrun");
    const FileLocations found = locateFiles(root.filePath("prog"), user, {});
    // Locating only names the directory. This check has to stand before the platform is used, or
    // it could no longer show that.
    QVERIFY(!QFileInfo::exists(user));
    QtPlatform platform(found.levelFile, found.scoreDirectory);
    QCOMPARE(platform.scoreDirectory(), user);
    // The parents "home", ".local" and "share" are missing too, so the whole chain has to be made.
    QVERIFY(QFileInfo(user).isDir());
    // A second call meets a directory that now exists and must give the same path.
    QCOMPARE(platform.scoreDirectory(), user);
}

void TestFileLocations::userData_data()
{
    // A null QByteArray stands for an unset variable; "db" is the home
    // directory the user database gives.
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("expected");

    const QByteArray unset;
    QTest::newRow("XDG_DATA_HOME") << QByteArray("/x/data") << QByteArray("/h") << "/db"
                                   << "/x/data/dotrun";
    // "data" is not an absolute path, so HOME decides: "/h" gives "/h/.local/share/dotrun".
    QTest::newRow("relative XDG_DATA_HOME is ignored") << QByteArray("data") << QByteArray("/h") << "/db"
                                                       << "/h/.local/share/dotrun";
    // The slash at the end of "/h/" must not be doubled in the result.
    QTest::newRow("HOME") << unset << QByteArray("/h/") << "/db"
                          << "/h/.local/share/dotrun";
    QTest::newRow("HOME unset: the user database") << unset << unset << "/db"
                                                   << "/db/.local/share/dotrun";
    QTest::newRow("relative HOME: the user database") << unset << QByteArray("h") << "/db"
                                                      << "/db/.local/share/dotrun";
    // HOME is set but empty here, unlike the unset rows, and must not be taken as a home
    // directory.
    QTest::newRow("no home anywhere") << unset << QByteArray("") << QString() << QString();
}

void TestFileLocations::userData()
{
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, db);
    QFETCH(QString, expected);
    // constData() of a null QByteArray points to an empty string, not to null, so the isNull()
    // test is what keeps "unset" apart from "set but empty". The pointer is into the fetched
    // array, which outlives the call.
    auto arg = [](const QByteArray &v) { return v.isNull() ? nullptr : v.constData(); };
    QCOMPARE(userDataDirectory(arg(xdgDataHome), arg(home), db), expected);
}

void TestFileLocations::display_data()
{
    // A null QByteArray stands for an unset variable.
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("available");

    const QByteArray unset;
    QTest::newRow("nothing set") << unset << unset << unset << false;
    QTest::newRow("X session") << unset << QByteArray(":0") << unset << true;
    QTest::newRow("Wayland session") << unset << unset << QByteArray("wayland-0") << true;
    QTest::newRow("empty DISPLAY") << unset << QByteArray("") << unset << false;
    // An empty platform variable counts as no choice, so DISPLAY ":0" decides.
    QTest::newRow("empty platform variable") << QByteArray("") << QByteArray(":0") << unset << true;
    // A named platform is judged by its own variable alone: the Wayland display does not help xcb.
    QTest::newRow("xcb without DISPLAY") << QByteArray("xcb") << unset << QByteArray("wayland-0") << false;
    QTest::newRow("xcb with DISPLAY") << QByteArray("xcb") << QByteArray(":1") << unset << true;
    // The text after the colon is options. The name is still xcb, which needs DISPLAY.
    QTest::newRow("xcb with options") << QByteArray("xcb:nograb") << unset << unset << false;
    QTest::newRow("wayland without its display") << QByteArray("wayland") << QByteArray(":0") << unset << false;
    QTest::newRow("wayland-egl with its display") << QByteArray("wayland-egl") << unset << QByteArray("w") << true;
    // One usable entry is enough: wayland fails without its display, then xcb passes with ":0".
    QTest::newRow("fallback list, second usable") << QByteArray("wayland;xcb") << QByteArray(":0") << unset << true;
    QTest::newRow("fallback list, none usable") << QByteArray("wayland;xcb") << unset << unset << false;
    QTest::newRow("offscreen needs no display") << QByteArray("offscreen") << unset << unset << true;
    QTest::newRow("minimal needs no display") << QByteArray("minimal") << unset << unset << true;
}

void TestFileLocations::display()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, x11);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, available);
    auto arg = [](const QByteArray &v) { return v.isNull() ? nullptr : v.constData(); };
    QCOMPARE(displayAvailable(arg(platform), arg(x11), arg(wayland)), available);
}

// The guiless main creates a QCoreApplication, so these tests, the display ones included, run on a
// machine without a display.
QTEST_GUILESS_MAIN(TestFileLocations)
#include "test_file_locations.moc"

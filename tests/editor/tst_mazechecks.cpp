// The editor's checks: each a small change to the shipped maze that shows
// one rule of play, and what the checks say about it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "GameWithoutGhosts.h"
#include "MazeChecks.h"
#include "MazeReach.h"
#include "RuleMazes.h"

using namespace dotrun;
using namespace dotrun::editor;

Q_DECLARE_METATYPE(dotrun::editor::Topic)
Q_DECLARE_METATYPE(dotrun::editor::Severity)

namespace {

Maze shipped()
{
    QFile f(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    LevelResult r;
    return Maze::fromText(f.readAll().toStdString(), &r);
}

const Finding *about(const std::vector<Finding> &found, Topic topic)
{
    const auto it = std::find_if(found.begin(), found.end(), [&](const Finding &f) { return f.topic == topic; });
    return it == found.end() ? nullptr : &*it;
}

}  // namespace

class TestMazeChecks : public QObject {
    Q_OBJECT

private slots:
    // The shipped maze plays as a level should: all its 212 dots are within
    // reach and nothing is wrong.
    void shippedIsSound()
    {
        const Maze m = shipped();
        QCOMPARE(reachableDots(m), DotsPerLevel);
        const auto found = checkMaze(m);
        for (const Finding &f : found)
            QVERIFY2(f.severity == Severity::Fine, f.text.c_str());
        QVERIFY(about(found, Topic::Dots));
        QVERIFY(about(found, Topic::HouseExit));
        QVERIFY(about(found, Topic::Tunnel));
    }

    void rules_data()
    {
        QTest::addColumn<QList<QList<int>>>("cells");  // (x, y, code) written over the shipped maze
        QTest::addColumn<Topic>("topic");
        QTest::addColumn<Severity>("severity");
        QTest::addColumn<int>("dots");          // dots within the runner's reach
        QTest::addColumn<QList<int>>("shown");  // the cell the finding shows first

        QTest::newRow("a dot short") << QList<QList<int>>{{1, 0, 0}} << Topic::Dots << Severity::Fault << 211
                                     << QList<int>{};
        // The 212th dot ends the level with one left.
        QTest::newRow("a dot more") << QList<QList<int>>{{9, 4, 1}} << Topic::Dots << Severity::Note << 213
                                    << QList<int>{};
        // Walled in: a dot in row 0 between two walls does not count.
        QTest::newRow("walled-in dot") << QList<QList<int>>{{4, 0, 15}, {6, 0, 15}} << Topic::UnreachedDots
                                       << Severity::Warning << 209 << QList<int>{5, 0};
        // Column 21 lies beyond the runner's moves.
        QTest::newRow("dot in column 21")
            << QList<QList<int>>{{21, 3, 1}} << Topic::UnreachedDots << Severity::Warning << 212 << QList<int>{21, 3};
        // The runner's first step clears its start cell: the dot there is lost.
        QTest::newRow("dot at the start")
            << QList<QList<int>>{{10, 8, 1}} << Topic::StartCell << Severity::Warning << 212 << QList<int>{10, 8};
        QTest::newRow("no runner at the start")
            << QList<QList<int>>{{10, 8, 0}} << Topic::StartCell << Severity::Note << 212 << QList<int>{10, 8};
        // A ghost leaves the centre only for an exit cell below 3. Ghosts
        // that stay in leave a level without danger, which still ends.
        QTest::newRow("exit walled") << QList<QList<int>>{{10, 4, 16}} << Topic::HouseExit << Severity::Warning << 212
                                     << QList<int>{10, 4};
        QTest::newRow("exit on a dot") << QList<QList<int>>{{10, 4, 1}} << Topic::HouseExit << Severity::Fine << 213
                                       << QList<int>{};
        QTest::newRow("exit on the runner")
            << QList<QList<int>>{{10, 4, 4}} << Topic::HouseExit << Severity::Warning << 212 << QList<int>{10, 4};
        // Out on the exit cell, a ghost steps on only to a code below 7.
        QTest::newRow("exit a dead end") << QList<QList<int>>{{9, 4, 12}, {11, 4, 11}} << Topic::HouseExit
                                         << Severity::Warning << 212 << QList<int>{10, 4};
        QTest::newRow("exit beside a runner code")
            << QList<QList<int>>{{9, 4, 6}, {11, 4, 11}} << Topic::HouseExit << Severity::Fine << 212 << QList<int>{};
        // The first ghost carries the centre's code out: a floor code lets
        // the runner walk into it and lose the dot it covers.
        QTest::newRow("centre floor") << QList<QList<int>>{{10, 6, 0}} << Topic::GhostCodes << Severity::Fault << 212
                                      << QList<int>{10, 6};
        // A dot's look is eaten as a dot, which makes up for the one lost.
        QTest::newRow("centre a dot") << QList<QList<int>>{{10, 6, 1}} << Topic::GhostCodes << Severity::Warning << 212
                                      << QList<int>{10, 6};
        // Ghosts that never meet the runner cannot be walked into.
        QTest::newRow("centre floor, ghosts apart")
            << QList<QList<int>>{{10, 6, 0}, {8, 4, 16}, {12, 4, 16}, {0, 6, 1}, {20, 6, 1}} << Topic::GhostCodes
            << Severity::Warning << 212 << QList<int>{10, 6};
        QTest::newRow("centre a runner code")
            << QList<QList<int>>{{10, 6, 5}} << Topic::GhostCodes << Severity::Warning << 212 << QList<int>{10, 6};
        QTest::newRow("waiting cell without a ghost")
            << QList<QList<int>>{{11, 6, 20}} << Topic::GhostCodes << Severity::Note << 212 << QList<int>{11, 6};
        QTest::newRow("house picture elsewhere")
            << QList<QList<int>>{{8, 5, 20}} << Topic::HousePicture << Severity::Note << 212 << QList<int>{8, 5};
        // The tunnel: both ends open to the runner (2 or less, negative too).
        QTest::newRow("tunnel end negative")
            << QList<QList<int>>{{0, 6, -3}} << Topic::Tunnel << Severity::Fine << 212 << QList<int>{};
        QTest::newRow("tunnel closed") << QList<QList<int>>{{0, 6, 15}, {20, 6, 15}} << Topic::Tunnel << Severity::Note
                                       << 212 << QList<int>{0, 6};
        // Out of the left end with the right end closed, the runner waits in
        // column 21 (whether it is caught there is the trap's finding).
        QTest::newRow("tunnel right end closed") << QList<QList<int>>{{20, 6, 15}, {21, 5, 1}} << Topic::Tunnel
                                                 << Severity::Note << 213 << QList<int>{20, 6};
        QTest::newRow("tunnel left end closed")
            << QList<QList<int>>{{0, 6, 15}} << Topic::Tunnel << Severity::Warning << 212 << QList<int>{0, 6};
        // A wrap needs the runner to come from the cell before the end: from
        // the side it never goes in, and nothing traps it.
        QTest::newRow("tunnel entered from the side only")
            << QList<QList<int>>{{1, 6, 15}, {20, 6, 15}, {0, 5, 0}, {21, 5, 1}, {0, 4, 14}} << Topic::Tunnel
            << Severity::Note << 211 << QList<int>{20, 6};
        QTest::newRow("covered cell without the house")
            << QList<QList<int>>{{5, 16, 20}} << Topic::Uncovered << Severity::Note << 211 << QList<int>{5, 16};
        QTest::newRow("ghost away from the house")
            << QList<QList<int>>{{1, 16, 7}} << Topic::Strays << Severity::Note << 211 << QList<int>{1, 16};
        QTest::newRow("runner away from the start")
            << QList<QList<int>>{{19, 0, 6}} << Topic::Strays << Severity::Note << 211 << QList<int>{19, 0};
        QTest::newRow("code without a sprite")
            << QList<QList<int>>{{21, 0, 10}} << Topic::NoSprite << Severity::Note << 212 << QList<int>{21, 0};
    }
    void rules()
    {
        QFETCH(QList<QList<int>>, cells);
        QFETCH(Topic, topic);
        QFETCH(Severity, severity);
        QFETCH(int, dots);
        QFETCH(QList<int>, shown);
        Maze m = shipped();
        for (const auto &c : cells)
            m.set(c[0], c[1], static_cast<i16>(c[2]));
        QCOMPARE(reachableDots(m), dots);
        const auto found = checkMaze(m);
        const Finding *f = about(found, topic);
        QVERIFY2(f, "no finding on the topic");
        QCOMPARE(f->severity, severity);
        QVERIFY(!f->text.empty());
        if (!shown.isEmpty()) {
            QVERIFY(!f->cells.empty());
            QCOMPARE(f->cells.front(), (std::pair{shown[0], shown[1]}));
        }
        // Faults come first.
        QVERIFY(std::is_sorted(found.begin(), found.end(),
                               [](const Finding &a, const Finding &b) { return a.severity < b.severity; }));
    }

    // The table of small mazes each showing one rule of play, the same that
    // --check-maze and the editor's panel are tested on.
    void ruleMazes_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t k = 0; k < test::ruleMazes().size(); ++k)
            QTest::newRow(test::ruleMazes()[k].name) << static_cast<int>(k);
    }
    void ruleMazes()
    {
        QFETCH(int, row);
        const test::RuleMaze &r = test::ruleMazes()[static_cast<std::size_t>(row)];
        const Maze m = test::ruleMaze(shipped(), r);
        QCOMPARE(reachableDots(m), r.dots);
        const auto found = checkMaze(m);
        const Finding *f = about(found, r.topic);
        QCOMPARE(f != nullptr, r.present);
        if (f) {
            QCOMPARE(f->severity, r.severity);
            if (r.shownX >= 0)
                QCOMPARE(f->cells.front(), (std::pair{r.shownX, r.shownY}));
        }
        QCOMPARE(playable(found), r.playable);

        // The game itself on the maze at levels 1, 2 and 3 (as every later
        // level plays like one of them): the dots real ticks reach, whether
        // it traps the runner, and each level completed where the checks pass.
        QTemporaryDir dir;
        const std::string path = dir.filePath("map.dat").toStdString();
        int error = 0;
        QVERIFY(writeLevelFile(path, m.toText(), &error));
        const MazeReach reach = analyseReach(m);
        QCOMPARE(reach.levels.size(), std::size_t(3));
        for (int level = 1; level <= 3; ++level) {
            const LevelReach &checked = reach.levels[static_cast<std::size_t>(level - 1)];
            const test::ghostless::Played game = test::ghostless::play(path, level);
            QVERIFY(!game.drift);
            QCOMPARE(game.reachableDots, static_cast<int>(checked.eatable.size()));
            const bool trapOwnMoves =
                std::any_of(checked.traps.begin(), checked.traps.end(), [](const Trap &t) { return !t.needsGhost; });
            QCOMPARE(game.trap, trapOwnMoves);
            if (r.playable)
                QVERIFY2(game.completed, qPrintable(QStringLiteral("level %1").arg(level)));
            if (static_cast<int>(checked.eatable.size()) < DotsPerLevel)
                QVERIFY(!game.completed);
        }
        QCOMPARE(reach.levels.front().eatable.size(), static_cast<std::size_t>(r.dots));
    }

    // The house centre opens once the first ghost has left through the
    // exit; the waiting cells stay closed by the ghosts that wait there.
    void houseCentreOpens_data()
    {
        QTest::addColumn<int>("exit");
        QTest::addColumn<bool>("centre");
        QTest::newRow("exit open") << int(CellEmpty) << true;
        QTest::newRow("exit walled") << int(CellWallHorizontal) << false;
    }
    void houseCentreOpens()
    {
        QFETCH(int, exit);
        QFETCH(bool, centre);
        Maze m = shipped();
        m.set(10, 7, CellEmpty);  // a hole in the house picture, under the centre
        m.set(HouseExitX, HouseExitY, static_cast<i16>(exit));
        const auto reach = runnerReach(m);
        auto reached = [&](int x, int y) {
            return std::find(reach.begin(), reach.end(), std::pair{x, y}) != reach.end();
        };
        QVERIFY(reached(10, 7));
        QCOMPARE(reached(10, 6), centre);
        QVERIFY(!reached(9, 6) && !reached(11, 6));
    }

    // Field cells the file leaves alone are named; column 21 and row 17 are not.
    void unsetCells()
    {
        LevelResult r;
        std::string text;
        for (int y = 0; y < FieldRows; ++y)
            text += std::string(y == 3 ? "0|" : "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|") + "\r\n";
        const Maze m = Maze::fromText(text, &r);
        QVERIFY(r.ok());
        const auto found = checkMaze(m);
        const Finding *f = about(found, Topic::UnsetCells);
        QVERIFY(f);
        QCOMPARE(f->severity, Severity::Warning);
        QCOMPARE(f->cells.size(), std::size_t(20));
        QCOMPARE(f->cells.front(), (std::pair{1, 3}));
        QVERIFY(!about(checkMaze(m.asSaved()), Topic::UnsetCells));
    }
};

QTEST_APPLESS_MAIN(TestMazeChecks)
#include "tst_mazechecks.moc"

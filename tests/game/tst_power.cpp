// Pellets and power mode: the pellet search, and the power-mode states as the
// timers of the fake clock move them.
#include <QtTest>

#include "GameRig.h"
#include "Texts.h"

using namespace dotrun;
using namespace dotrun::test;

namespace {

struct State {
    int power;
    bool t2;
    bool t3;
};

State stateOf(const Rig &r)
{
    return {r.s.powerMode, r.host.timerEnabled(TimerId::Timer2), r.host.timerEnabled(TimerId::Timer3)};
}

#define QCOMPARE_STATE(rig, p, two, three)                                                                             \
    do {                                                                                                               \
        const State st = stateOf(rig);                                                                                 \
        QCOMPARE(st.power, (p));                                                                                       \
        QCOMPARE(st.t2, (two));                                                                                        \
        QCOMPARE(st.t3, (three));                                                                                      \
    } while (false)

// A running game on the standard maze; ghost 0 parked, the player walking
// up and down column 3.
void running(Rig &r)
{
    Board maze = standardMaze();
    maze(10, 4) = CellWallHorizontal;  // ghost 0 never leaves the house
    r.writeMap(maze);
    static const float value = 0.75f;  // spawn search on (15, 12): a dot, places nothing
    r.host.defaultRandom = &value;
    QVERIFY(r.game.start());
    r.s.level = 1;
    r.s.lives = 3;
    r.s.lastGhost = 0;
    r.session.startStop();
}

}  // namespace

class TestPower : public QObject {
    Q_OBJECT

private slots:
    void spawn_data()
    {
        QTest::addColumn<int>("rememberedX");  // -1: none remembered
        QTest::addColumn<int>("rememberedCode");
        QTest::addColumn<QString>("draws");  // the random values, in order
        QTest::addColumn<int>("placedX");    // -1: nothing placed
        QTest::addColumn<int>("placedY");
        QTest::addColumn<int>("endPelletX");

        // On the board: (0, 0) and (1, 0) walls, (2, 0) dot, (3, 0) empty, (4, 0) code -2.
        QTest::newRow("first spawn places on empty") << -1 << 0 << "0.15 0.0" << 3 << 0 << 3;
        QTest::newRow("redraws past walls") << -1 << 0 << "0.0 0.0 0.05 0.01 0.15 0.0" << 3 << 0 << 3;
        QTest::newRow("ends on a dot: nothing placed") << 5 << 2 << "0.1 0.0" << -1 << -1 << 5;
        QTest::newRow("ends on a negative code: nothing placed") << 5 << 2 << "0.2 0.0" << -1 << -1 << 5;
        QTest::newRow("remembered cell with the player emptied") << 5 << 4 << "0.15 0.0" << 3 << 0 << 3;
        QTest::newRow("remembered cell with a ghost emptied, may be drawn again")
            << 5 << 7 << "0.25 0.0" << 5 << 0 << 5;
    }
    void spawn()
    {
        QFETCH(int, rememberedX);
        QFETCH(int, rememberedCode);
        QFETCH(QString, draws);
        QFETCH(int, placedX);
        QFETCH(int, placedY);
        QFETCH(int, endPelletX);

        Rig r;
        r.s.board = boardFrom({"##. -"}, CellWallHorizontal);
        r.s.pelletX = static_cast<i16>(rememberedX);
        r.s.pelletY = static_cast<i16>(rememberedX == -1 ? -1 : 0);
        if (rememberedX != -1)
            r.s.board(rememberedX, 0) = static_cast<i16>(rememberedCode);
        const QStringList values = draws.split(' ');
        for (const QString &v : values)
            r.host.randoms.push_back(v.toFloat());

        r.game.spawnPellet();

        QCOMPARE(r.host.randomCalls, int(values.size()));
        QCOMPARE(r.host.draws, 0);
        if (rememberedX != -1 && rememberedX != placedX)
            QCOMPARE(r.s.board(rememberedX, 0), CellEmpty);
        if (placedX != -1)
            QCOMPARE(r.s.board(placedX, placedY), CellPellet);
        QCOMPARE(int(r.s.pelletX), endPelletX);
        QCOMPARE(r.s.board(2, 0), CellDot);
    }

    void spawnWithNoCandidateDrawsNothing()
    {
        Rig r;
        r.s.board.fill(CellWallHorizontal);
        for (int x = 0; x < BoardCols; ++x)
            r.s.board(x, 16) = CellEmpty;  // open only outside the spawn area
        for (int y = 0; y < BoardRows; ++y)
            r.s.board(20, y) = CellEmpty;
        r.s.pelletX = -1;
        r.s.pelletY = -1;
        r.game.spawnPellet();
        QCOMPARE(r.host.randomCalls, 0);
        QCOMPARE(int(r.s.pelletX), -1);
    }

    void pelletEatenThenTimerEnds()
    {
        Rig r;
        running(r);
        QCOMPARE_STATE(r, 0, true, false);
        r.s.board(10, 9) = CellPellet;  // the player starts right; make it go down
        r.s.wantedDir = DirDown;
        r.host.advance(100);
        QCOMPARE_STATE(r, 1, false, true);
        r.host.advance(9400);
        QCOMPARE_STATE(r, 1, false, true);
        r.host.advance(100);  // 9500 ms after the pellet
        QCOMPARE_STATE(r, 0, true, false);
        QCOMPARE(r.host.timers().fired[2], 1L);
    }

    void pauseAndResumeInPowerMode()
    {
        Rig r;
        running(r);
        r.s.board(10, 9) = CellPellet;
        r.s.wantedDir = DirDown;
        r.host.advance(100);
        r.host.advance(5000);
        r.session.startStop();  // Stop
        QCOMPARE(r.host.caption(), std::string(texts::CaptionStart));
        QCOMPARE_STATE(r, 1, false, false);
        r.host.advance(60000);
        QCOMPARE(r.host.timers().fired[2], 0L);
        r.session.startStop();  // Start: a full 9.5 s again
        QCOMPARE_STATE(r, 1, false, true);
        QVERIFY(r.host.timerEnabled(TimerId::Timer1));
        r.host.advance(9499);
        QCOMPARE(int(r.s.powerMode), 1);
        r.host.advance(1);
        QCOMPARE_STATE(r, 0, true, false);
    }

    void resetInPowerModeLeavesTheTail()
    {
        Rig r;
        running(r);
        r.game.startPowerMode();
        // A fleeing ghost boxed in above and below patrols left onto the player.
        r.placePlayer(5, 2, DirRight);
        r.placeGhost(0, 6, 2, CellGhostRed, CellEmpty, SideLeft);
        r.s.board(6, 1) = CellWallVertical;
        r.s.board(6, 3) = CellWallVertical;
        r.host.advance(100);
        QCOMPARE(int(r.s.lives), 2);
        QCOMPARE_STATE(r, 0, false, true);  // the tail after the reset
        r.host.advance(9400);
        QCOMPARE_STATE(r, 0, true, false);
    }

    void stopAndStartEndTheTail()
    {
        Rig r;
        running(r);
        r.game.startPowerMode();
        r.s.powerMode = 0;  // as a reset in power mode leaves it
        r.session.startStop();
        r.session.startStop();
        QCOMPARE_STATE(r, 0, true, false);
    }

    void newGameWhileTimer3Runs()
    {
        Rig r;
        running(r);
        r.game.startPowerMode();
        r.host.advance(1000);
        r.session.newGame();
        QCOMPARE_STATE(r, 0, false, true);
        QVERIFY(!r.host.timerEnabled(TimerId::Timer1));
        r.host.advance(8500);  // Timer3 fires on the waiting board
        QCOMPARE_STATE(r, 0, true, false);
        // Pellets are placed before Start and seen at the first draw after it.
        static const float onEmptyCell = 0.0f;  // (0, 0) emptied below
        r.s.board(0, 0) = CellEmpty;
        r.host.defaultRandom = &onEmptyCell;
        const int draws = r.host.draws;
        r.host.advance(5000);
        QCOMPARE(r.s.board(0, 0), CellPellet);
        QCOMPARE(r.host.draws, draws);
    }

    void secondPelletInPowerModeGivesFullTime()
    {
        Rig r;
        running(r);
        r.game.startPowerMode();
        r.host.advance(5000);
        r.game.startPowerMode();  // a pellet a ghost put back
        QCOMPARE_STATE(r, 1, false, true);
        r.host.advance(9499);
        QCOMPARE(int(r.s.powerMode), 1);
        r.host.advance(1);
        QCOMPARE_STATE(r, 0, true, false);
        QCOMPARE(r.host.timers().fired[2], 1L);
    }

    void startPowerModeInTheTailKeepsTheCount()
    {
        // powerMode 0 with Timer3 running: enabling it changes nothing, so
        // the tail's timer ends the new power mode.
        Rig r;
        running(r);
        r.game.startPowerMode();
        r.s.powerMode = 0;
        r.host.advance(5000);
        r.game.startPowerMode();
        r.host.advance(4500);
        QCOMPARE_STATE(r, 0, true, false);
    }
};

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"

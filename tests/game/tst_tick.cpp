// The game tick: the player's move and the tunnel, captures, the game over,
// level completion, draws per tick and the tick's wait for its message.
#include <QtTest>

#include "GameRig.h"
#include "Texts.h"

using namespace dotrun;
using namespace dotrun::test;

namespace {

// Ghost 0 parked in the house centre behind a closed exit: it never moves.
void parkGhosts(Rig &r)
{
    // lastGhost is the index of the last ghost in play, so 0 leaves a single ghost. Tests that
    // refill the board must call this after the fill, which would otherwise wipe out both the
    // ghost and the closed exit.
    r.s.lastGhost = 0;
    r.placeGhost(0, 10, 6, CellGhostRed);
    r.s.board(10, 4) = CellWallHorizontal;
}

// A running game on the standard maze, reset once through start().
void startOnMaze(Rig &r, const Board &maze = standardMaze())
{
    r.writeMap(maze);
    // These values are consumed in order by the reset inside start(), so they must be queued
    // before it.
    r.randoms({0.9f, 0.1f, 0.1f, 0.1f});  // player right, ghosts left
    // Static because the host is given its address and the tests go on using it after this
    // function has returned.
    static const float later = 0.3f;      // for the resets the tests cause
    r.host.defaultRandom = &later;
    QVERIFY(r.game.start());
    r.s.level = 1;
    r.s.lives = 3;
    // start() may draw too, so the count is cleared here and the tests see only the draws of their
    // own ticks.
    r.host.draws = 0;
    r.host.setTimerInterval(TimerId::Timer1, 100);
    r.host.enableTimer(TimerId::Timer1);
    r.host.enableTimer(TimerId::Timer2);
}

}  // namespace

class TestTick : public QObject {
    Q_OBJECT

private slots:
    // The player at (5, 5) on an open floor picture; one tick.
    void playerMoves_data()
    {
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<QString>("around");  // codes left, right, down, up
        QTest::addColumn<int>("endX");
        QTest::addColumn<int>("endY");
        QTest::addColumn<int>("endDir");
        QTest::addColumn<int>("points");

        QTest::newRow("straight on, no key yet") << 4 << 0 << "0 0 0 0" << 6 << 5 << 4 << 0;
        QTest::newRow("eats a dot") << 4 << 0 << "0 1 0 0" << 6 << 5 << 4 << 1;
        QTest::newRow("negative code is open") << 3 << 0 << "-5 0 0 0" << 4 << 5 << 3 << 0;
        QTest::newRow("turns where open") << 4 << 5 << "0 0 1 0" << 5 << 6 << 5 << 1;
        QTest::newRow("reverses at once") << 4 << 3 << "0 0 0 0" << 4 << 5 << 3 << 0;
        QTest::newRow("turn blocked: goes on") << 4 << 6 << "0 0 0 16" << 6 << 5 << 4 << 0;
        QTest::newRow("both blocked: stays") << 4 << 6 << "0 16 0 16" << 5 << 5 << 4 << 0;
        QTest::newRow("ghost blocks the player") << 6 << 0 << "0 0 0 7" << 5 << 5 << 6 << 0;
        QTest::newRow("code 3 blocks the player") << 3 << 0 << "3 0 0 0" << 5 << 5 << 3 << 0;
    }
    void playerMoves()
    {
        QFETCH(int, dir);
        QFETCH(int, wanted);
        QFETCH(QString, around);
        QFETCH(int, endX);
        QFETCH(int, endY);
        QFETCH(int, endDir);
        QFETCH(int, points);

        Rig r;
        r.s.board.fill(CellWallHorizontal);
        parkGhosts(r);
        r.placePlayer(5, 5, static_cast<i16>(dir));
        r.s.wantedDir = static_cast<i16>(wanted);
        const QStringList c = around.split(' ');
        r.s.board(4, 5) = static_cast<i16>(c[0].toInt());
        r.s.board(6, 5) = static_cast<i16>(c[1].toInt());
        r.s.board(5, 6) = static_cast<i16>(c[2].toInt());
        r.s.board(5, 4) = static_cast<i16>(c[3].toInt());

        r.session.timer(TimerId::Timer1);

        QCOMPARE(int(r.s.playerX), endX);
        QCOMPARE(int(r.s.playerY), endY);
        QCOMPARE(int(r.s.playerDir), endDir);
        QCOMPARE(r.s.board(endX, endY), i16(endDir));
        if (endX != 5 || endY != 5)
            QCOMPARE(r.s.board(5, 5), CellEmpty);
        QCOMPARE(int(r.s.score), points);
        QCOMPARE(int(r.s.dotsEaten), points);
        QCOMPARE(int(r.s.wantedDir), wanted);  // kept whether or not the turn happened
        QCOMPARE(r.host.draws, 1);
    }

    void pelletStartsPowerModeWithoutPoint()
    {
        Rig r;
        r.s.board.fill(CellEmpty);
        parkGhosts(r);
        r.placePlayer(5, 5, DirRight);
        r.s.board(6, 5) = CellPellet;
        r.host.enableTimer(TimerId::Timer2);
        r.session.timer(TimerId::Timer1);
        QCOMPARE(int(r.s.powerMode), 1);
        QVERIFY(r.host.timerEnabled(TimerId::Timer3));
        QVERIFY(!r.host.timerEnabled(TimerId::Timer2));
        QCOMPARE(int(r.s.score), 0);
        QCOMPARE(int(r.s.dotsEaten), 0);
        QCOMPARE(r.s.board(6, 5), CellPlayerRight);
    }

    // Row 6 with the tunnel; ticks in a row, with the codes at the two mouths.
    void tunnel_data()
    {
        QTest::addColumn<int>("startX");
        QTest::addColumn<int>("dir");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("leftMouth");   // code at (0, 6) (when the player is not there)
        QTest::addColumn<int>("rightMouth");  // code at (20, 6)
        QTest::addColumn<int>("endX");
        QTest::addColumn<int>("endWanted");

        QTest::newRow("left wrap to column 20") << 0 << 3 << 6 << 0 << 1 << 20 << 3;
        QTest::newRow("left wrap waits in column 21") << 0 << 3 << 0 << 0 << 7 << 21 << 3;
        QTest::newRow("right wrap to column 0") << 20 << 4 << 5 << 1 << 0 << 0 << 4;
        QTest::newRow("right wrap blocked: stays, key kept") << 20 << 4 << 5 << 8 << 0 << 20 << 5;
        QTest::newRow("right wrap blocked by a wall") << 20 << 4 << 0 << 16 << 0 << 20 << 0;
        QTest::newRow("column 0 moving up: no wrap") << 0 << 6 << 3 << 0 << 0 << 0 << 3;
    }
    void tunnel()
    {
        QFETCH(int, startX);
        QFETCH(int, dir);
        QFETCH(int, wanted);
        QFETCH(int, leftMouth);
        QFETCH(int, rightMouth);
        QFETCH(int, endX);
        QFETCH(int, endWanted);

        Rig r;
        r.s.board.fill(CellEmpty);
        for (int x = 0; x < BoardCols; ++x)
            r.s.board(x, 7) = CellWallHorizontal;  // keep the player on row 6 or above
        parkGhosts(r);
        r.s.board(0, 6) = static_cast<i16>(leftMouth);
        r.s.board(20, 6) = static_cast<i16>(rightMouth);
        r.placePlayer(startX, 6, static_cast<i16>(dir));
        r.s.wantedDir = static_cast<i16>(wanted);

        r.session.timer(TimerId::Timer1);

        QCOMPARE(int(r.s.playerX), endX);
        QCOMPARE(int(r.s.wantedDir), endWanted);
        if (dir != DirUp)
            QCOMPARE(int(r.s.playerY), 6);
        QCOMPARE(r.s.board(r.s.playerX, r.s.playerY), r.s.playerDir);
        QVERIFY(r.s.playerX >= 0 && r.s.playerX <= 21);
    }

    void waitingInColumn21EntersWhenOpen()
    {
        Rig r;
        r.s.board.fill(CellEmpty);
        parkGhosts(r);
        r.s.board(20, 6) = CellGhostBlue;
        r.placePlayer(0, 6, DirLeft);
        r.session.timer(TimerId::Timer1);
        QCOMPARE(int(r.s.playerX), 21);
        r.session.timer(TimerId::Timer1);  // still blocked
        QCOMPARE(int(r.s.playerX), 21);
        QCOMPARE(r.s.board(21, 6), CellPlayerLeft);
        r.s.board(20, 6) = CellDot;
        r.session.timer(TimerId::Timer1);
        QCOMPARE(int(r.s.playerX), 20);
        QCOMPARE(r.s.board(21, 6), CellEmpty);
        QCOMPARE(int(r.s.score), 1);
    }

    void captureResetsAndLaterGhostsMove()
    {
        Rig r;
        Board maze = standardMaze();
        maze(10, 6) = CellEmpty;  // an empty centre, so ghost 1 can enter it after the reset
        startOnMaze(r, maze);
        r.s.lastGhost = 2;
        r.s.score = 17;
        r.s.wantedDir = DirDown;
        // Ghost 0 stands right below the player and steps up onto it.
        r.s.board = maze;
        r.placePlayer(10, 8, DirRight);
        r.placeGhost(0, 10, 9, CellGhostBlue);
        r.placeGhost(1, 3, 3, CellGhostRed);
        r.placeGhost(2, 4, 3, CellGhostRed);
        std::vector<std::string> seen;
        r.host.onDraw = [&] { seen.push_back(std::to_string(r.s.board(10, 8)) + "/" + r.host.drawnLabels[2]); };
        r.host.onMessage = [&](const std::string &m) { seen.push_back("msg:" + m); };
        r.randoms({0.9f, 0.9f, 0.9f, 0.9f});

        r.session.timer(TimerId::Timer1);

        const std::vector<std::string> want = {"9/3", "msg:Осталось 2 жизнь(и).", "4/2", "4/2"};
        QCOMPARE(seen, want);  // grave drawn with the old lives; reset draw; player-phase draw
        QCOMPARE(int(r.s.lives), 2);
        QCOMPARE(int(r.s.score), 18);  // kept through the reset, plus the dot below the start cell
        // Ghosts 1 and 2 moved from their start cells on the reset board.
        QCOMPARE(int(r.s.ghostX[0]), 10);
        QCOMPARE(int(r.s.ghostY[0]), 6);
        QCOMPARE(int(r.s.ghostX[1]), 10);
        QCOMPARE(r.s.board(10, 6), CellGhostRed);
        QCOMPARE(r.s.board(9, 6), CellEmpty);
        QCOMPARE(int(r.s.ghostX[2]), 11);
        // The player moved from its start cell; the key survived the reset.
        QCOMPARE(int(r.s.playerX), 10);
        QCOMPARE(int(r.s.playerY), 9);
        QCOMPARE(r.s.board(10, 9), CellPlayerDown);
        QVERIFY(r.host.timerEnabled(TimerId::Timer1));
    }

    void lastLifeEndsTheGame()
    {
        Rig r;
        startOnMaze(r);
        r.s.lives = 1;
        r.s.score = 321;
        r.s.lastGhost = 1;
        r.host.enableTimer(TimerId::Timer3);
        r.placePlayer(6, 3, DirRight);
        r.placeGhost(0, 6, 2, CellGhostRed);  // chase: straight down onto the player
        r.placeGhost(1, 15, 10, CellGhostBlue);
        r.host.onMessage = [&](const std::string &m) { r.host.events.push_back("msg:" + m); };
        r.host.events.clear();

        r.session.timer(TimerId::Timer1);

        QCOMPARE(int(r.s.lives), 0);
        QCOMPARE(r.host.draws, 1);  // the grave only; the lives label still shows 1
        QCOMPARE(r.host.drawnLabels[2], std::string("1"));
        QCOMPARE(r.s.board(6, 3), CellGrave);
        QVERIFY(!r.host.timerEnabled(TimerId::Timer1));
        QVERIFY(!r.host.timerEnabled(TimerId::Timer2));
        QVERIFY(r.host.timerEnabled(TimerId::Timer3));
        const std::vector<std::string> events = {"msg:Game Over", "appendScore"};
        QCOMPARE(r.host.events, events);
        QCOMPARE(r.host.appended.size(), std::size_t(1));
        QCOMPARE(r.host.appended[0].name, std::string("Тест"));
        QCOMPARE(int(r.host.appended[0].score), 321);
        QCOMPARE(int(r.s.ghostX[1]), 15);                       // the ghosts after the catcher do not move
        QCOMPARE(int(r.s.playerX), 6);                          // no player phase
        QCOMPARE(r.host.caption(), std::string("Старт (F2)"));  // untouched by the tick
    }

    void failedResetEndsTheTick()
    {
        Rig r;
        startOnMaze(r);
        r.s.lastGhost = 1;
        r.placePlayer(6, 3, DirRight);
        r.placeGhost(0, 6, 2, CellGhostRed);
        r.placeGhost(1, 15, 10, CellGhostBlue);
        r.removeMap();

        r.session.timer(TimerId::Timer1);

        QCOMPARE(int(r.s.lives), 2);
        QCOMPARE(r.host.messages.size(), std::size_t(2));
        QCOMPARE(r.host.messages[0], std::string("Осталось 2 жизнь(и)."));
        QVERIFY(r.host.messages[1].find("не найден") != std::string::npos);
        QCOMPARE(r.host.draws, 1);
        QVERIFY(r.game.levelBroken());
        QVERIFY(!r.host.timerEnabled(TimerId::Timer1));
        QCOMPARE(int(r.s.ghostX[1]), 15);
        QCOMPARE(int(r.s.playerX), 6);
    }

    void dotsCompleteTheLevel_data()
    {
        QTest::addColumn<int>("eatenBefore");
        QTest::addColumn<bool>("completes");
        QTest::newRow("211th dot") << 210 << false;
        QTest::newRow("212th dot") << 211 << true;
    }
    void dotsCompleteTheLevel()
    {
        QFETCH(int, eatenBefore);
        QFETCH(bool, completes);

        Rig r;
        startOnMaze(r);
        parkGhosts(r);
        r.placePlayer(3, 12, DirRight);  // (4, 12) holds a dot
        r.s.dotsEaten = static_cast<i16>(eatenBefore);
        r.s.score = 500;

        r.session.timer(TimerId::Timer1);

        QCOMPARE(int(r.s.score), 501);
        if (completes) {
            QCOMPARE(int(r.s.level), 2);
            QCOMPARE(int(r.s.lastGhost), 1);
            QCOMPARE(int(r.s.dotsEaten), 0);  // reset
            QCOMPARE(int(r.s.playerX), 10);
            QCOMPARE(r.host.messages, std::vector<std::string>{"Уровень: 2"});
            QCOMPARE(r.host.draws, 3);
            QVERIFY(r.host.timerEnabled(TimerId::Timer1));
            QCOMPARE(int(r.s.lives), 3);
        } else {
            QCOMPARE(int(r.s.level), 1);
            QCOMPARE(int(r.s.dotsEaten), 211);
            QVERIFY(r.host.messages.empty());
            QCOMPARE(r.host.draws, 1);
        }
    }

    void levelTable_data()
    {
        QTest::addColumn<int>("newLevel");
        QTest::addColumn<int>("lastGhost");
        QTest::addColumn<int>("interval");  // 0: left as it was (77)

        QTest::newRow("2") << 2 << 1 << 0;
        QTest::newRow("3") << 3 << 2 << 0;
        QTest::newRow("4") << 4 << 0 << 92;
        QTest::newRow("5") << 5 << 0 << 0;
        QTest::newRow("6") << 6 << 1 << 0;
        QTest::newRow("7") << 7 << 2 << 0;
        QTest::newRow("8") << 8 << 0 << 82;
        QTest::newRow("12") << 12 << 0 << 72;
        QTest::newRow("36") << 36 << 0 << 12;
        QTest::newRow("40") << 40 << 0 << 2;
        QTest::newRow("44: never below 2") << 44 << 0 << 2;
        QTest::newRow("48") << 48 << 0 << 2;
        QTest::newRow("32767 saturates") << 32767 << 2 << 0;
    }
    void levelTable()
    {
        QFETCH(int, newLevel);
        QFETCH(int, lastGhost);
        QFETCH(int, interval);

        Rig r;
        startOnMaze(r);
        parkGhosts(r);
        r.host.setTimerInterval(TimerId::Timer1, 77);
        r.placePlayer(3, 12, DirRight);
        r.s.dotsEaten = 211;
        r.s.level = static_cast<i16>(newLevel == 32767 ? 32767 : newLevel - 1);

        r.session.timer(TimerId::Timer1);

        QCOMPARE(int(r.s.level), newLevel);
        QCOMPARE(int(r.s.lastGhost), lastGhost);
        QCOMPARE(r.host.timerInterval(TimerId::Timer1), interval == 0 ? 77 : interval);
        QCOMPARE(r.host.messages.back(), "Уровень: " + std::to_string(newLevel));
    }

    void intervalFormula()
    {
        // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. Values that are
        // not ties, such as 1.25 and 1.75, go to the nearest whole number.
        QCOMPARE(roundHalfEven(2.5), 2.0);
        QCOMPARE(roundHalfEven(3.5), 4.0);
        QCOMPARE(roundHalfEven(-7.5), -8.0);
        QCOMPARE(roundHalfEven(-0.5), 0.0);
        QCOMPARE(roundHalfEven(1.25), 1.0);
        QCOMPARE(roundHalfEven(1.75), 2.0);
        for (int k = 1; k <= 10; ++k)
            QCOMPARE(tickIntervalForLevel(4 * k), 102 - 10 * k);
        // For level 44 the line would give 102 - 110 = -8, so the floor of 2 applies. 32764 is the
        // largest multiple of 4 that a 16-bit level can reach.
        QCOMPARE(tickIntervalForLevel(44), 2);
        QCOMPARE(tickIntervalForLevel(32764), 2);
    }

    void scoreSaturates()
    {
        Rig r;
        r.s.board.fill(CellEmpty);
        parkGhosts(r);
        r.placePlayer(5, 5, DirRight);
        r.s.board(6, 5) = CellDot;
        r.s.score = 32767;
        r.s.dotsEaten = 5;
        r.session.timer(TimerId::Timer1);
        QCOMPARE(int(r.s.score), 32767);
        QCOMPARE(int(r.s.dotsEaten), 6);
    }

    // A lost life's message stays open while the platform keeps delivering
    // timer events: the tick waits, and once the message is closed the rules
    // go on with the reset and the rest of the tick.
    void tickWaitsWhileAMessageIsOpen()
    {
        Rig r;
        startOnMaze(r);
        r.placePlayer(6, 3, DirRight);
        r.placeGhost(0, 6, 2, CellGhostRed);
        r.host.holdMessages = true;
        r.host.randoms.insert(r.host.randoms.end(), 200, 0.05f);

        r.host.advance(100);  // the tick with the capture stops for its message
        QVERIFY(r.session.messageOpen());
        QCOMPARE(r.host.messages, std::vector<std::string>{"Осталось 2 жизнь(и)."});
        QCOMPARE(r.host.draws, 1);  // the grave
        QCOMPARE(r.s.board(6, 3), CellGrave);

        r.host.advance(1000);  // ten Timer1 events while it is open
        QCOMPARE(r.host.timers().fired[0], 11L);
        QCOMPARE(r.host.draws, 1);
        QCOMPARE(r.host.timers().fired[1], 0L);  // Timer2 due at 5000: not yet
        QCOMPARE(int(r.s.lives), 2);
        // Commands wait too: the box would have kept them from the game.
        r.session.keyDown(VkF3);
        QCOMPARE(int(r.s.lives), 2);

        r.host.holdMessages = false;
        r.host.closeMessage();  // the reset's draw and the player phase's
        QVERIFY(!r.session.messageOpen());
        QCOMPARE(r.host.draws, 3);
        r.host.draws = 0;
        r.host.advance(r.host.timer(TimerId::Timer1).due - r.host.now());  // the next tick runs normally
        QCOMPARE(r.host.draws, 1);
    }

    void exceptionLeavesTheTickUsable()
    {
        Rig r;
        r.s.board.fill(CellEmpty);
        r.s.lastGhost = 5;  // a broken invariant: ghost 3 does not exist
        r.s.ghostX = {2, 4, 6};
        r.s.ghostY = {2, 2, 2};
        r.s.playerX = 15;
        r.s.playerY = 15;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, r.game.onTimer(TimerId::Timer1));
        r.s.lastGhost = 0;
        r.game.onTimer(TimerId::Timer1);
        QCOMPARE(r.host.draws, 1);
    }
};

// The guiless main sets up only a core application, so the tests need no display.
QTEST_GUILESS_MAIN(TestTick)
#include "tst_tick.moc"

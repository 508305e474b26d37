// Ghost movement: house rules, the vertical try, the patrol, and what a step
// carries and leaves behind.
#include <QtTest>

#include "GameRig.h"

using namespace dotrun;
using namespace dotrun::test;

class TestGhosts : public QObject {
    Q_OBJECT

private slots:
    // Ghost 0 at (5, gy) with walls left and right, so a patrol shows only as
    // a reversal; the cells above and below are open or walls.
    void verticalTry_data()
    {
        QTest::addColumn<int>("power");
        QTest::addColumn<int>("gy");
        QTest::addColumn<int>("py");
        QTest::addColumn<bool>("upOpen");
        QTest::addColumn<bool>("downOpen");
        QTest::addColumn<int>("endY");  // row afterwards; same row means it reversed instead

        QTest::newRow("chase, player above, up open") << 0 << 8 << 2 << true << true << 7;
        QTest::newRow("chase, player above, up blocked") << 0 << 8 << 2 << false << true << 8;
        QTest::newRow("chase, player below, down open") << 0 << 8 << 14 << true << true << 9;
        QTest::newRow("chase, player below, down blocked") << 0 << 8 << 14 << true << false << 8;
        QTest::newRow("chase, same row: no try") << 0 << 8 << 8 << true << true << 8;
        QTest::newRow("flight, player above: down") << 1 << 8 << 2 << true << true << 9;
        QTest::newRow("flight, player above, down blocked") << 1 << 8 << 2 << true << false << 8;
        QTest::newRow("flight, player below: up") << 1 << 8 << 14 << true << true << 7;
        QTest::newRow("flight, player below, up blocked") << 1 << 8 << 14 << false << true << 8;
        QTest::newRow("flight, same row: up first") << 1 << 8 << 8 << true << true << 7;
        QTest::newRow("flight, same row, up blocked: down") << 1 << 8 << 8 << false << true << 9;
        QTest::newRow("flight, same row, both blocked") << 1 << 8 << 8 << false << false << 8;
        QTest::newRow("flight value 2 also flees") << 2 << 8 << 14 << true << true << 7;
        QTest::newRow("flight, row 0, player below: limit") << 1 << 0 << 10 << true << true << 0;
        QTest::newRow("flight, row 16, player above: limit, row 17 open") << 1 << 16 << 3 << true << true << 16;
        QTest::newRow("flight, row 16, same row: up") << 1 << 16 << 16 << true << true << 15;
    }
    void verticalTry()
    {
        QFETCH(int, power);
        QFETCH(int, gy);
        QFETCH(int, py);
        QFETCH(bool, upOpen);
        QFETCH(bool, downOpen);
        QFETCH(int, endY);

        Rig r;
        r.s.board.fill(CellWallHorizontal);
        r.s.powerMode = static_cast<i16>(power);
        r.s.playerY = static_cast<i16>(py);
        r.placeGhost(0, 5, gy, CellGhostBlue, CellDot, SideLeft);
        if (gy > 0)
            r.s.board(5, gy - 1) = upOpen ? CellEmpty : CellWallVertical;
        if (gy < 17)
            r.s.board(5, gy + 1) = downOpen ? CellEmpty : CellWallVertical;

        r.game.moveGhost(0);

        QCOMPARE(int(r.s.ghostX[0]), 5);
        QCOMPARE(int(r.s.ghostY[0]), endY);
        if (endY == gy) {
            QCOMPARE(r.s.ghostSide[0], SideRight);  // fell back to the patrol and reversed
            QCOMPARE(r.s.board(5, gy), CellGhostBlue);
        } else {
            QCOMPARE(r.s.ghostSide[0], SideLeft);  // a vertical step keeps the heading
            QCOMPARE(r.s.board(5, gy), CellDot);   // what it covered is back
            QCOMPARE(r.s.board(5, endY), CellGhostBlue);
            QCOMPARE(r.s.ghostUnder[0], CellEmpty);
        }
    }

    // Ghost 0 on row 3 on the player's row in chase, so only the patrol acts.
    void patrol_data()
    {
        QTest::addColumn<int>("gx");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("neighbour");  // code of the cell ahead
        QTest::addColumn<int>("endX");
        QTest::addColumn<int>("endSide");

        QTest::newRow("left, open") << 5 << 1 << 0 << 4 << 1;
        QTest::newRow("left, onto a dot") << 5 << 1 << 1 << 4 << 1;
        QTest::newRow("left, onto the player") << 5 << 1 << 3 << 4 << 1;
        QTest::newRow("left, code 6 open") << 5 << 1 << 6 << 4 << 1;
        QTest::newRow("left, negative code open") << 5 << 1 << -4 << 4 << 1;
        QTest::newRow("left, other ghost") << 5 << 1 << 8 << 5 << 2;
        QTest::newRow("left, red ghost") << 5 << 1 << 7 << 5 << 2;
        QTest::newRow("left, wall") << 5 << 1 << 16 << 5 << 2;
        QTest::newRow("left, code 10 blocks") << 5 << 1 << 10 << 5 << 2;
        QTest::newRow("left at column 0") << 0 << 1 << -99 << 0 << 2;
        QTest::newRow("right, open") << 5 << 2 << 0 << 6 << 2;
        QTest::newRow("right, grave") << 5 << 2 << 9 << 5 << 1;
        QTest::newRow("right to column 20") << 19 << 2 << 0 << 20 << 2;
        QTest::newRow("right at column 20, column 21 open") << 20 << 2 << 0 << 20 << 1;
        QTest::newRow("odd heading counts as right") << 5 << 0 << 0 << 6 << 0;
    }
    void patrol()
    {
        QFETCH(int, gx);
        QFETCH(int, side);
        QFETCH(int, neighbour);
        QFETCH(int, endX);
        QFETCH(int, endSide);

        Rig r;
        r.s.board.fill(CellEmpty);
        r.s.playerY = 3;
        r.placeGhost(0, gx, 3, CellGhostRed, CellEmpty, static_cast<i16>(side));
        const int ahead = side == SideLeft ? gx - 1 : gx + 1;
        if (Board::inside(ahead, 3) && neighbour != -99)
            r.s.board(ahead, 3) = static_cast<i16>(neighbour);
        const Board before = r.s.board;

        r.game.moveGhost(0);

        QCOMPARE(int(r.s.ghostX[0]), endX);
        QCOMPARE(int(r.s.ghostY[0]), 3);
        QCOMPARE(int(r.s.ghostSide[0]), endSide);
        if (endX == gx) {
            QVERIFY(r.s.board.cells() == before.cells());  // a reversal writes nothing
        } else {
            QCOMPARE(r.s.board(endX, 3), CellGhostRed);
            QCOMPARE(int(r.s.ghostUnder[0]), neighbour);
        }
    }

    void blockedOnAllSidesKeepsReversing()
    {
        Rig r;
        r.s.board.fill(CellWallHorizontal);
        r.s.playerY = 12;
        r.placeGhost(0, 5, 5, CellGhostRed, CellEmpty, SideLeft);
        for (int k = 0; k < 4; ++k) {
            r.game.moveGhost(0);
            QCOMPARE(r.s.ghostSide[0], k % 2 == 0 ? SideRight : SideLeft);
            QCOMPARE(int(r.s.ghostX[0]), 5);
            QCOMPARE(int(r.s.ghostY[0]), 5);
        }
    }

    void headOnInACorridor()
    {
        // Ghosts 0 and 1 face each other with one free cell between them.
        Rig r;
        r.s.board = boardFrom({"", "", "", "# R B #"});
        r.s.playerY = 3;
        r.placeGhost(0, 2, 3, CellGhostRed, CellEmpty, SideRight);
        r.placeGhost(1, 4, 3, CellGhostBlue, CellEmpty, SideLeft);
        r.s.board(3, 3) = CellEmpty;

        r.game.moveGhost(0);
        r.game.moveGhost(1);
        QCOMPARE(int(r.s.ghostX[0]), 3);  // the lower index takes the cell
        QCOMPARE(int(r.s.ghostX[1]), 4);
        QCOMPARE(r.s.ghostSide[1], SideRight);

        r.game.moveGhost(0);
        QCOMPARE(int(r.s.ghostX[0]), 3);
        QCOMPARE(r.s.ghostSide[0], SideLeft);
    }

    void houseEmptiesOverTwoTicks()
    {
        Rig r;
        r.s.board = standardMaze();
        r.s.board(10, 6) = CellGhostBlue;  // the centre's code is what ghost 0 carries out
        r.s.board(10, 4) = CellDot;
        r.s.board(10, 3) = CellEmpty;
        r.s.playerY = 4;  // on the exit row: the ghost that left patrols
        r.s.ghostX = {10, 9, 11};
        r.s.ghostY = {6, 6, 6};
        r.s.ghostUnder = {55, 55, 55};
        r.s.ghostSide = {SideLeft, SideLeft, SideLeft};

        for (int i = 0; i < 3; ++i)
            r.game.moveGhost(i);
        QCOMPARE(int(r.s.ghostY[0]), 4);
        QCOMPARE(r.s.board(10, 4), CellGhostBlue);
        QCOMPARE(r.s.ghostUnder[0], CellDot);
        QCOMPARE(r.s.board(10, 5), CellCovered);  // row 5 is skipped
        QCOMPARE(int(r.s.ghostX[1]), 10);
        QCOMPARE(r.s.board(10, 6), CellGhostRed);  // the centre always gets the red code
        QCOMPARE(r.s.board(9, 6), CellEmpty);
        QCOMPARE(r.s.ghostUnder[1], i16(55));  // not touched by the move to the centre
        QCOMPARE(int(r.s.ghostX[2]), 11);      // waits: the centre holds 7
        QCOMPARE(r.s.board(11, 6), CellGhostBlue);

        for (int i = 0; i < 3; ++i)
            r.game.moveGhost(i);
        QCOMPARE(int(r.s.ghostX[0]), 9);           // stepped away, the dot is back
        QCOMPARE(r.s.board(10, 4), CellGhostRed);  // ghost 1 is out
        QCOMPARE(int(r.s.ghostY[1]), 4);
        QCOMPARE(r.s.ghostUnder[1], CellDot);
        QCOMPARE(int(r.s.ghostX[2]), 10);
        QCOMPARE(r.s.board(10, 6), CellGhostRed);
        QCOMPARE(r.s.board(11, 6), CellEmpty);
    }

    void houseWaitsForBlockedCells_data()
    {
        QTest::addColumn<int>("ghostAt");  // 9, 10 or 11 on row 6
        QTest::addColumn<int>("target");   // code of the centre, or of the exit for the centre ghost
        QTest::addColumn<bool>("moves");

        QTest::newRow("waiting, centre empty") << 9 << 0 << true;
        QTest::newRow("waiting, centre pellet is overwritten") << 11 << 2 << true;
        QTest::newRow("waiting, centre negative") << 9 << -1 << true;
        QTest::newRow("waiting, centre player") << 9 << 3 << false;
        QTest::newRow("waiting, centre ghost") << 11 << 8 << false;
        QTest::newRow("centre, exit pellet") << 10 << 2 << true;
        QTest::newRow("centre, exit player") << 10 << 5 << false;
        QTest::newRow("centre, exit ghost") << 10 << 7 << false;
    }
    void houseWaitsForBlockedCells()
    {
        QFETCH(int, ghostAt);
        QFETCH(int, target);
        QFETCH(bool, moves);

        Rig r;
        r.s.board = standardMaze();
        r.s.playerY = 14;
        r.placeGhost(0, ghostAt, 6, CellGhostBlue);
        if (ghostAt == 10)
            r.s.board(10, 4) = static_cast<i16>(target);
        else
            r.s.board(10, 6) = static_cast<i16>(target);
        const Board before = r.s.board;

        r.game.moveGhost(0);

        if (!moves) {
            QVERIFY(r.s.board.cells() == before.cells());
            QCOMPARE(int(r.s.ghostX[0]), ghostAt);
            QCOMPARE(int(r.s.ghostY[0]), 6);
        } else if (ghostAt == 10) {
            QCOMPARE(int(r.s.ghostY[0]), 4);
            QCOMPARE(int(r.s.ghostUnder[0]), target);
        } else {
            QCOMPARE(int(r.s.ghostX[0]), 10);
            QCOMPARE(r.s.board(10, 6), CellGhostRed);
        }
    }

    void stepsOntoPlayerAndPelletAndOff()
    {
        Rig r;
        r.s.board.fill(CellEmpty);
        r.placePlayer(5, 4, DirUp);
        r.placeGhost(0, 5, 5, CellGhostRed, CellEmpty, SideRight);
        r.game.moveGhost(0);  // chase: up onto the player
        QCOMPARE(r.s.board(5, 4), CellGhostRed);
        QCOMPARE(r.s.ghostUnder[0], CellPlayerUp);
        QCOMPARE(r.s.board(5, 5), CellEmpty);

        // A pellet is carried and put back; its remembered position stays.
        r.s.board.fill(CellEmpty);
        r.s.playerY = 2;
        r.s.pelletX = 6;
        r.s.pelletY = 2;
        r.s.board(6, 2) = CellPellet;
        r.placeGhost(0, 6, 3, CellGhostBlue, CellEmpty, SideRight);
        r.game.moveGhost(0);  // up onto the pellet
        QCOMPARE(r.s.ghostUnder[0], CellPellet);
        r.game.moveGhost(0);  // same row now: patrols right, off the pellet
        QCOMPARE(r.s.board(6, 2), CellPellet);
        QCOMPARE(r.s.board(7, 2), CellGhostBlue);
        QCOMPARE(int(r.s.pelletX), 6);
    }

    void carriesWhateverItsCellHolds()
    {
        // The ghost's cell was emptied under it (as a pellet timer does):
        // from then on it moves as code 0 and puts back what it covered.
        Rig r;
        r.s.board.fill(CellEmpty);
        r.s.playerY = 3;
        r.placeGhost(0, 5, 3, CellEmpty, CellPellet, SideRight);
        r.s.board(6, 3) = CellDot;
        r.game.moveGhost(0);
        QCOMPARE(r.s.board(5, 3), CellPellet);
        QCOMPARE(r.s.board(6, 3), CellEmpty);
        QCOMPARE(r.s.ghostUnder[0], CellDot);
    }

    void faultsNeverTouchTheBoard()
    {
        Rig r;
        r.s.board.fill(CellEmpty);
        const Board before = r.s.board;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, r.game.moveGhost(3));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, r.game.moveGhost(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, r.game.stepGhost(7, GhostStep::Up));

        r.s.ghostX[1] = 22;
        r.s.ghostY[1] = 3;
        QVERIFY_THROWS_EXCEPTION(BoardFault, r.game.moveGhost(1));
        r.s.ghostX[1] = -1;  // off the board even where the patrol would only reverse
        r.s.ghostSide[1] = SideLeft;
        QVERIFY_THROWS_EXCEPTION(BoardFault, r.game.moveGhost(1));
        QCOMPARE(r.s.ghostSide[1], SideLeft);

        r.s.ghostX[2] = 0;
        r.s.ghostY[2] = 0;
        QVERIFY_THROWS_EXCEPTION(BoardFault, r.game.stepGhost(2, GhostStep::Left));
        QVERIFY_THROWS_EXCEPTION(BoardFault, r.game.stepGhost(2, GhostStep::Up));
        QCOMPARE(int(r.s.ghostX[2]), 0);
        QVERIFY(r.s.board.cells() == before.cells());
    }
};

QTEST_GUILESS_MAIN(TestGhosts)
#include "tst_ghosts.moc"

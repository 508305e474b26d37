// The board reset and the commands of the game window: what each sets, in
// which order, and what happens when the level file is broken.
#include <QtTest>

#include "GameRig.h"
#include "Texts.h"

using namespace dotrun;

// Runs the commands start, newGame, startStop and keyDown against a fake host and checks the game
// state, timers, caption, messages and random draws they leave behind. Tests of the reset first
// scribble over the state, so a field that the command sets can be told from one it leaves alone.
// Table-driven tests take their inputs and expected results from a data method, and declaring the
// metatype lets RunState be one of those columns. The failure test goes through one game from a
// broken level file to a mended one, so its steps depend on each other.
Q_DECLARE_METATYPE(dotrun::RunState)
using namespace dotrun::test;

namespace {

// Every field set to a value that no reset would write.
void scribble(GameState &s)
{
    // None of the small level texts in these tests contains 42, so a cell that still holds it was
    // not written by the loader.
    s.board.fill(42);
    s.playerX = s.playerY = 33;
    s.playerDir = 0;
    s.wantedDir = DirUp;
    s.score = 1234;
    s.level = 7;
    s.lives = 2;
    s.dotsEaten = 100;
    s.pelletX = s.pelletY = 4;
    s.powerMode = 1;
    s.ghostX = {1, 2, 3};
    s.ghostY = {1, 2, 3};
    s.ghostUnder = {11, 12, 13};
    s.ghostSide = {0, 0, 0};
    s.lastGhost = 2;
    s.animFrame = 0;
}

}  // namespace

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void resetSetsItsFieldsInOrder_data()
    {
        QTest::addColumn<float>("r0");
        QTest::addColumn<int>("playerDir");
        QTest::addColumn<int>("side0");
        QTest::newRow("low draws") << 0.0f << 3 << 1;
        // The draw is split at one half: below it gives direction 3 and side 1, from it on
        // direction 4 and side 2. This is the largest float below 0.5, so it would catch a rounded
        // or inclusive comparison.
        QTest::newRow("just below half") << 0.49999997f << 3 << 1;
        QTest::newRow("half") << 0.5f << 4 << 2;
        QTest::newRow("highest draw") << 0.99999994f << 4 << 2;
    }
    void resetSetsItsFieldsInOrder()
    {
        QFETCH(float, r0);
        QFETCH(int, playerDir);
        QFETCH(int, side0);

        Rig r;
        scribble(r.s);
        // These run before the call so that the end of the test can show a successful start leaves
        // timers as they were; a failed one stops them.
        r.host.enableTimer(TimerId::Timer1);
        r.host.enableTimer(TimerId::Timer3);
        r.writeMap("1|2|\r\n\r\n5|-1|");  // a small file: the rest of the board keeps its cells
        // Used up in call order: the first r0 picks the player's direction, the second the first
        // ghost's side, then 0.7 gives side 2 and 0.2 side 1 for the other two.
        r.randoms({r0, r0, 0.7f, 0.2f});
        r.s.animFrame = 0;

        QVERIFY(r.game.start());

        QCOMPARE(r.s.board(0, 0), i16(1));
        QCOMPARE(r.s.board(1, 0), i16(2));
        QCOMPARE(r.s.board(0, 2), i16(5));
        QCOMPARE(r.s.board(1, 2), i16(-1));
        QCOMPARE(r.s.board(2, 0), i16(42));
        // The empty second line of the file counts as a row without cells, so row 1 keeps its old
        // codes and "5|-1|" lands in row 2.
        QCOMPARE(r.s.board(0, 1), i16(42));
        QCOMPARE(int(r.s.playerX), 10);
        QCOMPARE(int(r.s.playerY), 8);
        QCOMPARE(int(r.s.playerDir), playerDir);
        QCOMPARE(int(r.s.pelletX), -1);
        QCOMPARE(int(r.s.pelletY), -1);
        QCOMPARE(int(r.s.dotsEaten), 0);
        QCOMPARE(int(r.s.powerMode), 0);
        QCOMPARE(r.s.ghostX, (std::array<i16, 3>{10, 9, 11}));
        QCOMPARE(r.s.ghostY, (std::array<i16, 3>{6, 6, 6}));
        QCOMPARE(r.s.ghostSide, (std::array<i16, 3>{i16(side0), 2, 1}));
        // The player's draw comes before the reseeding, the ghosts' after it.
        QCOMPARE(r.host.events, std::vector<std::string>{"reseed@1"});
        QCOMPARE(r.host.randomCalls, 4);
        QCOMPARE(r.host.draws, 1);
        // Untouched by the reset.
        QCOMPARE(r.s.board(10, 8), i16(42));  // no code written for the player
        QCOMPARE(int(r.s.wantedDir), int(DirUp));
        QCOMPARE(r.s.ghostUnder, (std::array<i16, 3>{11, 12, 13}));
        QCOMPARE(int(r.s.lastGhost), 2);
        QCOMPARE(int(r.s.score), 1234);
        QCOMPARE(int(r.s.level), 7);
        QCOMPARE(int(r.s.lives), 2);
        QVERIFY(r.host.timerEnabled(TimerId::Timer1));
        QVERIFY(r.host.timerEnabled(TimerId::Timer3));
        QVERIFY(!r.game.levelBroken());
    }

    void brokenLevelStopsTheGame()
    {
        Rig r;
        scribble(r.s);
        const GameState before = r.s;
        r.s.run = RunState::Running;
        r.host.enableTimer(TimerId::Timer1);
        r.host.enableTimer(TimerId::Timer2);
        r.host.enableTimer(TimerId::Timer3);
        r.writeMap("3|3|\r\n4|x|4|\r\n5|");

        QVERIFY(!r.game.start());

        // The rules stop for the message with the game already stopped: no
        // timer event delivered while it is open runs on the broken board.
        QVERIFY(r.game.message());
        QVERIFY(!r.host.timerEnabled(TimerId::Timer1) && !r.host.timerEnabled(TimerId::Timer2) &&
                !r.host.timerEnabled(TimerId::Timer3));
        QCOMPARE(texts::messageText(*r.game.message()), "Файл уровня «" + r.mapPath() + "», строка 2: «x» — не число.");
        QCOMPARE(r.host.caption(), std::string(texts::CaptionStart));
        QVERIFY(r.game.levelBroken());
        QCOMPARE(r.host.draws, 0);
        QCOMPARE(r.host.randomCalls, 0);
        QCOMPARE(r.s.board(1, 0), i16(3));  // loaded up to the fault
        QCOMPARE(r.s.board(0, 1), i16(4));
        QCOMPARE(r.s.board(2, 1), i16(42));
        QCOMPARE(r.s.board(0, 2), i16(42));
        QCOMPARE(int(r.s.playerX), int(before.playerX));
        QCOMPARE(int(r.s.dotsEaten), int(before.dotsEaten));
        QCOMPARE(int(r.s.powerMode), 1);
        r.game.closeMessage();

        // The game is paused, as the caption says, and Start/Stop acts on
        // it as on any paused game: Start goes on (in power mode, which the
        // fault left on, with Timer3), on the board as far as it was read,
        // and Stop pauses again.
        r.session.startStop();
        QCOMPARE(r.s.run, RunState::Running);
        QCOMPARE(r.host.caption(), std::string(texts::CaptionStop));
        QVERIFY(r.host.timerEnabled(TimerId::Timer1) && !r.host.timerEnabled(TimerId::Timer2) &&
                r.host.timerEnabled(TimerId::Timer3));
        r.session.startStop();
        QCOMPARE(r.s.run, RunState::Paused);
        QCOMPARE(r.host.caption(), std::string(texts::CaptionStart));
        QVERIFY(!r.host.timerEnabled(TimerId::Timer1) && !r.host.timerEnabled(TimerId::Timer2) &&
                !r.host.timerEnabled(TimerId::Timer3));

        // New game reads the file again; it fails again and stops right after the reset...
        r.s.score = 99;
        r.session.newGame();
        QCOMPARE(int(r.s.score), 99);
        QCOMPARE(r.host.messages.size(), std::size_t(1));

        // ...and once the file is mended, the game is playable again.
        r.writeMap(mapText(standardMaze()));
        static const float value = 0.1f;
        r.host.defaultRandom = &value;
        r.session.newGame();
        QVERIFY(!r.game.levelBroken());
        r.session.startStop();
        QVERIFY(r.host.timerEnabled(TimerId::Timer1));
    }

    void newGameSetsUpAWaitingGame()
    {
        Rig r;
        scribble(r.s);
        r.writeMap(mapText(standardMaze()));
        static const float value = 0.6f;
        r.host.defaultRandom = &value;
        r.s.run = RunState::Running;
        r.host.enableTimer(TimerId::Timer1);
        r.host.enableTimer(TimerId::Timer2);
        r.host.enableTimer(TimerId::Timer3);
        r.host.setTimerInterval(TimerId::Timer1, 12);

        r.session.newGame();

        // The reset's draw showed the old game's values.
        QCOMPARE(r.host.drawnLabels, (std::array<std::string, 3>{"7", "1234", "2"}));
        QCOMPARE(r.host.labels, (std::array<std::string, 3>{"1", "0", "3"}));
        QCOMPARE(r.host.draws, 1);
        QCOMPARE(int(r.s.score), 0);
        QCOMPARE(int(r.s.level), 1);
        QCOMPARE(int(r.s.lives), 3);
        QCOMPARE(int(r.s.lastGhost), 0);
        QCOMPARE(int(r.s.wantedDir), int(DirUp));
        QCOMPARE(r.host.timerInterval(TimerId::Timer1), 100);
        QVERIFY(!r.host.timerEnabled(TimerId::Timer1));
        QVERIFY(!r.host.timerEnabled(TimerId::Timer2));
        QVERIFY(r.host.timerEnabled(TimerId::Timer3));
        QCOMPARE(r.host.caption(), std::string(texts::CaptionStart));
        QCOMPARE(r.s.playerName, std::string("Тест"));
    }

    void startStop_data()
    {
        QTest::addColumn<int>("lives");
        QTest::addColumn<int>("power");
        QTest::addColumn<RunState>("run");
        QTest::addColumn<QString>("endCaption");
        QTest::addColumn<bool>("t1");
        QTest::addColumn<bool>("t2");
        QTest::addColumn<bool>("t3");

        const QString start = texts::CaptionStart, stop = texts::CaptionStop;
        const RunState paused = RunState::Paused, running = RunState::Running;
        QTest::newRow("start: a running Timer3 is left alone") << 3 << 0 << paused << stop << true << true << true;
        QTest::newRow("start in power mode") << 3 << 1 << paused << stop << true << false << true;
        QTest::newRow("stop") << 3 << 0 << running << start << false << false << false;
        QTest::newRow("stop in power mode") << 1 << 1 << running << start << false << false << false;
        QTest::newRow("after game over: nothing") << 0 << 0 << RunState::Over << stop << false << false << true;
        QTest::newRow("negative lives: nothing") << -1 << 0 << paused << start << false << false << true;
    }
    void startStop()
    {
        QFETCH(int, lives);
        QFETCH(int, power);
        QFETCH(RunState, run);
        QFETCH(QString, endCaption);
        QFETCH(bool, t1);
        QFETCH(bool, t2);
        QFETCH(bool, t3);

        Rig r;
        r.s.lives = static_cast<i16>(lives);
        r.s.powerMode = static_cast<i16>(power);
        r.s.run = run;
        r.host.enableTimer(TimerId::Timer3);  // shows whether a pause stops it

        r.session.startStop();

        QCOMPARE(QString::fromStdString(r.host.caption()), endCaption);
        QCOMPARE(r.host.timerEnabled(TimerId::Timer1), t1);
        QCOMPARE(r.host.timerEnabled(TimerId::Timer2), t2);
        QCOMPARE(r.host.timerEnabled(TimerId::Timer3), t3);
        QCOMPARE(int(r.s.powerMode), power);
    }

    void resumeGivesFreshIntervals()
    {
        Rig r;
        r.s.lives = 3;
        r.session.startStop();
        r.host.advance(4000);
        r.session.startStop();
        r.session.startStop();
        QCOMPARE(r.host.timer(TimerId::Timer2).due, r.host.now() + 5000);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("wanted");    // wantedDir afterwards (starts at 0)
        QTest::addColumn<QString>("call");  // which command ran, if any; F4 and F5 are the window's

        QTest::newRow("left") << 37 << 3 << "";
        QTest::newRow("up") << 38 << 6 << "";
        QTest::newRow("right") << 39 << 4 << "";
        QTest::newRow("down") << 40 << 5 << "";
        QTest::newRow("F2") << 113 << 0 << "startStop";
        QTest::newRow("F3") << 114 << 0 << "newGame";
        QTest::newRow("F4") << 115 << 0 << "";
        QTest::newRow("F5") << 116 << 0 << "";
        QTest::newRow("F1") << 112 << 0 << "";
        QTest::newRow("space") << 32 << 0 << "";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, wanted);
        QFETCH(QString, call);

        Rig r;
        r.writeMap(mapText(standardMaze()));
        static const float value = 0.1f;
        r.host.defaultRandom = &value;
        r.s.lives = 3;

        r.session.keyDown(key);

        QCOMPARE(int(r.s.wantedDir), wanted);
        QCOMPARE(r.host.timerEnabled(TimerId::Timer1), call == "startStop");
        QCOMPARE(r.host.draws, call == "newGame" ? 1 : 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"

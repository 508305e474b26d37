// A whole game through the fake host: a player steered to the nearest dot,
// ghosts hunting, pellets, lost lives, level-ups and the game over, with the
// invariants of the board checked after every tick.
#include <QtTest>

#include <cstdlib>
#include <deque>

#include "GameRig.h"
#include "Random.h"
#include "Texts.h"

using namespace dotrun;
using namespace dotrun::test;

namespace {

// The fake host with the game's own generator behind the random draws. A
// single repeated value would not do here: the pellet search would draw the
// same cell for ever whenever the player or a ghost stands on it.
class GeneratorHost : public FakeHost {
public:
    Generator generator{20240601};
    float nextRandom() override
    {
        ++randomCalls;
        return generator.next();
    }
};

struct Step {
    int dx, dy, key;
};
constexpr Step Steps[4] = {{-1, 0, VkLeft}, {1, 0, VkRight}, {0, 1, VkDown}, {0, -1, VkUp}};

// Steps from (x, y) to the nearest dot or pellet through cells the player may
// enter, or a large number when there is none.
int dotDistance(const GameState &s, int x0, int y0)
{
    std::array<int, BoardCols * BoardRows> dist{};
    dist.fill(-1);
    std::deque<std::pair<int, int>> queue;
    dist[static_cast<std::size_t>(y0 * BoardCols + x0)] = 0;
    queue.push_back({x0, y0});
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const int here = dist[static_cast<std::size_t>(y * BoardCols + x)];
        if (s.board(x, y) == CellDot || s.board(x, y) == CellPellet)
            return here;
        for (const Step &d : Steps) {
            const int nx = x + d.dx, ny = y + d.dy;
            if (nx < 0 || nx > 20 || ny < 0 || ny > 16 || s.board(nx, ny) > 2)
                continue;
            const auto n = static_cast<std::size_t>(ny * BoardCols + nx);
            if (dist[n] < 0) {
                dist[n] = here + 1;
                queue.push_back({nx, ny});
            }
        }
    }
    return 1000;
}

// The one-step choice used inside the lookahead below: keep out of a moving ghost's reach first
// (a ghost catches only by stepping onto the player's cell), then head for
// the nearest dot. 0 when no way is open.
int steer(const GameState &s)
{
    const int px = s.playerX, py = s.playerY;
    if (px < 0 || px > 20)
        return 0;
    int bestKey = 0, bestSafety = -1, bestDots = 0;
    for (const Step &d : Steps) {
        const int nx = px + d.dx, ny = py + d.dy;
        if (nx < 0 || nx > 20 || ny < 0 || ny > 16 || s.board(nx, ny) > 2)
            continue;
        int safety = 3;
        for (int i = 0; i <= s.lastGhost; ++i)
            safety =
                std::min(safety, std::abs(s.ghostX[std::size_t(i)] - nx) + std::abs(s.ghostY[std::size_t(i)] - ny));
        const int dots = dotDistance(s, nx, ny);
        if (safety > bestSafety || (safety == bestSafety && dots < bestDots)) {
            bestKey = d.key;
            bestSafety = safety;
            bestDots = dots;
        }
    }
    return bestKey;
}

// A host for playing ahead on a copy of the state.
class ScratchHost : public FakeHost {};

// The arrow key whose playout of a few ticks by the real rules survives
// longest, then eats most.
int steerAhead(const GameState &s)
{
    constexpr int Depth = 10;
    int bestKey = 0, bestValue = -1;
    for (const Step &d : Steps) {
        GameState copy = s;
        ScratchHost host;
        Game game(copy, host, host);
        game.keyDown(d.key);
        int value = 0;
        // Any message (a capture or a completed level) ends the playout.
        bool ended = false;
        for (int t = 0; t < Depth && !ended; ++t) {
            game.tick();
            if (const Message *m = game.message()) {
                ended = true;
                if (m->kind == Message::Kind::Level)
                    value = 1000000;
                break;
            }
            value = (t + 1) * 1000 + (copy.score - s.score) * 10;
            if (const int key = steer(copy))
                game.keyDown(key);
        }
        if (!ended && copy.playerX >= 0 && copy.playerX <= 20)
            value -= std::min(dotDistance(copy, copy.playerX, copy.playerY), 9);
        if (value > bestValue) {
            bestValue = value;
            bestKey = d.key;
        }
    }
    return bestKey;
}

// Open floor of dots crossed by horizontal bars: a chasing ghost, which only
// ever steps toward the player's row, gets held up under a bar, while the
// player can walk round through the gaps.
Board barredMaze()
{
    return boardFrom({
        // 0123456789012345678901
        "......................",  // 0
        "......................",  // 1
        "...#################..",  // 2
        "......................",  // 3
        "......................",  // 4
        "........Hcccc.........",  // 5
        "........cBRBc.........",  // 6
        "........ccccc.........",  // 7
        "..........P...........",  // 8
        "......................",  // 9
        "...#################..",  // 10
        "......................",  // 11
        "......................",  // 12
        "...#################..",  // 13
        "......................",  // 14
        "......................",  // 15
        "......................",  // 16
        "######################",  // 17
    });
}

}  // namespace

class TestWholeGame : public QObject {
    Q_OBJECT

private slots:
    void playsAWholeGame()
    {
        GeneratorHost host;
        GameSession session(host, host, host);
        GameState &s = session.state();
        s.playerName = "Игрок 1";
        Game &game = session.rules();
        host.attach(session);
        QTemporaryDir dir;
        host.directory = dir.path().toStdString();
        {
            QFile f(dir.path() + "/map.dat");
            QVERIFY(f.open(QIODevice::WriteOnly));
            const std::string text = mapText(barredMaze());
            f.write(text.data(), static_cast<qint64>(text.size()));
        }

        game.newGame();
        game.keyDown(VkF2);
        QCOMPARE(host.caption(), std::string(texts::CaptionStop));

        int ticks = 0, livesLost = 0, levelUps = 0, pelletsEaten = 0, flightTicks = 0;
        int maxGhosts = 0;
        i16 lastScore = 0;
        while (s.lives > 0 && ticks < 200000) {
            if (const int key = steerAhead(s))
                game.keyDown(key);
            const i16 livesBefore = s.lives, levelBefore = s.level, powerBefore = s.powerMode;
            const int drawsBefore = host.draws;
            host.advance(host.timerInterval(TimerId::Timer1));
            ++ticks;
            QCOMPARE(host.timers().fired[0], long(ticks));  // exactly one tick per interval

            const int draws = host.draws - drawsBefore;
            const bool lostLife = s.lives < livesBefore;
            const bool levelUp = s.level > levelBefore;
            livesLost += lostLife ? 1 : 0;
            levelUps += levelUp ? 1 : 0;
            maxGhosts = std::max(maxGhosts, s.lastGhost + 1);
            pelletsEaten += (!lostLife && !levelUp && powerBefore == 0 && s.powerMode == 1) ? 1 : 0;
            flightTicks += s.powerMode;

            if (s.lives == 0) {
                QCOMPARE(draws, 1);
                break;
            }
            QCOMPARE(draws, 1 + (lostLife ? 2 : 0) + (levelUp ? 2 : 0));
            QVERIFY(s.playerDir >= DirLeft && s.playerDir <= DirUp);
            QVERIFY(s.playerX >= 0 && s.playerX <= 21 && s.playerY >= 0 && s.playerY <= 16);
            if (!levelUp)
                QCOMPARE(s.board(s.playerX, s.playerY), s.playerDir);
            for (int i = 0; i <= s.lastGhost; ++i) {
                QVERIFY(s.ghostX[std::size_t(i)] >= 0 && s.ghostX[std::size_t(i)] <= 20);
                QVERIFY(s.ghostY[std::size_t(i)] >= 0 && s.ghostY[std::size_t(i)] <= 16);
            }
            QVERIFY(s.lastGhost >= 0 && s.lastGhost <= 2);
            QVERIFY(s.powerMode == 0 || s.powerMode == 1);
            QVERIFY(s.dotsEaten >= 0 && s.dotsEaten < DotsPerLevel);
            QVERIFY(s.score >= lastScore && s.score <= lastScore + 1);
            lastScore = s.score;
        }

        qInfo("ticks %d, level %d, score %d, level-ups %d, pellets %d, flight ticks %d", ticks, s.level, s.score,
              levelUps, pelletsEaten, flightTicks);
        QCOMPARE(int(s.lives), 0);
        QCOMPARE(livesLost, 3);
        QVERIFY(levelUps >= 2);
        QCOMPARE(maxGhosts, 3);
        QVERIFY(pelletsEaten >= 1);
        QVERIFY(flightTicks > 0);
        QVERIFY(!host.timerEnabled(TimerId::Timer1));
        QVERIFY(!host.timerEnabled(TimerId::Timer2));

        // The messages of the game, in order, and the one record.
        std::vector<std::string> lifeMessages;
        for (const std::string &m : host.messages)
            if (m.rfind(texts::LivesLeftPrefix, 0) == 0)
                lifeMessages.push_back(m);
        QCOMPARE(lifeMessages, (std::vector<std::string>{"Осталось 2 жизнь(и).", "Осталось 1 жизнь(и)."}));
        QCOMPARE(host.messages.back(), std::string(texts::GameOver));
        QCOMPARE(host.messages.size(), std::size_t(3 + levelUps));
        QCOMPARE(host.appended.size(), std::size_t(1));
        QCOMPARE(host.appended[0].name, std::string("Игрок 1"));
        QCOMPARE(host.appended[0].score, s.score);

        // Start/Stop after the game over does nothing; New game begins again.
        game.keyDown(VkF2);
        QVERIFY(!host.timerEnabled(TimerId::Timer1));
        game.keyDown(VkF3);
        QCOMPARE(int(s.lives), 3);
        QCOMPARE(int(s.level), 1);
        QCOMPARE(host.caption(), std::string(texts::CaptionStart));
    }
};

QTEST_GUILESS_MAIN(TestWholeGame)
#include "tst_wholegame.moc"

// The recorded, incremental board picture against a full repaint after every
// draw: random play through the rules on random maps, and random boards drawn
// directly, compared at random moments. The maps hold codes without a sprite,
// covered cells and extra ghost houses whose picture reaches over later cells.
#include <QtTest>

#include <random>

#include "GameRig.h"
#include "Renderer.h"

using namespace dotrun;

namespace {

const Sprites &loaded()
{
    static const Sprites s = Sprites::load();
    return s;
}

// Codes a board can hold, the odd ones several times over so they are common.
constexpr i16 AnyCode[] = {CellEmpty,
                           CellDot,
                           CellPellet,
                           CellPlayerLeft,
                           CellGhostRed,
                           CellGhostBlue,
                           CellGrave,
                           10,
                           CellEndLeft,
                           CellEndBottom,
                           CellWallVertical,
                           CellWallHorizontal,
                           CellGhostHouse,
                           CellGhostHouse,
                           18,
                           19,
                           CellCovered,
                           CellCovered,
                           21,
                           -1,
                           -300,
                           10,
                           CellCovered,
                           CellGhostHouse};

i16 anyCode(std::mt19937 &rng)
{
    return AnyCode[std::uniform_int_distribution<std::size_t>(0, std::size(AnyCode) - 1)(rng)];
}

// A ghost house at a random cell, often with a sprite-less code or a covered
// cell right after it, so that the fallback repeats the 100 x 60 picture.
void scatterHouse(Board &b, std::mt19937 &rng, int firstRow, int lastRow)
{
    const int col = std::uniform_int_distribution<int>(0, BoardCols - 1)(rng);
    const int row = std::uniform_int_distribution<int>(firstRow, lastRow)(rng);
    b(col, row) = CellGhostHouse;
    for (int k = 1; k <= 3 && col + k < BoardCols; ++k)
        b(col + k, row) = std::bernoulli_distribution(0.5)(rng) ? i16{10} : anyCode(rng);
}

// Where the first differing cell lies, for the failure message.
QString firstDifference(const QImage &a, const QImage &b)
{
    for (int row = 0; row < BoardRows; ++row)
        for (int col = 0; col < BoardCols; ++col)
            if (a.copy(col * 20, row * 20, 20, 20) != b.copy(col * 20, row * 20, 20, 20))
                return QStringLiteral("cell (%1, %2) differs").arg(col).arg(row);
    return QStringLiteral("no cell differs");
}

// Two renderers on the same draws: one records and is looked at now and
// then, the other repaints in full at every draw.
struct Pair {
    Renderer recorded{loaded()};
    Renderer full{loaded()};
    long compared = 0;

    void draw(const GameState &s)
    {
        recorded.record(s);
        full.paint(s);
    }
    bool same(const char *where)
    {
        ++compared;
        const QImage &a = recorded.image();
        const QImage &b = full.image();
        if (a == b)
            return true;
        qWarning("%s: %s", where, qPrintable(firstDifference(a, b)));
        return false;
    }
};

}  // namespace

class TestRenderIdentity : public QObject {
    Q_OBJECT

private slots:
    void randomPlay_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
            QTest::addRow("seed %u", seed) << seed;
    }

    // The rules play a random map with random keys; power mode, captures,
    // level completions and new games come up on the way. The board changes
    // the tick makes after its draw must not show.
    void randomPlay()
    {
        QFETCH(unsigned, seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(0.0f, 0.999f);
        auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };

        Board map = test::standardMaze();
        // Odd codes and houses in the open floor, away from the house at (8, 5)
        // and the player's start.
        for (int k = 0; k < 40; ++k) {
            const int col = std::uniform_int_distribution<int>(0, BoardCols - 1)(rng);
            const int row = std::uniform_int_distribution<int>(0, 16)(rng);
            if (row >= 4 && row <= 9 && col >= 7 && col <= 13)
                continue;
            map(col, row) = anyCode(rng);
        }
        for (int col : {8, 9, 11, 12})
            map(col, 8) = CellPellet;  // power mode early in most lives
        scatterHouse(map, rng, 0, 2);
        scatterHouse(map, rng, 11, 16);
        scatterHouse(map, rng, 15, 17);

        test::Rig rig;
        rig.writeMap(map);
        Pair pair;
        rig.host.onDraw = [&] { pair.draw(rig.s); };
        auto topUp = [&] {
            while (rig.host.randoms.size() < 64)
                rig.host.randoms.push_back(unit(rng));
        };
        topUp();
        rig.game.newGame();
        QVERIFY(!rig.game.levelBroken());
        rig.game.startStop();

        constexpr int Keys[] = {VkLeft, VkUp, VkRight, VkDown};
        bool sawPower = false, sawCapture = false;
        int levelsDone = 0;
        for (int step = 0; step < 4000; ++step) {
            topUp();
            if (chance(0.15))
                rig.game.keyDown(Keys[std::uniform_int_distribution<int>(0, 3)(rng)]);
            if (chance(0.01))
                rig.s.dotsEaten = static_cast<i16>(DotsPerLevel - 1);  // the next dot ends the level
            if (chance(0.003) || rig.s.run != RunState::Running) {
                rig.game.newGame();
                rig.game.startStop();
            }
            const i16 level = rig.s.level, lives = rig.s.lives;
            if (!rig.host.step())
                rig.game.startStop();
            sawPower = sawPower || rig.s.powerMode == 1;
            sawCapture = sawCapture || rig.s.lives < lives;
            levelsDone += rig.s.level > level;
            if (chance(0.2))
                QVERIFY2(pair.same("random play"), qPrintable(QStringLiteral("step %1").arg(step)));
        }
        QVERIFY(pair.same("end of play"));
        QVERIFY(pair.compared > 100);
        QVERIFY2(sawPower && sawCapture && levelsDone > 0,
                 qPrintable(QStringLiteral("power mode %1, capture %2, levels done %3")
                                .arg(sawPower)
                                .arg(sawCapture)
                                .arg(levelsDone)));
    }

    // Boards of any codes drawn by the rules' draw step, changed between draws
    // by a few cells or in full, with the power look switched at random.
    void randomBoards()
    {
        std::mt19937 rng(11);
        auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
        test::Rig rig;
        Pair pair;
        rig.host.onDraw = [&] { pair.draw(rig.s); };
        Board &b = rig.s.board;
        for (int draw = 0; draw < 3000; ++draw) {
            if (chance(0.05)) {
                for (int i = 0; i < Renderer::Cells; ++i)
                    b(i % BoardCols, i / BoardCols) = anyCode(rng);
            } else {
                const int changes = std::uniform_int_distribution<int>(0, 12)(rng);
                for (int k = 0; k < changes; ++k)
                    b(std::uniform_int_distribution<int>(0, BoardCols - 1)(rng),
                      std::uniform_int_distribution<int>(0, BoardRows - 1)(rng)) = anyCode(rng);
                if (chance(0.2))
                    scatterHouse(b, rng, 0, BoardRows - 1);
            }
            if (chance(0.1))
                rig.s.powerMode = static_cast<i16>(rig.s.powerMode == 1 ? 0 : 1);
            rig.game.draw();
            if (chance(0.3))
                QVERIFY2(pair.same("random boards"), qPrintable(QStringLiteral("draw %1").arg(draw)));
        }
        QVERIFY(pair.same("end of boards"));
    }

    // refresh() names exactly the cells that changed, as runs within a row;
    // the board surface repaints only those.
    void refreshNamesTheChangedCells()
    {
        GameState s;
        s.board = test::standardMaze();
        s.animFrame = 1;
        Renderer r(loaded());
        r.record(s);
        QCOMPARE(r.refresh().size(), std::size_t(BoardRows));  // all dots and walls: one run per row
        QVERIFY(r.refresh().empty());                          // nothing new since

        s.board(3, 2) = CellEmpty;
        s.board(4, 2) = CellPlayerLeft;
        s.board(0, 16) = CellGrave;
        r.record(s);
        s.board(15, 15) = CellGrave;  // after the draw: not shown
        const std::vector<QRect> expected{QRect(60, 40, 40, 20), QRect(0, 320, 20, 20)};
        QCOMPARE(r.refresh(), expected);

        // The frame switch repaints the animated sprites only.
        s.board(15, 15) = CellDot;
        s.animFrame = 0;
        r.record(s);
        // Two players, and the three ghosts side by side in the house: three runs.
        QCOMPARE(r.refresh().size(), std::size_t(3));

        r.invalidate();
        QCOMPARE(r.refresh().size(), std::size_t(BoardRows));
    }

    // A copy of the image taken earlier keeps its pixels; the renderer's own
    // image moves on.
    void copiesKeepTheirPixels()
    {
        GameState s;
        s.board = test::standardMaze();
        Renderer r(loaded()), full(loaded());
        r.record(s);
        full.paint(s);
        const QImage before = r.image();
        const QImage fullBefore = full.image().copy();
        s.board(0, 0) = CellGrave;
        r.record(s);
        full.paint(s);
        QCOMPARE(r.image(), full.image());
        QVERIFY(before != r.image());
        QCOMPARE(before, fullBefore);
    }
};

QTEST_GUILESS_MAIN(TestRenderIdentity)
#include "test_render_identity.moc"

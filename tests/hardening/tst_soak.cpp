// A soak of many whole games through the rules and a fake host on a virtual
// clock: random arrow keys, pauses and New game, a seeded generator, message
// boxes that stay open while timers run, levels driven past 44, scores past
// 32767, and level files that break between resets. The state invariants are
// checked after every timer event, and score.dat must end up holding exactly
// one record per finished game.
//
//   DOTRUN_SOAK_GAMES=N     play N games (default 3000)
//   DOTRUN_SOAK_SECONDS=S   play for S seconds of real time instead
//   DOTRUN_SOAK_SEED=K      seed of the run (default 1)
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "Game.h"
#include "LevelCheck.h"
#include "ScoreFile.h"
#include "SeededHost.h"
#include "StateCheck.h"
#include "Texts.h"

using namespace dotrun;

namespace {

std::string readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll().toStdString();
}

void writeFile(const QString &path, const std::string &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

long envLong(const char *name, long fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The host of the soak: the score file is the real one, in the program's
// directory; every other effect is the fake's.
class SoakHost : public hardening::SeededHost {
public:
    using SeededHost::SeededHost;
    bool appendScore(const std::string &name, std::int16_t score) override
    {
        FakeHost::appendScore(name, score);
        const ScoreFileResult r = dotrun::appendScore(directory, name, score);
        if (!r.ok)
            throw std::runtime_error(r.error);
        return true;
    }
};

// The arrow key that takes the player farthest from the nearest moving
// ghost, among the ways that are open; keeps lives long enough for pellets
// and power mode to come up.
int fleeKey(const GameState &s)
{
    static const int keys[] = {VkLeft, VkRight, VkDown, VkUp};
    static const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, 1, -1};
    int best = VkLeft, bestDistance = -1;
    for (int d = 0; d < 4; ++d) {
        const int x = s.playerX + dx[d], y = s.playerY + dy[d];
        if (x < 0 || x > 20 || y < 0 || y > 16 || s.board(x, y) > CellPellet)
            continue;
        int nearest = 1000;
        for (int i = 0; i <= s.lastGhost; ++i) {
            const auto k = static_cast<std::size_t>(i);
            nearest = std::min(nearest, std::abs(s.ghostX[k] - x) + std::abs(s.ghostY[k] - y));
        }
        if (nearest > bestDistance) {
            bestDistance = nearest;
            best = keys[d];
        }
    }
    return best;
}

// How one game is played.
struct Scenario {
    const char *map;     // file name in the corpus directory
    i16 startLevel = 1;  // set right after New game
    i16 startScore = 0;
    int levelBotOneIn = 0;  // per event, 1 in N: the next dot completes the level
    bool breakMap = false;  // the level file breaks during the game
};

}  // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void wholeGames();
};

void TestSoak::wholeGames()
{
    const long games = envLong("DOTRUN_SOAK_GAMES", 3000);
    const long seconds = envLong("DOTRUN_SOAK_SECONDS", 0);
    const auto seed = static_cast<std::uint32_t>(envLong("DOTRUN_SOAK_SEED", 1));
    qInfo("soak seed %u, %s", seed,
          seconds > 0 ? qPrintable(QString::number(seconds) + " s") : qPrintable(QString::number(games) + " games"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mapPath = dir.filePath(QStringLiteral("map.dat"));
    const QString corpus = QStringLiteral(DOTRUN_SOURCE_ROOT "/fuzz/corpus/level/");
    const std::string brokenMap = "1|2|3|\r\n1||2|\r\n";

    std::mt19937 rng(seed);
    auto oneIn = [&](int n) { return n > 0 && rng() % static_cast<unsigned>(n) == 0; };

    SoakHost host(seed);
    GameSession session(host, host, host);
    GameState &s = session.state();
    const Game &game = session.rules();
    host.attach(session);
    host.directory = dir.path().toStdString();

    const std::vector<std::string> names = {"Аня", " Борис ", "x", "Ёж-42", "player one"};
    struct Expected {
        std::string name;
        int score;
    };
    std::vector<Expected> expected;
    hardening::StaleTimer3 stale;

    // One message in three stays open for a while: the clock runs on,
    // Timer2 and Timer3 may fire, Timer1 events come and the tick waits:
    // nothing may draw. Then it is closed and the rules go on.
    long waitedTicks = 0;
    host.onMessage = [&](const std::string &) { host.holdMessages = oneIn(3); };
    auto closeMessages = [&] {
        while (session.messageOpen()) {
            const int drawsBefore = host.draws;
            const long firedBefore = host.fired(TimerId::Timer1);
            const bool t1 = host.timerEnabled(TimerId::Timer1);
            const long long ms = static_cast<long long>(rng() % 20000);
            host.advance(ms);
            if (host.draws != drawsBefore)
                throw std::runtime_error("a tick ran while a message was open");
            if (t1 && ms >= host.timerInterval(TimerId::Timer1) && host.fired(TimerId::Timer1) == firedBefore)
                throw std::runtime_error("no Timer1 event came while a message was open");
            waitedTicks += host.fired(TimerId::Timer1) - firedBefore;
            session.closeMessage();
        }
    };

    const auto began = std::chrono::steady_clock::now();
    long finished = 0, abandoned = 0, levelsDone = 0, faults = 0, events = 0, powerStarts = 0;
    int maxLevel = 0, maxScore = 0;
    for (long g = 0;; ++g) {
        if (seconds > 0 ? std::chrono::steady_clock::now() - began > std::chrono::seconds(seconds) : g >= games)
            break;

        Scenario sc;
        sc.map = g % 3 == 0 ? "maze.dat" : "shipped_map.dat";
        switch (g % 8) {
        case 1: sc.levelBotOneIn = 40; break;
        case 2:
            sc.startLevel = 41;
            sc.levelBotOneIn = 30;
            break;  // past 44
        case 3:
            sc.startLevel = 32764;
            sc.levelBotOneIn = 30;
            break;  // the 16-bit end
        case 4:
            sc.startScore = 32700;
            sc.levelBotOneIn = 60;
            break;  // scores past 32767
        case 5:
            sc.breakMap = true;
            sc.levelBotOneIn = 50;
            break;
        default: break;
        }
        writeFile(mapPath, readFile(corpus + QString::fromLatin1(sc.map)));
        s.playerName = names[static_cast<std::size_t>(g) % names.size()];

        stale.beforeNewGame(host);
        session.keyDown(VkF3);
        QVERIFY2(!game.levelBroken(), sc.map);
        s.level = sc.startLevel;
        s.score = sc.startScore;
        session.keyDown(VkF2);

        bool mapBroken = false;
        int prevLives = s.lives, prevLevel = s.level, prevScore = s.score, prevPower = s.powerMode;
        const std::size_t overBefore = host.appended.size();
        for (int e = 0; e < 40000; ++e) {
            const unsigned k = rng() % 100;
            if (k < 30)
                session.keyDown(fleeKey(s));
            else if (k < 40)
                session.keyDown(VkLeft + static_cast<int>(rng() % 4));
            else if (k == 40 && oneIn(10))
                session.keyDown(VkF2);  // pause; resumed below when no timer runs
            if (oneIn(sc.levelBotOneIn))
                s.dotsEaten = DotsPerLevel - 1;
            if (sc.breakMap && !mapBroken && oneIn(100)) {
                writeFile(mapPath, brokenMap);
                mapBroken = true;
            }

            const std::size_t messagesBefore = host.messages.size();
            try {
                if (!host.step()) {
                    if (s.lives < 1 || game.levelBroken())
                        break;
                    session.keyDown(VkF2);  // paused: go on
                    continue;
                }
                closeMessages();
            } catch (const std::exception &x) {
                QFAIL(
                    qPrintable(QStringLiteral("game %1, event %2: %3").arg(g).arg(e).arg(QString::fromUtf8(x.what()))));
            }
            ++events;
            stale.afterEvent(host);
            const std::string problem = hardening::checkState(game, host, {true, stale.pending});
            QVERIFY2(
                problem.empty(),
                qPrintable(QStringLiteral("game %1, event %2: %3").arg(g).arg(e).arg(QString::fromStdString(problem))));
            // At most one life per event; level and score only grow within a game.
            QVERIFY(s.lives == prevLives || s.lives == prevLives - 1);
            QVERIFY(s.level >= prevLevel);
            QVERIFY(s.score >= prevScore);
            levelsDone += s.level - prevLevel;
            prevLives = s.lives;
            prevLevel = s.level;
            prevScore = s.score;
            powerStarts += s.powerMode > prevPower;
            prevPower = s.powerMode;
            maxLevel = std::max(maxLevel, static_cast<int>(s.level));
            maxScore = std::max(maxScore, static_cast<int>(s.score));
            for (std::size_t m = messagesBefore; m < host.messages.size(); ++m)
                QVERIFY2(hardening::validUtf8(host.messages[m]), host.messages[m].c_str());

            if (game.levelBroken()) {
                ++faults;
                QVERIFY(mapBroken);
                QVERIFY(host.messages.back().find("строка 2") != std::string::npos);
                break;
            }
            if (s.lives < 1)
                break;
        }

        if (s.lives < 1) {
            ++finished;
            QCOMPARE(host.appended.size(), overBefore + 1);
            QCOMPARE(host.messages.back().substr(0, 9), std::string(texts::GameOver));
            expected.push_back({s.playerName, s.score});
        } else {
            ++abandoned;  // New game next: no record
            QCOMPARE(host.appended.size(), overBefore);
        }
    }

    qInfo("%ld events, %ld games over, %ld abandoned, %ld level faults, %ld levels completed, "
          "highest level %d, highest score %d, %ld power modes, %ld ticks waited out in open messages",
          events, finished, abandoned, faults, levelsDone, maxLevel, maxScore, powerStarts, waitedTicks);
    // The run reached what it is meant to cover.
    QVERIFY(finished > 0);
    QVERIFY(faults > 0);
    QVERIFY(powerStarts > 0);
    QVERIFY(waitedTicks > 0);
    QCOMPARE(maxLevel, 32767);
    QCOMPARE(maxScore, 32767);

    // score.dat: one well-formed record per finished game, in order.
    ScoreFileResult read;
    const std::vector<ScoreRecord> records = readScores(host.directory, &read);
    QVERIFY2(read.ok, read.error.c_str());
    QCOMPARE(records.size(), expected.size());
    std::string bytes;
    for (std::size_t k = 0; k < records.size(); ++k) {
        QCOMPARE(records[k].name, expected[k].name);
        QCOMPARE(records[k].score, " " + std::to_string(expected[k].score) + " ");
        bytes += encodeScoreRecord(expected[k].name, static_cast<std::int16_t>(expected[k].score));
    }
    QCOMPARE(readFile(dir.filePath(QStringLiteral("score.dat"))), bytes);
}

int main(int argc, char *argv[])
{
    // QtTest ends any test function after five minutes. A soak asked for a
    // time gets that time and a margin; one asked for a number of games gets
    // as long as they take.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) {
        const long seconds = envLong("DOTRUN_SOAK_SECONDS", 0);
        if (seconds > 0)
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((static_cast<qint64>(seconds) + 120) * 1000));
        else if (!qEnvironmentVariableIsEmpty("DOTRUN_SOAK_GAMES"))
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(7) * 24 * 3600 * 1000));
    }
    QCoreApplication app(argc, argv);
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"

// Writes a recording (the format of dotrun --record) of a long real game
// on a maze: the game run on a recorded clock with its timers taken on
// time, a random arrow every so often, each box closed 1.5 s after it
// opened, and F2 for a new game after each game over; the generator's
// values written as the game draws them. Unlike recording.py's hour, whose
// runner stands where no ghost comes, this one loses lives, ends levels
// and games: a box every few seconds, as a viewer's recording has.
//
//   bench_game_recording MAZE SECONDS OUT
#include <cstdio>
#include <random>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "Form1.h"
#include "Game.h"
#include "Script.h"
#include "VirtualPlatform.h"

using namespace dotrun;

namespace {

class Writer : public VirtualPlatform::Listener {
public:
    explicit Writer(QFile &out) : out_(out) {}
    void line(const QString &text) { out_.write(text.toUtf8() + '\n'); }
    void at(long long clock)
    {
        if (clock != lastAt_)
            line(QStringLiteral("at %1").arg(clock));
        lastAt_ = clock;
    }
    // The values drawn by the event just written.
    void drawn()
    {
        if (values_.isEmpty())
            return;
        line(QStringLiteral("rand ") + values_.join(u' '));
        values_.clear();
    }
    bool boxOpened(QWidget *, const QString &, bool game) override
    {
        if (!game)
            return true;
        drawn();
        line(QStringLiteral("box"));
        boxOpen = true;
        ++boxes;
        return false;
    }
    float randomsExhausted() override
    {
        const float v = std::uniform_real_distribution<float>(0.0f, 0.999f)(rng_);
        values_ << script::randomText(v);
        return script::readRandom(values_.last()).value_or(0.0f);
    }
    bool boxOpen = false;
    int boxes = 0;

private:
    QFile &out_;
    QStringList values_;
    std::mt19937 rng_{7};
    long long lastAt_ = -1;
};

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MAZE SECONDS OUT\n", argv[0]);
        return 2;
    }
    QFile maze(QString::fromLocal8Bit(argv[1]));
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!maze.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot read the maze or write the recording\n");
        return 1;
    }
    const QByteArray bytes = maze.readAll();
    const long long end = 1000 + QByteArray(argv[2]).toLongLong() * 1000;
    QTemporaryDir scores;
    VirtualPlatform platform;
    platform.directory = scores.path();
    platform.levelBytesHeld = bytes.toStdString();
    platform.name = QStringLiteral("Bench");
    Writer w(out);
    platform.setListener(&w);

    w.line(QString::fromLatin1(script::RecordingMagic));
    w.line(QString::fromLatin1(script::EndPromise));
    for (const QString &l : script::mazeBlock(bytes))
        w.line(l);
    w.at(0);
    platform.useRecordedClock();
    w.line(QStringLiteral("name Bench"));
    Form1 form(platform);
    if (!form.startUp())
        return 1;
    w.drawn();
    std::mt19937 rng(11);
    long long boxAt = -1, keyAt = 1000;
    const int keys[] = {VkLeft, VkUp, VkRight, VkDown};
    for (long long t = 1000; t <= end; ++t) {
        platform.setClockTime(t);
        if (w.boxOpen) {
            if (boxAt < 0)
                boxAt = t;
            if (t >= boxAt + 1500) {
                w.at(t);
                w.line(QStringLiteral("close"));
                w.boxOpen = false;
                boxAt = -1;
                platform.closeMessage();
                w.drawn();
            }
            continue;
        }
        if (t >= keyAt) {
            // After a game over F3 starts a new one, F2 sets it going;
            // else an arrow.
            const RunState run = form.state().run;
            const int key = run == RunState::Over ? VkF3 : run == RunState::Paused ? VkF2 : keys[rng() % 4];
            w.at(t);
            w.line(QStringLiteral("board ") + script::boardKeyName(key));
            form.boardKey(key);
            w.drawn();
            keyAt = t + 300 + static_cast<long long>(rng() % 900);
            continue;
        }
        while (!w.boxOpen) {
            const std::optional<TimerId> due = form.state().timers.firstDue(t);
            if (!due)
                break;
            w.at(t);
            w.line(QStringLiteral("fire %1").arg(static_cast<int>(*due)));
            platform.fire(*due);
            w.drawn();
        }
    }
    w.line(QStringLiteral("# end"));
    std::fprintf(stderr, "%d boxes\n", w.boxes);
    return 0;
}

// Real play in the real game window: the game runs at every Timer1 interval
// of play in three scenarios, and each step reports the tick rate against
// the nominal one, the process's and the X server's CPU use, the repaints,
// the wake-ups and the system calls a second.
//
//   bench_timing [--seconds S] [--scenario NAME]... [--interval MS]
//
// Scenarios:
//   chase  three ghosts out of the house in the upper half of a maze, the
//          runner steered round a ring in the lower half, out of their reach;
//   eat    the ghosts walled in, the runner steered round the ring with a dot
//          put in front of it after every tick, so it eats at every tick and
//          completes a level every 212 ticks;
//   maze   the shipped maze, the runner steered at random, the ghosts out:
//          lives lost, games over and new games (F3, F2) all the time;
//   floor  no game: a bare window of the board's size beside a label, in
//          which eight 20-pixel cells (a runner's and three ghosts' moves)
//          are repainted at every display refresh through Qt's widget
//          repaint, the least any widget game at that frame rate costs here.
// The runner is steered with key events through the application, as a
// player's keys come. After a level message the level goes back to 1, so the
// interval of the step stays.
//
// DOTRUN_FULL_REPAINT=1 runs the window on its full-repaint path;
// DOTRUN_BENCH_MITSHM=1 keeps the X server's shared-memory images.
// DOTRUN_XSERVER_PID names the X server's process, whose CPU use is then
// reported too; DOTRUN_MAP names the shipped map.dat (maze scenario).
// System calls are counted with `perf stat` when it is installed.
//
// Needs a display (DISPLAY); bench/timing/run.sh provides one under Xvfb.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "BoardView.h"
#include "Boards.h"
#include "Form1.h"
#include "QtPlatform.h"

using namespace dotrun;

namespace {

enum class Scenario { Chase, Eat, Maze, Floor };

const char *scenarioName(Scenario s)
{
    return s == Scenario::Chase ? "chase" : s == Scenario::Eat ? "eat" : s == Scenario::Maze ? "maze" : "floor";
}

// The real platform with the benchmark's maze directory, a fixed name and
// message boxes that close at once.
class BenchPlatform : public QtPlatform {
public:
    explicit BenchPlatform(QString directory)
        : QtPlatform(directory + QStringLiteral("/map.dat"), directory), directory_(std::move(directory))
    {
        tap_.platform = this;
        clock_.start();
    }

    std::string levelPath() const override { return (directory_ + QStringLiteral("/map.dat")).toStdString(); }
    QString scoreDirectory() const override { return directory_; }
    GameClock &clock() override { return tapClock_; }
    bool askName(QWidget *, QString &name) override
    {
        name = QStringLiteral("Bench");
        return true;
    }
    // The game's messages are counted and closed at once.
    bool openMessage(QWidget *parent, const QString &text) override
    {
        showMessage(parent, text);
        return true;
    }
    void showMessage(QWidget *, const QString &text) override
    {
        ++messages;
        if (onMessage)
            onMessage(text);
    }

    int messages = 0;
    std::vector<long long> due;         // event time of every Timer1 event (ms of the platform's clock)
    std::vector<double> lag;            // ms from that time to the delivery
    std::vector<std::size_t> restarts;  // indices into due where the count started anew
    std::function<void()> afterTick;
    std::function<void(const QString &)> onMessage;
    // ms on the same clock as eventTime(), but not the clock's own: only lags use it.
    QElapsedTimer clock_;

private:
    // Between the platform and the game window: takes the time of every
    // Timer1 event.
    struct Tap : PlatformClient {
        BenchPlatform *platform = nullptr;
        PlatformClient *client = nullptr;
        void timerFired(TimerId id) override
        {
            if (id == TimerId::Timer1) {
                const long long at = platform->clock().eventTime();
                platform->due.push_back(at);
                platform->lag.push_back(static_cast<double>(platform->clock_.nsecsElapsed()) / 1e6 -
                                        static_cast<double>(at));
            }
            client->timerFired(id);
            if (id == TimerId::Timer1 && platform->afterTick)
                platform->afterTick();
        }
        void messageClosed() override { client->messageClosed(); }
        void frameDue() override { client->frameDue(); }
        void beforeObserved() override { client->beforeObserved(); }
    };
    Tap tap_;
    // The real clock, with the tap between it and the game window.
    struct TapClock : GameClock {
        BenchPlatform &platform;
        explicit TapClock(BenchPlatform &p) : platform(p) {}
        GameClock &real() const { return platform.QtPlatform::clock(); }
        void attach(PlatformClient &client, Timers &timers) override
        {
            platform.tap_.client = &client;
            real().attach(platform.tap_, timers);
        }
        void detach() override { real().detach(); }
        void timersChanged() override { real().timersChanged(); }
        bool pacesFrames() const override { return real().pacesFrames(); }
        long long eventTime() const override { return real().eventTime(); }
    };
    TapClock tapClock_{*this};
    QString directory_;
};

void walls(Board &b)
{
    for (int c = 0; c < 21; ++c) {
        b(c, 0) = CellWallHorizontal;
        b(c, 16) = CellWallHorizontal;
    }
    for (int r = 1; r < 16; ++r) {
        b(0, r) = CellWallVertical;
        b(20, r) = CellWallVertical;
    }
    b(0, 0) = CellEndLeft;
    b(20, 0) = CellEndRight;
    b(0, 16) = CellEndLeft;
    b(20, 16) = CellEndRight;
}

// The upper half open for the ghosts (house exit at (10, 4) open or walled),
// the ring of the runner in the lower half: rows 8 and 15, columns 1 and 19,
// round a walled block, cut off from the upper half by row 7.
QByteArray ringMaze(bool ghostsOut)
{
    Board b;
    walls(b);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 19; ++c)
            b(c, r) = CellDot;
    test::placeGhostHouse(b);
    for (int c = 1; c <= 19; ++c)
        if (c < 8 || c > 12)
            b(c, 7) = CellWallHorizontal;
    for (int r = 9; r <= 14; ++r)
        for (int c = 2; c <= 18; ++c)
            b(c, r) = CellWallHorizontal;
    if (!ghostsOut) {
        b(9, 4) = CellEndLeft;
        b(10, 4) = CellWallHorizontal;
        b(11, 4) = CellEndRight;
    }
    b(10, 8) = CellPlayerLeft;
    return QByteArray::fromStdString(test::levelText(b, 17, 21));
}

double processCpuSeconds(long pid)
{
    if (pid <= 0)
        return 0;
    // The scheduler's run time of every thread, in nanoseconds: the X server
    // uses well under one clock tick a frame, which /proc/PID/stat counts in.
    double ns = 0;
    bool any = false;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!schedstat.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const double run = schedstat.readAll().split(' ').value(0).toDouble(&ok);
        if (ok) {
            ns += run;
            any = true;
        }
    }
    if (any)
        return ns / 1e9;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Voluntary context switches of all the process's threads: each is a sleep
// that ended in a wake-up.
long wakeups()
{
    long total = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return total;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the board's paint events and the window's repaints (update requests
// of the top-level window, each one paint and flush of the backing store).
class PaintCounter : public QObject {
public:
    PaintCounter(const QWidget *board, const QWidget *window) : board_(board), window_(window) {}
    long paints = 0, repaints = 0;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver == board_)
            ++paints;
        else if (event->type() == QEvent::UpdateRequest && receiver == window_)
            ++repaints;
        return false;
    }

private:
    const QWidget *board_;
    const QWidget *window_;
};

struct Step {
    Scenario scenario;
    int interval;
    long ticks = 0;
    long lost = 0;         // beats missing between consecutive ticks of one count
    double deviation = 0;  // %, ticks over the span of their due times against the nominal rate
    double maxLag = 0;     // ms from a tick's due time to its delivery
    double wall = 0, cpu = 0, xcpu = 0;
    long paints = 0, repaints = 0, wakeups = 0;
    double syscalls = -1;
    int messages = 0;
};

// The floor: a bare window of the board's size (beside a label, as the
// board has its labels) whose surface repaints eight cells at every display
// refresh, two for each of four figures moving a cell a frame.
class FloorSurface : public QWidget {
public:
    explicit FloorSurface(QWidget *parent) : QWidget(parent), image_(420, 340, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(image_.size());
        image_.fill(Qt::black);
    }
    void frame()
    {
        ++frame_;
        QRegion cells;
        for (int figure = 0; figure < 4; ++figure)
            for (int step = 0; step < 2; ++step) {
                const int x = (frame_ + step + figure * 5) % 21, y = 2 + figure * 4;
                cells += QRect(x * CellPixels, y * CellPixels, CellPixels, CellPixels);
            }
        update(cells);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        for (const QRect &r : event->region())
            painter.drawImage(r.topLeft(), image_, r);
    }

private:
    QImage image_;
    int frame_ = 0;
};

class FloorWindow : public QWidget {
public:
    FloorWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("0"), this));
        surface = new FloorSurface(this);
        layout->addWidget(surface);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, surface, [this] { surface->frame(); });
    }
    void start(const QScreen *screen)
    {
        const double hz = screen ? screen->refreshRate() : 0;
        frameMs_ = hz >= 1 ? std::max(1, static_cast<int>(std::floor(1000.0 / hz))) : 16;
        timer_.start(frameMs_);
    }
    void stop() { timer_.stop(); }
    int frameMs() const { return frameMs_; }
    FloorSurface *surface = nullptr;

private:
    QTimer timer_;
    int frameMs_ = 16;
};

// System calls of this process while it runs, from `perf stat`; -1 without perf.
class SyscallCounter {
public:
    void start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("perf")).isEmpty())
            return;
        perf_.setProgram(QStringLiteral("perf"));
        perf_.setArguments({QStringLiteral("stat"), QStringLiteral("-x,"), QStringLiteral("-e"),
                            QStringLiteral("raw_syscalls:sys_enter"), QStringLiteral("-p"),
                            QString::number(QCoreApplication::applicationPid())});
        perf_.setProcessChannelMode(QProcess::SeparateChannels);
        perf_.start();
        if (!perf_.waitForStarted(2000))
            return;
        runFor(300);  // perf attaches
    }
    double stop()
    {
        if (perf_.state() != QProcess::Running)
            return -1;
        ::kill(static_cast<pid_t>(perf_.processId()), SIGINT);
        perf_.waitForFinished(5000);
        for (const QByteArray &line : perf_.readAllStandardError().split('\n'))
            if (line.contains("raw_syscalls:sys_enter"))
                return line.split(',').value(0).toDouble();
        return -1;
    }

private:
    QProcess perf_;
};

}  // namespace

int main(int argc, char *argv[])
{
    double seconds = 2.0;
    int only = 0;
    bool named = false;
    std::vector<Scenario> scenarios{Scenario::Chase, Scenario::Eat, Scenario::Maze, Scenario::Floor};
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--seconds") == 0 && k + 1 < argc) {
            seconds = std::atof(argv[++k]);
        } else if (std::strcmp(argv[k], "--interval") == 0 && k + 1 < argc) {
            only = std::atoi(argv[++k]);
        } else if (std::strcmp(argv[k], "--scenario") == 0 && k + 1 < argc) {
            // Each --scenario adds one; without any, all of them run.
            const char *name = argv[++k];
            if (!named)
                scenarios.clear();
            named = true;
            for (Scenario s : {Scenario::Chase, Scenario::Eat, Scenario::Maze, Scenario::Floor})
                if (std::strcmp(name, scenarioName(s)) == 0)
                    scenarios.push_back(s);
        } else {
            std::fprintf(stderr,
                         "usage: bench_timing [--seconds S] [--scenario chase|eat|maze|floor] [--interval MS]\n");
            return 2;
        }
    }
    if (seconds <= 0 || scenarios.empty()) {
        std::fprintf(stderr, "bench_timing: bad --seconds or --scenario\n");
        return 2;
    }

    const long xserver = qEnvironmentVariableIntValue("DOTRUN_XSERVER_PID");
    // As the game does: no shared-memory images, whose sync round trip at
    // every repaint costs more than sending the few changed cells.
    // DOTRUN_BENCH_MITSHM=1 keeps them (for a build from before that).
    if (qEnvironmentVariableIntValue("DOTRUN_BENCH_MITSHM") != 1 && !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QTemporaryDir dir;
    QByteArray shipped;
    {
        QFile map(qEnvironmentVariable("DOTRUN_MAP"));
        if (map.open(QIODevice::ReadOnly))
            shipped = map.readAll();
    }
    auto writeMaze = [&](const QByteArray &text) {
        QFile map(dir.filePath(QStringLiteral("map.dat")));
        return dir.isValid() && map.open(QIODevice::WriteOnly) && map.write(text) == text.size();
    };
    if (!writeMaze(ringMaze(false))) {
        std::fprintf(stderr, "bench_timing: cannot write the maze\n");
        return 1;
    }

    BenchPlatform platform(dir.path());
    Form1 form(platform);
    if (!form.startUp()) {
        std::fprintf(stderr, "bench_timing: the game did not start\n");
        return 1;
    }
    form.showCentered();
    runFor(500);

    GameState &s = form.state();
    std::mt19937 rng(7);
    Scenario scenario = Scenario::Chase;
    int interval = 100;
    auto open = [&](int x, int y) { return x >= 0 && x <= 20 && y >= 0 && y <= 16 && s.board(x, y) <= CellPellet; };
    auto step = [](i16 dir, int &dx, int &dy) {
        dx = dir == DirLeft ? -1 : dir == DirRight ? 1 : 0;
        dy = dir == DirUp ? -1 : dir == DirDown ? 1 : 0;
    };
    auto press = [&](int qtKey) {
        QCoreApplication::postEvent(form.Picture1, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
    };
    auto keyOf = [](i16 dir) {
        return dir == DirLeft    ? Qt::Key_Left
               : dir == DirRight ? Qt::Key_Right
               : dir == DirUp    ? Qt::Key_Up
                                 : Qt::Key_Down;
    };
    // After every tick: a turn asked for where the way ahead ends (at random
    // among the open sides in the shipped maze, and now and then at a
    // crossing), and in the eat scenario a dot in front of the runner.
    platform.afterTick = [&] {
        if (s.lives < 1)
            return;
        int dx = 0, dy = 0;
        step(s.playerDir, dx, dy);
        const bool blocked = !open(s.playerX + dx, s.playerY + dy);
        const bool wander = scenario == Scenario::Maze && std::uniform_int_distribution<int>(0, 7)(rng) == 0;
        if ((blocked || wander) && s.wantedDir == s.playerDir) {
            std::vector<i16> sides;
            for (i16 d : {DirLeft, DirRight, DirUp, DirDown}) {
                int ex = 0, ey = 0;
                step(d, ex, ey);
                if ((ex != 0) != (dx != 0) && open(s.playerX + ex, s.playerY + ey))
                    sides.push_back(d);
            }
            if (!sides.empty())
                press(keyOf(sides[std::uniform_int_distribution<std::size_t>(0, sides.size() - 1)(rng)]));
        } else if (!blocked && s.wantedDir != s.playerDir && scenario != Scenario::Maze) {
            // Keep the ring's direction once a turn has been made.
            press(keyOf(s.playerDir));
        }
        if (scenario == Scenario::Eat && !blocked && s.board(s.playerX + dx, s.playerY + dy) == CellEmpty)
            s.board(s.playerX + dx, s.playerY + dy) = CellDot;
    };
    platform.onMessage = [&](const QString &text) {
        if (text.startsWith(QString::fromUtf8("Уровень"))) {
            s.level = 1;
        } else if (text == QLatin1String("Game Over")) {
            // A new game as a player starts one: F3, the step's interval, F2.
            QTimer::singleShot(0, &form, [&] {
                QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
                QCoreApplication::sendEvent(form.Picture1, &f3);
                s.timers.setInterval(TimerId::Timer1, interval);
                platform.restarts.push_back(platform.due.size());
                QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                QCoreApplication::sendEvent(form.Picture1, &f2);
            });
        }
    };

    // Runs the event loop for a step's time, measuring what it costs.
    auto measure = [&](Step &st, PaintCounter &paints, const std::function<void()> &begin) {
        SyscallCounter syscalls;
        syscalls.start();
        begin();
        const double cpu0 = cpuSeconds();
        const double xcpu0 = processCpuSeconds(xserver);
        const long wake0 = wakeups();
        paints.paints = paints.repaints = 0;
        QElapsedTimer wall;
        wall.start();
        runFor(static_cast<int>(seconds * 1000));
        st.wall = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        st.cpu = cpuSeconds() - cpu0;
        st.xcpu = processCpuSeconds(xserver) - xcpu0;
        st.wakeups = wakeups() - wake0;
        st.paints = paints.paints;
        st.repaints = paints.repaints;
        st.syscalls = syscalls.stop();
    };
    PaintCounter counter(form.Picture1, &form);
    app.installEventFilter(&counter);
    const int intervals[] = {100, 92, 82, 72, 62, 52, 42, 32, 22, 12, 2};
    std::vector<Step> steps;
    for (Scenario sc : scenarios) {
        if (sc == Scenario::Floor)
            continue;
        scenario = sc;
        if (!writeMaze(sc == Scenario::Maze && !shipped.isEmpty() ? shipped : ringMaze(sc == Scenario::Chase))) {
            std::fprintf(stderr, "bench_timing: cannot write the maze\n");
            return 1;
        }
        for (int iv : intervals) {
            if (only > 0 && iv != only)
                continue;
            interval = iv;
            form.session().newGame();
            s.timers.setInterval(TimerId::Timer1, iv);
            if (sc == Scenario::Chase)
                s.lastGhost = 2;
            form.startStop();
            runFor(300);

            Step st{sc, iv};
            int messages0 = 0;
            measure(st, counter, [&] {
                messages0 = platform.messages;
                platform.due.clear();
                platform.lag.clear();
                platform.restarts.clear();
            });
            st.messages = platform.messages - messages0;
            form.startStop();  // pause

            // Beats: within each run of one count, the gaps between due times.
            const std::vector<long long> &due = platform.due;
            st.ticks = static_cast<long>(due.size());
            long long span = 0;
            long counted = 0;
            for (std::size_t k = 1; k < due.size(); ++k) {
                if (std::find(platform.restarts.begin(), platform.restarts.end(), k) != platform.restarts.end())
                    continue;
                const long long gap = due[k] - due[k - 1];
                span += gap;
                ++counted;
                st.lost += std::max(0LL, static_cast<long long>(std::llround(static_cast<double>(gap) / iv)) - 1);
            }
            if (span > 0)
                st.deviation = 100.0 * (static_cast<double>(counted) * iv / static_cast<double>(span) - 1.0);
            for (double l : platform.lag)
                st.maxLag = std::max(st.maxLag, l);
            steps.push_back(st);
        }
    }
    app.removeEventFilter(&counter);
    if (std::find(scenarios.begin(), scenarios.end(), Scenario::Floor) != scenarios.end()) {
        form.hide();
        FloorWindow floor;
        floor.show();
        runFor(500);
        PaintCounter floorCounter(floor.surface, &floor);
        app.installEventFilter(&floorCounter);
        floor.start(form.Picture1->screen());
        Step st{Scenario::Floor, floor.frameMs()};
        measure(st, floorCounter, [] {});
        floor.stop();
        app.removeEventFilter(&floorCounter);
        steps.push_back(st);
    }

    const bool full = qEnvironmentVariableIntValue("DOTRUN_FULL_REPAINT") == 1;
    const double hz = form.Picture1->screen() ? form.Picture1->screen()->refreshRate() : 0.0;
    std::printf("Display refresh %.1f Hz. Platform %s, %s path, %.1f s per step.\n", hz,
                qPrintable(QGuiApplication::platformName()), full ? "full-repaint" : "recorded", seconds);
    std::printf("Deviation: Timer1 events over the span of their due times against the nominal rate; lost: beats\n"
                "missing between two events of one count; lag: due time to delivery. CPU: user + system time over\n"
                "wall time, of the game and of the X server. Wake-ups: voluntary context switches of all threads.\n\n");
    std::printf("| Scenario | Interval (ms) | Ticks/s | Deviation | Lost | Max lag (ms) | Game CPU | X CPU "
                "| Repaints/s | Board paints/s | Wake-ups/s | Syscalls/s | Boxes |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Step &st : steps) {
        std::printf("| %s | %d | %.1f | %+.3f %% | %ld | %.1f | %.2f %% | %s | %.0f | %.0f | %.0f | %s | %d |\n",
                    scenarioName(st.scenario), st.interval, st.ticks / st.wall, st.deviation, st.lost, st.maxLag,
                    100.0 * st.cpu / st.wall,
                    xserver > 0 ? qPrintable(QStringLiteral("%1 %").arg(100.0 * st.xcpu / st.wall, 0, 'f', 2)) : "-",
                    st.repaints / st.wall, st.paints / st.wall, st.wakeups / st.wall,
                    st.syscalls >= 0 ? qPrintable(QString::number(st.syscalls / st.wall, 'f', 0)) : "-", st.messages);
        // One line per step for run.sh's comparison.
        std::fprintf(stderr, "step %s %d %.4f %.4f %.4f %.1f %.1f %.1f %ld\n", scenarioName(st.scenario), st.interval,
                     st.deviation, 100.0 * st.cpu / st.wall, 100.0 * st.xcpu / st.wall, st.repaints / st.wall,
                     st.wakeups / st.wall, st.syscalls >= 0 ? st.syscalls / st.wall : -1.0, st.lost);
    }
    return 0;
}

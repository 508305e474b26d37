// Tick timing of the real game window: the game runs with Timer1 at each
// interval that play uses, and for each step the benchmark reports the
// achieved tick rate against the nominal one and the process's CPU use.
//
//   bench_timing [--seconds S]     S seconds measured per step (default 3)
//
// DOTRUN_FULL_REPAINT=1 runs the window on its full-repaint path (every cell
// and the whole board surface at every draw). DOTRUN_XSERVER_PID names the
// X server's process, whose CPU use is then reported too (run.sh sets it and
// runs both paths).
//
// Needs a display (DISPLAY); bench/timing/run.sh provides one under Xvfb.
// The maze is the benchmark's own: the ghost house exit is walled, so no
// ghost ever leaves the house, and it holds too few dots to end a level, so
// no message box interrupts the run. Any message box that still comes is
// closed at once and counted.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include "BoardView.h"
#include "Boards.h"
#include "Form1.h"
#include "QtPlatform.h"

using namespace dotrun;

namespace {

// The real platform with the benchmark's maze directory, a fixed name and
// message boxes that never wait.
class BenchPlatform : public QtPlatform {
public:
    explicit BenchPlatform(QString directory) : directory_(std::move(directory)) { clock_.start(); }

    std::string levelPath() const override { return (directory_ + QStringLiteral("/map.dat")).toStdString(); }
    QString scoreDirectory() const override { return directory_; }
    // Notes the moment each Timer1 event is delivered.
    void attach(Timers &timers, Fire fire) override
    {
        QtPlatform::attach(timers, [this, fire](TimerId id) {
            if (id == TimerId::Timer1)
                stamps.push_back(clock_.nsecsElapsed());
            fire(id);
        });
    }
    QString askName(QWidget *) override { return QStringLiteral("Bench"); }
    void showMessage(QWidget *, const QString &text) override
    {
        ++messages;
        std::fprintf(stderr, "message box (closed at once): %s\n", qPrintable(text));
    }

    int messages = 0;
    std::vector<qint64> stamps;  // ns since the clock started, one per Timer1 event

private:
    QString directory_;
    QElapsedTimer clock_;
};

// A walled maze of 21 x 17 cells: outer walls, the ghost house at (8, 5)
// with a ghost in each of its three cells, a wall on the house exit (10, 4)
// and one row of dots through the player's start row. The player runs along
// row 8 to a wall and stays there.
QByteArray benchMaze()
{
    Board b;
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
    test::placeGhostHouse(b);
    b(9, 4) = CellEndLeft;
    b(10, 4) = CellWallHorizontal;
    b(11, 4) = CellEndRight;
    for (int c = 1; c < 20; ++c)
        b(c, 8) = CellDot;
    b(10, 8) = CellPlayerLeft;

    return QByteArray::fromStdString(test::levelText(b, 17, 21));
}

// User + system CPU seconds of another process, from /proc; 0 if unknown.
double processCpuSeconds(long pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses.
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

// Runs the event loop for ms milliseconds.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the board's paint events. Counting whole ticks in a fixed window
// would be off by up to one tick (4 % at 12 ticks/s in 3 s); the span from
// the first to the last tick of the window (the platform's stamps) is exact.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget *board) : board_(board) {}
    long paints = 0;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver == board_)
            ++paints;
        return false;
    }

private:
    const QWidget *board_;
};

struct Step {
    int interval;
    long ticks;      // Timer1 events delivered in the window
    long draws;      // draws in the window: one per ordinary tick
    long paints;     // paint events of the board in the window
    double span;     // s from the first to the last tick of the window
    double longest;  // ms, the longest gap between two ticks
    double wall;
    double cpu;
    double xcpu;  // the X server's
    long dropped;
};

}  // namespace

int main(int argc, char *argv[])
{
    double seconds = 3.0;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--seconds") == 0 && k + 1 < argc) {
            seconds = std::atof(argv[++k]);
        } else {
            std::fprintf(stderr, "usage: bench_timing [--seconds S]\n");
            return 2;
        }
    }
    if (seconds <= 0) {
        std::fprintf(stderr, "bench_timing: --seconds must be positive\n");
        return 2;
    }

    const long xserver = qEnvironmentVariableIntValue("DOTRUN_XSERVER_PID");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QTemporaryDir dir;
    {
        QFile map(dir.filePath(QStringLiteral("map.dat")));
        if (!dir.isValid() || !map.open(QIODevice::WriteOnly) || map.write(benchMaze()) < 0) {
            std::fprintf(stderr, "bench_timing: cannot write the maze\n");
            return 1;
        }
    }

    BenchPlatform platform(dir.path());
    Form1 form(platform);
    if (!form.startUp()) {
        std::fprintf(stderr, "bench_timing: the game did not start\n");
        return 1;
    }
    form.showCentered();
    runFor(500);  // mapped and painted before anything is measured

    PaintCounter ticks(form.Picture1);
    app.installEventFilter(&ticks);
    form.game().startStop();
    const int intervals[] = {100, 92, 82, 72, 62, 52, 42, 32, 22, 12, 2};
    std::vector<Step> steps;
    for (int interval : intervals) {
        form.state().timers.setInterval(TimerId::Timer1, interval);
        runFor(300);  // settle at the new rate

        const long draws0 = form.drawCount();
        const long dropped0 = form.game().droppedTicks();
        const double cpu0 = cpuSeconds();
        const double xcpu0 = processCpuSeconds(xserver);
        platform.stamps.clear();
        ticks.paints = 0;
        QElapsedTimer wall;
        wall.start();
        runFor(static_cast<int>(seconds * 1000));
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const double xcpu = processCpuSeconds(xserver) - xcpu0;

        Step step{interval,
                  static_cast<long>(platform.stamps.size()),
                  form.drawCount() - draws0,
                  ticks.paints,
                  0,
                  0,
                  elapsed,
                  cpu,
                  xcpu,
                  form.game().droppedTicks() - dropped0};
        for (std::size_t k = 1; k < platform.stamps.size(); ++k)
            step.longest = std::max(step.longest, (platform.stamps[k] - platform.stamps[k - 1]) / 1e6);
        if (platform.stamps.size() > 1)
            step.span = (platform.stamps.back() - platform.stamps.front()) / 1e9;
        steps.push_back(step);
    }
    form.game().startStop();
    app.removeEventFilter(&ticks);

    const bool full = qEnvironmentVariableIntValue("DOTRUN_FULL_REPAINT") == 1;
    std::printf("Display refresh %.1f Hz.\n", form.Picture1->screen() ? form.Picture1->screen()->refreshRate() : 0.0);
    std::printf("Platform %s, %s path, %.1f s per step. Rate: ticks over the span from the first to the last\n"
                "tick of the step; CPU: user + system time of the process (and of the X server) over wall time.\n\n",
                qPrintable(QGuiApplication::platformName()), full ? "full-repaint" : "recorded", seconds);
    std::printf("| Timer1 interval (ms) | Nominal ticks/s | Achieved ticks/s | Deviation | Longest gap (ms) "
                "| Board repaints/s | CPU (%% of one core) | X server CPU |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    bool consistent = true;
    for (const Step &s : steps) {
        const double nominal = 1000.0 / s.interval;
        const double achieved = s.span > 0 ? (s.ticks - 1) / s.span : 0;
        std::printf("| %d | %.2f | %.2f | %+.2f %% | %.1f | %.0f | %.1f %% | %s |\n", s.interval, nominal, achieved,
                    100.0 * (achieved - nominal) / nominal, s.longest, s.paints / s.wall, 100.0 * s.cpu / s.wall,
                    xserver > 0 ? qPrintable(QStringLiteral("%1 %").arg(100.0 * s.xcpu / s.wall, 0, 'f', 1)) : "-");
        // One line per step for run.sh's comparison of the two paths.
        std::fprintf(stderr, "step %d %.4f %.4f %.4f\n", s.interval, 100.0 * (achieved - nominal) / nominal,
                     100.0 * s.cpu / s.wall, 100.0 * s.xcpu / s.wall);
        if (s.draws != s.ticks)
            consistent = false;
    }
    if (!consistent)
        std::printf("\nWarning: the draw count differs from the Timer1 event count in some step.\n");
    long dropped = 0;
    for (const Step &s : steps)
        dropped += s.dropped;
    std::printf("\nLives %d, level %d, message boxes %d, dropped ticks %ld.\n", form.state().lives, form.state().level,
                platform.messages, dropped);
    return platform.messages == 0 ? 0 : 1;
}

// The rating window on large score files: time to the first paint of its
// columns and the process's peak memory, beside the reference paths of the
// window before (the exchange sort one comparison at a time, and two whole
// text documents). Each measure runs in a process of its own, so that peak
// memory is its own.
//
//     bench_rating [REPEATS]          all measures, a table on stdout
//     bench_rating MEASURE N ORDER    one measure (used by the above)
//
// MEASURE: open (the window as it is), sort (its exchange sort alone, on the
// widest vectors the processor has), sort4 (on the four lanes of SSE2),
// oldsort (the exchange sort stepping one value at a time), documents (two
// whole text documents of the columns). ORDER: random or descending scores.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "Form2.h"
#include "ScoreFile.h"
#include "ScoreOrder.h"

using namespace dotrun;

namespace {

using Clock = std::chrono::steady_clock;

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

std::vector<int> scores(int n, bool descending)
{
    std::mt19937 rng(12345);
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        v[static_cast<std::size_t>(k)] = descending ? (n - k) % 32768 : static_cast<int>(rng() % 10000);
    return v;
}

QByteArray fileBytes(int n, bool descending)
{
    QByteArray bytes;
    std::mt19937 rng(777);
    const std::vector<int> v = scores(n, descending);
    for (int k = 0; k < n; ++k)
        bytes += "player" + QByteArray::number(static_cast<int>(rng() % 100000)) + "\r\n " +
                 QByteArray::number(v[static_cast<std::size_t>(k)]) + " \r\n";
    return bytes;
}

// Waits for the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

int measure(int argc, char **argv)
{
    const std::string what = argv[1];
    const int n = std::atoi(argv[2]);
    const bool descending = std::strcmp(argv[3], "descending") == 0;
    QApplication app(argc, argv);
    double ms = 0;
    if (what == "sort" || what == "sort4" || what == "oldsort") {
        const std::vector<int> v = scores(n, descending);
        const auto start = Clock::now();
        const std::vector<std::size_t> order = what == "sort"    ? exchangeSortOrder(v)
                                               : what == "sort4" ? exchangeSortOrder(v, SortLanes::Four)
                                                                 : exchangeSortOrder(v, SortLanes::One);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (order.size() != v.size())
            return 1;
    } else {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("score.dat")));
        if (!f.open(QIODevice::WriteOnly) || f.write(fileBytes(n, descending)) < 0)
            return 1;
        f.close();
        PaintWatch watch;
        const auto start = Clock::now();
        std::unique_ptr<QWidget> window;
        if (what == "open") {
            auto *form = new Form2(dir.path());
            window.reset(form);
            form->findChild<QPlainTextEdit *>(QStringLiteral("Text2"))->viewport()->installEventFilter(&watch);
        } else {
            // Two whole documents, as the columns held them before.
            ScoreTable table = loadScoreTable(dir.path().toStdString());
            sortScores(table);
            window = std::make_unique<QWidget>();
            window->resize(253, 315);
            QString text[2] = {QStringLiteral("Имя:\n---\n"), QStringLiteral("Очки:\n---\n")};
            for (const ScoreRecord &r : table.records()) {
                text[0] += QString::fromStdString(r.name) + QLatin1Char('\n');
                text[1] += QString::fromStdString(r.score) + QLatin1Char('\n');
            }
            for (int c = 0; c < 2; ++c) {
                auto *edit = new QPlainTextEdit(window.get());
                edit->setGeometry(3 + 117 * c, 8, 117, 247);
                edit->setPlainText(text[c]);
                if (c == 1)
                    edit->viewport()->installEventFilter(&watch);
            }
        }
        window->show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    std::printf("%.1f %.1f\n", ms, peakMb());
    return 0;
}

struct Case {
    const char *label;
    const char *what;
    int n;
    const char *order;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4)
        return measure(argc, argv);
    const int repeats = argc == 2 ? std::max(1, std::atoi(argv[1])) : 3;
    QCoreApplication app(argc, argv);
    const Case cases[] = {
        {"window, 32767 records, random scores", "open", 32767, "random"},
        {"window, 32767 records, descending", "open", 32767, "descending"},
        {"exchange sort, 32767 random, 4 lanes", "sort4", 32767, "random"},
        {"exchange sort, 32767 random", "sort", 32767, "random"},
        {"  one value a step (before)", "oldsort", 32767, "random"},
        {"exchange sort, 32767 descending", "sort", 32767, "descending"},
        {"  one value a step (before)", "oldsort", 32767, "descending"},
        {"window, 10^6 records", "open", 1000000, "random"},
        {"  two whole documents (before)", "documents", 1000000, "random"},
    };
    std::printf("%-40s %22s %22s\n", "measure (median, range)", "ms", "peak MB");
    double last[2] = {0, 0};
    for (const Case &c : cases) {
        std::vector<double> ms, mb;
        for (int r = 0; r < repeats; ++r) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(c.what), QString::number(c.n), QString::fromLatin1(c.order)});
            p.waitForFinished(-1);
            const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() != 2) {
                std::fprintf(stderr, "%s failed\n", c.label);
                return 1;
            }
            ms.push_back(parts[0].toDouble());
            mb.push_back(parts[1].toDouble());
        }
        std::sort(ms.begin(), ms.end());
        std::sort(mb.begin(), mb.end());
        const double mMs = ms[ms.size() / 2], mMb = mb[mb.size() / 2];
        char ratio[64] = "";
        if (c.label[0] == ' ')
            std::snprintf(ratio, sizeof ratio, "  new/before %.3f (time) %.2f (memory)", last[0] / mMs, last[1] / mMb);
        std::printf("%-40s %7.1f (%.1f-%.1f) %7.1f (%.1f-%.1f)%s\n", c.label, mMs, ms.front(), ms.back(), mMb,
                    mb.front(), mb.back(), ratio);
        std::fflush(stdout);
        last[0] = mMs;
        last[1] = mMb;
    }
    return 0;
}

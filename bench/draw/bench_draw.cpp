// Times one full draw of the board, one memcpy of a buffer the size of the
// board image, and a per-cell QPainter::drawImage loop doing the same job,
// then prints draw/memcpy and painter/draw.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Boards.h"
#include "LevelFile.h"
#include "Renderer.h"

using namespace dotrun;

namespace {

bool shippedMaze = false;

Board benchBoard()
{
    Board board;
    const LevelResult read = readLevelFile(DOTRUN_MAP_PATH, board);
    const auto &cells = board.cells();
    shippedMaze = read.ok() && std::find(cells.begin(), cells.end(), CellWallHorizontal) != cells.end();
    return shippedMaze ? board : test::sampleBoard();
}

const Board &theBoard()
{
    static const Board board = benchBoard();
    return board;
}

void BM_draw(benchmark::State &st)
{
    Renderer renderer;
    GameState state;
    state.board = theBoard();
    for (auto _ : st) {
        state.animFrame = static_cast<i16>(state.animFrame == 1 ? 0 : 1);
        renderer.paint(state);
        benchmark::DoNotOptimize(renderer.image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw);

void BM_memcpy(benchmark::State &st)
{
    const std::size_t bytes = 440 * 360 * 4;
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
    for (auto _ : st) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpy);

// The same scan as draw, each cell painted with QPainter::drawImage.
void BM_painter(benchmark::State &st)
{
    const Sprites s = Sprites::load();
    const QImage *byCode[18] = {&s.pust, &s.toch, &s.Neuyz, &s.Pl[0], &s.Pr[0], &s.Pn[0], &s.Pv[0], &s.E1[0], &s.E2[0],
                                &s.rip,  nullptr, &s.Kl,    &s.Kr,    &s.Kv,    &s.Kn,    &s.Lv,    &s.Lh,    &s.Ulv};
    QImage image(440, 360, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    const Board &board = theBoard();
    for (auto _ : st) {
        QPainter p(&image);
        const QImage *chosen = &s.pust;
        for (int row = 0; row < BoardRows; ++row)
            for (int col = 0; col < BoardCols; ++col) {
                const i16 code = board(col, row);
                if (code >= 0 && code <= 17 && byCode[code])
                    chosen = byCode[code];
                if (code != CellCovered)
                    p.drawImage(col * 20, row * 20, *chosen);
            }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_painter);

// Passes everything to the console and keeps each benchmark's real time per
// iteration for the ratios: the median when repetitions are asked for, else
// the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> single, median;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                single[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                median[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double ns(const std::string &name) const
    {
        if (auto it = median.find(name); it != median.end())
            return it->second;
        if (auto it = single.find(name); it != single.end())
            return it->second;
        return 0;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("board: %s\n", shippedMaze ? "assets/map.dat" : "built-in sample (map.dat holds no maze)");
    const double d = reporter.ns("BM_draw"), m = reporter.ns("BM_memcpy"), p = reporter.ns("BM_painter");
    if (d > 0 && m > 0)
        std::printf("draw / memcpy   = %.2f  (target at most 1.5)\n", d / m);
    if (d > 0 && p > 0)
        std::printf("painter / draw  = %.2f  (target at least 2)\n", p / d);
    return 0;
}

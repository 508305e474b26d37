// Times one full repaint of the board, one memcpy of a buffer the size of the
// board image and a per-cell QPainter::drawImage loop doing the same job,
// and, on the draws of recorded play, what a draw costs now: the record
// alone, and the record with the image brought up to date after every tick
// or after every eighth (a 60 Hz display at a 2 ms tick). Prints the ratios.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Boards.h"
#include "GameRig.h"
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

// The draws of play on the shipped maze with random keys: lives lost, new
// games, pellets and power mode come as they come. Kept as the first board
// and, for each later draw, the cells the rules wrote since the one before,
// so that replaying them touches memory as the game does.
struct PlayedDraw {
    i16 animFrame = 0, powerMode = 0;
    std::vector<std::pair<std::uint16_t, i16>> writes;  // cell index, new code
};
struct Played {
    Board first;
    std::vector<PlayedDraw> draws;
};

const Played &played()
{
    static const Played recorded = [] {
        Played out;
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> unit(0.0f, 0.999f);
        test::Rig rig;
        rig.host.directory = std::string(DOTRUN_MAP_PATH).substr(0, std::string(DOTRUN_MAP_PATH).rfind('/'));
        Board last;
        bool any = false;
        rig.host.onDraw = [&] {
            PlayedDraw d{rig.s.animFrame, rig.s.powerMode, {}};
            const auto &now = rig.s.board.cells();
            if (!any)
                out.first = rig.s.board;
            for (std::size_t i = 0; any && i < now.size(); ++i)
                if (now[i] != last.cells()[i])
                    d.writes.emplace_back(static_cast<std::uint16_t>(i), now[i]);
            last = rig.s.board;
            any = true;
            out.draws.push_back(std::move(d));
        };
        auto topUp = [&] {
            while (rig.host.randoms.size() < 64)
                rig.host.randoms.push_back(unit(rng));
        };
        topUp();
        rig.game.newGame();
        rig.game.startStop();
        const int keys[] = {VkLeft, VkUp, VkRight, VkDown};
        while (out.draws.size() < 20000) {
            topUp();
            if (std::bernoulli_distribution(0.1)(rng))
                rig.game.keyDown(keys[std::uniform_int_distribution<int>(0, 3)(rng)]);
            if (rig.s.run != RunState::Running) {
                rig.game.newGame();
                rig.game.startStop();
            }
            if (!rig.host.step())
                rig.game.startStop();
        }
        return out;
    }();
    return recorded;
}

// Per draw of recorded play: the rules' writes to the board, the record,
// and the image brought up to date after every `every` draws. Reports the
// cells copied per update.
void playedDraws(benchmark::State &st, int every)
{
    const Played &p = played();
    GameState state;
    state.board = p.first;
    Renderer renderer;
    renderer.record(state);
    renderer.refresh();
    std::size_t k = 1, cells = 0, updates = 0;
    int sinceUpdate = 0;
    for (auto _ : st) {
        const PlayedDraw &d = p.draws[k];
        for (const auto &[cell, code] : d.writes)
            state.board(cell % BoardCols, cell / BoardCols) = code;
        state.animFrame = d.animFrame;
        state.powerMode = d.powerMode;
        renderer.record(state);
        if (++k == p.draws.size()) {
            k = 1;
            state.board = p.first;
        }
        if (every > 0 && ++sinceUpdate == every) {
            sinceUpdate = 0;
            for (const QRect &r : renderer.refresh())
                cells += static_cast<std::size_t>(r.width() / CellPixels);
            ++updates;
        }
        benchmark::ClobberMemory();
    }
    if (updates > 0)
        st.counters["cells/update"] = static_cast<double>(cells) / static_cast<double>(updates);
}

void BM_record(benchmark::State &st)
{
    playedDraws(st, 0);
}
BENCHMARK(BM_record);

// A draw of a board on which nothing moves (only the animation frame
// changes), as in most of an hour's replay in the pellet maze.
void BM_recordStill(benchmark::State &st)
{
    GameState state;
    state.board = played().first;
    Renderer renderer;
    renderer.record(state);
    for (auto _ : st) {
        state.animFrame = static_cast<i16>(state.animFrame == 1 ? 0 : 1);
        renderer.record(state);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_recordStill);

void BM_recordAndUpdate(benchmark::State &st)
{
    playedDraws(st, 1);
}
BENCHMARK(BM_recordAndUpdate);

void BM_recordAndUpdateEvery8(benchmark::State &st)
{
    playedDraws(st, 8);
}
BENCHMARK(BM_recordAndUpdateEvery8);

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
    const double rec = reporter.ns("BM_record"), upd = reporter.ns("BM_recordAndUpdate"),
                 upd8 = reporter.ns("BM_recordAndUpdateEvery8");
    if (d > 0 && m > 0)
        std::printf("full repaint / memcpy              = %.3f\n", d / m);
    if (d > 0 && p > 0)
        std::printf("painter / full repaint             = %.2f\n", p / d);
    if (m > 0) {
        if (rec > 0)
            std::printf("record / memcpy                    = %.3f\n", rec / m);
        if (upd > 0)
            std::printf("record + update every tick / memcpy = %.3f  (target at most 0.15)\n", upd / m);
        if (upd8 > 0)
            std::printf("record + update every 8th / memcpy  = %.3f  (target at most 0.15)\n", upd8 / m);
    }
    return 0;
}

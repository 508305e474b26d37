// Helper of the real-window test: makes the reference picture of the board
// and compares regions of screenshots with it.
//
//   board_probe reference MAP OUT.png
//       reads MAP into a fresh board, draws it once and saves the visible
//       418 x 338 part of the image, which is what the game shows at start-up.
//   board_probe same SHOT.png X Y REF.png [SCALE]
//       exit 0 when the region of SHOT at (X, Y) equals REF enlarged SCALE
//       times (a whole number, default 1) by repeating each pixel, pixel for
//       pixel; otherwise prints the number of differing pixels and the first
//       one, and exits 1.
//   board_probe differ A.png B.png X Y W H
//       exit 0 when the two regions differ in at least one pixel, 1 when
//       they are equal.
// Exit status 2 means bad arguments or an unreadable file.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "GameState.h"
#include "LevelFile.h"
#include "Renderer.h"

using namespace dotrun;

namespace {

constexpr int VisibleWidth = 418, VisibleHeight = 338;

int usage()
{
    std::fputs("usage: board_probe reference MAP OUT.png\n"
               "       board_probe same SHOT.png X Y REF.png [SCALE]\n"
               "       board_probe differ A.png B.png X Y W H\n",
               stderr);
    return 2;
}

bool load(const char *path, QImage &image)
{
    if (!image.load(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "board_probe: cannot read %s\n", path);
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    return true;
}

int number(const char *text)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') {
        std::fprintf(stderr, "board_probe: not a number: %s\n", text);
        std::exit(2);
    }
    return static_cast<int>(v);
}

int reference(const char *mapPath, const char *outPath)
{
    GameState state;
    const LevelResult read = readLevelFile(mapPath, state.board);
    if (!read.ok()) {
        std::fprintf(stderr, "board_probe: %s is not a well-formed level file (line %d)\n", mapPath, read.line);
        return 2;
    }
    Renderer renderer;
    state.animFrame = 1;  // the frame the first draw of a game shows
    renderer.paint(state);
    if (!renderer.image().copy(0, 0, VisibleWidth, VisibleHeight).save(QString::fromLocal8Bit(outPath), "PNG")) {
        std::fprintf(stderr, "board_probe: cannot write %s\n", outPath);
        return 2;
    }
    return 0;
}

// Counts the pixels of a at (ax, ay) and b at (bx, by) over w x h that
// differ; a region reaching outside either image counts as all different.
long countDifferences(const QImage &a, int ax, int ay, const QImage &b, int bx, int by, int w, int h, QPoint *first,
                      QRgb *firstA, QRgb *firstB)
{
    if (ax < 0 || ay < 0 || ax + w > a.width() || ay + h > a.height() || bx < 0 || by < 0 || bx + w > b.width() ||
        by + h > b.height())
        return static_cast<long>(w) * h;
    long differing = 0;
    for (int y = 0; y < h; ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(ay + y)) + ax;
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(by + y)) + bx;
        for (int x = 0; x < w; ++x) {
            if (qRgb(qRed(ra[x]), qGreen(ra[x]), qBlue(ra[x])) == qRgb(qRed(rb[x]), qGreen(rb[x]), qBlue(rb[x])))
                continue;
            if (differing++ == 0) {
                *first = QPoint(x, y);
                *firstA = ra[x];
                *firstB = rb[x];
            }
        }
    }
    return differing;
}

int same(const char *shotPath, int x, int y, const char *refPath, int scale)
{
    QImage shot, ref;
    if (!load(shotPath, shot) || !load(refPath, ref))
        return 2;
    if (scale < 1) {
        std::fputs("board_probe: SCALE must be 1 or more\n", stderr);
        return 2;
    }
    if (scale > 1)
        ref = ref.scaled(ref.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPoint at;
    QRgb got = 0, want = 0;
    const long n = countDifferences(shot, x, y, ref, 0, 0, ref.width(), ref.height(), &at, &got, &want);
    if (n == 0)
        return 0;
    if (x < 0 || y < 0 || x + ref.width() > shot.width() || y + ref.height() > shot.height())
        std::printf("board region at (%d, %d) lies outside the %d x %d screenshot\n", x, y, shot.width(),
                    shot.height());
    else
        std::printf("%ld of %d pixels differ; first at board device pixel (%d, %d): screen #%06X, expected #%06X\n", n,
                    ref.width() * ref.height(), at.x(), at.y(), got & 0xFFFFFFu, want & 0xFFFFFFu);
    return 1;
}

int differ(const char *aPath, const char *bPath, int x, int y, int w, int h)
{
    QImage a, b;
    if (!load(aPath, a) || !load(bPath, b))
        return 2;
    QPoint at;
    QRgb pa = 0, pb = 0;
    return countDifferences(a, x, y, b, x, y, w, h, &at, &pa, &pb) > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Only images are handled here; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "reference" && argc == 4)
        return reference(argv[2], argv[3]);
    if (mode == "same" && (argc == 6 || argc == 7))
        return same(argv[2], number(argv[3]), number(argv[4]), argv[5], argc == 7 ? number(argv[6]) : 1);
    if (mode == "differ" && argc == 8)
        return differ(argv[2], argv[3], number(argv[4]), number(argv[5]), number(argv[6]), number(argv[7]));
    return usage();
}

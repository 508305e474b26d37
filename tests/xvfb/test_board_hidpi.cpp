// The board on a high-density display (QT_SCALE_FACTOR set by CTest): every
// device pixel of the board's inner area shows the colour of an image pixel
// that covers it, so the picture is scaled by nearest neighbour and never
// blended. At a whole ratio such as 2 this means exact blocks of 2 x 2.
#include <cmath>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "BoardView.h"
#include "Boards.h"
#include "Form1.h"
#include "VirtualPlatform.h"

using namespace dotrun;

namespace {

// A maze with every kind of sprite and edges everywhere, including walls in
// the cut-off last column and row.
QByteArray detailedMaze()
{
    Board b;
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 21; ++c)
            b(c, r) = (r + c) % 2 ? CellDot : CellEmpty;
    for (int c = 1; c < 20; ++c) {
        b(c, 0) = CellWallHorizontal;
        b(c, 16) = CellWallHorizontal;
    }
    b(0, 0) = b(0, 16) = CellEndLeft;
    b(20, 0) = b(20, 16) = CellEndRight;
    for (int r = 2; r < 15; ++r)
        b(20, r) = CellWallVertical;
    b(20, 1) = CellEndTop;
    b(20, 15) = CellEndBottom;
    test::placeGhostHouse(b);
    b(10, 8) = CellPlayerRight;
    b(3, 3) = CellPellet;
    b(5, 3) = CellGrave;
    b(4, 10) = CellPlayerUp;
    b(6, 10) = CellPlayerDown;
    b(8, 10) = CellPlayerLeft;

    return QByteArray::fromStdString(test::levelText(b, 17, 21));
}

constexpr int InnerWidth = 418, InnerHeight = 338, Border = 2;

// The image pixels that the device pixel [d, d + 1) overlaps at ratio dpr.
std::pair<int, int> coveringPixels(int d, double dpr, int limit)
{
    const int first = static_cast<int>(std::floor(d / dpr));
    const int last = static_cast<int>(std::ceil((d + 1) / dpr)) - 1;
    return {std::min(first, limit - 1), std::min(std::max(first, last), limit - 1)};
}

}  // namespace

class TestBoardHiDpi : public QObject {
    Q_OBJECT
private slots:
    void boardIsScaledByNearestNeighbour();
};

void TestBoardHiDpi::boardIsScaledByNearestNeighbour()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile map(dir.filePath(QStringLiteral("map.dat")));
    QVERIFY(map.open(QIODevice::WriteOnly));
    map.write(detailedMaze());
    map.close();

    VirtualPlatform platform;
    platform.directory = dir.path();
    platform.name = QStringLiteral("Ann");
    platform.fallbackRandom = 0.25f;
    Form1 form(platform);
    QVERIFY(form.startUp());
    form.showCentered();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const double dpr = form.devicePixelRatio();
    QVERIFY2(dpr > 1.0, "set QT_SCALE_FACTOR above 1 for this test");

    const QImage board = form.renderer().image().copy(0, 0, InnerWidth, InnerHeight);
    QSet<QRgb> palette;
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            palette.insert(board.pixel(x, y));

    // The board's device pixels as the widget paints itself. (The offscreen
    // platform's screen grab cannot serve here: it cuts a scaled window at
    // its size in logical pixels.)
    const QImage shot = form.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Device pixels of the inner area: from the device pixel where the inner
    // area begins to the one where it ends.
    const int begin = static_cast<int>(std::lround(Border * dpr));
    const int width = static_cast<int>(std::lround((Border + InnerWidth) * dpr)) - begin;
    const int height = static_cast<int>(std::lround((Border + InnerHeight) * dpr)) - begin;
    QVERIFY2(
        shot.width() >= begin + width && shot.height() >= begin + height,
        qPrintable(QStringLiteral("the grab has %1 x %2 device pixels, too few").arg(shot.width()).arg(shot.height())));

    long foreign = 0, misplaced = 0;
    QString firstFault;
    for (int dy = 0; dy < height; ++dy) {
        const auto [y0, y1] = coveringPixels(dy, dpr, InnerHeight);
        for (int dx = 0; dx < width; ++dx) {
            const auto [x0, x1] = coveringPixels(dx, dpr, InnerWidth);
            const QRgb got = shot.pixel(begin + dx, begin + dy);
            bool covered = false;
            for (int y = y0; y <= y1 && !covered; ++y)
                for (int x = x0; x <= x1 && !covered; ++x)
                    covered = board.pixel(x, y) == got;
            if (covered)
                continue;
            ++(palette.contains(got) ? misplaced : foreign);
            if (firstFault.isEmpty())
                firstFault = QStringLiteral("device pixel (%1, %2) is #%3, image pixel (%4, %5) is #%6")
                                 .arg(dx)
                                 .arg(dy)
                                 .arg(got & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                                 .arg(x0)
                                 .arg(y0)
                                 .arg(board.pixel(x0, y0) & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
        }
    }
    QVERIFY2(foreign == 0 && misplaced == 0,
             qPrintable(QStringLiteral("at ratio %1: %2 device pixels in colours the image lacks (blended), "
                                       "%3 not from an image pixel that covers them; first: %4")
                            .arg(dpr)
                            .arg(foreign)
                            .arg(misplaced)
                            .arg(firstFault)));
}

QTEST_MAIN(TestBoardHiDpi)
#include "test_board_hidpi.moc"

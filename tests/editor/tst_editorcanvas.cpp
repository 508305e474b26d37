// The editor's board at every zoom on a high-density display (QT_SCALE_FACTOR
// set by CTest): inside the playing field every device pixel shows the colour
// of a board image pixel that covers it, so the sprites are scaled by nearest
// neighbour and never blended.
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QtTest>

#include "BoardCanvas.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

constexpr int Margin = 6;  // logical pixels around the board

// The image pixels that the device pixel [d, d + 1) overlaps at the scale.
std::pair<int, int> covering(int d, double scale, int limit)
{
    const int first = static_cast<int>(std::floor(d / scale));
    const int last = static_cast<int>(std::ceil((d + 1) / scale)) - 1;
    return {std::min(first, limit - 1), std::min(std::max(first, last), limit - 1)};
}

}  // namespace

class TestEditorCanvas : public QObject {
    Q_OBJECT
private slots:
    void crisp_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
        QTest::newRow("200 %") << 2.0;
    }
    void crisp()
    {
        QFETCH(double, zoom);
        QFile f(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        LevelResult r;
        const Maze maze = Maze::fromText(f.readAll().toStdString(), &r);
        QVERIFY(r.ok());

        BoardCanvas canvas;
        canvas.setMaze(maze);
        canvas.setZoom(zoom);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        const double dpr = canvas.devicePixelRatioF();
        QVERIFY2(dpr > 1.0, "set QT_SCALE_FACTOR above 1 for this test");

        const QImage board = BoardCanvas::paintBoard(maze, Sprites::load());
        const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double scale = zoom * dpr;
        // The field without the device pixels of its dashed outline.
        const int begin = static_cast<int>(std::ceil(Margin * dpr)) + 1;
        const int end = static_cast<int>(std::floor((Margin + FieldCols * CellPixels * zoom) * dpr)) - 1;
        const int bottom = static_cast<int>(std::floor((Margin + FieldRows * CellPixels * zoom) * dpr)) - 1;
        QVERIFY(shot.width() > end && shot.height() > bottom);
        const double origin = Margin * dpr;
        long faults = 0;
        QString first;
        for (int dy = begin; dy < bottom; ++dy) {
            const auto [y0, y1] = covering(static_cast<int>(std::floor(dy - origin)), scale, board.height());
            for (int dx = begin; dx < end; ++dx) {
                const auto [x0, x1] = covering(static_cast<int>(std::floor(dx - origin)), scale, board.width());
                const QRgb got = shot.pixel(dx, dy);
                bool covered = false;
                for (int y = std::max(0, y0 - 1); y <= y1 + 1 && y < board.height() && !covered; ++y)
                    for (int x = std::max(0, x0 - 1); x <= x1 + 1 && x < board.width() && !covered; ++x)
                        covered = board.pixel(x, y) == got;
                if (!covered && faults++ == 0)
                    first = QStringLiteral("device pixel (%1, %2) is #%3")
                                .arg(dx)
                                .arg(dy)
                                .arg(got & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
            }
        }
        QVERIFY2(faults == 0,
                 qPrintable(QStringLiteral("%1 blended or misplaced pixels at zoom %2, ratio %3; first: %4")
                                .arg(faults)
                                .arg(zoom)
                                .arg(dpr)
                                .arg(first)));
    }
};

QTEST_MAIN(TestEditorCanvas)
#include "tst_editorcanvas.moc"

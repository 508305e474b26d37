// The sprite bitmaps: their sizes and palette, the pixels the game's look
// depends on, and the mirror and turn relations between the pieces.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "Sprites.h"

using namespace dotrun;

namespace {

// The colours carry a full alpha byte because the tests compare whole QRgb values, and
// QImage::pixel() reports alpha 0xFF for an RGB32 image. A constant without it would match no
// pixel.
constexpr QRgb Black = 0xFF000000u;
constexpr QRgb Blue = 0xFF0000FFu;
constexpr QRgb Yellow = 0xFFFFFF00u;
constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Cyan = 0xFF80FFFFu;
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Grey = 0xFFC0C0C0u;
constexpr QRgb Green = 0xFF00FF00u;

// Expected pixels of one sprite; a pixel never set is not checked unless the
// expectation is complete, in which case it must be black.
struct Expect {
    int w = 20, h = 20;
    // Decides what an unset pixel means in pixels(): black when true, unchecked when false.
    bool complete = false;
    // Row by row, y * w + x. The element type is wider than QRgb so that -1 can mean "not set":
    // opaque colours use the upper half of the unsigned 32-bit range and would leave no spare
    // value there. The 400 entries match the default 20 x 20.
    std::vector<qint64> px = std::vector<qint64>(400, -1);

    // QFETCH default-constructs its variable before filling it, so the type needs this
    // constructor.
    Expect() = default;
    Expect(int width, int height, bool all)
        : w(width), h(height), complete(all), px(static_cast<std::size_t>(width * height), -1)
    {}

    // The last call for a pixel wins, which the builders use to paint details over a filled shape.
    // There is no range check: on a 20 wide sprite x = 20 would land on x = 0 of the next row.
    Expect &at(int x, int y, QRgb c)
    {
        px[static_cast<std::size_t>(y * w + x)] = c;
        return *this;
    }
    // Both ends are included, so hrun(7, 12, ...) sets six pixels; x0 > x1 sets none.
    Expect &hrun(int x0, int x1, int y, QRgb c)
    {
        for (int x = x0; x <= x1; ++x)
            at(x, y, c);
        return *this;
    }
    Expect &vrun(int x, int y0, int y1, QRgb c)
    {
        for (int y = y0; y <= y1; ++y)
            at(x, y, c);
        return *this;
    }
    // The arguments are the two x bounds, then the two y bounds, all inclusive, not two corner
    // points.
    Expect &rect(int x0, int x1, int y0, int y1, QRgb c)
    {
        for (int y = y0; y <= y1; ++y)
            hrun(x0, x1, y, c);
        return *this;
    }
};

// An 8 x 8 spot in the middle of the cell, x and y 6..13, whose corners are cut by one column over
// two rows each.
Expect blob(QRgb c)
{
    Expect e(20, 20, true);
    for (int y : {6, 7, 12, 13})
        e.hrun(7, 12, y, c);
    return e.rect(6, 13, 8, 11, c);
}

// The rounded double corner of an end cap whose outer point is (x0, y0);
// sx and sy point into the picture.
void corner(Expect &e, int x0, int y0, int sx, int sy)
{
    // Offsets from the outer point. The first four continue the outer line, which starts 4 pixels
    // from the corner; the last four continue the inner line, which lies 2 pixels further in and
    // starts at 6. With (x0, y0) = (0, 19) and signs (1, -1), the bend {2, 1} lands on (2, 18).
    const int bends[8][2] = {{2, 1}, {3, 1}, {1, 2}, {1, 3}, {4, 3}, {5, 3}, {3, 4}, {3, 5}};
    for (auto [dx, dy] : bends)
        e.at(x0 + sx * dx, y0 + sy * dy, Blue);
}

// The cap is closed on the left and open on the right: its four horizontal lines run out to x = 19
// on rows 0, 2, 17 and 19, the rows of the lines in Lh, so the two pieces join without a step.
Expect endLeft()
{
    Expect e(20, 20, true);
    e.hrun(4, 19, 0, Blue).hrun(4, 19, 19, Blue).hrun(6, 19, 2, Blue).hrun(6, 19, 17, Blue);
    e.vrun(0, 4, 15, Blue).vrun(2, 6, 13, Blue);
    corner(e, 0, 0, 1, 1);
    corner(e, 0, 19, 1, -1);
    return e;
}

Expect house()
{
    Expect e(100, 60, true);
    e.hrun(4, 95, 0, Blue).hrun(4, 95, 59, Blue).hrun(6, 93, 2, Blue).hrun(6, 93, 57, Blue);
    e.vrun(0, 4, 55, Blue).vrun(99, 4, 55, Blue).vrun(2, 6, 53, Blue).vrun(97, 6, 53, Blue);
    corner(e, 0, 0, 1, 1);
    corner(e, 99, 0, -1, 1);
    corner(e, 0, 59, 1, -1);
    corner(e, 99, 59, -1, -1);
    // Painted over the blue top lines, so it has to follow them. Row 1 between the two yellow runs
    // stays black. The door is 20 pixels wide with 41 pixels to its left and 39 to its right.
    e.hrun(41, 60, 0, Yellow).hrun(41, 60, 2, Yellow);  // the door
    return e;
}

// The body is filled first, then the white eyes and last the black pupils, each over the one
// before. Frame 0 selects the first set of feet, any other value the second.
Expect ghost(int frame, QRgb c)
{
    Expect e(20, 20, true);
    e.hrun(8, 11, 0, c).hrun(6, 13, 1, c).hrun(5, 14, 2, c).hrun(4, 15, 3, c).hrun(3, 16, 4, c);
    e.rect(2, 17, 5, 16, c);
    e.rect(6, 8, 6, 8, White).rect(11, 13, 6, 8, White);
    e.at(8, 7, Black).at(13, 7, Black);
    if (frame == 0) {
        for (int y : {17, 18})
            e.hrun(3, 6, y, c).hrun(8, 11, y, c).hrun(13, 16, y, c);
        e.hrun(4, 5, 19, c).hrun(9, 10, 19, c).hrun(14, 15, 19, c);
    } else {
        // The feet stand one pixel further left than in frame 0: 3..6 becomes 2..5, and so on.
        // That frees column 17, where the first column of a fourth foot appears.
        for (int y : {17, 18})
            e.hrun(2, 5, y, c).hrun(7, 10, y, c).hrun(12, 15, y, c).at(17, y, c);
        e.hrun(3, 4, 19, c).hrun(8, 9, 19, c).hrun(13, 14, 19, c).at(17, 19, c);
    }
    return e;
}

// The outline is the same after a mirror or a quarter turn, so one ring serves all four
// directions. With complete set, all that the caller doesn't add must be black.
Expect ring(bool complete)
{
    Expect e(20, 20, complete);
    for (int y : {0, 19})
        e.hrun(8, 11, y, Yellow);
    for (int y : {1, 18})
        e.hrun(5, 7, y, Yellow).hrun(12, 14, y, Yellow);
    const int side[3] = {4, 3, 2};
    // The diagonal steps, four pixels at a time: i = 0 sets x 4 and 15 on rows 2 and 17, i = 2
    // sets x 2 and 17 on rows 4 and 15.
    for (int i = 0; i < 3; ++i)
        for (int y : {2 + i, 17 - i})
            e.at(side[i], y, Yellow).at(19 - side[i], y, Yellow);
    for (int y : {5, 6, 7, 12, 13, 14})
        e.at(1, y, Yellow).at(18, y, Yellow);
    for (int y = 8; y <= 11; ++y)
        e.at(0, y, Yellow).at(19, y, Yellow);
    return e;
}

// The eye is a 2 x 2 square given by its top left pixel, the mouth a line given by inclusive
// bounds. The line runs up to the ring and shares its last pixel with it.
Expect playerClosed(int eyeX, int eyeY, int lx0, int lx1, int ly0, int ly1)
{
    Expect e = ring(true);
    e.rect(eyeX, eyeX + 1, eyeY, eyeY + 1, Yellow);
    return e.rect(lx0, lx1, ly0, ly1, Yellow);
}

// The open mouth: the ring minus its gap, the eye, and the stated notch pixels.
Expect playerOpen(int eyeX, int eyeY, const std::vector<QPoint> &gap, const std::vector<QPoint> &notch, QPoint tip,
                  QPoint behindTip)
{
    // Not complete: pixels of the mouth's edges that the caller doesn't list go unchecked.
    Expect e = ring(false);
    // Has to come after the ring, whose yellow it replaces.
    for (QPoint p : gap)
        e.at(p.x(), p.y(), Black);
    for (QPoint p : notch)
        e.at(p.x(), p.y(), Yellow);
    // A yellow tip with black next to it, towards the centre, pins how deep the mouth reaches.
    e.at(tip.x(), tip.y(), Yellow).at(behindTip.x(), behindTip.y(), Black);
    e.rect(eyeX, eyeX + 1, eyeY, eyeY + 1, Yellow);
    e.rect(8, 11, 8, 11, Black);  // the middle of the face
    return e;
}

// Leaves only the boxes of R and P unset, x 4..8 and 13..16 on rows 9..15, since their strokes are
// not spelled out here. graveLetters() checks those.
Expect grave()
{
    Expect e(20, 20, false);
    e.rect(0, 19, 0, 1, Black);
    e.hrun(7, 12, 2, Grey).hrun(5, 14, 3, Grey).hrun(4, 15, 4, Grey);
    e.hrun(3, 16, 5, Grey).hrun(3, 16, 6, Grey);
    e.hrun(0, 6, 2, Black).hrun(13, 19, 2, Black).hrun(0, 4, 3, Black).hrun(15, 19, 3, Black);
    e.hrun(0, 3, 4, Black).hrun(16, 19, 4, Black);
    for (int y : {5, 6})
        e.hrun(0, 2, y, Black).hrun(17, 19, y, Black);
    e.rect(0, 1, 7, 19, Black).rect(18, 19, 7, 19, Black);
    // the stone around the letters
    e.rect(2, 17, 7, 8, Grey).rect(2, 17, 16, 19, Grey);
    e.rect(2, 3, 9, 15, Grey).vrun(9, 9, 15, Grey).rect(11, 12, 9, 15, Grey).vrun(17, 9, 15, Grey);
    e.vrun(10, 9, 15, Black);  // I
    return e;
}

// Loaded on the first call and kept until the program ends, so references to its images, such as
// those byName() returns, stay valid throughout the tests.
const Sprites &sprites()
{
    static const Sprites s = Sprites::load();
    return s;
}

// Refers to the image without owning it; the Sprites it came from must outlive it.
struct Named {
    const char *name;
    const QImage &image;
};

// The sprites' XPM files in the source tree.
QString spriteFiles()
{
    // DOTRUN_SOURCE_DIR must be set in the test's environment. Unset, it reads as empty and the
    // path starts at the root.
    return qEnvironmentVariable("DOTRUN_SOURCE_DIR") + QStringLiteral("/assets/sprites");
}

// The order is the same for every Sprites passed in, so two lists can be compared by index. The
// names are also the base names of the XPM files, with the frame number after the underscore.
std::vector<Named> allSprites(const Sprites &s = sprites())
{
    return {{"pust", s.pust},  {"toch", s.toch},  {"Neuyz", s.Neuyz}, {"Pl_0", s.Pl[0]}, {"Pl_1", s.Pl[1]},
            {"Pr_0", s.Pr[0]}, {"Pr_1", s.Pr[1]}, {"Pn_0", s.Pn[0]},  {"Pn_1", s.Pn[1]}, {"Pv_0", s.Pv[0]},
            {"Pv_1", s.Pv[1]}, {"E1_0", s.E1[0]}, {"E1_1", s.E1[1]},  {"E2_0", s.E2[0]}, {"E2_1", s.E2[1]},
            {"E3_0", s.E3[0]}, {"E3_1", s.E3[1]}, {"rip", s.rip},     {"Kl", s.Kl},      {"Kr", s.Kr},
            {"Kv", s.Kv},      {"Kn", s.Kn},      {"Lv", s.Lv},       {"Lh", s.Lh},      {"Ulv", s.Ulv}};
}

const QImage &byName(const QString &name)
{
    static const std::vector<Named> all = allSprites();
    for (const Named &n : all)
        if (name == QLatin1String(n.name))
            return n.image;
    // A wrong name in a data table ends the whole test program, not just the row.
    qFatal("no sprite %s", qPrintable(name));
}

using Transform = std::function<QPoint(QPoint, int w, int h)>;  // source pixel -> target pixel

// In a 20 wide cell (14, 10) goes to (5, 10): the inner end of the closed mouth in Pr and in Pl.
QPoint mirrorLR(QPoint p, int w, int)
{
    return {w - 1 - p.x(), p.y()};
}
QPoint mirrorTB(QPoint p, int, int h)
{
    return {p.x(), h - 1 - p.y()};
}
// The size is that of the source. For h = 20, (14, 10) goes to (9, 14), the inner end of the mouth
// in Pn_1.
QPoint turnCW(QPoint p, int, int h)
{
    return {h - 1 - p.y(), p.x()};
}
// For w = 20, (14, 10) goes to (10, 5), the inner end of the mouth in Pv_1.
QPoint turnCCW(QPoint p, int w, int)
{
    return {p.y(), w - 1 - p.x()};
}

}  // namespace

// QTest's data columns store values through the meta-type system. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(Transform)

class TestSprites : public QObject {
    Q_OBJECT

private slots:
    void sizeFormatAndPalette()
    {
        const QList<QRgb> palette = {Black, Blue, Yellow, Red, Cyan, White, Grey, Green};
        const auto all = allSprites();
        // A sprite dropped from the list would otherwise go unchecked without a failure.
        QCOMPARE(all.size(), std::size_t(25));
        for (const Named &n : all) {
            // Ulv covers 5 x 3 cells; the rest are one cell each.
            const QSize want = QLatin1String(n.name) == QLatin1String("Ulv") ? QSize(100, 60) : QSize(20, 20);
            QVERIFY2(n.image.size() == want, n.name);
            QVERIFY2(n.image.format() == QImage::Format_RGB32, n.name);
            for (int y = 0; y < n.image.height(); ++y)
                for (int x = 0; x < n.image.width(); ++x)
                    QVERIFY2(palette.contains(n.image.pixel(x, y)),
                             qPrintable(QStringLiteral("%1 (%2, %3)").arg(n.name).arg(x).arg(y)));
        }
    }

    // The program decodes its compiled-in copies of the XPM files; the files
    // read through the image reader give the same images.
    void compiledInAreTheFiles()
    {
        // Needs a name of its own: fromFiles holds references into it, which would dangle if a
        // temporary were passed.
        const Sprites files = Sprites::loadFrom(spriteFiles());
        const auto fromFiles = allSprites(files);
        const auto compiledIn = allSprites();
        for (std::size_t i = 0; i < compiledIn.size(); ++i)
            QVERIFY2(compiledIn[i].image == fromFiles[i].image, compiledIn[i].name);
    }

    void pixels_data()
    {
        QTest::addColumn<QString>("sprite");
        QTest::addColumn<Expect>("expect");

        // Nothing is set and the expectation is complete, so all 400 pixels must be black.
        QTest::newRow("pust all black") << "pust" << Expect(20, 20, true);
        QTest::newRow("toch yellow blob") << "toch" << blob(Yellow);
        QTest::newRow("Neuyz green blob") << "Neuyz" << blob(Green);
        QTest::newRow("Lv") << "Lv"
                            << Expect(20, 20, true)
                                   .vrun(0, 0, 19, Blue)
                                   .vrun(2, 0, 19, Blue)
                                   .vrun(17, 0, 19, Blue)
                                   .vrun(19, 0, 19, Blue);
        QTest::newRow("Lh") << "Lh"
                            << Expect(20, 20, true)
                                   .hrun(0, 19, 0, Blue)
                                   .hrun(0, 19, 2, Blue)
                                   .hrun(0, 19, 17, Blue)
                                   .hrun(0, 19, 19, Blue);
        QTest::newRow("Kl end cap") << "Kl" << endLeft();
        QTest::newRow("Ulv house with door") << "Ulv" << house();
        for (int f = 0; f < 2; ++f) {
            const QString sf = QString::number(f);
            QTest::newRow(qPrintable("E1 red frame " + sf)) << "E1_" + sf << ghost(f, Red);
            QTest::newRow(qPrintable("E2 blue frame " + sf)) << "E2_" + sf << ghost(f, Blue);
            QTest::newRow(qPrintable("E3 cyan frame " + sf)) << "E3_" + sf << ghost(f, Cyan);
        }
        QTest::newRow("Pr closed") << "Pr_1" << playerClosed(10, 4, 14, 19, 10, 10);
        QTest::newRow("Pl closed") << "Pl_1" << playerClosed(8, 4, 0, 5, 10, 10);
        // The Pn and Pv rows hold the Pr coordinates already turned. They are written out so that
        // this table doesn't rest on the transforms that relations() uses.
        QTest::newRow("Pn closed") << "Pn_1" << playerClosed(14, 10, 9, 9, 14, 19);
        QTest::newRow("Pv closed") << "Pv_1" << playerClosed(4, 8, 10, 10, 0, 5);
        QTest::newRow("Pr open") << "Pr_0"
                                 << playerOpen(10, 4, {{18, 7}, {19, 8}, {19, 9}, {19, 10}, {19, 11}},
                                               {{16, 7}, {17, 7}, {16, 11}, {17, 11}}, {13, 9}, {12, 9});
        QTest::newRow("Pl open") << "Pl_0"
                                 << playerOpen(8, 4, {{1, 7}, {0, 8}, {0, 9}, {0, 10}, {0, 11}},
                                               {{2, 7}, {3, 7}, {2, 11}, {3, 11}}, {6, 9}, {7, 9});
        // No notch pixels are listed for Pn and Pv; relations() still compares them with those of
        // Pr.
        QTest::newRow("Pn open") << "Pn_0"
                                 << playerOpen(14, 10, {{8, 19}, {9, 19}, {10, 19}, {11, 19}, {12, 18}}, {}, {10, 13},
                                               {10, 12});
        QTest::newRow("Pv open") << "Pv_0"
                                 << playerOpen(4, 8, {{8, 0}, {9, 0}, {10, 0}, {11, 0}, {7, 1}}, {}, {9, 6}, {9, 7});
        QTest::newRow("rip stone") << "rip" << grave();
    }

    void pixels()
    {
        QFETCH(QString, sprite);
        QFETCH(Expect, expect);
        const QImage &img = byName(sprite);
        // Comes first because the loops run over the expected size and would read outside a
        // smaller image.
        QCOMPARE(img.size(), QSize(expect.w, expect.h));
        for (int y = 0; y < expect.h; ++y)
            for (int x = 0; x < expect.w; ++x) {
                const qint64 want = expect.px[static_cast<std::size_t>(y * expect.w + x)];
                // An unset pixel is skipped here or, in a complete expectation, taken as black
                // below.
                if (want < 0 && !expect.complete)
                    continue;
                const QRgb w = want < 0 ? Black : static_cast<QRgb>(want);
                // QFAIL leaves the function, so the message names the first wrong pixel in row
                // order. The alpha byte is masked off to print six digits, as in #ffff00 for
                // yellow.
                if (img.pixel(x, y) != w)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is #%3, expected #%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(img.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                         .arg(w & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
            }
    }

    // R, I and P are black strokes on rows 9 to 15 within x 4..8, 10 and
    // 13..16; each letter reaches both edges of its box.
    void graveLetters()
    {
        const QImage &rip = sprites().rip;
        auto inLetter = [](int x) { return (x >= 4 && x <= 8) || x == 10 || (x >= 13 && x <= 16); };
        QList<int> columnsUsed;
        // The straight part of the stone, below its rounded top. Each pixel must be grey, or black
        // inside a letter's box.
        for (int y = 7; y <= 19; ++y)
            for (int x = 2; x <= 17; ++x) {
                const bool black = rip.pixel(x, y) == Black;
                if (!black)
                    QCOMPARE(rip.pixel(x, y), Grey);
                if (black) {
                    QVERIFY2(y >= 9 && y <= 15 && inLetter(x),
                             qPrintable(QStringLiteral("stray black at (%1, %2)").arg(x).arg(y)));
                    if (!columnsUsed.contains(x))
                        columnsUsed << x;
                }
            }
        // The outer columns of R (4 and 8), the single column of I (10) and the outer columns of P
        // (13 and 16). A letter drawn too narrow leaves one of them unused.
        for (int x : {4, 8, 10, 13, 16})
            QVERIFY2(columnsUsed.contains(x), qPrintable(QString::number(x)));
        for (int y = 9; y <= 15; ++y) {  // R and P stand on a full left stroke
            QCOMPARE(rip.pixel(4, y), Black);
            QCOMPARE(rip.pixel(13, y), Black);
        }
    }

    void relations_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Transform>("transform");
        // Pr is the source for the other three directions in both frames, so a change to Pr has to
        // be carried over to all of them.
        for (const char *f : {"_0", "_1"}) {
            const QString pr = QLatin1String("Pr") + QLatin1String(f);
            QTest::newRow(qPrintable("Pl mirrors Pr" + QString(f)))
                << pr << QLatin1String("Pl") + QLatin1String(f) << Transform(mirrorLR);
            QTest::newRow(qPrintable("Pn turns Pr clockwise" + QString(f)))
                << pr << QLatin1String("Pn") + QLatin1String(f) << Transform(turnCW);
            QTest::newRow(qPrintable("Pv turns Pr counter-clockwise" + QString(f)))
                << pr << QLatin1String("Pv") + QLatin1String(f) << Transform(turnCCW);
        }
        QTest::newRow("Kr mirrors Kl") << "Kl"
                                       << "Kr" << Transform(mirrorLR);
        QTest::newRow("Kv turns Kl clockwise") << "Kl"
                                               << "Kv" << Transform(turnCW);
        // Kn is tied to Kl only by way of Kv. Kr, Kv and Kn have no rows in pixels_data(), so
        // these relations alone fix their pixels, starting from Kl.
        QTest::newRow("Kn flips Kv") << "Kv"
                                     << "Kn" << Transform(mirrorTB);
    }

    void relations()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(Transform, transform);
        const QImage &s = byName(source);
        const QImage &t = byName(target);
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                // The transforms are one-to-one and these sprites are all 20 x 20, so walking the
                // source also covers every pixel of the target.
                const QPoint p = transform(QPoint(x, y), s.width(), s.height());
                if (t.pixel(p) != s.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1 (%2, %3) differs from %4 (%5, %6)")
                                         .arg(target)
                                         .arg(p.x())
                                         .arg(p.y())
                                         .arg(source)
                                         .arg(x)
                                         .arg(y)));
            }
    }

    void loadNamesTheBadSprite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");  // empty: the file is removed
        QTest::newRow("missing frame") << "E2_1" << QByteArray();
        QTest::newRow("not an image") << "Lh" << QByteArray("no picture here");
        // Readable XPM, but 2 x 1 pixels: the size has to be rejected, not the format.
        QTest::newRow("house too small") << "Ulv"
                                         << QByteArray("/* XPM */\nstatic const char *x[] = {\n\"2 1 1 1\",\n\". c "
                                                       "#000000\",\n\"..\"};\n");
        // One row short of a cell, to catch a check that looks at the width alone. The text is
        // built in place, with 19 rows of 20 dots to agree with its header.
        QTest::newRow("cell 20 x 19") << "Kv" << [] {
            QByteArray xpm("/* XPM */\nstatic const char *x[] = {\n\"20 19 1 1\",\n\". c "
                           "#000000\"");
            for (int i = 0; i < 19; ++i)
                xpm += ",\n\"....................\"";
            return xpm + "};\n";
        }();
    }

    void loadNamesTheBadSprite()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Each data row gets a full fresh copy, so the one file changed below is the only fault in
        // the directory.
        for (const Named &n : allSprites()) {
            const QString to = dir.filePath(QLatin1String(n.name) + QLatin1String(".xpm"));
            QVERIFY(QFile::copy(spriteFiles() + QStringLiteral("/%1.xpm").arg(n.name), to));
            // QFile::copy takes over the source's permissions, and a read-only source tree would
            // give read-only copies.
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        // An exception here fails the test, so the one expected later can only come from the
        // changed file.
        Sprites::loadFrom(dir.path());  // the intact copy loads

        const QString path = dir.filePath(file + QLatin1String(".xpm"));
        // Removal alone is the "missing" case; otherwise the file is written anew under the same
        // name.
        QVERIFY(QFile::remove(path));
        if (!content.isEmpty()) {
            // Closed, and thereby flushed, at the end of this block, before loadFrom() reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            Sprites::loadFrom(dir.path());
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            // The space after the name makes the match cover the whole name and not just the start
            // of a longer one.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("sprite " + file + " "), e.what());
        }
    }
};

// Runs without a GUI application, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(TestSprites)
#include "test_sprites.moc"

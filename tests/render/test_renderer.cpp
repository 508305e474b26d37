// The board renderer: frame switching, which sprite each code paints, the
// scan order over the ghost house, the fallback for codes without a sprite,
// the label texts and the clipping at the image's right and bottom edges.
#include <QtTest>

#include <QDir>
#include <QPainter>

#include <vector>

#include "Boards.h"
#include "FakeHost.h"
#include "Game.h"
#include "LevelFile.h"
#include "Renderer.h"

using namespace dotrun;

namespace {

// One board cell to set in a data row. The tests write the list onto a filled board, so only the
// position in the scan counts, not the order in the list. The code is i16, so rows can hold both
// ends of its range, 32767 and -32768.
struct Cell {
    int col, row;
    i16 code;
};

// Loads the sprites once, at the first call, and shares them between the renderers under test and
// the expected pictures. Because the static sits inside the function, loading waits until a test
// asks for it, after QTEST_MAIN has made the application object.
const Sprites &loaded()
{
    static const Sprites s = Sprites::load();
    return s;
}

// The named sprite, frame 0 or 1 where it has two.
QImage sprite(const QString &name, int frame = 0)
{
    const Sprites &s = loaded();
    // Only the two-frame sprites use the index, and nothing checks its range, so callers must pass
    // 0 or 1. Single-picture sprites ignore it, which lets spriteForCode pass a frame for every
    // row.
    const std::size_t f = static_cast<std::size_t>(frame);
    if (name == "pust")
        return s.pust;
    if (name == "toch")
        return s.toch;
    if (name == "Neuyz")
        return s.Neuyz;
    if (name == "Pl")
        return s.Pl[f];
    if (name == "Pr")
        return s.Pr[f];
    if (name == "Pn")
        return s.Pn[f];
    if (name == "Pv")
        return s.Pv[f];
    if (name == "E1")
        return s.E1[f];
    if (name == "E2")
        return s.E2[f];
    if (name == "E3")
        return s.E3[f];
    if (name == "rip")
        return s.rip;
    if (name == "Kl")
        return s.Kl;
    if (name == "Kr")
        return s.Kr;
    if (name == "Kv")
        return s.Kv;
    if (name == "Kn")
        return s.Kn;
    if (name == "Lv")
        return s.Lv;
    if (name == "Lh")
        return s.Lh;
    if (name == "Ulv")
        return s.Ulv;
    // qFatal ends the whole run, so a mistyped name in a data row cannot turn into a comparison
    // with a null image. It also does not return, which is why no return statement follows.
    qFatal("no sprite %s", qPrintable(name));
}

QImage area(const QImage &img, int x, int y, int w = 20, int h = 20)
{
    return img.copy(x, y, w, h);
}

// Cuts out the 20 x 20 pixels of one board cell: cell (4, 3) starts at pixel (80, 60). For the
// ghost house this is only one tile of a picture five cells wide and three high.
QImage cellOf(const Renderer &r, int col, int row)
{
    return area(r.image(), col * 20, row * 20);
}

QImage blackImage(int w, int h)
{
    // A new QImage has uninitialised pixels, so the fill is needed before anything compares with
    // it or paints on it. The format is the one startsBlack() demands of the renderer's image.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    return img;
}

// Picks the output path in three steps: the file's own variable is taken as a full path, else
// DOTRUN_RENDER_OUT as the directory for fileName, else the current directory. A variable that is
// set but empty counts as unset. No directory is created here, so saving into a missing one fails
// the test.
QString outPath(const char *envName, const char *fileName)
{
    const QByteArray env = qgetenv(envName);
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QByteArray dir = qgetenv("DOTRUN_RENDER_OUT");
    return QDir(dir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(dir)).filePath(QLatin1String(fileName));
}

}  // namespace

// Lets a std::vector<Cell> travel through QTest::addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace that holds Cell.
Q_DECLARE_METATYPE(std::vector<Cell>)

class TestRenderer : public QObject {
    Q_OBJECT

    GameState state;
    test::FakeHost host;
    // Built from state and host, so it must stay declared after both: members are constructed in
    // declaration order. The one fake host fills two constructor parameters.
    Game game{state, host, host};
    std::unique_ptr<Renderer> r;

    // The draw step as the game window takes it: the rules' draw, then the
    // renderer paints the state.
    void draw()
    {
        // This must come before the paint, since it switches animFrame and the picture has to show
        // the new frame. Tests therefore set the opposite of the frame they want: animFrame 1
        // before the call gives a picture with frame 0.
        game.draw();
        r->paint(state);
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees the board
    // or pixels of the one before.
    void init()
    {
        // Assigned in place rather than replaced, so the object that game was constructed with
        // stays the same one.
        state = GameState{};
        host.attach(game);
        // A new renderer starts with a black image. Tests that leave most cells covered, such as
        // clipping(), rely on that background.
        r = std::make_unique<Renderer>(loaded());
    }

    void startsBlack()
    {
        // 22 columns and 18 rows of 20 pixels each.
        QCOMPARE(r->image().size(), QSize(440, 360));
        QCOMPARE(r->image().format(), QImage::Format_RGB32);
        QCOMPARE(r->image(), blackImage(440, 360));
    }

    // The switch is not simply 1 - x: 0 and AnimUnset lead to 1, while 1 and the stray value 7
    // both lead to 0.
    void frameSwitch_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("painted");
        QTest::newRow("unset paints 1") << int(AnimUnset) << 1;
        QTest::newRow("0 paints 1") << 0 << 1;
        QTest::newRow("1 paints 0") << 1 << 0;
        QTest::newRow("any other value paints 0") << 7 << 0;
    }

    void frameSwitch()
    {
        QFETCH(int, before);
        QFETCH(int, painted);
        state.board(4, 3) = CellPlayerRight;
        state.board(5, 3) = CellGhostRed;
        state.animFrame = static_cast<i16>(before);
        draw();
        QCOMPARE(int(state.animFrame), painted);
        QCOMPARE(cellOf(*r, 4, 3), sprite("Pr", painted));
        QCOMPARE(cellOf(*r, 5, 3), sprite("E1", painted));
        // every call switches once more
        draw();
        // After the first draw the frame is 0 or 1, whatever it was before, so from here it
        // alternates. The row that starts at 7 gives 0, then 1.
        QCOMPARE(int(state.animFrame), 1 - painted);
        QCOMPARE(cellOf(*r, 4, 3), sprite("Pr", 1 - painted));
        QCOMPARE(cellOf(*r, 5, 3), sprite("E1", 1 - painted));
    }

    void spriteForCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("powerMode");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("expected");
        // The codes are kept as text because they serve twice, in the row's name and, through
        // toInt(), as the value.
        const char *fixed[][2] = {{"0", "pust"}, {"1", "toch"}, {"2", "Neuyz"}, {"9", "rip"},
                                  {"11", "Kl"},  {"12", "Kr"},  {"13", "Kv"},   {"14", "Kn"},
                                  {"15", "Lv"},  {"16", "Lh"},  {"17", "Ulv"}};
        for (auto &[code, name] : fixed)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(code, name)))
                << QString(code).toInt() << 0 << 1 << QString(name);
        const char *moving[][2] = {{"3", "Pl"}, {"4", "Pr"}, {"5", "Pn"}, {"6", "Pv"}, {"7", "E1"}, {"8", "E2"}};
        for (int frame : {0, 1})
            for (auto &[code, name] : moving)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 frame %3").arg(code, name).arg(frame)))
                    << QString(code).toInt() << 0 << frame << QString(name);
        // In power mode both ghost codes share the E3 sprite, which still follows the frame
        // switch.
        for (int frame : {0, 1})
            for (int code : {7, 8})
                QTest::newRow(qPrintable(QStringLiteral("%1 in power mode frame %2").arg(code).arg(frame)))
                    << code << 1 << frame << QStringLiteral("E3");
        // power mode changes only the ghosts
        QTest::newRow("4 in power mode") << 4 << 1 << 1 << QStringLiteral("Pr");
    }

    void spriteForCode()
    {
        QFETCH(int, code);
        QFETCH(int, powerMode);
        QFETCH(int, frame);
        QFETCH(QString, expected);
        // the cell is surrounded by covered cells, so only it paints
        state.board.fill(CellCovered);
        state.board(3, 2) = static_cast<i16>(code);
        state.powerMode = static_cast<i16>(powerMode);
        // Starts from the other frame because draw() switches before painting: to see frame 1 the
        // state must begin at 0.
        state.animFrame = static_cast<i16>(frame == 1 ? 0 : 1);
        draw();
        // The compared area takes its size from the sprite. For code 17 it is 100 x 60 pixels,
        // cells (3, 2) to (7, 4), which stays whole only because the cells around are covered.
        const QImage want = sprite(expected, frame);
        QCOMPARE(area(r->image(), 60, 40, want.width(), want.height()), want);
    }

    // The house picture is painted from its top-left cell; every later cell
    // of its area paints over it unless it holds code 20.
    void ghostHouseScanOrder()
    {
        for (int row = 5; row <= 7; ++row)
            for (int col = 8; col <= 12; ++col)
                state.board(col, row) = CellCovered;
        state.board(8, 5) = CellGhostHouse;
        state.board(10, 6) = CellGhostBlue;
        state.board(12, 7) = CellDot;
        state.animFrame = 0;
        draw();
        // The expected picture is composed in house coordinates. The ghost at (10, 6) is two
        // columns and one row from (8, 5), so it goes to (40, 20); the dot at (12, 7) goes to (80,
        // 40). animFrame 0 before the draw means ghost frame 1.
        QImage want = sprite("Ulv");
        {
            QPainter p(&want);
            p.drawImage(40, 20, sprite("E2", 1));
            p.drawImage(80, 40, sprite("toch"));
        }
        QCOMPARE(area(r->image(), 160, 100, 100, 60), want);

        // the ghost leaves: its cell is covered again and shows the house
        state.board(10, 6) = CellCovered;
        draw();
        // A covered cell paints nothing itself, so the ghost can vanish only because the house
        // picture is laid down again. Pixel (200, 120) is cell (10, 6), which is (40, 20) inside
        // the house.
        QCOMPARE(area(r->image(), 200, 120), area(sprite("Ulv"), 40, 20));
    }

    void coveredCellKeepsItsPixels()
    {
        // The first draw puts a dot everywhere. The second changes all but two cells to floor, so
        // a dot still visible there can only be left over from the first. Cell (21, 17) is the
        // last of the scan, and (5, 4) shows that uncovered neighbours did change.
        state.board.fill(CellDot);
        draw();
        state.board.fill(CellEmpty);
        state.board(4, 4) = CellCovered;
        state.board(21, 17) = CellCovered;
        draw();
        QCOMPARE(cellOf(*r, 4, 4), sprite("toch"));
        QCOMPARE(cellOf(*r, 21, 17), sprite("toch"));
        QCOMPARE(cellOf(*r, 5, 4), sprite("pust"));
    }

    // A code without a sprite paints the sprite chosen last in the scan.
    void fallback_data()
    {
        QTest::addColumn<std::vector<Cell>>("cells");
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<QImage>("expected");
        QTest::newRow("10 after a horizontal wall")
            << std::vector<Cell>{{5, 3, 16}, {6, 3, 10}} << QPoint(6, 3) << sprite("Lh");
        QTest::newRow("18 after a dot") << std::vector<Cell>{{5, 3, 1}, {6, 3, 18}} << QPoint(6, 3) << sprite("toch");
        QTest::newRow("19 after an end cap")
            << std::vector<Cell>{{5, 3, 11}, {6, 3, 19}} << QPoint(6, 3) << sprite("Kl");
        // fallback() starts at animFrame 0, so the ghost is painted with frame 1 and the cell
        // after it must repeat that same frame.
        QTest::newRow("21 after a ghost takes its frame")
            << std::vector<Cell>{{5, 3, 7}, {6, 3, 21}} << QPoint(6, 3) << sprite("E1", 1);
        QTest::newRow("32767 after the grave")
            << std::vector<Cell>{{5, 3, 9}, {6, 3, 32767}} << QPoint(6, 3) << sprite("rip");
        QTest::newRow("-1 after the player")
            << std::vector<Cell>{{5, 3, 4}, {6, 3, -1}} << QPoint(6, 3) << sprite("Pr", 1);
        QTest::newRow("-32768 after a pellet")
            << std::vector<Cell>{{5, 3, 2}, {6, 3, -32768}} << QPoint(6, 3) << sprite("Neuyz");
        // Neither a covered cell nor a sprite-less one replaces the remembered sprite: the wall
        // from column 4 passes over code 20 and code 10 and still reaches column 7.
        QTest::newRow("skips covered and other sprite-less cells")
            << std::vector<Cell>{{4, 3, 15}, {5, 3, 20}, {6, 3, 10}, {7, 3, 19}} << QPoint(7, 3) << sprite("Lv");
        QTest::newRow("carries over from the end of the previous row")
            << std::vector<Cell>{{21, 3, 13}, {0, 4, 10}} << QPoint(0, 4) << sprite("Kv");
        // The repeated house starts at the target cell, so the tile seen there is the picture's
        // top-left corner. Without the repeat it would be the second tile of the house at (5, 3).
        QTest::newRow("after the house it paints the house picture")
            << std::vector<Cell>{{5, 3, 17}, {6, 3, 10}} << QPoint(6, 3) << area(sprite("Ulv"), 0, 0);
    }

    void fallback()
    {
        QFETCH(std::vector<Cell>, cells);
        QFETCH(QPoint, target);
        QFETCH(QImage, expected);
        state.board.fill(CellCovered);
        // Makes empty floor the first sprite chosen in the scan. The expected sprite must then
        // come from the listed cells, as the covered cells between choose nothing.
        state.board(0, 0) = CellEmpty;
        for (const Cell &c : cells)
            state.board(c.col, c.row) = c.code;
        state.animFrame = 0;
        draw();
        QCOMPARE(cellOf(*r, target.x(), target.y()), expected);
    }

    // The real house covers columns 2 to 6, so the picture at columns 10 to 14 can come only from
    // the code 10 cell. This checks all 100 x 60 pixels, where the fallback row looks at one tile.
    void fallbackHouseIsPaintedWhole()
    {
        state.board.fill(CellCovered);
        state.board(2, 3) = CellGhostHouse;
        state.board(10, 3) = 10;
        draw();
        QCOMPARE(area(r->image(), 200, 60, 100, 60), sprite("Ulv"));
    }

    // Before any sprite is chosen in a call, a sprite-less code paints the
    // empty floor.
    void spriteLessBeforeAnyChoice_data()
    {
        QTest::addColumn<std::vector<Cell>>("cells");
        QTest::addColumn<QPoint>("target");
        QTest::newRow("top-left cell 10") << std::vector<Cell>{{0, 0, 10}} << QPoint(0, 0);
        QTest::newRow("top-left cell negative") << std::vector<Cell>{{0, 0, -7}} << QPoint(0, 0);
        QTest::newRow("after covered cells only")
            << std::vector<Cell>{{0, 0, 20}, {1, 0, 20}, {2, 0, 19}} << QPoint(2, 0);
    }

    void spriteLessBeforeAnyChoice()
    {
        QFETCH(std::vector<Cell>, cells);
        QFETCH(QPoint, target);
        // An all-dot draw ends with the dot as its last chosen sprite. The second draw must not
        // carry that over: its choice starts again at the empty floor.
        state.board.fill(CellDot);
        draw();  // a picture to paint over
        for (const Cell &c : cells)
            state.board(c.col, c.row) = c.code;
        draw();
        QCOMPARE(cellOf(*r, target.x(), target.y()), sprite("pust"));
        // True only for the row that begins with covered cells; they keep the dot from the first
        // draw.
        if (state.board(0, 0) == CellCovered)
            QCOMPARE(cellOf(*r, 0, 0), sprite("toch"));
        QCOMPARE(cellOf(*r, target.x() + 1, target.y()), sprite("toch"));
    }

    void allSpriteLessPaintsFloor()
    {
        // Dots are drawn first so that black at the end proves the floor was painted, not just
        // left from the start. The test also holds the floor sprite itself to plain black.
        state.board.fill(CellDot);
        draw();
        state.board.fill(18);
        draw();
        QCOMPARE(r->image(), blackImage(440, 360));
    }

    void labels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("lives");
        QTest::addColumn<QString>("levelText");
        QTest::addColumn<QString>("scoreText");
        QTest::addColumn<QString>("livesText");
        QTest::newRow("start of a game") << 1 << 0 << 3 << "1"
                                         << "0"
                                         << "3";
        QTest::newRow("plain decimal") << 12 << 1234 << 1 << "12"
                                       << "1234"
                                       << "1";
        QTest::newRow("negative") << -5 << -1 << -32768 << "-5"
                                  << "-1"
                                  << "-32768";
        QTest::newRow("largest") << 32767 << 32767 << 0 << "32767"
                                 << "32767"
                                 << "0";
    }

    void labels()
    {
        QFETCH(int, level);
        QFETCH(int, score);
        QFETCH(int, lives);
        state.level = static_cast<i16>(level);
        state.score = static_cast<i16>(score);
        state.lives = static_cast<i16>(lives);
        draw();
        // QTEST compares with the named column of the current row. The texts are made here from
        // the numbers in state.labels, so the rows at the ends of the i16 range show that the draw
        // copies the values without change.
        QTEST(QString::number(state.labels.level), "levelText");
        QTEST(QString::number(state.labels.score), "scoreText");
        QTEST(QString::number(state.labels.lives), "livesText");
    }

    // The house picture from a cell near the right or bottom edge is cut at
    // the image's edge; nothing wraps into the next scanline or beyond.
    void clipping_data()
    {
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("column 21 row 17") << QPoint(21, 17);
        QTest::newRow("column 21 row 0") << QPoint(21, 0);
        QTest::newRow("column 18 row 16") << QPoint(18, 16);
        QTest::newRow("column 0 row 17") << QPoint(0, 17);
        QTest::newRow("column 17 row 15 just fits") << QPoint(17, 15);
    }

    void clipping()
    {
        QFETCH(QPoint, cell);
        state.board.fill(CellCovered);
        state.board(cell.x(), cell.y()) = CellGhostHouse;
        draw();
        const int x = cell.x() * 20, y = cell.y() * 20;
        // The part of the house that fits in the image. Cell (18, 16) starts at (360, 320) and
        // leaves 80 x 40; cell (17, 15) starts at (340, 300) and keeps the full 100 x 60.
        const int w = std::min(100, 440 - x), h = std::min(60, 360 - y);
        QImage want = blackImage(440, 360);
        {
            QPainter p(&want);
            p.drawImage(x, y, sprite("Ulv"));
        }
        QCOMPARE(r->image().size(), QSize(440, 360));
        QCOMPARE(area(r->image(), x, y, w, h), area(sprite("Ulv"), 0, 0, w, h));
        // QPainter clips at the image's edge by itself, so want is black outside the visible part.
        // Comparing the whole image catches pixels that land anywhere else, which the area check
        // above would miss.
        QCOMPARE(r->image(), want);
    }

    // The shipped level (or, while it holds no maze, a board built here)
    // drawn whole and compared with a painter composition of the same cells;
    // the picture and a sheet of all sprites are written for a look by eye.
    void boardPicture()
    {
        Board board;
        const QString map = QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat");
        const LevelResult read = readLevelFile(map.toStdString(), board);
        const auto &cells = board.cells();
        // A readable file is not enough: the board must also hold a horizontal wall. If either
        // test fails, the whole board is replaced, including whatever the read left in it.
        const bool maze = read.ok() && std::find(cells.begin(), cells.end(), CellWallHorizontal) != cells.end();
        if (!maze)
            board = test::sampleBoard();
        state.board = board;
        state.animFrame = 1;
        draw();

        QImage want = blackImage(440, 360);
        {
            QPainter p(&want);
            // Indexed by cell code. Code 10 has no sprite, hence the null entry, which the check
            // below must test before using the name.
            const char *names[18] = {"pust", "toch",  "Neuyz", "Pl", "Pr", "Pn", "Pv", "E1", "E2",
                                     "rip",  nullptr, "Kl",    "Kr", "Kv", "Kn", "Lv", "Lh", "Ulv"};
            // Repeats the renderer's fallback rule on its own: begin with the floor, change only
            // on a code that has a sprite, and draw the last choice for any code but the covered
            // one. Codes 16 then 10 would draw Lh twice. Frame 0 is right throughout because
            // animFrame was 1 before the draw.
            QImage last = sprite("pust");
            for (int row = 0; row < 18; ++row)
                for (int col = 0; col < 22; ++col) {
                    const i16 code = board(col, row);
                    if (code >= 0 && code <= 17 && names[code])
                        last = sprite(names[code], 0);
                    if (code != CellCovered)
                        p.drawImage(col * 20, row * 20, last);
                }
        }
        const QString boardPng = outPath("DOTRUN_BOARD_PNG", "board.png");
        // Saved before the comparison, since a failing QCOMPARE leaves the function and the
        // picture is most useful then.
        QVERIFY(r->image().save(boardPng));
        qInfo("board (%s) written to %s", maze ? "map.dat" : "built in", qPrintable(boardPng));
        QCOMPARE(r->image(), want);

        // all sprites, eight times enlarged, on a grey grid
        const Sprites &s = loaded();
        const std::vector<QImage> sheet = {s.pust,  s.toch,  s.Neuyz, s.Pl[0], s.Pl[1], s.Pr[0], s.Pr[1], s.Pn[0],
                                           s.Pn[1], s.Pv[0], s.Pv[1], s.E1[0], s.E1[1], s.E2[0], s.E2[1], s.E3[0],
                                           s.E3[1], s.rip,   s.Kl,    s.Kr,    s.Kv,    s.Kn,    s.Lv,    s.Lh};
        const int z = 8, cellW = 20 * z + 8, perRow = 6;
        // 24 small sprites, six to a row, fill four rows of 168-pixel squares, 160 for the sprite
        // and 4 of margin on each side. The house goes below them, from y = 676 to 1156, within
        // the height of 1328.
        QImage out(perRow * cellW, 5 * cellW + 60 * z + 8, QImage::Format_RGB32);
        out.fill(QColor(64, 64, 64));
        {
            QPainter p(&out);
            // Index 7 falls in column 1 of row 1, so it is drawn at (172, 172).
            for (std::size_t i = 0; i < sheet.size(); ++i)
                p.drawImage(QRect(int(i % perRow) * cellW + 4, int(i / perRow) * cellW + 4, 20 * z, 20 * z), sheet[i]);
            p.drawImage(QRect(4, 4 * cellW + 4, 100 * z, 60 * z), s.Ulv);
        }
        const QString sheetPng = outPath("DOTRUN_SPRITES_PNG", "sprites.png");
        QVERIFY(out.save(sheetPng));
        qInfo("sprite sheet written to %s", qPrintable(sheetPng));
    }
};

QTEST_MAIN(TestRenderer)
#include "test_renderer.moc"

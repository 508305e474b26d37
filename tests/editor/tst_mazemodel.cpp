// The editor's maze: read as the game reads it, written as the game reads
// it back, the tools' edits keeping bars and the house whole, and the
// history of edits.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include "MazeModel.h"

using namespace dotrun;
using namespace dotrun::editor;

namespace {

QByteArray shippedText()
{
    QFile f(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A maze of floor everywhere, every cell given, with cells set by (x, y, code).
Maze floorWith(const QList<QList<int>> &cells)
{
    Maze m;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            m.set(x, y, CellEmpty);
    for (const auto &c : cells)
        m.set(c[0], c[1], static_cast<i16>(c[2]));
    return m;
}

// The codes of row y from column x0 to x1, or of column x from row y0 to y1.
QList<int> rowCodes(const Maze &m, int y, int x0, int x1)
{
    QList<int> out;
    for (int x = x0; x <= x1; ++x)
        out << m.code(x, y);
    return out;
}
QList<int> columnCodes(const Maze &m, int x, int y0, int y1)
{
    QList<int> out;
    for (int y = y0; y <= y1; ++y)
        out << m.code(x, y);
    return out;
}

Maze applied(const Maze &m, const Edit &e)
{
    MazeDocument d;
    d.reset(m);
    d.apply(e);
    return d.maze();
}

}  // namespace

class TestMazeModel : public QObject {
    Q_OBJECT

private slots:
    // The shipped maze opened and saved again is the same file, byte for byte.
    void shippedRoundTrip()
    {
        const QByteArray text = shippedText();
        QVERIFY(!text.isEmpty());
        LevelResult r;
        const Maze m = Maze::fromText(text.toStdString(), &r);
        QVERIFY(r.ok());
        QCOMPARE(QByteArray::fromStdString(m.toText()), text);

        QTemporaryDir dir;
        const std::string path = dir.filePath("map.dat").toStdString();
        int error = 0;
        QVERIFY(writeLevelFile(path, m.toText(), &error));
        QFile saved(QString::fromStdString(path));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), text);
        QVERIFY(!QFile::exists(QString::fromStdString(path + ".saving")));
    }

    // Which cells a file gives, as the game's reader takes them; and the text
    // a save writes for it: every field cell (an unset one as floor), column
    // 21 only where it was given, row 17 up to its last given cell, CR LF.
    void givenAndSaved_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("given");         // cells given
        QTest::addColumn<QByteArray>("saved");  // the first and the last two lines written
        const QByteArray floorRow = QByteArray("0|").repeated(FieldCols) + "\r\n";
        QTest::newRow("three cells") << QByteArray("1|2|3|") << 3
                                     << QByteArray("1|2|3|") + QByteArray("0|").repeated(18) + "\r\n" + floorRow +
                                            floorRow;
        // A single character after the last "|" is never read.
        QTest::newRow("unread last character")
            << QByteArray("1|2|3") << 2
            << QByteArray("1|2|") + QByteArray("0|").repeated(19) + "\r\n" + floorRow + floorRow;
        // A negative code and a blank before it; column 21 given in row 0.
        QTest::newRow("column 21") << QByteArray(QByteArray("0|").repeated(21) + " -7|\r\n") << 22
                                   << QByteArray("0|").repeated(21) + "-7|\r\n" + floorRow + floorRow;
        // An empty line is a row; row 17 given in part.
        QTest::newRow("row 17") << QByteArray("\r\n" + QByteArray("\r\n").repeated(16) + "5|6|\r\n") << 2
                                << floorRow + floorRow + "5|6|\r\n";
    }
    void givenAndSaved()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, given);
        QFETCH(QByteArray, saved);
        LevelResult r;
        const Maze m = Maze::fromText(text.toStdString(), &r);
        QVERIFY(r.ok());
        int n = 0;
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x)
                n += m.given(x, y);
        QCOMPARE(n, given);

        const QByteArray out = QByteArray::fromStdString(m.toText());
        const QList<QByteArray> lines = out.split('\n');
        QCOMPARE(lines.last(), QByteArray());  // ends with a line end
        QVERIFY(lines.size() - 1 == FieldRows || lines.size() - 1 == BoardRows);
        for (char c : out)
            QVERIFY2((c >= '0' && c <= '9') || c == '-' || c == '|' || c == '\r' || c == '\n', out.constData());
        const int last = static_cast<int>(lines.size()) - 1;
        QCOMPARE(lines[0] + "\n" + lines[last - 2] + "\n" + lines[last - 1] + "\n", saved);

        // Read back, it gives every field cell, with the codes the editor had.
        const Maze back = Maze::fromText(out.toStdString(), &r);
        QVERIFY(r.ok());
        QVERIFY(back == m.asSaved());
        for (int y = 0; y < FieldRows; ++y)
            for (int x = 0; x < FieldCols; ++x)
                QVERIFY(back.given(x, y));
    }

    // A fault leaves the cells read before it, as in the game.
    void faultKeepsCellsRead()
    {
        LevelResult r;
        const Maze m = Maze::fromText("4|5|\r\n7|x|8|\r\n", &r);
        QCOMPARE(r.fault, LevelFault::NotANumber);
        QCOMPARE(r.line, 2);
        QCOMPARE(m.code(1, 0), i16(5));
        QVERIFY(m.given(0, 1) && !m.given(1, 1) && !m.given(2, 1));
    }

    void saveFailsInMissingDirectory()
    {
        QTemporaryDir dir;
        int error = 0;
        QVERIFY(!writeLevelFile(dir.filePath("none/map.dat").toStdString(), "0|\r\n", &error));
        QCOMPARE(error, ENOENT);
    }

    // Wall bars get their end caps and join bars they end against; a wall
    // cell overwritten leaves the rest of its bar closed.
    void bars_data()
    {
        QTest::addColumn<QList<QList<int>>>("before");  // (x, y, code) on floor
        QTest::addColumn<QList<int>>("stroke");         // bar x0 y0 x1 y1, or paint x y code
        QTest::addColumn<bool>("vertical");             // the result read down column x0 instead of row y0
        QTest::addColumn<QList<int>>("after");          // codes of row 3 (or column 4), cells 2..8
        QTest::newRow("drag right") << QList<QList<int>>{} << QList<int>{3, 3, 7, 4} << false
                                    << QList<int>{0, 11, 16, 16, 16, 12, 0};
        QTest::newRow("drag left, same bar")
            << QList<QList<int>>{} << QList<int>{7, 3, 3, 2} << false << QList<int>{0, 11, 16, 16, 16, 12, 0};
        QTest::newRow("drag down") << QList<QList<int>>{} << QList<int>{4, 2, 5, 8} << true
                                   << QList<int>{13, 15, 15, 15, 15, 15, 14};
        QTest::newRow("two cells") << QList<QList<int>>{} << QList<int>{5, 3, 6, 3} << false
                                   << QList<int>{0, 0, 0, 11, 12, 0, 0};
        QTest::newRow("one cell draws nothing")
            << QList<QList<int>>{} << QList<int>{5, 3, 5, 3} << false << QList<int>{0, 0, 0, 0, 0, 0, 0};
        // Ends against a bar to its left: the two become one.
        QTest::newRow("joins a bar") << QList<QList<int>>{{2, 3, 11}, {3, 3, 12}} << QList<int>{4, 3, 6, 3} << false
                                     << QList<int>{11, 16, 16, 16, 12, 0, 0};
        // Overwritten in its middle, a bar becomes two closed bars.
        QTest::newRow("cut by floor") << QList<QList<int>>{{2, 3, 11}, {3, 3, 16}, {4, 3, 16}, {5, 3, 16}, {6, 3, 12}}
                                      << QList<int>{4, 3, CellEmpty} << false << QList<int>{11, 12, 0, 11, 12, 0, 0};
        // A vertical bar drawn across a horizontal one cuts it.
        QTest::newRow("crossed") << QList<QList<int>>{{2, 3, 11}, {3, 3, 16}, {4, 3, 16}, {5, 3, 16}, {6, 3, 12}}
                                 << QList<int>{4, 2, 4, 4} << false << QList<int>{11, 12, 15, 11, 12, 0, 0};
    }
    void bars()
    {
        QFETCH(QList<QList<int>>, before);
        QFETCH(QList<int>, stroke);
        QFETCH(bool, vertical);
        QFETCH(QList<int>, after);
        const Maze m = floorWith(before);
        const Edit e = stroke.size() == 4 ? edits::bar(m, stroke[0], stroke[1], stroke[2], stroke[3])
                                          : edits::paint(m, stroke[0], stroke[1], static_cast<i16>(stroke[2]));
        const Maze out = applied(m, e);
        QCOMPARE(vertical ? columnCodes(out, 4, 2, 8) : rowCodes(out, 3, 2, 8), after);
    }

    // The house is placed whole: the picture's top-left cell, the covered
    // cells, the three ghosts at its own place; any other house goes, and
    // overwriting its top-left cell removes it.
    void house()
    {
        Maze m = floorWith({{1, 1, 17}, {2, 1, 20}, {3, 2, 20}, {10, 6, 8}});
        m = applied(m, edits::house(m, HouseLeft, HouseTop));
        QCOMPARE(rowCodes(m, 5, 8, 12), (QList<int>{17, 20, 20, 20, 20}));
        // A ghost code already there stays.
        QCOMPARE(rowCodes(m, 6, 8, 12), (QList<int>{20, 8, 8, 8, 20}));
        QCOMPARE(rowCodes(m, 7, 8, 12), (QList<int>{20, 20, 20, 20, 20}));
        QCOMPARE(m.code(1, 1), CellEmpty);
        QCOMPARE(m.code(2, 1), CellEmpty);
        QCOMPARE(m.code(3, 2), CellEmpty);

        // Elsewhere no ghosts are written; the house at (8, 5) goes.
        const Maze moved = applied(m, edits::house(m, 2, 10));
        QCOMPARE(rowCodes(moved, 11, 2, 6), (QList<int>{20, 20, 20, 20, 20}));
        QCOMPARE(moved.code(8, 5), CellEmpty);
        QCOMPARE(moved.code(12, 7), CellEmpty);
        QCOMPARE(moved.code(10, 6), i16(8));

        // It does not fit at the board's edge.
        QVERIFY(edits::house(m, 18, 5).empty());
        QVERIFY(edits::house(m, 8, 16).empty());

        const Maze gone = applied(m, edits::paint(m, 8, 5, CellDot));
        QCOMPARE(rowCodes(gone, 5, 8, 12), (QList<int>{1, 0, 0, 0, 0}));
        QCOMPARE(rowCodes(gone, 6, 8, 12), (QList<int>{0, 8, 8, 8, 0}));
    }

    // Fill: the floor around a cell, walled in, the start cell left out;
    // dragged, the floor cells of an area.
    void fill()
    {
        // A pocket of row 8, columns 8..12, closed by walls, around the start cell.
        Maze m = floorWith({{7, 8, 15}, {13, 8, 15}, {8, 8, 2}});
        for (int x = 7; x <= 13; ++x) {
            m.set(x, 7, CellWallHorizontal);
            m.set(x, 9, CellWallHorizontal);
        }
        const Maze filled = applied(m, edits::fillDots(m, 12, 8));
        QCOMPARE(rowCodes(filled, 8, 7, 13), (QList<int>{15, 2, 1, 0, 1, 1, 15}));
        QCOMPARE(filled.code(0, 0), CellEmpty);
        QVERIFY(edits::fillDots(m, 7, 8).empty());   // a wall
        QVERIFY(edits::fillDots(m, 10, 8).empty());  // the start cell
        QVERIFY(edits::fillDots(m, 21, 0).empty());  // outside the field

        // Out to the field's edges, not beyond.
        const Maze open = applied(m, edits::fillDots(m, 0, 0));
        int dots = 0;
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x)
                dots += open.code(x, y) == CellDot;
        QCOMPARE(dots, FieldCols * FieldRows - 3 * 7);  // all but the walled pocket of 3 x 7 cells
        QCOMPARE(open.code(21, 0), CellEmpty);
        QCOMPARE(open.code(0, 17), CellEmpty);

        const Maze area = applied(m, edits::fillDotsRect(m, 19, 15, 21, 17));
        QCOMPARE(rowCodes(area, 16, 18, 21), (QList<int>{0, 1, 1, 0}));
        QCOMPARE(area.code(20, 17), CellEmpty);
    }

    // Undo and redo step through the edits, a stroke is one step, and the
    // document knows whether it differs from what was saved.
    void history()
    {
        MazeDocument d;
        d.reset(floorWith({}));
        QVERIFY(!d.modified() && !d.canUndo());
        d.apply(edits::paint(d.maze(), 1, 1, CellDot));
        d.beginGroup();
        for (int x = 2; x <= 5; ++x)
            d.apply(edits::paint(d.maze(), x, 1, CellPellet));
        d.endGroup();
        QVERIFY(!d.apply(edits::paint(d.maze(), 1, 1, CellDot)));  // no change, no step
        QVERIFY(d.modified());
        d.undo();
        QCOMPARE(rowCodes(d.maze(), 1, 1, 5), (QList<int>{1, 0, 0, 0, 0}));
        d.undo();
        QVERIFY(!d.modified() && !d.canUndo());
        d.redo();
        d.redo();
        QCOMPARE(rowCodes(d.maze(), 1, 1, 5), (QList<int>{1, 2, 2, 2, 2}));
        d.markSaved();
        QVERIFY(!d.modified());
        d.undo();
        QVERIFY(d.modified());
        d.redo();
        QVERIFY(!d.modified());
        // A new edit after an undo drops what could be redone.
        d.undo();
        d.apply(edits::paint(d.maze(), 9, 9, CellDot));
        QVERIFY(!d.canRedo());
        QVERIFY(d.modified());
    }

    // A saved document gives every field cell, also in the states undo
    // leads back to.
    void savedGivesEveryCell()
    {
        MazeDocument d;
        LevelResult r;
        d.reset(Maze::fromText("1|1|\r\n", &r));
        d.apply(edits::paint(d.maze(), 5, 5, CellDot));
        d.markSaved();
        d.undo();
        for (int y = 0; y < FieldRows; ++y)
            for (int x = 0; x < FieldCols; ++x)
                QVERIFY(d.maze().given(x, y));
        QVERIFY(!d.maze().given(21, 0));
    }
};

QTEST_APPLESS_MAIN(TestMazeModel)
#include "tst_mazemodel.moc"

// The shipped maze, assets/map.dat: read as the game reads it, then checked
// for what play relies on: the file's shape, the 212 dots and their reach,
// the fixed cells, the ghost house picture and the wall bars.
#include <QDir>
#include <QFile>
#include <QtTest>

#include <deque>
#include <set>
#include <vector>

#include "GameState.h"
#include "GameTexts.h"
#include "LevelFile.h"

using namespace dotrun;

namespace {

constexpr int PlayCols = 21;   // columns 0..20
constexpr int PlayRows = 17;   // rows 0..16
constexpr i16 NotGiven = 999;  // every cell holds this before the read

QString mapPath()
{
    return QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath("assets/map.dat");
}

QString cellName(int x, int y)
{
    return QString("(%1, %2)").arg(x).arg(y);
}

}  // namespace

class TestMaze : public QObject {
    Q_OBJECT

    QByteArray text;
    Board board;
    LevelResult read;

    bool playerMayEnter(int x, int y) const
    {
        return x >= 0 && x < PlayCols && y >= 0 && y < PlayRows && board(x, y) <= 2;
    }

    // Cells the player can reach from its start cell by its own moves,
    // the tunnel on row 6 included.
    std::set<std::pair<int, int>> reachable() const
    {
        std::set<std::pair<int, int>> seen{{PlayerStartX, PlayerStartY}};
        std::deque<std::pair<int, int>> todo{{PlayerStartX, PlayerStartY}};
        while (!todo.empty()) {
            const auto [x, y] = todo.front();
            todo.pop_front();
            std::vector<std::pair<int, int>> next = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            if (y == TunnelRow && x == TunnelLeftX)
                next.push_back({TunnelRightX, TunnelRow});
            if (y == TunnelRow && x == TunnelRightX)
                next.push_back({TunnelLeftX, TunnelRow});
            for (const auto &[nx, ny] : next)
                if (playerMayEnter(nx, ny) && seen.insert({nx, ny}).second)
                    todo.push_back({nx, ny});
        }
        return seen;
    }

private slots:
    void initTestCase()
    {
        QFile f(mapPath());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(mapPath()));
        text = f.readAll();
        board.fill(NotGiven);
        read = readLevelFile(mapPath().toStdString(), board);
    }

    // Every line ends in CR LF, and each of the 17 play rows gives at least
    // the 21 play columns as "number|" fields with nothing after the last bar.
    void fileText()
    {
        QVERIFY2(text.endsWith("\r\n"), "the last line has no CR LF");
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                QVERIFY2(i > 0 && text[i - 1] == '\r', qPrintable(QString("bare LF at byte %1").arg(i)));
            if (text[i] == '\r')
                QVERIFY2(i + 1 < text.size() && text[i + 1] == '\n', qPrintable(QString("bare CR at byte %1").arg(i)));
        }
        QList<QByteArray> lines = text.split('\n');
        lines.removeLast();  // after the final line end
        QVERIFY2(lines.size() >= PlayRows && lines.size() <= BoardRows,
                 qPrintable(QString("%1 lines").arg(lines.size())));
        for (int y = 0; y < lines.size(); ++y) {
            const QByteArray line = lines[y].chopped(1);  // the CR
            QVERIFY2(line.isEmpty() || line.endsWith('|'), qPrintable(QString("line %1 does not end in |").arg(y)));
            QList<QByteArray> fields = line.split('|');
            fields.removeLast();
            if (y < PlayRows)
                QVERIFY2(fields.size() >= PlayCols,
                         qPrintable(QString("line %1 gives %2 cells").arg(y).arg(fields.size())));
            for (int x = 0; x < fields.size(); ++x) {
                bool isNumber = false;
                fields[x].toShort(&isNumber);
                QVERIFY2(isNumber, qPrintable(QString("cell %1 is \"%2\"").arg(cellName(x, y), fields[x])));
            }
        }
    }

    void readsWithoutFault()
    {
        QVERIFY2(read.ok(), texts::levelFaultMessage(read, mapPath().toStdString()).c_str());
        for (int y = 0; y < PlayRows; ++y)
            for (int x = 0; x < PlayCols; ++x)
                QVERIFY2(board(x, y) != NotGiven, qPrintable("not given: " + cellName(x, y)));
    }

    void fixedCells_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("player start holds a player code") << 10 << 8 << 3 << 6;
        QTest::newRow("left waiting cell holds a ghost") << 9 << 6 << 7 << 8;
        QTest::newRow("house centre holds a ghost") << 10 << 6 << 7 << 8;
        QTest::newRow("right waiting cell holds a ghost") << 11 << 6 << 7 << 8;
        QTest::newRow("house exit is empty floor") << 10 << 4 << 0 << 0;
        QTest::newRow("left tunnel end is open") << 0 << 6 << 0 << 2;
        QTest::newRow("right tunnel end is open") << 20 << 6 << 0 << 2;
        QTest::newRow("above the waiting column is closed") << 21 << 5 << 3 << 32767;
        QTest::newRow("below the waiting column is closed") << 21 << 7 << 3 << 32767;
    }

    void fixedCells()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        const int code = board(x, y);
        QVERIFY2(code >= lowest && code <= highest, qPrintable(QString("%1 holds %2").arg(cellName(x, y)).arg(code)));
    }

    // The picture covers columns 8..12 of rows 5..7 from its top-left cell;
    // the cells under it hold "covered" except the three house cells, and
    // neither code appears anywhere else.
    void ghostHouse()
    {
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x) {
                const bool topLeft = x == 8 && y == 5;
                const bool under = x >= 8 && x <= 12 && y >= 5 && y <= 7 && !topLeft;
                const bool houseCell = y == HouseRow && x >= LeftWaitX && x <= RightWaitX;
                const i16 want = topLeft ? CellGhostHouse : CellCovered;
                if (topLeft || (under && !houseCell))
                    QVERIFY2(board(x, y) == want,
                             qPrintable(QString("%1 holds %2").arg(cellName(x, y)).arg(board(x, y))));
                else
                    QVERIFY2(board(x, y) != CellGhostHouse && board(x, y) != CellCovered,
                             qPrintable(QString("%1 holds %2 outside the house").arg(cellName(x, y)).arg(board(x, y))));
            }
    }

    // 212 dots, one level's worth, all within the player's reach, none on the
    // start cell; the house exit and both tunnel ends are reachable floor too.
    void dots()
    {
        const auto reach = reachable();
        int count = 0;
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x)
                if (board(x, y) == CellDot) {
                    ++count;
                    QVERIFY2(x < PlayCols && y < PlayRows, qPrintable("dot outside play: " + cellName(x, y)));
                    QVERIFY2(reach.count({x, y}), qPrintable("dot out of reach: " + cellName(x, y)));
                }
        QCOMPARE(count, DotsPerLevel);
        QVERIFY(board(PlayerStartX, PlayerStartY) != CellDot);
        for (const auto &cell :
             {std::pair{HouseExitX, HouseExitY}, std::pair{TunnelLeftX, TunnelRow}, std::pair{TunnelRightX, TunnelRow}})
            QVERIFY2(reach.count(cell), qPrintable("out of reach: " + cellName(cell.first, cell.second)));
    }

    // Walls are straight bars closed by their end caps: in a row every run of
    // horizontal wall codes reads left end, pieces, right end, and in a
    // column every run of vertical ones top end, pieces, bottom end.
    void wallBars()
    {
        struct Kind {
            i16 first, piece, last;
            bool horizontal;
        };
        for (const Kind k : {Kind{CellEndLeft, CellWallHorizontal, CellEndRight, true},
                             Kind{CellEndTop, CellWallVertical, CellEndBottom, false}}) {
            const int lines = k.horizontal ? BoardRows : BoardCols;
            const int length = k.horizontal ? BoardCols : BoardRows;
            for (int line = 0; line < lines; ++line) {
                auto at = [&](int i) { return k.horizontal ? board(i, line) : board(line, i); };
                auto name = [&](int i) { return k.horizontal ? cellName(i, line) : cellName(line, i); };
                auto isWall = [&](int i) {
                    return i < length && (at(i) == k.first || at(i) == k.piece || at(i) == k.last);
                };
                for (int i = 0; i < length;) {
                    if (!isWall(i)) {
                        ++i;
                        continue;
                    }
                    int end = i;
                    while (isWall(end + 1))
                        ++end;
                    bool ok = end > i && at(i) == k.first && at(end) == k.last;
                    for (int j = i + 1; j < end; ++j)
                        ok = ok && at(j) == k.piece;
                    QVERIFY2(ok, qPrintable(QString("%1 bar from %2 to %3 is not closed by its end caps")
                                                .arg(k.horizontal ? "horizontal" : "vertical", name(i), name(end))));
                    i = end + 1;
                }
            }
        }
    }
};

QTEST_MAIN(TestMaze)
#include "tst_maze.moc"

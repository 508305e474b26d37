/*
 * Shows a maze as a cached picture with marks laid over it, and turns mouse events into signals
 * that name cells. setMaze renders the picture once at one pixel per sprite pixel; paintEvent
 * scales it and draws the overlays from the current fields, so a setter just stores its value and
 * asks for a repaint. Mouse points become cells through cellAt. A stroke begins with a left press
 * on a cell and lives in dragging_ and lastCell_ until the release.
 */
#include "BoardCanvas.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "GameState.h"
#include "Renderer.h"

namespace dotrun::editor {

namespace {
constexpr int BoardWidth = BoardCols * CellPixels;   // 440
constexpr int BoardHeight = BoardRows * CellPixels;  // 360
constexpr int FlashCount = 7;                        // on-off changes of a flash, ending on
}  // namespace

BoardCanvas::BoardCanvas(QWidget *parent) : QWidget(parent), sprites_(Sprites::load())
{
    setObjectName(QStringLiteral("editorBoard"));
    // Without tracking, Qt sends moves only while a button is held, and hovered would stay silent.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    flashTimer_.setInterval(180);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        // Counts 7 down to 0 at 180 ms a step, about 1.3 s. Odd counts are filled and even ones
        // are not; at 0 the timer stops and the frames stay.
        if (--flashes_ <= 0)
            flashTimer_.stop();
        update();
    });
    // Renders the default maze, so that there is a picture before the first setMaze from outside.
    setMaze(maze_);
}

QImage BoardCanvas::paintBoard(const Maze &maze, const Sprites &s)
{
    // The game's own full repaint of a board holding the maze's codes: the
    // runner and ghosts in the frame of the game's first picture, outside
    // power mode.
    GameState state;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            state.board(x, y) = maze.code(x, y);
    state.animFrame = FirstFrame;
    state.powerMode = 0;
    Renderer renderer(s);
    renderer.paint(state);
    return renderer.image();
}

void BoardCanvas::setMaze(const Maze &maze)
{
    maze_ = maze;
    image_ = paintBoard(maze_, sprites_);
    update();
}

void BoardCanvas::setZoom(double zoom)
{
    zoom_ = zoom;
    // zoom_ must be set before this, as sizeHint computes from it: at 1.5 the widget is 660 + 12
    // by 540 + 12.
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

void BoardCanvas::setGrid(bool on)
{
    grid_ = on;
    update();
}

void BoardCanvas::setPreview(std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> cells)
{
    preview_ = cells;
    update();
}

void BoardCanvas::showCells(const std::vector<std::pair<int, int>> &cells)
{
    shown_ = cells;
    flashes_ = FlashCount;
    // Starting a running timer restarts it, so a repeated call gets the full count and a full
    // first step.
    flashTimer_.start();
    update();
}

void BoardCanvas::clearShown()
{
    shown_.clear();
    flashes_ = 0;
    flashTimer_.stop();
    update();
}

QSize BoardCanvas::sizeHint() const
{
    return {static_cast<int>(std::ceil(BoardWidth * zoom_)) + 2 * Margin,
            static_cast<int>(std::ceil(BoardHeight * zoom_)) + 2 * Margin};
}

QRectF BoardCanvas::cellRect(int x, int y) const
{
    const double side = CellPixels * zoom_;
    return {Margin + x * side, Margin + y * side, side, side};
}

std::optional<std::pair<int, int>> BoardCanvas::cellAt(QPoint p) const
{
    const double side = CellPixels * zoom_;
    const int x = static_cast<int>(std::floor((p.x() - Margin) / side));
    const int y = static_cast<int>(std::floor((p.y() - Margin) / side));
    // The margin belongs to no cell. At zoom 1.5 a cell is 30 wide: x = 66 gives column 2, x = 5
    // gives nothing.
    if (p.x() < Margin || p.y() < Margin || !Board::inside(x, y))
        return std::nullopt;
    return std::pair{x, y};
}

QPoint BoardCanvas::cellCentre(int x, int y) const
{
    return cellRect(x, y).center().toPoint();
}

void BoardCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    // Nearest neighbour: every sprite pixel a sharp block at any zoom and
    // device pixel ratio.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF board(Margin, Margin, BoardWidth * zoom_, BoardHeight * zoom_);
    p.drawImage(board, image_);

    const double side = CellPixels * zoom_;
    // Cells the file does not give: hatched.
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            if (!maze_.given(x, y))
                p.fillRect(cellRect(x, y), QBrush(QColor(0xA0, 0xA0, 0xA0), Qt::BDiagPattern));
    // Column 21 and row 17 lie outside the playing field: dimmed.
    const QColor outside(0x60, 0x60, 0x60, 150);
    p.fillRect(QRectF(Margin + FieldCols * side, Margin, side, BoardHeight * zoom_), outside);
    // Stops short of column 21: the colour is translucent, and the corner cell would be dimmed
    // twice.
    p.fillRect(QRectF(Margin, Margin + FieldRows * side, FieldCols * side, side), outside);
    if (grid_) {
        // Width 0 is a cosmetic pen, one pixel wide at any scale.
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 0));
        for (int x = 1; x < BoardCols; ++x)
            p.drawLine(QPointF(Margin + x * side, Margin), QPointF(Margin + x * side, Margin + BoardHeight * zoom_));
        for (int y = 1; y < BoardRows; ++y)
            p.drawLine(QPointF(Margin, Margin + y * side), QPointF(Margin + BoardWidth * zoom_, Margin + y * side));
    }
    // The playing field's outline.
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1, Qt::DashLine));
    // Half a pixel outwards, so that the line runs around the field's cells and not over them.
    p.drawRect(QRectF(Margin - 0.5, Margin - 0.5, FieldCols * side + 1, FieldRows * side + 1));

    if (preview_) {
        const auto [a, b] = *preview_;
        // The two cells may come in any order: (5, 3) and (2, 3) frame columns 2 to 5 of row 3.
        const QRectF r = cellRect(std::min(a.first, b.first), std::min(a.second, b.second))
                             .united(cellRect(std::max(a.first, b.first), std::max(a.second, b.second)));
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
    if (hover_) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 160), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(hover_->first, hover_->second).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The cells of a check: framed, and filled while the flash is on.
    if (!shown_.empty()) {
        const bool on = flashes_ % 2 == 1 || flashes_ <= 0;
        for (const auto &[x, y] : shown_) {
            const QRectF r = cellRect(x, y);
            if (on && flashes_ > 0)
                p.fillRect(r, QColor(0xFF, 0x40, 0xFF, 120));
            p.setPen(QPen(QColor(0xFF, 0x40, 0xFF), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
}

void BoardCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto cell = cellAt(event->position().toPoint());
    if (!cell)
        return;
    dragging_ = true;
    // Set together with dragging_: the release dereferences lastCell_ even when it ends on a cell.
    lastCell_ = cell;
    emit pressed(cell->first, cell->second);
}

void BoardCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const auto cell = cellAt(event->position().toPoint());
    // Compares optionals, so moves within one cell, or within the margin, repeat no signal.
    if (cell != hover_) {
        hover_ = cell;
        update();
        emit hovered(cell ? cell->first : -1, cell ? cell->second : -1);
    }
    // Reports the cells where moves arrive; a fast stroke can skip cells, and none are filled in
    // between.
    if (dragging_ && cell && cell != lastCell_) {
        lastCell_ = cell;
        emit dragged(cell->first, cell->second);
    }
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    // A release off the board ends the stroke at the last cell it crossed.
    const auto cell = cellAt(event->position().toPoint()).value_or(*lastCell_);
    emit released(cell.first, cell.second);
}

void BoardCanvas::leaveEvent(QEvent *)
{
    // dragging_ is left alone, so leaving the board does not end a stroke.
    hover_.reset();
    update();
    emit hovered(-1, -1);
}

}  // namespace dotrun::editor

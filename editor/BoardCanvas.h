// The board of the editor: the maze painted as the game paints it, from the
// game's sprites, 20 pixels a cell at the chosen zoom, with the playing
// field outlined, the cells outside it and the cells the file leaves unset
// marked, and the cells a check is about flashing on request.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "MazeModel.h"
#include "Sprites.h"

namespace dotrun::editor {

class BoardCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BoardCanvas(QWidget *parent = nullptr);

    void setMaze(const Maze &maze);
    // 1, 1.5 or 2: logical pixels per sprite pixel.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    void setGrid(bool on);
    // A dashed frame over these cells (a bar or an area being dragged).
    void setPreview(std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> cells);
    // Marks the cells and flashes them a few times.
    void showCells(const std::vector<std::pair<int, int>> &cells);
    const std::vector<std::pair<int, int>> &shownCells() const { return shown_; }
    // Takes the marks off.
    void clearShown();

    // The board image as the game would paint this maze, 440 x 360.
    static QImage paintBoard(const Maze &maze, const Sprites &sprites);

    // The cell under a point of the widget, if any.
    std::optional<std::pair<int, int>> cellAt(QPoint p) const;
    // The widget point at the middle of a cell.
    QPoint cellCentre(int x, int y) const;

    QSize sizeHint() const override;

signals:
    void hovered(int x, int y);  // -1, -1 when the mouse left the board
    void pressed(int x, int y);
    void dragged(int x, int y);
    void released(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static constexpr int Margin = 6;
    QRectF cellRect(int x, int y) const;

    Sprites sprites_;
    Maze maze_;
    QImage image_;
    double zoom_ = 1.0;
    bool grid_ = false;
    bool dragging_ = false;
    std::optional<std::pair<int, int>> lastCell_;
    std::optional<std::pair<int, int>> hover_;
    std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> preview_;
    std::vector<std::pair<int, int>> shown_;
    int flashes_ = 0;
    QTimer flashTimer_;
};

}  // namespace dotrun::editor

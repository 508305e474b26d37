// The maze editor's window: the tools on the left, the board in the middle,
// the live checks on the right, the cell under the mouse in the status line.
#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

#include "Editor.h"
#include "MazeChecks.h"
#include "MazeModel.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QScrollArea;
class QSpinBox;

namespace dotrun::editor {

class BoardCanvas;

enum class Tool { Floor, Dot, Pellet, Bar, Piece, House, Fill, Runner, Ghost, Raw };

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(EditorEnvironment environment, QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Opens a level file through the game's reader; a fault is shown in the
    // game's words. False when nothing was opened.
    bool openFile(const QString &path);
    // Starts a new, unnamed maze from the game's own (or the empty board
    // when there is none).
    void newFromShipped();
    void newEmpty();
    // Names the document without reading anything (a file yet to be made).
    void setFilePath(const QString &path);
    // A message box over the window.
    void tellUser(const QString &text);

    bool saveTo(const QString &path);

    const MazeDocument &document() const { return doc_; }
    const std::vector<Finding> &findings() const { return findings_; }
    BoardCanvas *canvas() const { return canvas_; }
    void selectTool(Tool tool);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QWidget *buildPalette();
    void changed();
    void apply(const Edit &edit);
    bool maySwitch();  // asks about unsaved changes; false to stay
    bool save();
    bool saveAs();
    void openDialog();
    // Where the file dialogs start; a save may make the user's data folder.
    QString startFolder(bool forSave) const;
    void useAsMine();
    void play();
    void showStatus(const QString &text);
    void setZoom(double zoom);

    void onPressed(int x, int y);
    void onDragged(int x, int y);
    void onReleased(int x, int y);
    void onHovered(int x, int y);
    void paintAt(int x, int y);

    EditorEnvironment env_;
    MazeDocument doc_;
    QString path_;
    QString lastFolder_;  // the folder of the last file chosen in a dialog
    std::vector<Finding> findings_;
    Tool tool_ = Tool::Dot;
    std::pair<int, int> strokeStart_{0, 0};
    std::pair<int, int> hovered_{-1, -1};

    BoardCanvas *canvas_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QListWidget *checks_ = nullptr;
    QLabel *cellLabel_ = nullptr;
    QButtonGroup *tools_ = nullptr;
    QComboBox *piece_ = nullptr;
    QComboBox *facing_ = nullptr;
    QComboBox *ghost_ = nullptr;
    QSpinBox *rawCode_ = nullptr;
    QAction *undo_ = nullptr;
    QAction *redo_ = nullptr;
};

}  // namespace dotrun::editor

/*
 * Builds the maze editor's main window and carries mouse strokes, menu commands and file
 * operations to the maze document and back to the screen. The canvas reports cells by signal, the
 * current tool_ decides which edit they make, and apply hands that edit to doc_. Whatever changes
 * doc_ or path_ must end in changed(), which redraws the board, reruns the checks and refreshes
 * the undo state and title. The menu commands that replace the maze ask through maySwitch first;
 * newFromShipped, newEmpty and openFile themselves do not ask. Saving, useAsMine and play all
 * write through saveTo, which leaves the path and the saved mark to its caller.
 */
#include "EditorWindow.h"

#include <csignal>

#include <sys/stat.h>

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

#include "BackupOffer.h"
#include "BoardCanvas.h"
#include "Dialogs.h"
#include "EditorTexts.h"
#include "GameTexts.h"
#include "Icon.h"
#include "LevelFile.h"
#include "LevelSave.h"
#include "Platform.h"
#include "Sprites.h"
#include "Texts.h"

namespace dotrun::editor {

namespace {

// Both overloads read the bytes as UTF-8, so the Russian texts and the signs from marker arrive
// intact whether they come as a literal or as a std::string.
QString u(const std::string &s)
{
    return QString::fromStdString(s);
}
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

char decimalSeparator()
{
    // As the game reads its level: the system's separator beside ".".
    return systemDecimalSeparator();
}

QIcon spriteIcon(const QImage &image)
{
    return QIcon(QPixmap::fromImage(image));
}

// Three 20-pixel pieces side by side, left end, middle and right end, fill the 60 by 20 image
// exactly; they are drawn at x = 0, 20 and 40.
QIcon barIcon(const Sprites &s)
{
    QImage image(60, 20, QImage::Format_RGB32);
    QPainter p(&image);
    p.drawImage(0, 0, s.Kl);
    p.drawImage(20, 0, s.Lh);
    p.drawImage(40, 0, s.Kr);
    return spriteIcon(image);
}

bool houseCell(int x, int y)
{
    // Both ends of the row count as inside. onPressed uses this to decide where the ghost tool may
    // paint.
    return y == HouseRow && x >= LeftWaitX && x <= RightWaitX;
}

const char *marker(Severity s)
{
    switch (s) {
    case Severity::Fault: return "✖ ";
    case Severity::Warning: return "▲ ";
    case Severity::Note: return "• ";
    case Severity::Fine: return "✓ ";
    }
    // Reached only by a value outside the four cases; having no default above lets the compiler
    // warn when a new severity is left out.
    return "";
}

QColor colour(Severity s)
{
    switch (s) {
    case Severity::Fault: return QColor(0xC0, 0x00, 0x00);
    case Severity::Warning: return QColor(0xA0, 0x60, 0x00);
    case Severity::Note: return QColor(0x20, 0x40, 0xA0);
    case Severity::Fine: return QColor(0x00, 0x80, 0x00);
    }
    return Qt::black;
}

// A question with Russian buttons, whatever translations are installed.
QMessageBox::ButtonRole ask(QWidget *parent, const QString &text,
                            std::initializer_list<std::pair<const char *, QMessageBox::ButtonRole>> buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(u(texts::WindowTitle));
    // A path, in «», is never broken over two lines: a word joiner between
    // its characters (a path has no spaces to break at, but a line may break
    // after "/" or "-"), and the text as wide as the widest path, where the
    // screen has room for it.
    QString shown;
    // Measured on the quoted parts as they were before the joiners go in, guillemets included. It
    // stays 0 when the text quotes nothing, and the label then gets no extra minimum width.
    int widest = 0;
    const QFontMetrics metrics(box.font());
    const QRegularExpression quoted(QStringLiteral("«[^»]*»"));
    qsizetype at = 0;
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shown += text.mid(at, m.capturedStart() - at);
        const QString path = m.captured();
        widest = std::max(widest, metrics.horizontalAdvance(path));
        // A joiner goes after each character but the last: «a/b» has five characters and gets four
        // joiners. None goes after a high surrogate, because that would split a character stored
        // as two QChars.
        for (qsizetype k = 0; k < path.size(); ++k) {
            shown += path[k];
            if (k + 1 < path.size() && !path[k].isHighSurrogate())
                shown += QChar(0x2060);
        }
        at = m.capturedEnd();
    }
    shown += text.mid(at);
    box.setText(shown);
    // This is the object name Qt's own message box gives its text label. Should it not be found,
    // the box still works and only the widening is left out.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen)
            widest = std::min(widest, screen->availableGeometry().width() * 3 / 4);
        label->setMinimumWidth(widest);
    }
    // The button listed first becomes the default, so Enter takes it: Yes in the yes/no questions,
    // Save in maySwitch. The order in which a caller lists its buttons therefore matters.
    QPushButton *first = nullptr;
    for (const auto &[label, role] : buttons) {
        QPushButton *b = box.addButton(u(label), role);
        if (!first)
            first = b;
    }
    box.setDefaultButton(first);
    box.exec();
    // With no clicked button the answer is RejectRole. Callers compare with the one role that lets
    // them go on, so any other answer counts as a refusal.
    return box.clickedButton() ? box.buttonRole(box.clickedButton()) : QMessageBox::RejectRole;
}

// Runs modally: the caller goes on only after the user has dismissed the message.
void tell(QWidget *parent, const QString &text)
{
    MessageDialog box(text, parent);
    box.setWindowTitle(u(texts::WindowTitle));
    box.exec();
}

// The window's size when it opens, and the least that fitting it to the
// board leaves it.
constexpr QSize DefaultSize(1100, 560);

}  // namespace

// The order of the steps matters. The canvas must exist before buildMenus connects the grid action
// to it, and the list, the cell label and the undo and redo actions must all exist before the
// first changed(), which uses them without a null check.
EditorWindow::EditorWindow(EditorEnvironment environment, QWidget *parent)
    : QMainWindow(parent), env_(std::move(environment))
{
    setObjectName(QStringLiteral("editorWindow"));
    setWindowIcon(dotrunIcon());

    canvas_ = new BoardCanvas;
    // Set on the canvas directly: the window's own setZoom would also resize a window whose layout
    // does not exist yet. The value matches the zoom entry that buildMenus checks at the start.
    canvas_->setZoom(1.0);
    connect(canvas_, &BoardCanvas::pressed, this, &EditorWindow::onPressed);
    connect(canvas_, &BoardCanvas::dragged, this, &EditorWindow::onDragged);
    connect(canvas_, &BoardCanvas::released, this, &EditorWindow::onReleased);
    connect(canvas_, &BoardCanvas::hovered, this, &EditorWindow::onHovered);

    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);
    // The canvas keeps its own size and the area scrolls over it, instead of stretching it to the
    // viewport.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setBackgroundRole(QPalette::Dark);

    checks_ = new QListWidget;
    checks_->setObjectName(QStringLiteral("checks"));
    checks_->setWordWrap(true);
    checks_->setSelectionMode(QAbstractItemView::SingleSelection);
    checks_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    checks_->setMinimumWidth(300);
    connect(checks_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The item carries an index into findings_, stored by changed(), which rebuilds the list
        // and the findings together. An index out of range, or a finding that names no cells,
        // makes the click do nothing.
        const int k = item->data(Qt::UserRole).toInt();
        if (k < 0 || k >= static_cast<int>(findings_.size()) || findings_[static_cast<std::size_t>(k)].cells.empty())
            return;
        const auto &cells = findings_[static_cast<std::size_t>(k)].cells;
        canvas_->showCells(cells);
        const QPoint first = canvas_->cellCentre(cells.front().first, cells.front().second);
        // Scrolls only as far as needed to bring the finding's first cell into view, with a margin
        // of two unzoomed cells around it; the finding's other cells may stay outside the view.
        scroll_->ensureVisible(first.x(), first.y(), CellPixels * 2, CellPixels * 2);
    });
    auto *checksBox = new QGroupBox(u(texts::ChecksTitle));
    auto *checksLayout = new QVBoxLayout(checksBox);
    checksLayout->addWidget(checks_);

    auto *centre = new QWidget;
    auto *layout = new QHBoxLayout(centre);
    layout->addWidget(buildPalette());
    layout->addWidget(scroll_, 1);
    layout->addWidget(checksBox);
    setCentralWidget(centre);

    cellLabel_ = new QLabel;
    cellLabel_->setObjectName(QStringLiteral("cellUnderMouse"));
    statusBar()->addPermanentWidget(cellLabel_, 1);

    buildMenus();
    doc_.reset(Maze::emptyWithFrame());
    changed();
    // Takes the larger of the layout's hint and DefaultSize for width and height separately, so a
    // hint of 1200 by 500 opens at 1200 by 560.
    resize(sizeHint().expandedTo(DefaultSize));
}

EditorWindow::~EditorWindow() = default;

QWidget *EditorWindow::buildPalette()
{
    const Sprites s = Sprites::load();
    auto *box = new QGroupBox(u(texts::ToolsTitle));
    auto *v = new QVBoxLayout(box);
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(true);
    // Shortcuts follow the order of the addTool calls: the tenth tool gets 10 % 10 = 0. An
    // eleventh would get 1 again and clash with the first, and a tool put in between moves the
    // keys of those after it.
    int key = 1;
    auto addTool = [&](Tool tool, const char *label, const QIcon &icon) {
        auto *b = new QPushButton(icon, u(label));
        b->setCheckable(true);
        // An icon without a pixmap, as the raw tool has, falls back to 20 by 20. The bound works
        // on each side separately: the house picture of 60 by 36 gets an icon size of 60 by 20.
        b->setIconSize(icon.availableSizes().value(0, QSize(20, 20)).boundedTo(QSize(60, 20)));
        b->setObjectName(QStringLiteral("tool%1").arg(static_cast<int>(tool)));
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
        // The keys 1..9 and 0 choose the tools in their order.
        b->setShortcut(QKeySequence(QString::number(key % 10)));
        b->setToolTip(QStringLiteral("%1 (%2)").arg(u(label)).arg(key % 10));
        ++key;
        tools_->addButton(b, static_cast<int>(tool));
        v->addWidget(b);
        return b;
    };
    addTool(Tool::Floor, texts::ToolFloor, spriteIcon(s.pust));
    // Checked at the start because tool_ starts as Tool::Dot. Checking a button in code does not
    // emit idClicked, so the two starting values have to be kept equal by hand.
    addTool(Tool::Dot, texts::ToolDot, spriteIcon(s.toch))->setChecked(true);
    addTool(Tool::Pellet, texts::ToolPellet, spriteIcon(s.Neuyz));
    addTool(Tool::Bar, texts::ToolBar, barIcon(s));
    addTool(Tool::Piece, texts::ToolPieces, spriteIcon(s.Lv));
    piece_ = new QComboBox;
    // Each entry carries its cell code as item data, and paintAt reads the code from there. The
    // order of the entries can change without touching the painting.
    for (const auto &[code, image] :
         {std::pair{CellEndLeft, &s.Kl}, std::pair{CellEndRight, &s.Kr}, std::pair{CellEndTop, &s.Kv},
          std::pair{CellEndBottom, &s.Kn}, std::pair{CellWallVertical, &s.Lv}, std::pair{CellWallHorizontal, &s.Lh}})
        piece_->addItem(spriteIcon(*image), u(texts::codeName(code)), code);
    v->addWidget(piece_);
    addTool(Tool::House, texts::ToolHouse, spriteIcon(s.Ulv.scaled(60, 36)));
    addTool(Tool::Fill, texts::ToolFill, spriteIcon(s.toch));
    addTool(Tool::Runner, texts::ToolRunner, spriteIcon(s.Pr[0]));
    facing_ = new QComboBox;
    for (const auto &[code, label] :
         {std::pair{CellPlayerRight, texts::FacingRight}, std::pair{CellPlayerLeft, texts::FacingLeft},
          std::pair{CellPlayerUp, texts::FacingUp}, std::pair{CellPlayerDown, texts::FacingDown}})
        facing_->addItem(u(label), code);
    v->addWidget(facing_);
    addTool(Tool::Ghost, texts::ToolGhost, spriteIcon(s.E1[0]));
    ghost_ = new QComboBox;
    ghost_->addItem(spriteIcon(s.E1[0]), u(texts::GhostRed), CellGhostRed);
    ghost_->addItem(spriteIcon(s.E2[0]), u(texts::GhostBlue), CellGhostBlue);
    v->addWidget(ghost_);
    addTool(Tool::Raw, texts::ToolRaw, QIcon());
    rawCode_ = new QSpinBox;
    // The full range of a signed 16-bit number, so the cast to i16 in paintAt loses nothing.
    rawCode_->setRange(-32768, 32767);
    v->addWidget(rawCode_);
    v->addStretch(1);
    connect(tools_, &QButtonGroup::idClicked, this, [this](int id) { tool_ = static_cast<Tool>(id); });
    // Choosing a variant chooses its tool.
    connect(piece_, &QComboBox::activated, this, [this] { selectTool(Tool::Piece); });
    connect(facing_, &QComboBox::activated, this, [this] { selectTool(Tool::Runner); });
    connect(ghost_, &QComboBox::activated, this, [this] { selectTool(Tool::Ghost); });
    connect(rawCode_, &QSpinBox::valueChanged, this, [this] { selectTool(Tool::Raw); });
    return box;
}

void EditorWindow::selectTool(Tool tool)
{
    // Set here as well as on the button, since setChecked emits no idClicked. The exclusive group
    // unchecks the tool chosen before.
    tool_ = tool;
    if (QAbstractButton *b = tools_->button(static_cast<int>(tool)))
        b->setChecked(true);
}

void EditorWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(u(texts::MenuFile));
    // The question comes first, because newFromShipped replaces the document without asking. The
    // same holds for the empty maze below.
    file->addAction(u(texts::NewShipped), QKeySequence::New, this, [this] {
        if (maySwitch())
            newFromShipped();
    });
    file->addAction(u(texts::NewEmpty), QKeySequence(QStringLiteral("Ctrl+Shift+N")), this, [this] {
        if (maySwitch())
            newEmpty();
    });
    file->addAction(u(texts::Open), QKeySequence::Open, this, &EditorWindow::openDialog);
    file->addAction(u(texts::Save), QKeySequence::Save, this, &EditorWindow::save);
    file->addAction(u(texts::SaveAs), QKeySequence(QStringLiteral("Ctrl+Shift+S")), this, &EditorWindow::saveAs);
    file->addAction(u(texts::UseAsMine), QKeySequence(QStringLiteral("Ctrl+M")), this, &EditorWindow::useAsMine);
    file->addSeparator();
    // Kept in a variable so that the toolbar shows the same action: one shortcut and one handler
    // serve both places.
    QAction *play = file->addAction(dotrunIcon(), u(texts::Play), QKeySequence(QStringLiteral("Ctrl+R")), this,
                                    &EditorWindow::play);
    file->addSeparator();
    file->addAction(u(texts::Quit), QKeySequence(QStringLiteral("Ctrl+Q")), this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(u(texts::MenuEdit));
    undo_ = edit->addAction(u(texts::Undo), QKeySequence::Undo, this, [this] {
        doc_.undo();
        changed();
    });
    redo_ = edit->addAction(u(texts::Redo), this, [this] {
        doc_.redo();
        changed();
    });
    redo_->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});

    QMenu *view = menuBar()->addMenu(u(texts::MenuView));
    auto *zooms = new QActionGroup(this);
    int n = 1;
    // Gives 100, 150 and 200 percent on Ctrl+1, Ctrl+2 and Ctrl+3. The action group is exclusive
    // by default, so one entry at a time stays checked.
    for (double z : {1.0, 1.5, 2.0}) {
        QAction *a = view->addAction(u(texts::Zoom).arg(static_cast<int>(z * 100)));
        a->setCheckable(true);
        a->setChecked(z == 1.0);
        a->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(n++)));
        zooms->addAction(a);
        connect(a, &QAction::triggered, this, [this, z] { setZoom(z); });
    }
    view->addSeparator();
    QAction *grid = view->addAction(u(texts::Grid));
    grid->setCheckable(true);
    grid->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    connect(grid, &QAction::toggled, canvas_, &BoardCanvas::setGrid);

    QToolBar *bar = addToolBar(u(texts::ToolsTitle));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(play);
    bar->addSeparator();
    bar->addAction(undo_);
    bar->addAction(redo_);
}

void EditorWindow::setZoom(double zoom)
{
    canvas_->setZoom(zoom);
    // The window takes the board's size, larger or smaller, where the screen
    // has room for it.
    if (isMaximized() || isFullScreen())
        return;
    // It grows only as far as the screen has room, but never narrower than
    // it opened, nor smaller than it is because of the screen.
    QSize wanted = (size() + canvas_->sizeHint() - scroll_->viewport()->size()).expandedTo(DefaultSize);
    // The window's frame is taken off the screen's free area first: 1280 by 800 less a frame of 10
    // by 40 leaves 1270 by 760, so 1300 by 660 becomes 1270 by 660. Expanding the limit to the
    // present size keeps the screen from shrinking the window.
    if (const QScreen *s = screen())
        wanted =
            wanted.boundedTo((s->availableGeometry().size() - (frameGeometry().size() - size())).expandedTo(size()));
    resize(wanted.expandedTo(minimumSizeHint()));
}

// The one place that brings the window in line with doc_ and path_. The checks run over the whole
// maze here, and useAsMine and play later rely on these findings_ without checking again.
void EditorWindow::changed()
{
    canvas_->setMaze(doc_.maze());
    findings_ = checkMaze(doc_.maze());
    checks_->clear();
    for (std::size_t k = 0; k < findings_.size(); ++k) {
        const Finding &f = findings_[k];
        auto *item = new QListWidgetItem(u(marker(f.severity)) + u(f.text));
        item->setForeground(colour(f.severity));
        item->setData(Qt::UserRole, static_cast<int>(k));
        if (!f.cells.empty())
            item->setToolTip(u(texts::ShowCellsTip));
        checks_->addItem(item);
    }
    // The cell under a resting mouse may have changed its code, by an undo for instance, so its
    // text is made anew without waiting for a mouse move.
    onHovered(hovered_.first, hovered_.second);
    undo_->setEnabled(doc_.canUndo());
    redo_->setEnabled(doc_.canRedo());
    const QString name = path_.isEmpty() ? u(texts::Untitled) : QFileInfo(path_).fileName();
    // Qt shows [*] as an asterisk while the window is marked modified and as nothing otherwise.
    // Both arguments go into one arg call, so a file name that itself contains %2 is not filled in
    // again.
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(name, u(texts::WindowTitle)));
    setWindowModified(doc_.modified());
}

void EditorWindow::apply(const Edit &edit)
{
    // The refresh, with its full run of the checks, is left out when the document reports that the
    // edit did nothing.
    if (doc_.apply(edit))
        changed();
}

void EditorWindow::showStatus(const QString &text)
{
    // The message goes away after 6000 milliseconds. The cell label is a permanent widget of the
    // bar, so the message does not cover it.
    statusBar()->showMessage(text, 6000);
}

void EditorWindow::onHovered(int x, int y)
{
    hovered_ = {x, y};
    // A negative x stands for no cell. hovered_ starts as (-1, -1), so the first changed() clears
    // the label and never asks the maze for a cell outside it.
    if (x < 0) {
        cellLabel_->clear();
        return;
    }
    const Maze &m = doc_.maze();
    cellLabel_->setText(u(texts::statusCell(x, y, m.code(x, y), m.given(x, y), inField(x, y))));
}

// Shared by press and drag, for the tools that change one cell at a time. The other tools fall to
// default, as their edits are made in onPressed or onReleased.
void EditorWindow::paintAt(int x, int y)
{
    const Maze &m = doc_.maze();
    switch (tool_) {
    case Tool::Floor: apply(edits::paint(m, x, y, CellEmpty)); break;
    case Tool::Dot: apply(edits::paint(m, x, y, CellDot)); break;
    case Tool::Pellet: apply(edits::paint(m, x, y, CellPellet)); break;
    case Tool::Piece: apply(edits::paint(m, x, y, static_cast<i16>(piece_->currentData().toInt()))); break;
    case Tool::Raw: apply(edits::raw(m, x, y, static_cast<i16>(rawCode_->value()))); break;
    default: break;
    }
}

void EditorWindow::onPressed(int x, int y)
{
    // Remembered for the tools that need both ends: the bar and the fill read it while dragging
    // and again on release.
    strokeStart_ = {x, y};
    const Maze &m = doc_.maze();
    switch (tool_) {
    case Tool::Floor:
    case Tool::Dot:
    case Tool::Pellet:
    case Tool::Piece:
    case Tool::Raw:
        // Opens the group that onReleased closes, so the paints of the whole stroke fall inside
        // it. The group is opened before the first cell is painted.
        doc_.beginGroup();
        paintAt(x, y);
        break;
    case Tool::Bar:
    // Only the preview is set, on the single start cell; the maze stays unchanged until the button
    // is released.
    case Tool::Fill: canvas_->setPreview(std::pair{strokeStart_, strokeStart_}); break;
    case Tool::House: {
        // The pressed cell is the upper left corner of the house. The hint appears only when the
        // edit is empty and the house would reach past the right or lower edge; an edit empty for
        // another reason passes without a message.
        const Edit e = edits::house(m, x, y);
        if (e.empty() && (x + HouseWidth > BoardCols || y + HouseHeight > BoardRows))
            showStatus(u(texts::HintHouse));
        apply(e);
        break;
    }
    case Tool::Runner:
        // The runner can be placed on its start cell alone, so this tool in effect chooses the
        // facing; a press elsewhere only shows the hint.
        if (x == PlayerStartX && y == PlayerStartY)
            apply(edits::paint(m, x, y, static_cast<i16>(facing_->currentData().toInt())));
        else
            showStatus(u(texts::HintRunner));
        break;
    case Tool::Ghost:
        if (houseCell(x, y))
            apply(edits::paint(m, x, y, static_cast<i16>(ghost_->currentData().toInt())));
        else
            showStatus(u(texts::HintGhost));
        break;
    }
}

void EditorWindow::onDragged(int x, int y)
{
    switch (tool_) {
    case Tool::Floor:
    case Tool::Dot:
    case Tool::Pellet:
    case Tool::Piece:
    case Tool::Raw: paintAt(x, y); break;
    case Tool::Bar: {
        // The bar runs along the start cell's row or column.
        const auto [x0, y0] = strokeStart_;
        // The longer distance wins and a tie goes to the row. From (5, 5) to (8, 3) the distances
        // are 3 and 2, so the preview runs along the row to (8, 5).
        const bool across = std::abs(x - x0) >= std::abs(y - y0);
        canvas_->setPreview(std::pair{strokeStart_, across ? std::pair{x, y0} : std::pair{x0, y}});
        break;
    }
    case Tool::Fill: canvas_->setPreview(std::pair{strokeStart_, std::pair{x, y}}); break;
    default: break;
    }
}

void EditorWindow::onReleased(int x, int y)
{
    const Maze &m = doc_.maze();
    const auto [x0, y0] = strokeStart_;
    switch (tool_) {
    case Tool::Floor:
    case Tool::Dot:
    case Tool::Pellet:
    case Tool::Piece:
    case Tool::Raw: doc_.endGroup(); break;
    case Tool::Bar: {
        canvas_->setPreview(std::nullopt);
        // Gets the cell where the button was released, not the one projected onto the row or
        // column for the preview. The direction chosen in edits::bar has to agree with onDragged,
        // or the bar drawn differs from the one shown.
        const Edit e = edits::bar(m, x0, y0, x, y);
        if (x == x0 && y == y0)
            showStatus(u(texts::HintBar));
        apply(e);
        break;
    }
    case Tool::Fill: {
        canvas_->setPreview(std::nullopt);
        // A click without a drag fills from that one cell and explains itself when there is
        // nothing to fill; a drag fills the rectangle between its two corners and gives no hint.
        if (x == x0 && y == y0) {
            const Edit e = edits::fillDots(m, x, y);
            if (e.empty())
                showStatus(u(texts::HintFill));
            apply(e);
        } else {
            apply(edits::fillDotsRect(m, x0, y0, x, y));
        }
        break;
    }
    default: break;
    }
}

// --- Files ---

void EditorWindow::tellUser(const QString &text)
{
    tell(this, text);
}

void EditorWindow::setFilePath(const QString &path)
{
    path_ = path;
    changed();
}

void EditorWindow::newFromShipped()
{
    // The callback may be unset and may also return an empty path; both lead to the empty framed
    // maze without a message. A file that is there but faulty is reported first.
    const QString shipped = env_.shippedMaze ? env_.shippedMaze() : QString();
    LevelResult result;
    const Maze m = shipped.isEmpty() ? Maze() : Maze::fromFile(shipped.toStdString(), &result, decimalSeparator());
    if (shipped.isEmpty() || !result.ok()) {
        if (!shipped.isEmpty())
            tell(this, u(dotrun::texts::levelFaultMessage(result, shipped.toStdString())));
        newEmpty();
        return;
    }
    doc_.reset(m);
    path_.clear();
    canvas_->clearShown();
    changed();
}

void EditorWindow::newEmpty()
{
    doc_.reset(Maze::emptyWithFrame());
    path_.clear();
    canvas_->clearShown();
    changed();
}

bool EditorWindow::openFile(const QString &path)
{
    // A save killed while it wrote the file in place left the old maze beside it.
    offerSaveBackups(this, path);
    // What the path names is looked at first, so that the message names the
    // real cause and a huge file is refused before it is read.
    const OpenedMaze opened = openMaze(QFile::encodeName(path).toStdString(), decimalSeparator());
    if (!opened.refused.empty()) {
        tell(this, u(texts::notOpened(path.toStdString(), opened.refused)));
        return false;
    }
    const LevelResult &result = opened.read;
    const Maze &m = opened.maze;
    if (!result.ok()) {
        // The game's own words for the fault; then what was read up to it
        // may still be opened, as a new maze, to mend it.
        tell(this, u(dotrun::texts::levelFaultMessage(result, path.toStdString())));
        // When no cell was read there is nothing to mend, so the question is skipped and the
        // present maze stays.
        if (result.cells == 0 || ask(this, u(texts::AskOpenPart),
                                     {{texts::ButtonYes, QMessageBox::YesRole},
                                      {texts::ButtonNo, QMessageBox::NoRole}}) != QMessageBox::YesRole)
            return false;
        // Not saved anywhere yet: closing it asks first.
        doc_.reset(m);
        doc_.markUnsaved();
        // Without a path, Ctrl+S leads to saveAs and does not write the partial maze straight over
        // the faulty file.
        path_.clear();
        canvas_->clearShown();
        changed();
        return true;
    }
    doc_.reset(m);
    path_ = path;
    canvas_->clearShown();
    changed();
    return true;
}

QString EditorWindow::startFolder(bool forSave) const
{
    // The file's own folder, else the last one used, else for a portable
    // copy of the game its own folder, else the user's data folder (the
    // game's own place for mazes), else home. The data folder is made only
    // for a save into it, never for a look at what is there.
    if (!path_.isEmpty())
        return QFileInfo(path_).absolutePath();
    if (!lastFolder_.isEmpty())
        return lastFolder_;
    const OwnMaze own = env_.ownMaze ? env_.ownMaze(env_.gameProgram) : OwnMaze{};
    if (own.portable && !own.file.isEmpty())
        return QFileInfo(own.file).absolutePath();
    const QString data = env_.userDataDirectory ? env_.userDataDirectory() : QString();
    // A data folder that does not exist yet is passed over when opening. When saving it is
    // created, and if that fails the dialog starts in the home folder.
    if (!data.isEmpty() && (QFileInfo(data).isDir() || (forSave && QDir().mkpath(data))))
        return data;
    return QDir::homePath();
}

void EditorWindow::openDialog()
{
    // Unsaved changes are settled before the dialog appears, since openFile replaces the document
    // without asking. Cancelling the dialog afterwards keeps the present maze.
    if (!maySwitch())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, u(texts::OpenTitle), startFolder(false), u(texts::LevelFiles));
    if (!path.isEmpty()) {
        lastFolder_ = QFileInfo(path).absolutePath();
        openFile(path);
    }
}

// Writes the maze but touches neither path_ nor the saved mark, because play writes to a temporary
// file that must not become the document's own. Save, saveAs and useAsMine set those themselves
// after a true result.
bool EditorWindow::saveTo(const QString &path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const LevelSave r = saveLevelFile(file, doc_.maze().toText(), [&] {
        std::string owner;
        // saveLevelFile calls this only for an existing file that has no write permission bit or
        // belongs to another user. The owner is looked at first, so a file that is both gets the
        // question naming its owner.
        const std::string question = fileOfAnother(file, &owner) ? texts::askReplaceOthers(path.toStdString(), owner)
                                                                 : texts::askReplaceReadOnly(path.toStdString());
        return ask(this, u(question),
                   {{texts::ButtonYes, QMessageBox::YesRole}, {texts::ButtonNo, QMessageBox::NoRole}}) ==
               QMessageBox::YesRole;
    });
    // A refusal ends in false without a message, as the user has just given that answer.
    if (r.ok || r.declined)
        return r.ok;
    std::string reason;
    // The general system reason comes last, after the cases with words of their own. The folder
    // flag is set only when no new file could be made beside the target, so it tells a closed
    // folder from a closed file.
    if (r.error == ELOOP)
        reason = texts::LinkLoop;
    else if (r.folder && (r.error == EACCES || r.error == EPERM || r.error == EROFS))
        reason = texts::folderNotWritable(r.where);
    else if (r.error == EISDIR)
        reason = dotrun::texts::ErrIsDirectory;
    else if (r.error == EINVAL)
        reason = dotrun::texts::NotARegularFile;
    else
        reason = dotrun::texts::pathReason(r.where, r.error);
    // Set only when a file with several names could be neither written nor put back; the message
    // then tells where the copy of the old maze lies.
    if (!r.backup.empty())
        reason += texts::oldMazeKept(r.backup);
    tell(this, u(texts::notSaved(path.toStdString(), reason)));
    return false;
}

bool EditorWindow::save()
{
    if (path_.isEmpty())
        return saveAs();
    if (!saveTo(path_))
        return false;
    // Marked only after the write has succeeded, so a failed save still leaves the maze unsaved
    // and closing asks again.
    doc_.markSaved();
    changed();
    return true;
}

bool EditorWindow::saveAs()
{
    QString start = path_;
    if (start.isEmpty()) {
        // A name no file has yet, so that a quick Save overwrites nothing.
        const QDir folder(startFolder(true));
        start = folder.filePath(QStringLiteral("maze.dat"));
        // Counts from 2 up to the first free name: with maze.dat and maze-2.dat present, the
        // dialog proposes maze-3.dat.
        for (int n = 2; QFileInfo::exists(start); ++n)
            start = folder.filePath(QStringLiteral("maze-%1.dat").arg(n));
    }
    const QString path = QFileDialog::getSaveFileName(this, u(texts::SaveTitle), start, u(texts::LevelFiles));
    // Cancelling counts as not saved. maySwitch passes this on, so the window stays open and the
    // maze stays loaded.
    if (path.isEmpty())
        return false;
    lastFolder_ = QFileInfo(path).absolutePath();
    if (!saveTo(path))
        return false;
    // The new path is taken over only after the write; on failure the document keeps its former
    // file and its unsaved state.
    path_ = path;
    doc_.markSaved();
    changed();
    return true;
}

void EditorWindow::useAsMine()
{
    // Where the game that Play starts reads its maze: beside it for a
    // portable copy, else in the user's data directory.
    const OwnMaze where = env_.ownMaze ? env_.ownMaze(env_.gameProgram) : OwnMaze{};
    if (where.file.isEmpty())
        return tell(this, u(texts::NoPlaceForMine));
    const std::string game = QDir::toNativeSeparators(env_.gameProgram).toStdString();
    const std::string target = QDir::toNativeSeparators(where.file).toStdString();
    // All questions come before anything is created, so a No leaves the disk as it was. The
    // findings are those of the last changed().
    if (!playable(findings_) &&
        ask(this, u(texts::MineFaults),
            {{texts::ButtonYes, QMessageBox::YesRole}, {texts::ButtonNo, QMessageBox::NoRole}}) != QMessageBox::YesRole)
        return;
    if (QFileInfo::exists(where.file) &&
        ask(this, u(texts::askReplaceMine(target, game, where.portable)),
            {{texts::ButtonYes, QMessageBox::YesRole}, {texts::ButtonNo, QMessageBox::NoRole}}) != QMessageBox::YesRole)
        return;
    // The folder is made first; a home that cannot take it (read-only, full)
    // is named with the reason, not as a folder that is missing.
    const QString folder = QFileInfo(where.file).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::string made = QFile::encodeName(folder).toStdString();
        errno = 0;
        // Tries the full path and goes up one folder for as long as the parent is missing. For
        // /h/a/b/c with a missing and /h closed to writing, c and b give ENOENT, then a gives
        // EACCES, the reason to show. Reaching the root empties the string and ends the loop.
        std::string up = made;
        // The first folder on the way that could not be made, for its reason.
        while (!up.empty() && ::mkdir(up.c_str(), 0777) != 0 && errno == ENOENT) {
            const std::size_t slash = up.rfind('/');
            up = slash == std::string::npos || slash == 0 ? std::string() : up.substr(0, slash);
        }
        const int err = errno;
        return tell(this, u(texts::homeNotMade(made, dotrun::texts::systemReason(err == 0 ? EIO : err))));
    }
    if (!saveTo(where.file))
        return;
    // An untitled maze is that file now: the title names it, and Ctrl+S
    // saves there. A maze of its own file keeps it, unsaved as it was.
    if (path_.isEmpty()) {
        path_ = where.file;
        doc_.markSaved();
        changed();
    }
    tell(this, u(texts::mineSaved(target, game, where.portable)));
}

bool EditorWindow::maySwitch()
{
    if (!doc_.modified())
        return true;
    switch (ask(this, u(texts::AskSave),
                {{texts::ButtonSave, QMessageBox::AcceptRole},
                 {texts::ButtonDiscard, QMessageBox::DestructiveRole},
                 {texts::ButtonCancel, QMessageBox::RejectRole}})) {
    // The result of the save decides: a failed or cancelled save also means staying, so the
    // changes are not lost.
    case QMessageBox::AcceptRole: return save();
    case QMessageBox::DestructiveRole: return true;
    default: return false;
    }
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // The menu's Quit calls close() and so passes through here too; the question is asked in one
    // place for every way of closing the window.
    if (maySwitch())
        event->accept();
    else
        event->ignore();
}

void EditorWindow::play()
{
    if (!playable(findings_) &&
        ask(this, u(texts::PlayFaults),
            {{texts::ButtonYes, QMessageBox::YesRole}, {texts::ButtonNo, QMessageBox::NoRole}}) != QMessageBox::YesRole)
        return;
    // The game reads the maze from its standard input, a file made here and
    // removed as soon as the game has it open: every game keeps the maze it
    // was started with, and no file of it outlives the game (or the editor).
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("dotrun-editor-play-XXXXXX.dat")));
    if (!file.open())
        return tell(this, u(texts::notSaved(QDir::tempPath().toStdString(), dotrun::texts::systemReason(EACCES))));
    // Closed so that saveTo can replace it by name; the name and the removal at the end of this
    // function stay with the object. It lives past startDetached below, so the file still exists
    // when the game is started.
    file.close();
    if (!saveTo(file.fileName()))
        return;
    QProcess game;
    game.setProgram(env_.gameProgram);
    game.setArguments({QStringLiteral("--maze"), QStringLiteral("-")});
    game.setStandardInputFile(file.fileName());
    // Detached, so the game outlives this local QProcess, whose destructor would kill a child
    // started in the ordinary way, and several games can run beside the editor.
    if (!game.startDetached())
        tell(this, u(texts::notStarted(env_.gameProgram.toStdString())));
}

}  // namespace dotrun::editor

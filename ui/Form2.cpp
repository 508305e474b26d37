#include "Form2.h"

#include <array>

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "Buttons.h"
#include "Codepage.h"
#include "Dialogs.h"
#include "ScoreFile.h"
#include "ScoreOrder.h"
#include "ScoreWait.h"
#include "Texts.h"

namespace dotrun {

namespace {

const QColor kBackground(64, 0, 64);
const QColor kColumnText(255, 255, 0);
const QColor kButton(255, 128, 0);

const QString kCrLf = QStringLiteral("\r\n");

std::string toFileName(const QString &dir)
{
    return dir.toStdString();
}

// Lines longer than this are shown cut short with "…": the text widget's
// layout of one long wrapped line grows with the square of its length, and a
// 10 MB line in a file made by hand would freeze the window.
constexpr qsizetype kMaxShownLine = 2000;

// The first fill of a column: at least this many characters, so that a file
// of a few thousand records is shown whole from the start.
constexpr qsizetype kFirstFill = 32 * 1024;
// Later fills add this many rows at a time, whenever the lines shown or the
// cursor come within kFillMargin lines of what the column holds: more than
// any one step of the keys or the wheel goes.
constexpr qsizetype kFillRows = 2048;
constexpr int kFillMargin = 512;

// Windows-1251 bytes to text through the score file's one code page table.
QString fromCp1251(std::string_view bytes)
{
    const std::array<char16_t, 256> &table = cp1251Characters();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes)
        *out++ = QChar(table[static_cast<unsigned char>(c)]);
    return text;
}

// A row as its column shows it: the widgets show any LF left inside a name as
// a line break, and cut each line at kMaxShownLine.
QString displayRow(QString text)
{
    if (text.size() <= kMaxShownLine)
        return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.size() > kMaxShownLine) {
            line.truncate(kMaxShownLine);
            line += QChar(0x2026);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QFont columnFont()
{
    QFont font;
    // Where the face is missing, a face of similar width keeps the 29-hyphen
    // rule on one line of its column; the style hint covers the rest.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

QPlainTextEdit *makeColumn(QWidget *parent, const char *name, int x)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, 8, 117, 247);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setTabChangesFocus(true);
    edit->setFont(columnFont());
    edit->document()->setDocumentMargin(2);

    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, kBackground);
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::Text, kColumnText);
    edit->setPalette(pal);

    // Document-wide options, so lines typed later are centred too.
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->document()->setDefaultTextOption(option);
    return edit;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int x)
{
    auto *button = new ClassicButton(caption, kButton, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 280, 89, 25);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

Form2::Form2(const QString &scoreDirectory, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      directory_(scoreDirectory)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(texts::RatingTitle));
    setFixedSize(253, 315);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 8, 240, 257);
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1->setAutoFillBackground(true);

    Text1 = makeColumn(Frame1, "Text1", 3);
    Text2 = makeColumn(Frame1, "Text2", 120);
    Command2 = makeButton(this, "Command2", QString::fromUtf8(texts::CaptionClear), 16);
    Command1 = makeButton(this, "Command1", QString::fromUtf8(texts::CaptionClose), 152);

    setTabOrder(Command1, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command2);
    Command1->setFocus();

    // Connected first, so that a listener hears of a click before it acts.
    for (WindowCommand command : {WindowCommand::RatingClose, WindowCommand::RatingClear})
        connect(button(command), &QPushButton::clicked, this, [this, command] { emit commandClicked(command); });

    columns_[0].edit = Text1;
    columns_[1].edit = Text2;
    for (int c = 0; c < 2; ++c) {
        QPlainTextEdit *edit = columns_[c].edit;
        edit->installEventFilter(this);
        // Scrolling and moving the cursor fill the column ahead of them.
        auto queueFill = [this, c] {
            if (columns_[c].fillQueued || columns_[c].filled >= static_cast<qsizetype>(table_.size()))
                return;
            columns_[c].fillQueued = true;
            QMetaObject::invokeMethod(
                this, [this, c] { fillAsShown(c); }, Qt::QueuedConnection);
        };
        connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, queueFill);
        connect(edit, &QPlainTextEdit::cursorPositionChanged, this, queueFill);
    }

    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    connect(Command2, &QPushButton::clicked, this, &Form2::clearTable);

    load();
}

Form2::~Form2() = default;

QString Form2::header1()
{
    return QString::fromUtf8(texts::ColumnNames) + kCrLf + QString(29, QLatin1Char('-')) + kCrLf;
}

QString Form2::header2()
{
    return QString::fromUtf8(texts::ColumnScores) + kCrLf + QString(29, QLatin1Char('-')) + kCrLf;
}

const QString &Form2::text1() const
{
    if (!textsBuilt_[0]) {
        QString text = header1();
        for (std::size_t k = 0; k < table_.size(); ++k)
            text += fromCp1251(table_.nameBytes(k)) + kCrLf;
        texts_[0] = std::move(text);
        textsBuilt_[0] = true;
    }
    return texts_[0];
}

const QString &Form2::text2() const
{
    if (!textsBuilt_[1]) {
        QString text = header2();
        for (std::size_t k = 0; k < table_.size(); ++k)
            text += fromCp1251(table_.scoreBytes(k)) + kCrLf;
        texts_[1] = std::move(text);
        textsBuilt_[1] = true;
    }
    return texts_[1];
}

QPushButton *Form2::button(WindowCommand command) const
{
    switch (command) {
    case WindowCommand::RatingClose: return Command1;
    case WindowCommand::RatingClear: return Command2;
    default: return nullptr;
    }
}

void Form2::showMessage(const QString &text)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&Form2::messageRaised))) {
        emit messageRaised(text);
        return;
    }
    openMessageDialog(text, this);
}

QString Form2::rowText(int column, std::size_t row) const
{
    return displayRow(fromCp1251(column == 0 ? table_.nameBytes(row) : table_.scoreBytes(row)));
}

void Form2::fillTo(int c, qsizetype rows)
{
    Column &column = columns_[c];
    rows = std::min(rows, static_cast<qsizetype>(table_.size()));
    if (rows <= column.filled)
        return;
    QString chunk;
    for (qsizetype k = column.filled; k < rows; ++k) {
        chunk += rowText(c, static_cast<std::size_t>(k));
        chunk += QLatin1Char('\n');
    }
    column.filled = rows;
    // No undo history for the program's own text, as after setPlainText.
    QTextDocument *document = column.edit->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(chunk);
    document->setUndoRedoEnabled(true);
}

void Form2::fillAsShown(int c)
{
    Column &column = columns_[c];
    column.fillQueued = false;
    QPlainTextEdit *edit = column.edit;
    const int bottom = edit->cursorForPosition(QPoint(0, edit->viewport()->height() - 1)).blockNumber();
    const int need = std::max(bottom, edit->textCursor().blockNumber()) + kFillMargin;
    while (column.filled < static_cast<qsizetype>(table_.size()) && edit->document()->blockCount() < need)
        fillTo(c, column.filled + kFillRows);
}

void Form2::showTable()
{
    const QString headers[2] = {header1(), header2()};
    for (int c = 0; c < 2; ++c) {
        Column &column = columns_[c];
        QString first = headers[c];
        first.replace(kCrLf, QStringLiteral("\n"));
        qsizetype rows = 0;
        while (rows < static_cast<qsizetype>(table_.size()) && first.size() < kFirstFill) {
            first += rowText(c, static_cast<std::size_t>(rows++));
            first += QLatin1Char('\n');
        }
        column.filled = rows;
        QTextDocument *document = column.edit->document();
        document->setUndoRedoEnabled(false);
        column.edit->setPlainText(first);
        document->setUndoRedoEnabled(true);
    }
    textsBuilt_[0] = textsBuilt_[1] = false;
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    for (int c = 0; c < 2; ++c) {
        if (watched != columns_[c].edit || columns_[c].filled >= static_cast<qsizetype>(table_.size()))
            continue;
        // The end of the document and the whole text are the table's.
        bool all = event->type() == QEvent::ContextMenu;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            all = key->matches(QKeySequence::MoveToEndOfDocument) || key->matches(QKeySequence::SelectEndOfDocument) ||
                  key->matches(QKeySequence::SelectAll);
        }
        if (all)
            fillTo(c, static_cast<qsizetype>(table_.size()));
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::load()
{
    loadError_.clear();
    // An empty directory: no score folder, which the score file's functions
    // refuse with their message.
    const std::string dir = toFileName(directory_);
    const std::string path = scoreFilePath(dir);
    // A fault of the reader, whatever the file holds, costs the table, not
    // the program: the window then shows the headers and says why.
    try {
        task_ = ScoreFileTask::load(this, dir, loaded_);
        if (task_->start()) {
            loaded();
            return;
        }
        // Another running game holds the file: the table comes once it is read.
        connect(task_.get(), &ScoreFileTask::finished, this, [this] {
            loaded();
            if (!loadError_.isEmpty() && centred_)
                QMetaObject::invokeMethod(
                    this, [this] { showMessage(loadError_); }, Qt::QueuedConnection);
        });
    } catch (const std::bad_alloc &) {
        failedToLoad(QString::fromStdString(texts::scoreNotRead(path, texts::ErrNoMemory)));
    } catch (const std::exception &fault) {
        failedToLoad(QString::fromStdString(texts::internalError(fault.what())));
    }
}

void Form2::loaded()
{
    const ScoreFileResult result = task_->result();
    task_.release()->deleteLater();
    try {
        table_ = std::move(loaded_);
        loaded_ = ScoreTable();
        if (!result.ok)
            loadError_ = QString::fromStdString(result.error);
        sortScores(table_);
        showTable();
    } catch (const std::bad_alloc &) {
        failedToLoad(
            QString::fromStdString(texts::scoreNotRead(scoreFilePath(toFileName(directory_)), texts::ErrNoMemory)));
    } catch (const std::exception &fault) {
        failedToLoad(QString::fromStdString(texts::internalError(fault.what())));
    }
}

void Form2::failedToLoad(const QString &message)
{
    table_ = ScoreTable();
    loaded_ = ScoreTable();
    loadError_ = message;
    showTable();
}

void Form2::clearTable()
{
    // One operation on the file at a time.
    if (task_)
        return;
    task_ = ScoreFileTask::clear(this, toFileName(directory_));
    if (task_->start()) {
        cleared();
        return;
    }
    connect(task_.get(), &ScoreFileTask::finished, this, &Form2::cleared);
}

void Form2::cleared()
{
    const ScoreFileResult result = task_->result();
    task_.release()->deleteLater();
    if (!result.ok) {
        showMessage(QString::fromStdString(result.error));
        return;
    }
    table_ = ScoreTable();
    showTable();
}

void Form2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (centred_ || event->spontaneous())
        return;
    centred_ = true;
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    }
    if (!loadError_.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { showMessage(loadError_); }, Qt::QueuedConnection);
}

}  // namespace dotrun

#include "Form2.h"

#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include "Buttons.h"
#include "Dialogs.h"
#include "ScoreFile.h"
#include "ScoreOrder.h"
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

// The widgets show each CR LF, and any CR or LF left inside a name, as a
// line break.
QString displayText(QString text)
{
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.size() <= kMaxShownLine)
        return text;
    // Most files have no long line: find out without splitting the text.
    bool anyLong = false;
    for (qsizetype start = 0; start < text.size() && !anyLong;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        anyLong = end - start > kMaxShownLine;
        start = end + 1;
    }
    if (!anyLong)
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

// The columns fill in slices: the first one at once, the rest from the event
// loop. A text edit takes several microseconds per line, some seconds for a
// file of a million records; the window opens without waiting for that.
constexpr qsizetype kFillSlice = 32 * 1024;

// Where the slice from pos ends: after a line break, so no slice splits a
// character.
qsizetype sliceEnd(const QString &text, qsizetype pos)
{
    if (text.size() - pos <= kFillSlice)
        return text.size();
    qsizetype cut = text.lastIndexOf(QLatin1Char('\n'), pos + kFillSlice);
    if (cut < pos)
        cut = text.indexOf(QLatin1Char('\n'), pos + kFillSlice);
    return cut < 0 ? text.size() : cut + 1;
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

Form2::Form2(const QString &programDirectory, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      directory_(programDirectory)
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

void Form2::setMessageHandler(MessageHandler handler)
{
    messageHandler_ = std::move(handler);
}

void Form2::showMessage(const QString &text)
{
    if (messageHandler_) {
        messageHandler_(text);
        return;
    }
    MessageDialog box(text, this);
    box.exec();
}

void Form2::setTexts(const QString &text1, const QString &text2)
{
    text1_ = text1;
    text2_ = text2;
    fills_[0] = {Text1, displayText(text1_), 0};
    fills_[1] = {Text2, displayText(text2_), 0};
    for (ColumnFill &fill : fills_) {
        // No undo history for the program's own text, as after setPlainText.
        fill.edit->document()->setUndoRedoEnabled(false);
        fill.pos = sliceEnd(fill.text, 0);
        fill.edit->setPlainText(fill.text.left(fill.pos));
    }
    fillStep();
}

void Form2::fillStep()
{
    bool done = true;
    for (ColumnFill &fill : fills_) {
        if (fill.pos < fill.text.size()) {
            const qsizetype end = sliceEnd(fill.text, fill.pos);
            QTextCursor cursor(fill.edit->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(fill.text.mid(fill.pos, end - fill.pos));
            fill.pos = end;
        }
        done = done && fill.pos >= fill.text.size();
    }
    if (!done) {
        if (!fillTimer_) {
            fillTimer_ = new QTimer(this);
            fillTimer_->setInterval(0);
            connect(fillTimer_, &QTimer::timeout, this, &Form2::fillStep);
        }
        fillTimer_->start();
        return;
    }
    if (fillTimer_)
        fillTimer_->stop();
    for (ColumnFill &fill : fills_) {
        fill.text.clear();
        fill.pos = 0;
        fill.edit->document()->setUndoRedoEnabled(true);
    }
}

void Form2::load()
{
    QString text1 = header1();
    QString text2 = header2();
    List1.clear();
    List2.clear();

    ScoreFileResult result;
    std::vector<ScoreRecord> records = readScores(toFileName(directory_), &result);
    if (!result.ok)
        loadError_ = QString::fromStdString(result.error);

    sortScores(records);
    List1.reserve(static_cast<qsizetype>(records.size()));
    List2.reserve(static_cast<qsizetype>(records.size()));
    for (const ScoreRecord &r : records) {
        List1.append(QString::fromStdString(r.name));
        List2.append(QString::fromStdString(r.score));
    }
    qsizetype size1 = text1.size(), size2 = text2.size();
    for (qsizetype i = 0; i < List1.size(); ++i) {
        size1 += List1.at(i).size() + 2;
        size2 += List2.at(i).size() + 2;
    }
    text1.reserve(size1);
    text2.reserve(size2);
    for (qsizetype i = 0; i < List1.size(); ++i) {
        text1 += List1.at(i);
        text1 += kCrLf;
        text2 += List2.at(i);
        text2 += kCrLf;
    }
    setTexts(text1, text2);
}

void Form2::clearTable()
{
    const ScoreFileResult result = clearScores(toFileName(directory_));
    if (!result.ok) {
        showMessage(QString::fromStdString(result.error));
        return;
    }
    setTexts(header1(), header2());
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

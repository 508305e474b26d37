#include "Form2.h"

#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>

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

Form2::Form2(const QString &programDirectory, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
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
    Text1->setPlainText(displayText(text1_));
    Text2->setPlainText(displayText(text2_));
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
    for (qsizetype i = 0; i < List1.size(); ++i) {
        text1 += List1.at(i) + kCrLf;
        text2 += List2.at(i) + kCrLf;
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

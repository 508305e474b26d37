// The rating window on the offscreen platform.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "Form2.h"
#include "ScoreFile.h"
#include "Texts.h"

using namespace dotrun;

namespace {

// Each heading takes two lines and ends in CR LF, so expected rows can be appended to it directly,
// and row k of the names stands level with row k of the scores.
const QString kHeader1 = QStringLiteral("Имя:\r\n-----------------------------\r\n");
const QString kHeader2 = QStringLiteral("Очки:\r\n-----------------------------\r\n");

// Replaces the file's content. The QFile closes at the end of the function, so the bytes are on
// disk before a window reads them. A failed check returns from this helper only: the test counts
// as failed, but its remaining lines still run.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Finds a descendant at any depth by its object name. The result is null when the name is absent
// or the widget is not a T, so a wrong widget class shows up like a missing widget.
template <typename T>
T *child(QWidget &form, const char *name)
{
    return form.findChild<T *>(QLatin1String(name));
}

// Deletes windows that closed with WA_DeleteOnClose.
void flushDeletes()
{
    // A closed window is deleted through a posted event that plain event processing may hold back.
    // Sending that event type explicitly makes the deletion happen now, so a QPointer to the
    // window can be checked right after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data is not a test
// but supplies the rows for the slot it is named after. The tests share no state: each one makes
// its own temporary folder and its own windows.
class TestForm2 : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void load_data();
    void load();
    void readFailureShowsHeadersAndMessage();
    void noHomeLeavesTheCurrentFolderAlone();
    void focusAndTabOrder();
    void typingChangesOnlyTheView();
    void clear();
    void clearFailureKeepsTable();
    void closeAndReload_data();
    void closeAndReload();
    void tenThousandRecords();
    void tenMegabyteFile();
};

// Runs on an empty folder, so the columns hold nothing but their headings; the pixel check at the
// end depends on that. Position and drawing are checked only after the window has been exposed.
void TestForm2::layout()
{
    QTemporaryDir dir;
    Form2 form(dir.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.objectName(), QStringLiteral("Form2"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Рейтинг"));
    QCOMPARE(form.size(), QSize(253, 315));
    // Minimum and maximum equal to the size mean that the user cannot resize the window, which the
    // fixed child geometries below rely on.
    QCOMPARE(form.minimumSize(), QSize(253, 315));
    QCOMPARE(form.maximumSize(), QSize(253, 315));
    QVERIFY(form.isWindow());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(64, 0, 64));

    // Centred on the screen.
    const QRect area = form.screen()->availableGeometry();
    // One pixel of tolerance, because QRect::center() rounds to whole pixels when a width or
    // height is even.
    QVERIFY(qAbs(form.frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(form.frameGeometry().center().y() - area.center().y()) <= 1);

    auto *frame = child<QFrame>(form, "Frame1");
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), QRect(8, 8, 240, 257));
    QCOMPARE(frame->palette().color(QPalette::Window), QColor(64, 0, 64));
    QVERIFY(frame->frameShape() != QFrame::NoFrame);

    struct Column {
        const char *name;
        QRect geometry;
    };
    // Geometry is relative to the parent, hence the check that the parent is the frame. The
    // columns touch without a gap: 3 + 117 = 120, where Text2 starts.
    for (const Column &c : {Column{"Text1", QRect(3, 8, 117, 247)}, Column{"Text2", QRect(120, 8, 117, 247)}}) {
        auto *edit = child<QPlainTextEdit>(form, c.name);
        QVERIFY2(edit, c.name);
        QCOMPARE(edit->parentWidget(), frame);
        QCOMPARE(edit->geometry(), c.geometry);
        QCOMPARE(edit->frameShape(), QFrame::NoFrame);
        QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(64, 0, 64));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(255, 255, 0));
        QVERIFY(!edit->isReadOnly());
        QVERIFY(edit->font().bold());
        QCOMPARE(edit->font().pointSizeF(), 8.25);
        // This is the family the font asks for, not the one the system substitutes, so the check
        // holds where that font is not installed. value(0) gives an empty string for an empty list
        // instead of asserting.
        QCOMPARE(edit->font().families().value(0), QStringLiteral("MS Sans Serif"));
        QCOMPARE(edit->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    }

    struct Button {
        const char *name;
        QString caption;
        QRect geometry;
    };
    for (const Button &b : {Button{"Command2", QStringLiteral("Очистить"), QRect(16, 280, 89, 25)},
                            Button{"Command1", QStringLiteral("Выход"), QRect(152, 280, 89, 25)}}) {
        auto *button = child<QPushButton>(form, b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), b.caption);
        QCOMPARE(button->geometry(), b.geometry);
        // The orange shows in the drawn button, not only in a property.
        const QImage image = button->grab().toImage();
        // One eighth of the width is x = 11 for an 89-pixel button, halfway down: inside the
        // border and left of the centred caption. The tolerance leaves room for shading by the
        // style.
        const QColor middle = image.pixelColor(image.width() / 8, image.height() / 2);
        QVERIFY2(qAbs(middle.red() - 255) <= 24 && qAbs(middle.green() - 128) <= 24 && middle.blue() <= 32,
                 qPrintable(middle.name()));
    }

    // Every line of a column is centred: a short line's ink sits in the middle.
    auto *text1 = child<QPlainTextEdit>(form, "Text1");
    const QImage image = text1->grab().toImage();
    // These start values are inverted on purpose: if no pixel is lit, maxX stays below minX and
    // the check after the loop fails. Green tells ink from background, being 255 in the yellow
    // text and 0 in the purple.
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < 14; ++y)  // the first line, "Имя:"
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).green() > 128) {
                minX = qMin(minX, x);
                maxX = qMax(maxX, x);
            }
    QVERIFY(maxX > minX);
    // For a 117-pixel image the middle is 58, so the centre of the ink may lie from 54 to 62. Rows
    // below the first line are left out because the wide dashed line would hide a misplaced short
    // one.
    QVERIFY2(qAbs((minX + maxX) / 2 - image.width() / 2) <= 4,
             qPrintable(QStringLiteral("%1..%2").arg(minX).arg(maxX)));
}

// The expected columns are given without headings. Both the missing and the empty file count as an
// empty table, not as an error.
void TestForm2::load_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("scores");

    QTest::newRow("missing file") << false << QByteArray() << ""
                                  << "";
    QTest::newRow("empty file") << true << QByteArray() << ""
                                << "";
    // Pins the order of ties. Exchanging A (2) with C (1) puts C first and A behind B, giving C,
    // B, A; a stable sort would give C, A, B.
    QTest::newRow("equal scores") << true << QByteArray("A\r\n 2 \r\nB\r\n 2 \r\nC\r\n 1 \r\n") << "C\r\nB\r\nA\r\n"
                                  << " 1 \r\n 2 \r\n 2 \r\n";
    // Compared as text, " 10 " would come before " 9 "; the expected order holds only for a
    // comparison by number.
    QTest::newRow("numeric order") << true << QByteArray("ten\r\n 10 \r\nnine\r\n 9 \r\n") << "nine\r\nten\r\n"
                                   << " 9 \r\n 10 \r\n";
    QTest::newRow("blanks shown") << true << QByteArray("a\r\n 40 \r\nb\r\n 5 \r\nc\r\n 17 \r\n") << "b\r\nc\r\na\r\n"
                                  << " 5 \r\n 17 \r\n 40 \r\n";
    // The name is in Windows-1251 and must appear as Unicode. The record without a score line is
    // kept: it sorts before 3 and gets an empty score row, so the two columns stay level.
    QTest::newRow("cyrillic name, last score line missing")
        << true << QByteArray("\xc8\xe2\xe0\xed\r\n 3 \r\nlast\r\n") << "last\r\nИван\r\n"
        << "\r\n 3 \r\n";
}

// The window is never shown: the constructor alone must have loaded and sorted the table.
void TestForm2::load()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, names);
    QFETCH(QString, scores);

    QTemporaryDir dir;
    if (fileExists)
        writeAll(dir.filePath(QStringLiteral("score.dat")), bytes);
    Form2 form(dir.path());
    QCOMPARE(form.text1(), kHeader1 + names);
    QCOMPARE(form.text2(), kHeader2 + scores);
    QVERIFY(form.loadError().isEmpty());

    // The widgets show the same lines (the final CR LF opens an empty line).
    QCOMPARE(child<QPlainTextEdit>(form, "Text1")->toPlainText(), QString(kHeader1 + names).replace("\r\n", "\n"));
    QCOMPARE(child<QPlainTextEdit>(form, "Text2")->toPlainText(), QString(kHeader2 + scores).replace("\r\n", "\n"));
}

void TestForm2::readFailureShowsHeadersAndMessage()
{
    QTemporaryDir dir;
    // A directory in the file's place cannot be read as a file by any user, whereas removed
    // permissions would not stop root.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("score.dat")));
    auto *form = new Form2(dir.path());
    QStringList messages;
    QObject::connect(form, &Form2::messageRaised, [&](const QString &text) { messages << text; });
    QCOMPARE(form->text1(), kHeader1);
    QCOMPARE(form->text2(), kHeader2);
    QVERIFY(form->loadError().startsWith(QStringLiteral("Не удалось прочитать файл «")));

    form->show();
    // The load failed in the constructor, before anything could be connected, so the message must
    // come only with showing the window. QTRY_COMPARE runs the event loop in case it arrives after
    // show() returns.
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), form->loadError());
    delete form;
}

// Without a home directory there is no score file: the score.dat that
// happens to lie in the current folder is neither shown nor cleared.
void TestForm2::noHomeLeavesTheCurrentFolderAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.dat"));
    writeAll(path, "a\r\n 1 \r\n");
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is set back below before the
    // temporary folder is removed and later tests run.
    QVERIFY(QDir::setCurrent(dir.path()));
    {
        // Braces are needed: with parentheses, this line would declare a function instead of a
        // window. The null string stands for the absent home directory.
        Form2 form{QString()};
        QStringList messages;
        QObject::connect(&form, &Form2::messageRaised, [&](const QString &text) { messages << text; });
        QCOMPARE(form.text1(), kHeader1);
        QVERIFY2(form.loadError().contains(QString::fromUtf8(texts::NoHome)), qPrintable(form.loadError()));
        QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);
        // Since this window is never shown, the load error stays in loadError() and the single
        // message is the one from the click.
        QCOMPARE(messages.size(), 1);
        QVERIFY(
            messages.first().startsWith(QStringLiteral("Не удалось очистить файл «~/.local/share/dotrun/score.dat»")));
    }
    QVERIFY(QDir::setCurrent(before));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a\r\n 1 \r\n"));
}

void TestForm2::focusAndTabOrder()
{
    QTemporaryDir dir;
    Form2 form(dir.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.focusWidget(), child<QWidget>(form, "Command1"));

    QStringList order;
    QWidget *w = child<QWidget>(form, "Command1");
    // Walks one full round of the circular focus chain. The inner loop always moves on at least
    // once, then skips widgets that Tab does not stop at, such as the frame, leaving four stops.
    for (int k = 0; k < 4; ++k) {
        order << w->objectName();
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
    }
    QCOMPARE(order, (QStringList{"Command1", "Text1", "Text2", "Command2"}));
}

// text1() returns the loaded table, not the widget's content, so typing must leave it alone. The
// second window then proves that closing the first wrote nothing back.
void TestForm2::typingChangesOnlyTheView()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.dat"));
    writeAll(path, "a\r\n 1 \r\n");
    {
        Form2 form(dir.path());
        auto *text1 = child<QPlainTextEdit>(form, "Text1");
        text1->moveCursor(QTextCursor::End);
        QTest::keyClicks(text1, QStringLiteral("typed"));
        QVERIFY(text1->toPlainText().endsWith(QStringLiteral("typed")));
        QCOMPARE(form.text1(), kHeader1 + "a\r\n");
    }
    Form2 again(dir.path());
    QCOMPARE(again.text1(), kHeader1 + "a\r\n");
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("a\r\n 1 \r\n"));
}

void TestForm2::clear()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.dat"));
    writeAll(path, "a\r\n 1 \r\nb\r\n 2 \r\n");
    // Created on the heap because the window deletes itself when closed; one on the stack would be
    // destroyed twice. The QPointer turns null at that moment.
    QPointer<Form2> form = new Form2(dir.path());
    QStringList messages;
    QObject::connect(form.data(), &Form2::messageRaised, [&](const QString &text) { messages << text; });
    form->show();
    QCOMPARE(form->text1(), kHeader1 + "a\r\nb\r\n");

    QTest::mouseClick(child<QPushButton>(*form, "Command2"), Qt::LeftButton);
    QVERIFY(messages.isEmpty());
    // Clearing must empty the stored texts, the widgets and the file alike, while the headings
    // stay.
    QCOMPARE(form->text1(), kHeader1);
    QCOMPARE(form->text2(), kHeader2);
    QCOMPARE(child<QPlainTextEdit>(*form, "Text2")->toPlainText(), QString(kHeader2).replace("\r\n", "\n"));
    QCOMPARE(QFileInfo(path).size(), 0);

    form->close();
    flushDeletes();
    QVERIFY(form.isNull());
    Form2 reopened(dir.path());
    QCOMPARE(reopened.text1(), kHeader1);
    QCOMPARE(reopened.text2(), kHeader2);
}

void TestForm2::clearFailureKeepsTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.dat"));
    writeAll(path, "a\r\n 1 \r\n");
    // The window has to load before the file is swapped for a directory; otherwise there would be
    // no table to keep.
    Form2 form(dir.path());
    QStringList messages;
    QObject::connect(&form, &Form2::messageRaised, [&](const QString &text) { messages << text; });

    // Something that cannot be truncated now sits where the file was.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("score.dat")));
    QTest::mouseClick(child<QPushButton>(form, "Command2"), Qt::LeftButton);

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), QStringLiteral("Не удалось очистить файл «%1»: это каталог, а не файл.").arg(path));
    // The records are still on display after the failure, so the window does not pretend that they
    // were deleted.
    QCOMPARE(form.text1(), kHeader1 + "a\r\n");
    QCOMPARE(form.text2(), kHeader2 + " 1 \r\n");
}

void TestForm2::closeAndReload_data()
{
    QTest::addColumn<bool>("viaButton");
    QTest::newRow("Выход") << true;
    QTest::newRow("close box") << false;
}

// The game window's pattern: a QPointer, created when null, raised otherwise.
void TestForm2::closeAndReload()
{
    QFETCH(bool, viaButton);
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    QVERIFY(appendScore(d, "first", 5).ok);

    QPointer<Form2> form;
    auto showRating = [&] {
        if (!form) {
            form = new Form2(dir.path());
            form->show();
        }
        form->raise();
        form->activateWindow();
    };

    showRating();
    QCOMPARE(form->text1(), kHeader1 + "first\r\n");

    // Open: a new record is not shown until the window loads again.
    QVERIFY(appendScore(d, "second", 1).ok);
    Form2 *same = form;
    showRating();
    QCOMPARE(form.data(), same);
    QCOMPARE(form->text1(), kHeader1 + "first\r\n");

    if (viaButton)
        QTest::mouseClick(child<QPushButton>(*form, "Command1"), Qt::LeftButton);
    else
        QVERIFY(form->close());  // what the close box sends
    // Until the deletion has run, the QPointer is still set and showRating would raise the closed
    // window instead of creating a new one.
    flushDeletes();
    QVERIFY(form.isNull());

    showRating();
    QCOMPARE(form->text1(), kHeader1 + "second\r\nfirst\r\n");
    QCOMPARE(form->text2(), kHeader2 + " 1 \r\n 5 \r\n");
    delete form;
}

// Scores fall from 20000 for player 0 to 10001 for player 9999, so the sorted table is the file in
// reverse. The time is only logged, never checked.
void TestForm2::tenThousandRecords()
{
    QTemporaryDir dir;
    QByteArray bytes;
    // Descending scores make the exchange sort swap on most comparisons.
    for (int k = 0; k < 10000; ++k)
        bytes += "player " + QByteArray::number(k) + "\r\n " + QByteArray::number(20000 - k) + " \r\n";
    writeAll(dir.filePath(QStringLiteral("score.dat")), bytes);

    QElapsedTimer timer;
    timer.start();
    Form2 form(dir.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    qInfo("10000 records: window loaded and shown in %lld ms", static_cast<long long>(timer.elapsed()));

    QVERIFY(form.text1().startsWith(kHeader1 + "player 9999\r\nplayer 9998\r\n"));
    QVERIFY(form.text1().endsWith("player 0\r\n"));
    QVERIFY(form.text2().endsWith(" 20000 \r\n"));
}

// A 10 MB file of short records opens at once; the columns show all of it.
void TestForm2::tenMegabyteFile()
{
    QTemporaryDir dir;
    const QByteArray record("\xc8\xec\xff\r\n 123 \r\n");
    // A record takes 12 bytes: 3 for the name, 5 for the score with its blanks and two CR LF
    // pairs. That gives 10485760 / 12 = 873813 records.
    const int count = 10 * 1024 * 1024 / int(record.size());
    writeAll(dir.filePath(QStringLiteral("score.dat")), record.repeated(count));

    QElapsedTimer timer;
    timer.start();
    Form2 form(dir.path());
    // The window opens with a first part of the columns; the rest is filled
    // in behind it from the event loop, so the window never blocks on a
    // huge file. (How long the opening takes is the benchmark's business.)
    auto *column = form.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QVERIFY(column);
    // Only says that the first fill is well short of the table; its exact size is left open.
    QVERIFY(column->document()->blockCount() < count / 2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    qInfo("10 MB, %d records: window loaded and shown in %lld ms", count, static_cast<long long>(timer.elapsed()));

    // The stored text is complete although the widget is not yet: each name adds three letters and
    // CR LF, five characters.
    QCOMPARE(form.text1().size(), kHeader1.size() + qsizetype(count) * 5);
    QVERIFY(form.text2().endsWith(" 123 \r\n"));
    // The columns show every line: the rest comes as the user goes there.
    QTest::keyClick(column, Qt::Key_End, Qt::ControlModifier);
    // Two heading lines, one line per record and the empty line after the final CR LF make count +
    // 3. Block numbers start at 0, so the cursor ends up in block count + 2.
    QCOMPARE(column->document()->blockCount(), count + 3);
    QCOMPARE(column->textCursor().blockNumber(), count + 2);
    QCOMPARE(column->toPlainText(), QString(form.text1()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do here.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"

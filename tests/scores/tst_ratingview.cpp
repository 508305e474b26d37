// The rating window's columns on a file larger than their first fill: what
// the user sees while scrolling, paging, going to the end and typing is what
// a column holding the whole table shows, pixel for pixel.
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "Form2.h"

using namespace dotrun;

namespace {

QPlainTextEdit *column(Form2 &form, const char *name)
{
    return form.findChild<QPlainTextEdit *>(QLatin1String(name));
}

// Names of many lengths: short ones, ones that wrap, one with a lone LF.
QByteArray sampleFile(int records)
{
    QByteArray bytes;
    for (int k = 0; k < records; ++k) {
        QByteArray name = "p" + QByteArray::number(k);
        if (k % 97 == 0)
            name += " with a name far too wide for its column " + QByteArray(k % 5 * 9, 'w');
        if (k % 1001 == 0)
            name += "\nsecond";
        bytes += name + "\r\n " + QByteArray::number((k * 7919) % 3000) + " \r\n";
    }
    return bytes;
}

}  // namespace

class TestRatingView : public QObject {
    Q_OBJECT
private slots:
    void scrollingShowsTheWholeTable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("page down") << "page";
        QTest::newRow("arrow keys") << "arrows";
    }

    void scrollingShowsTheWholeTable()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        {
            QFile f(dir.filePath("score.dat"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sampleFile(20000));
        }
        Form2 lazy(dir.path()), whole(dir.path());
        lazy.show();
        whole.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lazy));
        QVERIFY(QTest::qWaitForWindowExposed(&whole));
        for (const char *name : {"Text1", "Text2"}) {
            QPlainTextEdit *w = column(whole, name);
            QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
            w->setTextCursor(QTextCursor(w->document()));
            w->verticalScrollBar()->setValue(0);
        }
        QCOMPARE(column(whole, "Text1")->document()->blockCount(), 20000 + 3 + 20);  // 20 names hold an LF
        QVERIFY(column(lazy, "Text1")->document()->blockCount() < 5000);

        for (const char *name : {"Text1", "Text2"}) {
            QPlainTextEdit *a = column(lazy, name), *b = column(whole, name);
            for (int step = 0; step < 400; ++step) {
                for (QPlainTextEdit *w : {a, b}) {
                    if (how == "page")
                        QTest::keyClick(w, Qt::Key_PageDown);
                    else
                        for (int k = 0; k < 20; ++k)
                            QTest::keyClick(w, Qt::Key_Down);
                }
                QCoreApplication::processEvents();
                if (step % 25 == 0 || step == 399) {
                    QCOMPARE(a->textCursor().blockNumber(), b->textCursor().blockNumber());
                    QVERIFY2(a->grab().toImage() == b->grab().toImage(),
                             qPrintable(QString("%1, step %2").arg(name).arg(step)));
                    QVERIFY(b->toPlainText().startsWith(a->toPlainText()));
                }
            }
            // Typing changes the view only; the end is the table's end.
            QTest::keyClicks(a, "typed");
            QTest::keyClicks(b, "typed");
            QTest::keyClick(a, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(b, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(a->toPlainText(), b->toPlainText());
            QVERIFY(a->grab().toImage() == b->grab().toImage());
        }
        QCOMPARE(lazy.text1(), whole.text1());
        QVERIFY(!lazy.text1().contains("typed"));
    }
};

QTEST_MAIN(TestRatingView)
#include "tst_ratingview.moc"

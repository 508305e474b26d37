// A jump shows only its result: from the end of a recording, ← (5 s back,
// played from a snapshot or the start) and Home paint the game window, its
// board, labels and buttons, with nothing but the moment jumped to, and the
// board shows at most one frame for it. Runs in a real X session
// (jump_frames.sh), where the board's frames go to the window directly.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "BoardView.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Playback.h"
#include "StateDump.h"
#include "Texts.h"
#include "Windows.h"

using namespace dotrun;
using test::gameWindow;
using test::sourceFile;

namespace {

// The playback's note at the end (the game's result first) shows.
bool endNoteShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<MessageDialog *>(w); box && box->isVisible())
            if (box->label()->text().startsWith(QStringLiteral("Просмотр записи")))
                return true;
    return false;
}

void press(QWidget *to, int key)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// What the window shows: the labels, the start button, and the state the
// board draws.
QString shown(Form1 *form)
{
    return form->Lscore->text() + u'|' + form->Llife->text() + u'|' + form->Llevel->text() + u'|' +
           form->Command1->text() + u'|' + stateDump(form->state(), 0).mid(1, 20).join(u'|');
}

// Every picture the game window paints and every frame its board shows.
class Pictures : public QObject {
public:
    explicit Pictures(Form1 *form) : form_(form)
    {
        QCoreApplication::instance()->installEventFilter(this);
        // A frame reaches the window only while the window takes updates.
        connect(form->Picture1, &BoardView::frameShown, this, [this] {
            if (!form_->Picture1->updatesEnabled())
                return;
            ++frames;
            seen << shown(form_);
        });
    }
    ~Pictures() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->window() == form_)
                seen << shown(form_);
        return false;
    }
    int frames = 0;
    QStringList seen;

private:
    Form1 *form_;
};

}  // namespace

class TestJumpFrames : public QObject {
    Q_OBJECT
private slots:
    void jumpShowsOnlyItsResult_data();
    void jumpShowsOnlyItsResult();
};

void TestJumpFrames::jumpShowsOnlyItsResult_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("← from the end") << int(Qt::Key_Left);
    QTest::newRow("Home from the end") << int(Qt::Key_Home);
}

void TestJumpFrames::jumpShowsOnlyItsResult()
{
    QFETCH(int, key);
    QTemporaryDir dir;
    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    QString message;
    QVERIFY2(playback.open(sourceFile("tests/record/capture.rec"), &message), qPrintable(message));
    std::unique_ptr<Pictures> pictures;
    QString before, after;
    int stage = 0;
    QTimer viewer;
    connect(&viewer, &QTimer::timeout, this, [&] {
        Form1 *form = gameWindow();
        if (!form)
            return;
        if (stage == 0) {
            press(form, Qt::Key_End);
            stage = 1;
        } else if (stage == 1 && endNoteShown()) {
            // The end shows: from here on every picture is counted.
            QTest::qWait(100);
            before = form->windowTitle();
            pictures = std::make_unique<Pictures>(form);
            press(form, key);
            stage = 2;
        } else if (stage == 2 && form->windowTitle() != before) {
            QTest::qWait(300);
            after = shown(form);
            stage = 3;
            press(form, Qt::Key_F5);
        }
    });
    viewer.start(20);
    QTimer::singleShot(20000, &playback, &Playback::end);
    playback.play();
    QCOMPARE(stage, 3);
    QVERIFY(!pictures->seen.isEmpty());
    for (const QString &s : pictures->seen)
        QCOMPARE(s, after);
    QVERIFY2(pictures->frames <= 1, qPrintable(QString::number(pictures->frames)));
}

QTEST_MAIN(TestJumpFrames)
#include "tst_jump_frames.moc"

// T takes a playback over: the game goes on live from the moment shown,
// the viewer's arrows steer it, its Start/Stop button stops and starts it,
// and F5 ends it. The new recording beside the old one holds the old one's
// lines up to that moment and the live events after; dotrun-replay plays
// it to its end state (which it checks) without a fault.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "Dialogs.h"
#include "Form1.h"
#include "Playback.h"
#include "Windows.h"

using namespace dotrun;
using test::gameWindow;
using test::sourceFile;

namespace {

// The live game's box, when it is open.
MessageDialog *gameBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<MessageDialog *>(w);
            box && box->isVisible() && box->label()->text().contains(QStringLiteral("Осталось")))
            return box;
    return nullptr;
}

void press(QWidget *to, int key)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

}  // namespace

class TestTakeOver : public QObject {
    Q_OBJECT
private slots:
    void takenOverGamePlaysBack();
};

void TestTakeOver::takenOverGamePlaysBack()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("game.rec"));
    QVERIFY(QFile::copy(sourceFile("tests/record/capture.rec"), recording));
    Playback playback({sourceFile("assets/map.dat"), dir.path(), false});
    QString message;
    QVERIFY2(playback.open(recording, &message), qPrintable(message));
    // Paused after the first lost life's box has closed, T; then a few
    // arrows some ticks apart, Start/Stop twice (0: a click, once the box
    // of a life lost meanwhile is closed), and F5.
    const QList<int> keys{Qt::Key_Right, Qt::Key_Up, 0, 0, Qt::Key_Left, Qt::Key_Down, Qt::Key_F5};
    int stage = 0, at = 0, sent = 0;
    QString liveTitle;
    QTimer viewer;
    int n = 0;
    connect(&viewer, &QTimer::timeout, this, [&] {
        ++n;
        Form1 *form = gameWindow();
        if (!form)
            return;
        // Between the first lost life's box (closed at 0:02) and the second (0:04).
        if (stage == 0 && form->windowTitle().contains(QRegularExpression(QStringLiteral(", 0:03 /")))) {
            press(form, Qt::Key_Space);
            stage = 1;
        } else if (stage == 1 && form->windowTitle().contains(QStringLiteral("пауза"))) {
            press(form, Qt::Key_T);
            stage = 2;
        } else if (stage == 2 && form->windowTitle().contains(QStringLiteral("игра с момента записи"))) {
            liveTitle = form->windowTitle();
            stage = 3;
            at = n;
        } else if (stage == 3 && n >= at + 12) {
            at = n;
            if (keys[sent] != 0) {
                press(form, keys[sent]);
            } else if (MessageDialog *box = gameBox()) {
                box->accept();
                return;
            } else {
                QTest::mouseClick(form->button(WindowCommand::StartStop), Qt::LeftButton);
            }
            ++sent;
            stage = sent == keys.size() ? 4 : 3;
        }
    });
    viewer.start(20);
    QTimer::singleShot(20000, &playback, &Playback::end);
    playback.play();
    QCOMPARE(stage, 4);
    QVERIFY2(liveTitle.contains(QStringLiteral("не сохраняется")), qPrintable(liveTitle));

    const QString taken = playback.takeOverFile();
    QCOMPARE(QFileInfo(taken).dir().absolutePath(), QFileInfo(recording).dir().absolutePath());
    QVERIFY2(QFileInfo(taken).fileName().startsWith(QStringLiteral("game-from-0-0")), qPrintable(taken));
    QFile file(taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QFile old(recording);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray original = old.readAll();
    // The recording's lines up to the moment, then the live arrows, the
    // last state and the end.
    qsizetype same = 0;
    while (same < std::min(bytes.size(), original.size()) && bytes[same] == original[same])
        ++same;
    same = bytes.lastIndexOf('\n', same - 1) + 1;
    QVERIFY(same > original.indexOf("close\n"));
    const qsizetype live = bytes.indexOf("board Right\n", same);
    QVERIFY(live >= same);
    for (const char *line : {"board Up\n", "board Left\n", "board Down\n", "# state (end):\n"})
        QVERIFY2(bytes.indexOf(line, live) > live, line);
    const qsizetype click = bytes.indexOf("click Command1\n", live);
    QVERIFY(click > live && bytes.indexOf("click Command1\n", click + 1) > click);
    QVERIFY(bytes.indexOf("board Left\n", live) > bytes.lastIndexOf("click Command1\n"));
    QVERIFY(bytes.endsWith("board F5\n# end\n"));

    const test::ReplayRun replay = test::replayScript(bytes);
    QVERIFY(replay.finished);
    QVERIFY2(replay.exitCode == 0, replay.err.constData());
    QVERIFY(replay.out.endsWith("exit\n"));
}

QTEST_MAIN(TestTakeOver)
#include "tst_take_over.moc"

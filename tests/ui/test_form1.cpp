// The game window on the offscreen platform, driven by a virtual clock:
// start-up, commands, keys, focus, timers, the rating window and message boxes.
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "BoardView.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Form2.h"
#include "Texts.h"
#include "VirtualPlatform.h"

using namespace dotrun;

namespace {

// An open floor of 21 x 17 cells, so that nothing but what a test places moves.
QByteArray openFloor()
{
    // Each row is 21 times "0|" and then CR LF, so even the last cell of a row has its separator:
    // 44 bytes a row, 748 in all.
    QByteArray text;
    for (int row = 0; row < 17; ++row) {
        for (int col = 0; col < 21; ++col)
            text += "0|";
        text += "\r\n";
    }
    return text;
}

// The members are destroyed in reverse order, so the form goes first, while the platform it was
// built with and the temporary directory still exist. Keep form declared last.
struct Fixture {
    QTemporaryDir dir;
    VirtualPlatform platform;
    std::unique_ptr<Form1> form;

    // The map file, the directory, the name and the random value are all in place before Form1 is
    // built. A test changes the start conditions through the two arguments, since the form already
    // exists when the constructor returns.
    explicit Fixture(const QString &name = QStringLiteral("Ann"), const QByteArray &map = openFloor())
    {
        QFile f(dir.filePath(QStringLiteral("map.dat")));
        f.open(QIODevice::WriteOnly);
        f.write(map);
        // Closing flushes the text to disk, so that whoever opens map.dat next reads all of it.
        f.close();
        platform.directory = dir.path();
        platform.name = name;
        platform.fallbackRandom = 0.25f;
        form = std::make_unique<Form1>(platform);
    }

    // Returns false with the window still hidden if startUp() refuses, so tests wrap the call in
    // QVERIFY. Afterwards the board has the focus and the game is still paused.
    bool startAndShow()
    {
        if (!form->startUp())
            return false;
        form->showCentered();
        // Qt reports a focus widget only for the active window, so the window is made active
        // before the board asks for the focus.
        QApplication::setActiveWindow(form.get());
        form->Picture1->setFocus();
        return true;
    }

    bool enabled(TimerId id) const { return form->state().timers.enabled(id); }
    QString caption() const { return form->Command1->text(); }
};

// Sends a lone key-down, with no key-up after it, straight to the target. The test picks the
// receiver, whatever widget has the focus, and the event has been handled when the call returns.
void pressKey(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}

// The caption tells what the button does next: Start stands on it while the game is paused, Stop
// once it has been set going. Stop also remains after a game over.
const QString Start = QString::fromUtf8(texts::CaptionStart);
const QString Stop = QString::fromUtf8(texts::CaptionStop);

}  // namespace

// QtTest runs the private slots by themselves, and a slot ending in _data supplies the rows for
// the one of the same name. The tests share no state: those that need the game window build a
// Fixture of their own, so they may run singly or in any order.
class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsPausedNewGame();
    void startUpEndsOnEmptyName_data();
    void startUpEndsOnEmptyName();
    void startUpEndsOnBrokenLevel();
    void layoutMatchesDesign();
    void f2PausesAndResumes_data();
    void f2PausesAndResumes();
    void startStopAfterGameOverOnlyFocuses();
    void newGameStopsRunningGame();
    void newGameInPowerModeLeavesTimer3();
    void keysIgnoreModifiersAndCountRepeats_data();
    void keysIgnoreModifiersAndCountRepeats();
    void functionKeysKnownByTheirPlace_data();
    void functionKeysKnownByTheirPlace();
    void keysOnlyOnTheBoard();
    void buttonsHaveFlatFaceAndFocusMark();
    void dialogsReadRussianAndSitWell();
    void clickOnNewGameKeepsFocusOnButton();
    void ratingOpensBesideRunningGame();
    void tickWaitsWhileMessageOpen();
    void closingStopsTimers();
    void exitEndsProgram();
};

void TestForm1::startUpShowsPausedNewGame()
{
    Fixture fx(QStringLiteral("  Ив ан "));
    QVERIFY(fx.startAndShow());
    // The blanks before, inside and after the name are kept: it reaches the state exactly as the
    // platform gave it.
    QCOMPARE(QString::fromStdString(fx.form->state().playerName), QStringLiteral("  Ив ан "));
    QCOMPARE(fx.caption(), Start);
    QCOMPARE(fx.form->Llevel->text(), QStringLiteral("1"));
    QCOMPARE(fx.form->Lscore->text(), QStringLiteral("0"));
    QCOMPARE(fx.form->Llife->text(), QStringLiteral("3"));
    QVERIFY(!fx.enabled(TimerId::Timer1) && !fx.enabled(TimerId::Timer2) && !fx.enabled(TimerId::Timer3));
    // The interval is already set for a new game although the timer is still off.
    QCOMPARE(fx.form->state().timers.interval(TimerId::Timer1), 100);
    QCOMPARE(fx.form->drawCount(), 1L);
    QCOMPARE(fx.form->state().animFrame, i16(1));
    QVERIFY(fx.form->isVisible());
    QCOMPARE(QApplication::focusWidget(), fx.form->Picture1);
    QVERIFY(fx.platform.messages.isEmpty());
}

void TestForm1::startUpEndsOnEmptyName_data()
{
    QTest::addColumn<QString>("answer");
    // A default QString is both null and empty, so one row can stand for both answers.
    QTest::newRow("cancel or empty") << QString();
}

// An empty name ends start-up quietly: no window, no drawing and no message box. A broken level,
// by contrast, must say what is wrong.
void TestForm1::startUpEndsOnEmptyName()
{
    QFETCH(QString, answer);
    Fixture fx(answer);
    QVERIFY(!fx.form->startUp());
    QVERIFY(!fx.form->isVisible());
    QCOMPARE(fx.form->drawCount(), 0L);
    QVERIFY(fx.platform.messages.isEmpty());
}

void TestForm1::startUpEndsOnBrokenLevel()
{
    // The first line holds two numbers, the second nothing but separators. The message has to name
    // the second line, counted from 1.
    Fixture fx(QStringLiteral("Ann"), QByteArray("1|2|\r\n||\r\n"));
    QVERIFY(!fx.form->startUp());
    QCOMPARE(fx.platform.messages.size(), 1);
    QVERIFY2(fx.platform.messages.first().contains(QStringLiteral("строка 2")),
             qPrintable(fx.platform.messages.first()));
}

void TestForm1::layoutMatchesDesign()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    Form1 &w = *fx.form;
    QCOMPARE(w.windowTitle(), QStringLiteral("Dotrun"));
    QCOMPARE(w.size(), QSize(551, 354));
    QCOMPARE(w.palette().color(QPalette::Window), QColor(64, 0, 64));
    QCOMPARE(w.Picture1->geometry(), QRect(8, 8, 422, 342));
    // The frame takes two pixels on every side: 422 - 4 = 418 and 342 - 4 = 338.
    QCOMPARE(w.Picture1->contentsRect(), QRect(2, 2, 418, 338));
    QCOMPARE(w.Frame1->geometry(), QRect(440, 8, 105, 129));
    // geometry() counts from the parent widget, so these rectangles are not in window coordinates.
    // They start at 0 and take the full 105 pixels of Frame1's width.
    const struct {
        QLabel *label;
        QRect rect;
        const char *text;
    } labels[] = {{w.Label2, {0, 8, 105, 17}, "Жизни"},    {w.Llife, {0, 29, 105, 17}, "3"},
                  {w.Label3, {0, 48, 105, 17}, "Уровень"}, {w.Llevel, {0, 67, 105, 17}, "1"},
                  {w.Label1, {0, 88, 105, 17}, "Очки"},    {w.Lscore, {0, 107, 105, 17}, "0"}};
    for (const auto &l : labels) {
        QCOMPARE(l.label->geometry(), l.rect);
        QCOMPARE(l.label->text(), QString::fromUtf8(l.text));
        QCOMPARE(l.label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        // Only the horizontal bit is tested; the vertical alignment is left open.
        QVERIFY(l.label->alignment() & Qt::AlignHCenter);
    }
    QVERIFY(w.Llife->font().bold());
    QCOMPARE(w.Llife->font().pointSize(), 12);
    // Listed from top to bottom as they stand in the window. The Tab order checked further down is
    // a different one: Command4 is second here but last there.
    const struct {
        QPushButton *button;
        QRect rect;
        const char *text;
    } buttons[] = {{w.Command1, {456, 144, 73, 25}, "Старт (F2)"},
                   {w.Command4, {456, 176, 73, 25}, "Заново (F3)"},
                   {w.Command2, {456, 208, 73, 25}, "Рейтинг (F4)"},
                   {w.Command3, {456, 320, 73, 25}, "Выход (F5)"}};
    for (const auto &b : buttons) {
        QCOMPARE(b.button->geometry(), b.rect);
        QCOMPARE(b.button->text(), QString::fromUtf8(b.text));
        QCOMPARE(b.button->palette().color(QPalette::Button), QColor(192, 192, 255));
    }
    // Focus order: the board, then Start, Rating, Exit, New game.
    const auto nextTabStop = [](QWidget *from) {
        // The focus chain is a ring that also holds widgets Tab does not stop at, such as labels,
        // so those are skipped. The test against the starting widget ends the walk when there is
        // no other stop.
        QWidget *next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    // The casts give both sides of QCOMPARE the same pointer type, QWidget *.
    QCOMPARE(nextTabStop(w.Picture1), static_cast<QWidget *>(w.Command1));
    QCOMPARE(nextTabStop(w.Command1), static_cast<QWidget *>(w.Command2));
    QCOMPARE(nextTabStop(w.Command2), static_cast<QWidget *>(w.Command3));
    QCOMPARE(nextTabStop(w.Command3), static_cast<QWidget *>(w.Command4));
    // The last stop leads back to the board, which closes the ring.
    QCOMPARE(nextTabStop(w.Command4), static_cast<QWidget *>(w.Picture1));
    QVERIFY(!w.windowIcon().isNull());
    // The icon decoded from its compiled-in copy is the one in the files.
    for (const int size : {16, 32}) {
        // DOTRUN_SOURCE_DIR has to name the source tree in the environment of the test run, as the
        // icon files are read from there.
        const QImage file(qEnvironmentVariable("DOTRUN_SOURCE_DIR") +
                          QStringLiteral("/assets/icon/dotrun%1.xpm").arg(size));
        // QImage counts two pictures of different formats as unequal even when they look the same,
        // so the file's picture is first brought to the pixmap's format.
        QCOMPARE(w.windowIcon().pixmap(size).toImage(), file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QVERIFY(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

void TestForm1::f2PausesAndResumes_data()
{
    QTest::addColumn<bool>("powerMode");
    QTest::newRow("normal play") << false;
    QTest::newRow("power mode") << true;
}

void TestForm1::f2PausesAndResumes()
{
    QFETCH(bool, powerMode);
    Fixture fx;
    QVERIFY(fx.startAndShow());
    // Power mode is set by hand while the game is paused, so that the first F2 has to choose its
    // timers by it.
    fx.form->state().powerMode = powerMode ? 1 : 0;

    pressKey(fx.form->Picture1, Qt::Key_F2);
    QCOMPARE(fx.caption(), Stop);
    QVERIFY(fx.enabled(TimerId::Timer1));
    // Timer1 runs in both modes. Beside it runs exactly one of the other two: Timer2 in normal
    // play, Timer3 in power mode.
    QCOMPARE(fx.enabled(TimerId::Timer2), !powerMode);
    QCOMPARE(fx.enabled(TimerId::Timer3), powerMode);

    pressKey(fx.form->Picture1, Qt::Key_F2);
    QCOMPARE(fx.caption(), Start);
    QVERIFY(!fx.enabled(TimerId::Timer1) && !fx.enabled(TimerId::Timer2) && !fx.enabled(TimerId::Timer3));
    // A pause stops the timers but keeps the mode, so the next start can still tell which of
    // Timer2 and Timer3 to turn on.
    QCOMPARE(fx.form->state().powerMode, i16(powerMode ? 1 : 0));
    QCOMPARE(QApplication::focusWidget(), fx.form->Picture1);
}

void TestForm1::startStopAfterGameOverOnlyFocuses()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Picture1, Qt::Key_F2);
    // A game over made by hand: no lives left and the running timers off, while the caption still
    // says Stop. Timer3 was never on, as this is normal play.
    fx.form->state().lives = 0;
    fx.form->state().timers.disable(TimerId::Timer1);
    fx.form->state().timers.disable(TimerId::Timer2);
    // The focus is moved off the board first, so that finding it there at the end shows the click
    // brought it back.
    fx.form->Command2->setFocus();
    QTest::mouseClick(fx.form->Command1, Qt::LeftButton);
    QCOMPARE(fx.caption(), Stop);
    QVERIFY(!fx.enabled(TimerId::Timer1) && !fx.enabled(TimerId::Timer2));
    QCOMPARE(QApplication::focusWidget(), fx.form->Picture1);
}

void TestForm1::newGameStopsRunningGame()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Picture1, Qt::Key_F2);
    // Score, level and interval are moved away from their starting values, so that the checks
    // below see them being put back.
    fx.form->state().score = 17;
    fx.form->state().level = 5;
    fx.form->state().timers.setInterval(TimerId::Timer1, 92);
    pressKey(fx.form->Picture1, Qt::Key_F3);
    QCOMPARE(fx.caption(), Start);
    QVERIFY(!fx.enabled(TimerId::Timer1) && !fx.enabled(TimerId::Timer2));
    QCOMPARE(fx.form->state().timers.interval(TimerId::Timer1), 100);
    QCOMPARE(fx.form->Lscore->text(), QStringLiteral("0"));
    QCOMPARE(fx.form->Llevel->text(), QStringLiteral("1"));
    QCOMPARE(fx.form->state().lives, i16(3));
}

void TestForm1::newGameInPowerModeLeavesTimer3()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    fx.form->state().powerMode = 1;
    pressKey(fx.form->Picture1, Qt::Key_F2);
    QVERIFY(fx.enabled(TimerId::Timer3));
    pressKey(fx.form->Picture1, Qt::Key_F3);
    // A new game clears the mode at once but does not touch Timer3, so for a while the timer runs
    // although powerMode is 0.
    QVERIFY(fx.enabled(TimerId::Timer3));
    QCOMPARE(fx.form->state().powerMode, i16(0));
    // When it fires, power mode ends and pellets may come on the waiting board.
    fx.platform.advance(9500);
    QVERIFY(!fx.enabled(TimerId::Timer3));
    // Timer3's end turns Timer2 on even though the game is paused. Timer1 stays off, so play
    // itself does not begin.
    QVERIFY(fx.enabled(TimerId::Timer2));
    QVERIFY(!fx.enabled(TimerId::Timer1));
}

void TestForm1::keysIgnoreModifiersAndCountRepeats_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The direction codes are 3 left, 4 right, 5 down and 6 up; 0 means that no arrow has been
    // pressed yet.
    QTest::addColumn<int>("wanted");
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << 3;
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 6;
    QTest::newRow("shift+right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 4;
    QTest::newRow("ctrl+down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 5;
    QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier) << 3;
    QTest::newRow("other key") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
}

void TestForm1::keysIgnoreModifiersAndCountRepeats()
{
    // Key and modifiers travel as plain int, which a QtTest column takes without a metatype being
    // declared, and the modifiers are cast back where they are used.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, wanted);
    Fixture fx;
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Picture1, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(int(fx.form->state().wantedDir), wanted);

    // Held F2 with Shift: every auto-repeated key-down toggles.
    pressKey(fx.form->Picture1, Qt::Key_F2, Qt::ShiftModifier);
    pressKey(fx.form->Picture1, Qt::Key_F2, Qt::ShiftModifier, true);
    pressKey(fx.form->Picture1, Qt::Key_F2, Qt::ShiftModifier, true);
    // Three key-downs from the paused state give Stop, Start, Stop.
    QCOMPARE(fx.caption(), Stop);
    // Arrows are recorded while running and while paused alike.
    pressKey(fx.form->Picture1, Qt::Key_Up, Qt::NoModifier, true);
    QCOMPARE(int(fx.form->state().wantedDir), 6);
}

void TestForm1::functionKeysKnownByTheirPlace_data()
{
    // Each row is a sequence of key events on the board for one press of the
    // physical F2 key (X key code 68): "d" a key-down, "u" a key-up.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<quint32>("symbol");
    const quint32 switchVt2 = 0x1008FE02, f2 = 0xFFBF;
    // The Qt key is 0 here, so only the native key code 68 can tell which key it was.
    QTest::newRow("ctrl+alt+F2 as a console-switch symbol") << "du" << 0 << switchVt2;
    QTest::newRow("key-down kept by the server, key-up only") << "u" << int(Qt::Key_F2) << f2;
    // If the key-down and the key-up both acted, the second would undo the first and the caption
    // would be Start again.
    QTest::newRow("plain F2, down and up: acts once") << "du" << int(Qt::Key_F2) << f2;
}

void TestForm1::functionKeysKnownByTheirPlace()
{
    QFETCH(QString, events);
    QFETCH(int, qtKey);
    QFETCH(quint32, symbol);
    Fixture fx;
    QVERIFY(fx.startAndShow());
    for (QChar e : events) {
        // This longer constructor carries the native values: key code 68, then the symbol, then no
        // native modifiers. Ctrl and Alt are held in every row, the plain one included.
        QKeyEvent event(e == QLatin1Char('d') ? QEvent::KeyPress : QEvent::KeyRelease, qtKey,
                        Qt::ControlModifier | Qt::AltModifier, 68, symbol, 0);
        QApplication::sendEvent(fx.form->Picture1, &event);
    }
    // The game starts out paused, so Stop means an odd number of toggles: here, one for the whole
    // sequence.
    QCOMPARE(fx.caption(), Stop);
}

// Qt passes a key event that a widget does not accept on to its parents, so neither the button nor
// the window around it may act on these keys.
void TestForm1::keysOnlyOnTheBoard()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Command2, Qt::Key_F2);
    pressKey(fx.form->Command2, Qt::Key_Left);
    QCOMPARE(fx.caption(), Start);
    QCOMPARE(int(fx.form->state().wantedDir), 0);
}

void TestForm1::clickOnNewGameKeepsFocusOnButton()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    QTest::mouseClick(fx.form->Command4, Qt::LeftButton);
    // Unlike Start, which hands the focus to the board, New game leaves it on the button. The
    // player has to go back to the board before the keys work.
    QCOMPARE(QApplication::focusWidget(), fx.form->Command4);
    // Function keys and arrows do nothing there, and arrows do not move the focus either.
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_F2})
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // Qt's own buttons move the focus to a neighbour on the arrow keys, so the game's buttons have
    // to hold that back.
    QCOMPARE(QApplication::focusWidget(), fx.form->Command4);
    QCOMPARE(int(fx.form->state().wantedDir), 0);
    QCOMPARE(fx.caption(), Start);
    QTest::mouseClick(fx.form->Command1, Qt::LeftButton);
    QCOMPARE(fx.caption(), Stop);
    QCOMPARE(QApplication::focusWidget(), fx.form->Picture1);
}

void TestForm1::buttonsHaveFlatFaceAndFocusMark()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    // Face, light top-left edge, dark bottom-right edge; the focus mark lies
    // three pixels inside the edge.
    auto at = [](QWidget *w, int x, int y) { return w->grab().toImage().pixelColor(x, y); };
    // The board has the focus at this point, so no button shows the mark and (3, 3) is still plain
    // face. (72, 24) is the last pixel of a button 73 by 25.
    for (QPushButton *button : {fx.form->Command1, fx.form->Command4, fx.form->Command2, fx.form->Command3}) {
        QCOMPARE(at(button, 3, 3), QColor(192, 192, 255));
        QCOMPARE(at(button, 0, 0), QColor(Qt::white));
        QCOMPARE(at(button, 72, 24), QColor(Qt::black));
        QCOMPARE(at(button, 4, 4), QColor(192, 192, 255));
    }
    QTest::mouseClick(fx.form->Command4, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), fx.form->Command4);
    // With the focus on the button, (3, 3) turns from face to black. The mark is sampled at x = 3
    // and x = 5; the pixel between them is not checked.
    QCOMPARE(at(fx.form->Command4, 3, 3), QColor(Qt::black));
    QCOMPARE(at(fx.form->Command4, 5, 3), QColor(Qt::black));
    QCOMPARE(at(fx.form->Command1, 4, 4), QColor(192, 192, 255));

    // The rating window's buttons: the same look in orange.
    fx.form->showRating();
    // Looked up by object name inside the rating window: this Command2 is not the game window's
    // button of the same name.
    auto *clear = fx.form->ratingWindow()->findChild<QPushButton *>(QStringLiteral("Command2"));
    QVERIFY(clear);
    QCOMPARE(at(clear, 3, 3), QColor(255, 128, 0));
    QCOMPARE(at(clear, 0, 0), QColor(Qt::white));
    // This button is wider than those of the game window, so its dark edge is looked for at x = 88
    // instead of 72.
    QCOMPARE(at(clear, 88, 24), QColor(Qt::black));
}

void TestForm1::dialogsReadRussianAndSitWell()
{
    // The prompt has no parent, so it is measured against the screen, and the unique_ptr deletes
    // it.
    const std::unique_ptr<QInputDialog> prompt = makeNamePrompt(nullptr);
    QStringList captions;
    for (QPushButton *button : prompt->findChildren<QPushButton *>()) {
        captions << button->text();
        QVERIFY(button->icon().isNull());
    }
    // The order in which child widgets are found need not be the order on screen, so the captions
    // are sorted before they are compared.
    captions.sort();
    QCOMPARE(captions, (QStringList{QStringLiteral("ОК"), QStringLiteral("Отмена")}));
    QCOMPARE(prompt->windowTitle(), QStringLiteral("Dotrun"));
    QCOMPARE(prompt->labelText(), QString::fromUtf8(texts::NamePrompt));
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    // manhattanLength() adds up both axes. Two pixels are allowed because halving an odd size can
    // lose one on each.
    QVERIFY2((prompt->frameGeometry().center() - middle).manhattanLength() <= 2, "the prompt is not centred");

    // A short text still leaves room for the title; every text is centred,
    // and a long one wraps.
    MessageDialog gameOver(QString::fromUtf8(texts::GameOver), nullptr);
    // These dialogs are neither shown nor executed, so their size must already be settled when the
    // constructor returns.
    QVERIFY(gameOver.width() >= MessageDialog::MinimumWidth);
    QVERIFY(gameOver.label()->alignment() & Qt::AlignHCenter);
    QCOMPARE(gameOver.okButton()->text(), QStringLiteral("ОК"));
    QVERIFY(gameOver.okButton()->icon().isNull());
    MessageDialog longText(QString(300, QLatin1Char('x')), nullptr);
    QVERIFY(longText.label()->wordWrap());
    // The 64 pixels are what the dialog may take beyond its widest text.
    QVERIFY(longText.width() <= MessageDialog::MaximumTextWidth + 64);
}

void TestForm1::ratingOpensBesideRunningGame()
{
    Fixture fx;
    QFile scores(fx.dir.filePath(QStringLiteral("score.dat")));
    scores.open(QIODevice::WriteOnly);
    // A record is two lines, the name and then the score, here with blanks around the number.
    scores.write("Bob\r\n 7 \r\n");
    scores.close();
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Picture1, Qt::Key_F2);
    pressKey(fx.form->Picture1, Qt::Key_F4);
    Form2 *rating = fx.form->ratingWindow();
    QVERIFY(rating);
    QVERIFY(rating->isVisible());
    QVERIFY(rating->text1().contains(QStringLiteral("Bob")));
    // Opening the rating does not pause the game: the timer runs on and the caption stays Stop.
    QVERIFY(fx.enabled(TimerId::Timer1));
    QCOMPARE(fx.caption(), Stop);

    // Open already: brought to the front, not rebuilt.
    scores.open(QIODevice::Append);
    scores.write("Eve\r\n 9 \r\n");
    scores.close();
    QTest::mouseClick(fx.form->Command2, Qt::LeftButton);
    // The same window object, still without Eve, shows that a second call does not read the file
    // again.
    QCOMPARE(fx.form->ratingWindow(), rating);
    QVERIFY(!rating->text1().contains(QStringLiteral("Eve")));

    // Closed: the next Rating loads the file anew.
    rating->close();
    // Closing only schedules the window's deletion. No event loop runs here to carry it out, so it
    // is forced; after that the form must no longer hand out the old pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx.form->ratingWindow());
    QTest::mouseClick(fx.form->Command2, Qt::LeftButton);
    QVERIFY(fx.form->ratingWindow());
    QVERIFY(fx.form->ratingWindow()->text1().contains(QStringLiteral("Eve")));
}

void TestForm1::tickWaitsWhileMessageOpen()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    // A reference, so the changes below go into the running form's own state. Coordinates and
    // board cells are set together, because both describe where a figure stands.
    GameState &s = fx.form->state();
    // Ghost 0 right above the player: the first tick catches the player.
    s.ghostX[0] = 5;
    s.ghostY[0] = 1;
    s.board(5, 1) = CellGhostRed;
    s.playerX = 5;
    s.playerY = 2;
    s.board(5, 2) = CellPlayerRight;
    // The box stays open until closeMessage().
    fx.platform.holdBoxes = true;
    pressKey(fx.form->Picture1, Qt::Key_F2);
    const long drawsBefore = fx.form->drawCount();
    fx.platform.advance(100);
    QCOMPARE(fx.platform.messages, QStringList{QStringLiteral("Осталось 2 жизнь(и).")});
    QCOMPARE(fx.form->drawCount() - drawsBefore, 1L);  // the grave
    // A second of play time with the box open: the ten ticks due wait.
    const long firedBefore = fx.form->state().timers.fired[0];
    // At 100 ms a tick, 1000 ms make ten firings. The timer goes on counting them, but none of
    // them draws.
    fx.platform.advance(1000);
    QCOMPARE(fx.form->state().timers.fired[0] - firedBefore, 10L);
    QCOMPARE(fx.form->drawCount() - drawsBefore, 1L);
    // The message already speaks of two lives, but the label still says 3: the tick stands still
    // at the box and has not yet got to the label.
    QCOMPARE(fx.form->Llife->text(), QStringLiteral("3"));
    fx.platform.holdBoxes = false;
    // The rest of the interrupted tick runs inside this call, so its two draws can be counted at
    // once: 1 + 2 = 3.
    fx.platform.closeMessage();
    // The tick went on: the reset's draw, the player phase's draw.
    QCOMPARE(fx.form->drawCount() - drawsBefore, 3L);
    // No burst afterwards: the next tick comes at its own time.
    fx.platform.advance(99);
    QCOMPARE(fx.form->drawCount() - drawsBefore, 3L);
    // The clock stood at 1100 ms when the box closed. At 1199 nothing has happened; at 1200 the
    // next regular tick makes the fourth draw.
    fx.platform.advance(1);
    QCOMPARE(fx.form->drawCount() - drawsBefore, 4L);
}

void TestForm1::closingStopsTimers()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Picture1, Qt::Key_F2);
    fx.form->close();
    QVERIFY(!fx.enabled(TimerId::Timer1) && !fx.enabled(TimerId::Timer2) && !fx.enabled(TimerId::Timer3));
    const long draws = fx.form->drawCount();
    // Twenty seconds would be 200 ticks at 100 ms, so a timer left on would show in the draw
    // count.
    fx.platform.advance(20000);
    QCOMPARE(fx.form->drawCount(), draws);
    QVERIFY(fx.platform.messages.isEmpty());
}

void TestForm1::exitEndsProgram()
{
    Fixture fx;
    QVERIFY(fx.startAndShow());
    pressKey(fx.form->Picture1, Qt::Key_F2);
    pressKey(fx.form->Picture1, Qt::Key_F5);
    // The virtual platform only records the request to exit, so the test can go on and look at the
    // form afterwards.
    QVERIFY(fx.platform.exited);
    QVERIFY(!fx.enabled(TimerId::Timer1));
    // The directory was new and had no score file; leaving in the middle of a game must not create
    // one.
    QVERIFY(!QFile::exists(fx.dir.filePath(QStringLiteral("score.dat"))));
}

// Supplies main() with the QApplication the widgets need. The class is declared in a .cpp file, so
// the moc output has to be included after it.
QTEST_MAIN(TestForm1)
#include "test_form1.moc"

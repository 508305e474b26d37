// The buttons of both windows at the screen's scale (QT_SCALE_FACTOR set by
// CTest: 1, 1.5, 2): the raised and the sunk bevel in whole device pixels up
// to the button's last pixel, the focus mark two pixels clear of every
// caption's ink, and Return and Enter clicking a focused button.
#include <cmath>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "Buttons.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Form2.h"
#include "Texts.h"
#include "VirtualPlatform.h"

using namespace dotrun;

namespace {

const QColor White(255, 255, 255), Grey(128, 128, 128), Black(0, 0, 0);

// The grab has one image pixel per device pixel, so the tests index it in device pixels, not
// logical ones. RGB32 makes each pixel opaque, which lets pixel() be compared directly with
// QColor::rgb().
QImage deviceImage(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first point of the rectangle whose colour is not `want`, or "".
QString wrongIn(const QImage &image, const QRect &r, const QColor &want)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=. A rectangle 2
    // high at y 0 has bottom() 1, so rows 0 and 1 are read.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != want.rgb())
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixelColor(x, y).name(), want.name());
    return QString();
}

// Both windows set up for one test. The form is declared last and so destroyed first, while the
// platform it was built with and the folder still exist.
struct Windows {
    QTemporaryDir dir;
    VirtualPlatform platform;
    std::unique_ptr<Form1> form;

    bool open()
    {
        // platform.directory names this same folder, so the map is put there before startUp()
        // runs.
        QFile::copy(QString::fromLocal8Bit(qgetenv("DOTRUN_BIN_DIR")) + QStringLiteral("/map.dat"),
                    dir.filePath(QStringLiteral("map.dat")));
        platform.directory = dir.path();
        platform.name = QStringLiteral("Ann");
        platform.fallbackRandom = 0.25f;
        form = std::make_unique<Form1>(platform);
        if (!form->startUp())
            return false;
        form->showCentered();
        // Opens the second window, which the wait below and buttons() reach through
        // ratingWindow().
        form->showRating();
        return QTest::qWaitForWindowExposed(form.get()) && QTest::qWaitForWindowExposed(form->ratingWindow());
    }
    QList<QPushButton *> buttons() const
    {
        // Valid only after open(), as form is null before. The rating window reuses the names
        // Command1 and Command2, so its buttons are looked up below that window; a name not found
        // gives a null entry, which the bevel test checks for.
        QList<QPushButton *> all{form->Command1, form->Command4, form->Command2, form->Command3};
        for (const char *name : {"Command1", "Command2"})
            all << form->ratingWindow()->findChild<QPushButton *>(QLatin1String(name));
        return all;
    }
};

}  // namespace

// Qt Test runs each slot on its own, and a slot ending in _data supplies the rows for its
// namesake. Every test builds its own windows or dialogs, so a caption or focus changed in one
// does not reach the next.
class TestButtonLook : public QObject {
    Q_OBJECT
private slots:
    void bevelInWholeDevicePixels();
    void focusMarkClearsTheCaption();
    void returnAndEnterClickAFocusedButton_data();
    void returnAndEnterClickAFocusedButton();
    void returnAndEnterInTheDialogs_data();
    void returnAndEnterInTheDialogs();
};

void TestButtonLook::bevelInWholeDevicePixels()
{
    Windows w;
    QVERIFY(w.open());
    for (QPushButton *button : w.buttons()) {
        QVERIFY(button);
        const qreal ratio = button->devicePixelRatioF();
        // The width of one bevel line in device pixels: the ratio rounded, at least 1. Ratios 1,
        // 1.5 and 2 give 1, 2 and 2.
        const int u = std::max(1, static_cast<int>(std::lround(ratio)));
        const QColor face = button->palette().color(QPalette::Button);
        for (bool sunk : {false, true}) {
            // Sets only the look: setDown() emits no clicked(), so no button's action runs while
            // it is drawn sunk.
            button->setDown(sunk);
            const QImage image = deviceImage(button);
            const int W = image.width(), H = image.height();
            QCOMPARE(W, static_cast<int>(std::lround(button->width() * ratio)));
            // Outer line: light top and left, black bottom and right (black
            // all round when sunk); then the inner line; then the face.
            const QColor outerTopLeft = sunk ? Black : White;
            const QColor innerTopLeft = sunk ? Grey : face.lighter(120);
            const QColor innerBottomRight = sunk ? face : Grey;
            // Strips are cut so that no two claim a pixel in different colours. With W 100, H 40
            // and u 2, the outer top covers x 0 to 97 and the outer right 98 to 99; the inner top
            // covers x 2 to 95 and the inner right 96 to 97 from y 4 down. The inner corners where
            // both colours meet, x 96 to 97 at y 2 to 3 and x 2 to 3 at y 36 to 37, belong to no
            // strip and are not tested.
            const struct {
                QRect rect;
                QColor colour;
                const char *what;
            } parts[] = {
                {QRect(0, 0, W - u, u), outerTopLeft, "outer top"},
                {QRect(0, 0, u, H - u), outerTopLeft, "outer left"},
                {QRect(0, H - u, W, u), Black, "outer bottom"},
                {QRect(W - u, 0, u, H), Black, "outer right"},
                {QRect(u, u, W - 3 * u, u), innerTopLeft, "inner top"},
                {QRect(u, u, u, H - 3 * u), innerTopLeft, "inner left"},
                {QRect(2 * u, H - 2 * u, W - 3 * u, u), innerBottomRight, "inner bottom"},
                {QRect(W - 2 * u, 2 * u, u, H - 3 * u), innerBottomRight, "inner right"},
                {QRect(2 * u, 2 * u, W - 4 * u, 1), face, "face below the bevel"},
            };
            for (const auto &part : parts) {
                const QString wrong = wrongIn(image, part.rect, part.colour);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 at ratio %2, %3, %4: %5")
                                                         .arg(button->text())
                                                         .arg(ratio)
                                                         .arg(QLatin1String(sunk ? "sunk" : "raised"),
                                                              QLatin1String(part.what), wrong)));
            }
        }
        button->setDown(false);
    }
}

void TestButtonLook::focusMarkClearsTheCaption()
{
    Windows w;
    QVERIFY(w.open());
    QList<QPushButton *> buttons = w.buttons();
    // The longer caption of Start/Stop too.
    w.form->startStop();
    // Makes sure the caption has changed before the loop measures it.
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStop));
    for (QPushButton *button : buttons) {
        const qreal ratio = button->devicePixelRatioF();
        const int u = std::max(1, static_cast<int>(std::lround(ratio)));
        // Keyboard focus needs an active window, and the buttons belong to two, so each one's
        // window is activated first. The activation may arrive through the event loop, hence the
        // retrying check.
        button->window()->activateWindow();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        const QImage image = deviceImage(button);
        const QColor face = button->palette().color(QPalette::Button);
        // The mark: black dots on the outline FocusInset logical pixels in,
        // with face between it and the bevel.
        const int in = static_cast<int>(std::lround(ClassicButton::FocusInset * ratio));
        // The bevel takes 2 * u pixels on each side, so this leaves at least one pixel of face
        // before the mark.
        QVERIFY(in > 2 * u);
        const QRect mark(in, in, image.width() - 2 * in, image.height() - 2 * in);
        // Dots and gaps are both u long, starting with a dot in the corner. At u 2 the left edge
        // is black at offset 0, face at 2 and black again at 4.
        QCOMPARE(image.pixel(mark.topLeft()), Black.rgb());
        QCOMPARE(image.pixel(mark.left(), mark.top() + 2 * u), Black.rgb());
        QCOMPARE(image.pixel(mark.left(), mark.top() + u), face.rgb());
        // The caption's ink: whatever is not face inside the mark.
        const QRect inside = mark.adjusted(u, u, -u, -u);
        // Starts as a null rectangle; uniting it with the first ink pixel gives just that pixel,
        // and later ones stretch it to the bounding box. Blended edge pixels of the letters count
        // as ink too.
        QRect ink;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (image.pixel(x, y) != face.rgb())
                    ink |= QRect(x, y, 1, 1);
        QVERIFY2(!ink.isEmpty(), qPrintable(button->text()));
        // Two logical pixels in device pixels, rounded down: 2, 3 and 4 at ratios 1, 1.5 and 2.
        const int need = static_cast<int>(std::floor(2 * ratio));
        // The smallest of the four margins, counted in clear pixels: with inside.left() 10 and
        // ink.left() 13, columns 10 to 12 are free, so 3.
        const int gap = std::min({ink.left() - inside.left(), inside.right() - ink.right(), ink.top() - inside.top(),
                                  inside.bottom() - ink.bottom()});
        QVERIFY2(gap >= need, qPrintable(QStringLiteral("\"%1\" at ratio %2: ink %3,%4 %5x%6 leaves %7 device "
                                                        "pixels to the focus mark (want %8)")
                                             .arg(button->text())
                                             .arg(ratio)
                                             .arg(ink.x())
                                             .arg(ink.y())
                                             .arg(ink.width())
                                             .arg(ink.height())
                                             .arg(gap)
                                             .arg(need)));
    }
}

void TestButtonLook::returnAndEnterClickAFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestButtonLook::returnAndEnterClickAFocusedButton()
{
    QFETCH(int, key);
    Windows w;
    QVERIFY(w.open());
    // Key_Enter is the key on the number pad, so its events carry the keypad modifier as real ones
    // do.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    // Start/Stop in the game window: one press, one click; a held key
    // clicks once.
    w.form->activateWindow();
    w.form->Command1->setFocus();
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStart));
    // The caption serves as the click counter: each click flips it, so a press that clicked twice
    // would show Start again.
    QTest::keyClick(w.form->Command1, Qt::Key(key), mods);
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStop));
    w.form->Command1->setFocus();
    // The last argument marks the press as auto-repeat, as from a held key. It must leave the
    // caption at Stop, and the full key click after it must still work.
    QKeyEvent repeat(QEvent::KeyPress, key, mods, QString(), true);
    QApplication::sendEvent(w.form->Command1, &repeat);
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStop));
    QTest::keyClick(w.form->Command1, Qt::Key(key), mods);
    QCOMPARE(w.form->Command1->text(), QString::fromUtf8(texts::CaptionStart));

    // "Выход" in the rating window closes it.
    QPointer<Form2> rating = w.form->ratingWindow();
    auto *close = rating->findChild<QPushButton *>(QStringLiteral("Command1"));
    close->setFocus();
    QTest::keyClick(close, Qt::Key(key), mods);
    // QPointer turns null when the window is deleted, so this waits for its destruction, not just
    // for it to be hidden.
    QTRY_VERIFY(!rating);
}

void TestButtonLook::returnAndEnterInTheDialogs_data()
{
    // The focused button must decide the result: Return on Cancel has to reject the prompt rather
    // than accept it.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onCancel");
    QTest::addColumn<int>("result");
    QTest::newRow("Return on OK") << int(Qt::Key_Return) << false << int(QDialog::Accepted);
    QTest::newRow("Enter on OK") << int(Qt::Key_Enter) << false << int(QDialog::Accepted);
    QTest::newRow("Return on Cancel") << int(Qt::Key_Return) << true << int(QDialog::Rejected);
    QTest::newRow("Enter on Cancel") << int(Qt::Key_Enter) << true << int(QDialog::Rejected);
}

void TestButtonLook::returnAndEnterInTheDialogs()
{
    QFETCH(int, key);
    QFETCH(bool, onCancel);
    QFETCH(int, result);
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    // The name prompt with a name typed, the focus moved to a button.
    const std::unique_ptr<QInputDialog> prompt = makeNamePrompt(nullptr);
    const QString wanted = QString::fromUtf8(onCancel ? texts::ButtonCancel : texts::ButtonOk);
    // exec() blocks until the dialog closes, so the key press is queued beforehand and runs inside
    // the dialog's own event loop.
    QMetaObject::invokeMethod(
        prompt.get(),
        [&] {
            prompt->findChild<QLineEdit *>()->setText(QStringLiteral("Ann"));
            for (QPushButton *button : prompt->findChildren<QPushButton *>())
                if (button->text() == wanted) {
                    button->setFocus();
                    QTest::keyClick(button, Qt::Key(key), mods);
                }
        },
        Qt::QueuedConnection);
    QCOMPARE(prompt->exec(), result);

    // The message box's one button.
    if (!onCancel) {
        // With a single button there is no Cancel case, so only the OK rows come here.
        MessageDialog box(QString::fromUtf8(texts::GameOver), nullptr);
        QMetaObject::invokeMethod(
            &box,
            [&] {
                box.okButton()->setFocus();
                QTest::keyClick(box.okButton(), Qt::Key(key), mods);
            },
            Qt::QueuedConnection);
        QCOMPARE(box.exec(), int(QDialog::Accepted));
    }
}

QTEST_MAIN(TestButtonLook)
#include "test_button_look.moc"

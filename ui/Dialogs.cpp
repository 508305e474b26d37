#include "Dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "Texts.h"

namespace dotrun {

MessageDialog::MessageDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(QString::fromUtf8(texts::AppTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("text"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    int textWidth = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, label_->fontMetrics().horizontalAdvance(line));
    if (textWidth > MaximumTextWidth) {
        label_->setWordWrap(true);
        label_->setFixedWidth(MaximumTextWidth);
    }

    ok_ = new QPushButton(QString::fromUtf8(texts::ButtonOk), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    ok_->setMinimumWidth(75);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(label_);
    layout->addLayout(buttons);
    const QSize hint = sizeHint();
    setFixedSize(std::max(hint.width(), MinimumWidth), hint.height());
    ok_->setFocus();
    // A box with no window shown to sit over (a start-up error) is placed
    // in the middle of the screen; left to itself a window manager may put
    // it in a corner.
    if (!parent || !parent->window()->isVisible())
        centreOnScreen(this);
}

MessageDialog *openMessageDialog(const QString &text, QWidget *parent)
{
    auto *box = new MessageDialog(text, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

std::unique_ptr<QInputDialog> makeNamePrompt(QWidget *parent)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    // Before the dialog makes its buttons: without icons the standard buttons
    // look up no icon theme and decode no images, the slowest part of
    // showing the prompt.
    dialog->setStyleSheet(QStringLiteral("QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }"));
    dialog->setWindowTitle(QString::fromUtf8(texts::AppTitle));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(QString::fromUtf8(texts::NamePrompt));
    dialog->setTextValue(QString());
    // Set here, not left to Qt's translations, which a fresh machine lacks.
    dialog->setOkButtonText(QString::fromUtf8(texts::ButtonOk));
    dialog->setCancelButtonText(QString::fromUtf8(texts::ButtonCancel));
    // Some desktop themes put icons on dialog buttons; these have none.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setIcon(QIcon());
    dialog->adjustSize();
    centreOnScreen(dialog.get());
    return dialog;
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->parentWidget() ? window->parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    // A window's position is that of its frame. Before the window is first
    // shown the frame is not known yet: the window manager's border and title
    // then move it a few pixels off the middle.
    const QRect area = screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

namespace {

// The window manager's frame around a shown window; none before it is framed.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QWidget *parentWindow(const QWidget *dialog)
{
    QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    return parent && parent->isVisible() && !parent->isMinimized() ? parent : nullptr;
}

// The program's window on the screen that a parentless dialog belongs to:
// the active one, else the first shown that is no dialog.
QWidget *programWindow(const QWidget *dialog)
{
    auto fits = [dialog](QWidget *w) {
        return w && w != dialog && w->isWindow() && w->isVisible() && !w->isMinimized() &&
               !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip);
    };
    if (QWidget *active = QApplication::activeWindow(); fits(active) && !qobject_cast<QDialog *>(active))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (fits(w) && !qobject_cast<QDialog *>(w))
            return w;
    return nullptr;
}

QMargins expectedMargins(const QWidget *dialog)
{
    if (dialog->isVisible()) {
        const QMargins own = frameMargins(dialog);
        if (!own.isNull())
            return own;
    }
    if (const QWidget *parent = parentWindow(dialog))
        return frameMargins(parent);
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != dialog && w->isVisible() && !frameMargins(w).isNull())
            return frameMargins(w);
    return {};
}

bool placedHere(const QWidget *w)
{
    return w->isWindow() && qobject_cast<const QDialog *>(w) && w->isModal() && w->windowType() != Qt::Popup;
}

class DialogPlacement : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            return shown(object, event);
        if (event->type() == QEvent::WindowStateChange)
            stateChanged(object);
        return false;
    }

private:
    // The dialog's own show handling (a message box sets its size there)
    // runs first, then it is placed, still before the window is mapped.
    bool shown(QObject *object, QEvent *event)
    {
        auto *dialog = qobject_cast<QWidget *>(object);
        if (!dialog || !placedHere(dialog) || dialog == showing_)
            return false;
        const QPointer<QWidget> guard(dialog);
        showing_ = dialog;
        QCoreApplication::sendEvent(dialog, event);
        showing_ = nullptr;
        if (!guard)
            return true;
        if (!dialog->parentWidget() && dialog->windowHandle() && !dialog->windowHandle()->transientParent())
            if (QWidget *owner = programWindow(dialog); owner && owner->windowHandle())
                dialog->windowHandle()->setTransientParent(owner->windowHandle());
        placeDialog(dialog);
        watchFraming(dialog);
        return true;
    }

    // Once the window manager has framed and shown the dialog its real
    // frame is known; where it differs from the one assumed, the dialog is
    // placed once more.
    static void watchFraming(QWidget *dialog)
    {
        auto *timer = new QTimer(dialog);
        timer->setInterval(FramingPollMs);
        // Held by the connection, so that it goes with the dialog however
        // the dialog ends.
        QElapsedTimer since;
        since.start();
        connect(timer, &QTimer::timeout, dialog, [dialog, timer, since] {
            const bool framed =
                dialog->windowHandle() && dialog->windowHandle()->isExposed() && !frameMargins(dialog).isNull();
            if (!framed && since.elapsed() < FramingMs && dialog->isVisible())
                return;
            if (framed)
                placeDialog(dialog);
            timer->deleteLater();
            timer->stop();
        });
        timer->start();
    }

    void stateChanged(QObject *object)
    {
        auto *dialog = qobject_cast<QWidget *>(object);
        if (!dialog || !placedHere(dialog) || !dialog->isMinimized())
            return;
        // A window manager that minimises a dialog with its parent does so
        // one window after the other: the parent's state is looked at a
        // moment later.
        const QPointer<QWidget> guard(dialog);
        QTimer::singleShot(RestoreDelayMs, dialog, [guard] {
            QWidget *d = guard.data();
            if (!d || !d->isMinimized() || !d->isVisible())
                return;
            QWidget *owner = d->parentWidget() ? d->parentWidget()->window() : programWindow(d);
            if (owner && owner->isMinimized())
                return;
            d->setWindowState(d->windowState() & ~Qt::WindowMinimized);
            d->raise();
            d->activateWindow();
        });
    }

    static constexpr int FramingPollMs = 10;
    static constexpr int FramingMs = 10000;  // a window manager slow to frame it, on a loaded machine
    static constexpr int RestoreDelayMs = 150;
    QWidget *showing_ = nullptr;
};

}  // namespace

void placeDialog(QWidget *dialog)
{
    QRect area;
    if (const QWidget *parent = parentWindow(dialog)) {
        area = parent->frameGeometry();
    } else {
        QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            screen = dialog->screen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    // The client area is placed, not the frame: before the window manager
    // has framed a window, Qt takes a position given for the frame as that
    // of the client area.
    const QMargins margins = expectedMargins(dialog);
    const QSize outer = dialog->size().grownBy(margins);
    const QPoint client(area.x() + (area.width() - outer.width()) / 2 + margins.left(),
                        area.y() + (area.height() - outer.height()) / 2 + margins.top());
    if (dialog->geometry().topLeft() != client)
        dialog->setGeometry(QRect(client, dialog->size()));
}

void installDialogPlacement(QApplication &app)
{
    static DialogPlacement *placement = nullptr;
    if (!placement)
        app.installEventFilter(placement = new DialogPlacement(&app));
}

}  // namespace dotrun

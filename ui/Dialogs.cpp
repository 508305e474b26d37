#include "Dialogs.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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

}  // namespace dotrun

// The program's two standard dialogs, built here so that they look the same
// on every desktop, with or without Qt's translations installed:
//  - the message box: title "Dotrun", the text centred, one "ОК" button, no
//    icon, wide enough that a window manager never shortens its title;
//  - the name prompt: a one-line input with "ОК" and "Отмена", no icons on
//    the buttons, centred on the screen.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

class QInputDialog;
class QLabel;
class QPushButton;

namespace dotrun {

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(const QString &text, QWidget *parent);

    // The narrowest the box gets, in logical pixels: room for the title
    // "Dotrun" beside a window manager's icon and buttons.
    static constexpr int MinimumWidth = 240;
    // Wider texts wrap.
    static constexpr int MaximumTextWidth = 480;

    QLabel *label() const { return label_; }
    QPushButton *okButton() const { return ok_; }

private:
    QLabel *label_ = nullptr;
    QPushButton *ok_ = nullptr;
};

// The name prompt, ready to exec(): placed in the middle of the available
// area of the parent's screen (the primary screen without a parent).
std::unique_ptr<QInputDialog> makeNamePrompt(QWidget *parent);

// Moves a top-level widget so that its frame lies in the middle of the
// available area of its screen.
void centreOnScreen(QWidget *window);

}  // namespace dotrun

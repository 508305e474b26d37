// The program's two standard dialogs, built here so that they look the same
// on every desktop, with or without Qt's translations installed:
//  - the message box: title "Dotrun", the text centred, one "ОК" button, no
//    icon, wide enough that a window manager never shortens its title;
//  - the name prompt: a one-line input with "ОК" and "Отмена", no icons on
//    the buttons, centred on the screen.
// and where every modal dialog of the program opens (DialogPlacement).
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

class QApplication;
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

// Opens the message box over parent on the main loop and returns at once:
// modal to the whole program, as every box of the program is, and deleted
// once it has been closed. Whatever waits for the box goes on from its
// finished() signal; no event loop of its own runs meanwhile.
MessageDialog *openMessageDialog(const QString &text, QWidget *parent);

// The name prompt, ready to open: placed in the middle of the available
// area of the parent's screen (the primary screen without a parent).
std::unique_ptr<QInputDialog> makeNamePrompt(QWidget *parent);

// Moves a top-level widget so that its frame lies in the middle of the
// available area of its screen.
void centreOnScreen(QWidget *window);

// Moves a dialog so that its frame lies in the middle of its parent
// window's frame, or of the screen's available area when it has no parent
// window on the screen. Before the window manager has framed the dialog its
// frame is taken to be as wide as that of the parent (or of another window
// of the program).
void placeDialog(QWidget *dialog);

// Installed once on the application, for every modal dialog (message boxes,
// questions, the name prompt, file dialogs):
//  - as it is shown, it is placed by placeDialog, and once the window
//    manager has framed it, moved again if its real frame puts it off the
//    middle;
//  - one without a parent is made transient for the program's window on the
//    screen, so that the window manager keeps the two together;
//  - minimised while its parent window stays on the screen (the program
//    waits for it, and would look frozen with no box to answer), it comes
//    back at once. Minimised together with its parent, it comes back with it.
void installDialogPlacement(QApplication &app);

}  // namespace dotrun

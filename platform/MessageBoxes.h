// The program's message boxes and name prompt, as the game window asks for
// them.
#pragma once

#include <QString>

class QWidget;

namespace dotrun {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // The game's message box over parent, titled "Dotrun", OK only, no
    // icon. Returns at once: true when the box is closed already (nobody
    // reads it); otherwise the client's messageClosed follows once it is.
    virtual bool openMessage(QWidget *parent, const QString &text) = 0;
    // A modal box of the same look for a message outside the game's run (a
    // fault, a rating window's message). Returns at once; nothing waits for
    // it to close.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // The modal name prompt. Returns true with the answer in name (empty on
    // Cancel) when it is answered at once (nobody reads it); otherwise false,
    // and the client's nameGiven follows once the prompt is closed.
    virtual bool askName(QWidget *parent, QString &name) = 0;
};

}  // namespace dotrun

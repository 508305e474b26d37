// The rating window: the score file as a two-column table of names and
// scores, lowest score first, with a button that empties the file.
//
// Lifetime. The window deletes itself when closed (WA_DeleteOnClose), so each
// opening after a close loads the file anew. The game window keeps a
// QPointer<Form2>, which turns null when the window goes away:
//
//     if (!form2_) {
//         form2_ = new Form2(scoreDirectory);     // loads the table
//         form2_->setWindowIcon(windowIcon());
//         connect(form2_, &Form2::messageRaised, ...);  // optional
//         form2_->show();                          // centres on the screen
//     }
//     form2_->raise();                             // already open: no reload
//     form2_->activateWindow();
//
// The columns are filled as far as they are shown: the first few thousand
// lines at once, the next ones as the user scrolls or moves the cursor
// towards them, and all the rest when the user asks for the end or for the
// whole text (Ctrl+End, select all, the context menu). A file of a million
// records so opens at once and costs memory for what was looked at.
#pragma once

#include <memory>

#include <QString>
#include <QWidget>

#include "Commands.h"
#include "ScoreFile.h"

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace dotrun {

class ScoreFileTask;

class Form2 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and loads the table from score.dat in
    // scoreDirectory. An empty scoreDirectory means there is no score
    // file (no home directory to keep it in): the table stays empty, says
    // why, and Clear touches nothing. The window is top-level even with a parent, and
    // transient for the parent's window (a dialog to the window system, so
    // that it is kept above it and placed over it).
    explicit Form2(const QString &scoreDirectory, QWidget *parent = nullptr);
    ~Form2() override;

    // The column texts as the program built them, CR LF line ends included.
    // Typing into a column changes only what is shown, not these. Built when
    // first asked for.
    const QString &text1() const;
    const QString &text2() const;

    // The button of a command of this window (RatingClose, RatingClear), or null.
    QPushButton *button(WindowCommand command) const;

    // The failure of the load's read, or empty. It is shown through the
    // message handler once the window is first shown.
    const QString &loadError() const { return loadError_; }

    static QString header1();
    static QString header2();

signals:
    // Every click on a button of this window, before it acts.
    void commandClicked(dotrun::WindowCommand command);
    // The text of a message of this window (a failed read or Clear). With
    // nobody connected here the window shows it itself, in a modal box
    // titled "Dotrun", OK only, no icon, opened on the main loop.
    void messageRaised(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The table read from score.dat, and Clear: each a state of the main
    // loop while another running game holds the file (ScoreFileTask).
    void load();
    void loaded();
    void failedToLoad(const QString &message);
    void clearTable();
    void cleared();
    void showTable();
    void fillTo(int column, qsizetype rows);  // rows of the table shown in the column, at least
    void fillAsShown(int column);
    QString rowText(int column, std::size_t row) const;  // one row as the column shows it
    void showMessage(const QString &text);

    QString directory_;
    QString loadError_;
    std::unique_ptr<ScoreFileTask> task_;  // the operation on the file under way
    ScoreTable loaded_;                    // the load's table, until it is over

    // The work lists: the records in table order (names and score texts).
    ScoreTable table_;

    // What each column shows so far: the rows of the table filled in.
    struct Column {
        QPlainTextEdit *edit = nullptr;
        qsizetype filled = 0;
        bool fillQueued = false;
    };
    Column columns_[2];
    mutable QString texts_[2];
    mutable bool textsBuilt_[2] = {false, false};
    bool centred_ = false;

    QFrame *Frame1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *Command1 = nullptr;  // "Выход"
    QPushButton *Command2 = nullptr;  // "Очистить"
};

}  // namespace dotrun

// The rating window: the score file as a two-column table of names and
// scores, lowest score first, with a button that empties the file.
//
// Lifetime. The window deletes itself when closed (WA_DeleteOnClose), so each
// opening after a close loads the file anew. The game window keeps a
// QPointer<Form2>, which turns null when the window goes away:
//
//     if (!form2_) {
//         form2_ = new Form2(programDirectory);   // loads the table
//         form2_->setWindowIcon(windowIcon());
//         form2_->setMessageHandler(...);          // optional
//         form2_->show();                          // centres on the screen
//     }
//     form2_->raise();                             // already open: no reload
//     form2_->activateWindow();
#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace dotrun {

class Form2 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and loads the table from score.dat in
    // programDirectory. The window is top-level even with a parent, and
    // transient for the parent's window (a dialog to the window system, so
    // that it is kept above it and placed over it).
    explicit Form2(const QString &programDirectory, QWidget *parent = nullptr);
    ~Form2() override;

    // The column texts as the program built them, CR LF line ends included.
    // Typing into a column changes only what is shown, not these.
    const QString &text1() const { return text1_; }
    const QString &text2() const { return text2_; }

    // Receives the texts of the window's message boxes (a failed read or
    // Clear). The default shows a modal box titled "Dotrun", OK only, no icon.
    using MessageHandler = std::function<void(const QString &)>;
    void setMessageHandler(MessageHandler handler);

    // The failure of the load's read, or empty. It is shown through the
    // message handler once the window is first shown.
    const QString &loadError() const { return loadError_; }

    static QString header1();
    static QString header2();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void clearTable();
    void setTexts(const QString &text1, const QString &text2);
    void fillStep();  // adds the next slice of the column texts
    void showMessage(const QString &text);

    QString directory_;
    QString text1_;
    QString text2_;
    QString loadError_;

    // The column texts still to be shown, filled in slices.
    struct ColumnFill {
        QPlainTextEdit *edit = nullptr;
        QString text;
        qsizetype pos = 0;
    };
    ColumnFill fills_[2];
    QTimer *fillTimer_ = nullptr;
    bool centred_ = false;
    MessageHandler messageHandler_;

    // The work lists: names and score texts in table order.
    QStringList List1;
    QStringList List2;

    QFrame *Frame1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *Command1 = nullptr;  // "Выход"
    QPushButton *Command2 = nullptr;  // "Очистить"
};

}  // namespace dotrun

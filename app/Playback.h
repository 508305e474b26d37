// Plays a recording (dotrun --record FILE) back in the real game window at
// its recorded speed: the timers read the recorded clock and fire as the
// recording says, the keys and clicks are the recording's, and the message
// boxes open and close by themselves when the recording says. The user's own
// keys and clicks are ignored, except F5, which ends the playback. The
// program's score.dat is never written: the rating windows and the game
// overs of the playback use a copy of it that goes away at the end.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include "Platform.h"
#include "Script.h"

class QEventLoop;

namespace dotrun {

class Form1;

class Playback : public QObject, public Platform {
    Q_OBJECT
public:
    explicit Playback(QObject *parent = nullptr);
    ~Playback() override;

    // Reads and checks the whole recording before anything is shown. False,
    // with a message naming the line and the fault, for a file that cannot
    // be read or is no sound recording.
    bool load(const QString &path, QString *message);
    // Reads and checks a recording given as text (load() without the file).
    bool parse(const QByteArray &bytes, const QString &path, QString *message);

    // Plays the loaded recording in form; returns once it has ended (its
    // end, F5, the window closed, or a step the game did not take as recorded).
    void play(Form1 &form);
    // Why the playback stopped early, or empty.
    const QString &offTrack() const { return offTrack_; }

    // How long the closing message stays, in milliseconds.
    int noteMs = 3000;

    // Platform
    void attach(Timers &timers, Fire fire) override;
    void detach() override;
    void showMessage(QWidget *parent, const QString &text) override;
    using Platform::showMessage;
    QString askName(QWidget *parent) override;
    float nextRandom() override;
    void reseedRandom() override {}
    std::string levelPath() const override;
    QString scoreDirectory() const override;
    void exitProgram() override;
    void appendScore(const std::string &name, std::int16_t score) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(const script::Command &c);
    void waitUntil(long long clock);
    void stop();
    void goneOffTrack(const script::Command &c, const std::string &what);
    // A message box that closes by itself after ms, while the playback goes on.
    void note(const QString &text, int ms);

    std::vector<script::Command> commands_;
    std::size_t next_ = 0;
    std::deque<float> randoms_;
    QString name_;
    Form1 *form_ = nullptr;
    Timers *timers_ = nullptr;
    Fire fire_;
    long long clock_ = 0;
    long long startClock_ = 0;
    QElapsedTimer wall_;
    bool shown_ = false;
    bool stopped_ = false;
    QEventLoop *waiting_ = nullptr;
    QString offTrack_;
    std::unique_ptr<QTemporaryDir> scores_;
};

}  // namespace dotrun

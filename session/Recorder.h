// Records a real game as a replay script (see Player.h), written
// as the game goes, from what the game window's tap hears: the answer to the name prompt, every generator value as
// it is drawn, every timer event, board key and button click with the time of
// the event, and the opening and closing of every message box. The file is
// flushed at every message box (lost life, level, game over) and at least
// once a second of play, and it ends with the game's last state in the dump
// format, as comment lines; a game over leaves such a block as well.
#pragma once

#include <sys/types.h>

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "Input.h"
#include "Platform.h"

namespace dotrun {

class Form1;

class Recorder : public QObject, public driver::InputTap {
    Q_OBJECT
public:
    explicit Recorder(Platform &platform, QObject *parent = nullptr);
    ~Recorder() override;

    // Writes the heading with the maze the game plays on to a new file beside
    // path, which replaces path once the name has been given (a Cancel leaves
    // path as it was). False, with the user's message, when it cannot, when
    // path is no regular file (a FIFO, a device, a directory), or when a
    // file there does not begin as a recording: only a recording is replaced.
    bool open(const QString &path, QString *message);
    // Goes on with a recording whose lines up to the clock given are written
    // already, to fd (which it takes over): no heading, no name, and the
    // window counts as shown. path names the file in messages.
    void resume(int fd, const QString &path, long long clock);
    // Listens to the window's one tap: the input it feeds its session and
    // the generator's values.
    void watch(Form1 &form);
    // The program ends: the last state, unless the recording has ended already.
    void finish();
    // The answer to the name prompt (empty: Cancel, no game).
    void nameGiven(const QString &name);

    // driver::InputTap
    void input(const driver::Input &in) override;
    void randomDrawn(float value) override;
    void recordSaving() override;
    void shown() override { shown_ = shown_ || recording_; }
    void closing() override;

private:
    void messageOpened(const QString &text);
    // An event line, after the state block a game over left and the time.
    void record(const QString &line);
    void write(const QString &line);
    void writeRandoms();
    void writeState(const char *title);
    void flush();
    // The game ends: the last state, then the closing line if any.
    void end(const QString &lastLine = QString());
    void failed();
    void failedFor(const std::string &reason);
    std::string lastReason() const;
    // Why the file at name may not be replaced, or empty.
    static std::string replaceRefusal(const QByteArray &name);
    static mode_t currentUmask();
    // Closes and removes the file written before the name was given.
    void discardPart();

    Platform &platform_;
    QFile file_;
    QByteArray path_;  // the recording's file
    QByteArray part_;  // the file beside it, until the name is given
    QPointer<Form1> form_;
    bool recording_ = false;
    bool shown_ = false;
    bool gameOver_ = false;
    long long lastAt_ = -1;
    long long startClock_ = 0;  // a state block's time before any at line
    long long lastFlush_ = 0;
    QStringList randoms_;
};

}  // namespace dotrun

// dotrun --play FILE: shows a recording (dotrun --record FILE) in the real
// game window at its recorded speed, through the one player of scripts and
// recordings (Player.h). The game plays on the recording's own maze (or, in
// a recording made before recordings carried one, on the located map.dat);
// its rating windows and game overs use a copy of the user's score file that
// goes away at the end, so the real one is never read again or written.
//
// The message boxes are the game's own and open and close when the
// recording says. The viewer's keys: Space pauses and resumes; 1, 2, 4 and 8
// set the speed (+ and - step it); → and ← jump 5 s on and back, Home to the
// start, PgDn and PgUp to the next and the previous message box, a click or
// a drag on the timeline under the board (TimelineStrip) there; End plays
// the rest at once; . and , step one game tick (Timer1 event) on and back,
// pausing first; T goes on live from the moment shown; F5 ends the playback. Everything else the viewer types or
// clicks is kept from the game. The window title shows the playback, its
// speed, or the pause and the tick shown, and the position and the length in
// game time (from the moment the name was given).
//
// The playback is a state machine on the program's main loop: each step
// plays the recording on up to the moment the viewer sees (Player::runUntil)
// and returns; the next step comes with the next wake-up of the pace, the
// viewer's keys or the strip. Nothing in it waits in an event loop of its own.
// At the start the whole recording plays once unseen (the strip's marks, the
// length, a snapshot every few seconds); a jump, back or on, puts the game
// back to the nearest snapshot before its moment (or plays on from where it
// stands, when that is nearer) and plays to the moment unseen. On the way
// the boxes and results are not shown, the state blocks still compared, and
// the window keeps its picture from before the jump. T takes the game over
// from the moment shown (PlaybackTakeOver.cpp).
// The playback wakes at most once a display frame, as real play does: its
// wake-ups come from the real clock (RealClock), and each shows the events
// played since the last as one frame. A state block that the game's state
// differs from, or a line that does not fit, stops the playback with a
// message naming the line; a recording cut off mid-write, or one that ends
// while a box of the game is open, ends with a note saying where the game
// stopped recording.
//
// The game's boxes during a playback are a picture of the game: they show,
// and take no input; the viewer's keys and the strip work while they do.
// End plays the rest unseen: the boxes and results it passes are not
// shown, only the last game's result, in one note.
//
// The playback's own notes (a game over's result, the end) close with OK,
// Return and Escape. One is shown at a time, the others wait in turn; the
// playback ends when the viewer has closed the last one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "FileLocations.h"
#include "Player.h"
#include "RealClock.h"
#include "Script.h"
#include "Timers.h"

namespace dotrun {

class ScratchFolder;

class TimelineStrip;

class Playback : public QObject, public PlayerFront, private ClockClient, private RealClock::Time {
    Q_OBJECT
public:
    explicit Playback(const FileLocations &where, QObject *parent = nullptr);
    ~Playback() override;

    // Opens the recording without reading it whole. False, with the user's
    // message, for a file that cannot be read, is no regular file, or does
    // not begin as a recording.
    bool open(const QString &path, QString *message);
    // Plays it on the program's main loop (which it runs, unless it is
    // running already); returns once it has ended. Returns the message when
    // it stopped early (the recording does not fit the game), else empty.
    QString play();
    // Ends the playback as F5 does (the program was asked to end).
    void end();

    // How long a note (the score, the end, an early stop) stays unless
    // closed, in ms; 0: until the viewer closes it.
    int noteMs = 0;
    // Whether the message of an early stop is shown in a note.
    bool showProblem = true;
    // The line that was cut off (the playback ended before it), or 0.
    int cutLine() const { return cutLine_; }
    // The last line played of a recording without its end mark, or of one
    // that ends while a box of the game is open; or 0.
    int unfinishedLine() const { return unfinishedLine_; }
    // The recording of a game taken over (T), once it has begun; else empty.
    QString takeOverFile() const { return takeOverFile_; }

    // PlayerFront
    bool admit(const script::Command &c) override;
    void stopped(const PlayerStop &stop) override;
    void messageOpened(QWidget *parent, const QString &text) override;
    void messageClosed() override;
    void clockReached(long long clock) override;
    void shown(Form1 &form) override;
    void settle(Form1 &form, bool ratingWasOpen) override;
    void scoreAppended(const std::string &name, std::int16_t score) override;
    void click(QPushButton *button) override;

signals:
    // The playback has ended (play() returns).
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Phase {
        Playing,  // steps play the recording on
        AtEnd,    // all is played; the notes show, a jump back plays again
        Stopped,  // an early stop; its note shows
        Live,     // taken over: the game goes on live (PlaybackTakeOver.cpp)
        Done,     // the playback is over
    };

    // The pace: the wall clock of the playback (RealClock::Time), and the
    // wake-up it arms (ClockClient).
    long long now() const override { return wall_.elapsed(); }
    void timerFired(TimerId id) override;
    // One step: plays on to the moment the viewer sees, then arms the
    // wake-up for the next event (or the title's next second).
    void step();
    void stepSoon();
    void armAt(double wallMs);
    void disarm();
    // The moment a step plays to.
    long long playLimit() const;
    void reachedEnd();
    void stopAtProblem();
    void finish();
    bool viewerKey(int key);
    void setSpeed(int speed);
    void setPaused(bool paused);
    double shownClock() const;      // the recorded time the viewer sees now
    void showMoment(double clock);  // the title and the strip at this moment, from now on
    void updateTitle();
    // The jumps: to a moment of the recorded clock, to the next message box
    // of the recording, to the one before.
    void jumpTo(long long clock);
    long long jumpStep(int direction) const;
    void nextBox();
    void previousBox();
    // . and ,: one tick of the game on (played to unseen), or back (a jump
    // to the moment of the tick before the one shown).
    void frameStep(int direction);
    void toEnd();
    void rewindTo(long long clock);
    bool hidden() const;  // a jump or End plays on unseen
    void endSkip(long long clock);
    long long lastClock();
    void closeBoxesAndNotes();
    // A box of the game opens: its moment and its mark on the strip.
    void markBox();
    // Shows a note, or queues it behind the one shown.
    void note(const QString &text);
    void showNote(const QString &text);
    bool isNote(const QObject *watched) const;
    bool noteKey(QEvent *event);
    std::string fault(const script::Command &c, const std::string &what) const;
    void tickPlays();
    // No folder for the playback's score table could be made: the message
    // (shown when showProblem), with the system's reason.
    QString noScratchFolder(const ScratchFolder &scores);

    // Snapshots (PlaybackSnapshots.cpp): the playback's state kept every
    // few seconds of recording time, so that a jump plays on from the
    // nearest one before its moment instead of from the start.
    // The playback's score table at a moment: whether the file is there,
    // and its bytes, the first size of a buffer that the snapshots after it
    // share while the game only appends (memory grows with the table, not
    // with the number of snapshots). Not known: as copied at the start.
    struct Scores {
        bool known = false;
        bool exists = false;
        std::shared_ptr<std::string> bytes;
        std::size_t size = 0;
        bool operator==(const Scores &) const = default;
    };
    struct Snapshot {
        Player::Moment moment;
        long long ticks = 0;
        Scores scores;   // the playback's score table then
        QString result;  // the last result before it, and its clock
        long long resultAt = -1;
    };
    // Keeps a snapshot of the moment played to, unless one is near.
    void keepSnapshot();
    // Where a jump to clock plays on from: the latest snapshot at or before
    // it, or null for the start.
    const Snapshot *nearestSnapshot(long long clock) const;
    // The playback as it was at a snapshot (null: the start); false when the
    // game has not started.
    bool restoreSnapshot(const Snapshot *snapshot);
    void restoreScores(const Scores &scores);
    // The user's score table copied anew (where the start's is too large to keep).
    void copyUserScores();
    // The score table as it is now, read when it has changed; false when it
    // is too large to keep.
    bool readScores();
    // At the start the whole recording plays once unseen: the marks of all
    // its boxes, its length and its snapshots are known before it shows.
    void endScan();
    // While a jump plays on unseen across the main loop, the window shows
    // the picture from before it, and a busy pointer once it takes longer
    // than a frame.
    void freeze();
    void thaw();

    // A snapshot every 5 s of recording time, at most 2048 of them (an hour
    // takes 720): past that every other one goes and the spacing doubles.
    static constexpr long long SnapshotMs = 5000;
    static constexpr std::size_t MaxSnapshots = 2048;
    // T: the game goes on live from the moment shown, in the same window on
    // the same platform, the real clock driving its timers and the viewer's
    // keys its board; it is recorded to a new file beside the recording that
    // holds the recording's lines up to the moment and the live events after
    // (PlaybackTakeOver.cpp).
    struct Live;
    void takeOver();
    void liveStep();
    void liveKey(int key);
    void liveBoxClosed();
    void liveEnd();
    bool liveEvent(QObject *watched, QEvent *event);
    std::unique_ptr<Live> live_;
    QString takeOverFile_;

    std::map<long long, Snapshot> snapshots_;
    long long snapshotMs_ = SnapshotMs;
    Scores scoresNow_;
    Scores startScores_;
    bool scoresChanged_ = false;
    bool scanning_ = false;
    std::vector<int> keysWaiting_;  // the viewer's keys while the scan plays
    // A jump plays from the nearest snapshot at or before this clock.
    std::optional<long long> restoreFor_;
    // The last game's result played so far, and its clock (End's note).
    QString lastResult_;
    long long lastResultAt_ = -1;
    QElapsedTimer unseenFor_;
    bool frozen_ = false;
    bool busy_ = false;

    FileLocations where_;
    QString path_;
    QFile file_;
    std::unique_ptr<ScratchFolder> scores_;
    std::string realScores_, copyScores_;
    std::unique_ptr<script::FileLines> lines_;
    std::unique_ptr<script::Reader> reader_;
    std::unique_ptr<Player> player_;
    Form1 *form_ = nullptr;
    Phase phase_ = Phase::Playing;
    bool inStep_ = false;
    bool shown_ = false;
    bool viewerEnded_ = false;
    bool named_ = false;
    int commands_ = 0;
    QString problem_;
    int cutLine_ = 0;
    int unfinishedLine_ = 0;

    // Pacing: the recorded clock runs speed_ times as fast as the wall clock
    // from clockBase_ at wallBase_ on.
    QElapsedTimer wall_;
    double clockBase_ = 0;
    double wallBase_ = 0;
    int speed_ = 1;
    bool paused_ = false;
    double pausedClock_ = 0;
    double titleWall_ = -1000;  // when the title was last set, on the wall clock
    QTimer soon_;               // the next step at once, from the main loop
    Timers pace_;               // Timer1: the next wake-up, driven by pacer_
    std::unique_ptr<RealClock> pacer_;

    // The timeline: the recording's length (its last at), the moment a jump
    // plays to unseen, or to the next box, or to the end.
    long long length_ = 0;
    bool lengthKnown_ = false;  // the last lines gave the length
    QPointer<TimelineStrip> strip_;
    bool dragging_ = false;  // the left button went down on the strip
    std::optional<long long> target_;
    bool toBox_ = false;
    bool toTick_ = false;  // plays on unseen to the next tick
    bool toEnd_ = false;
    QString endResult_;             // the last result End passed
    std::set<long long> boxTimes_;  // when the boxes passed so far opened
    // The game's ticks: how many have played since its start, and when each
    // played so far came (8 bytes a tick, about 300 KB an hour at 100 ms).
    long long ticks_ = 0;
    std::vector<long long> tickTimes_;
    // The recorded clock at the name line: game time counts from here.
    long long gameStart_ = 0;

    QList<QPointer<QWidget>> boxes_;  // the game's open message boxes
    QPointer<QWidget> note_;          // the note shown
    QStringList notesWaiting_;        // the notes to show after it
};

}  // namespace dotrun

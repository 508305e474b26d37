#include "RecordingFrames.h"

#include <QApplication>
#include <QPushButton>

#include "Form1.h"
#include "GameTexts.h"
#include "Player.h"
#include "RecordingWords.h"
#include "Texts.h"

namespace dotrun {

using script::Command;
using script::Fault;
using script::Op;

namespace {

// Plays unseen: boxes stay closed to the eye, the recording's clicks press
// the buttons, and the board is handed on before each new moment.
class FramesFront : public PlayerFront {
public:
    FramesFront(const FramesRequest &request, FramesResult &result) : request_(request), result_(result) {}

    Player *player = nullptr;

    bool admit(const Command &c) override
    {
        if (c.cut)
            return false;  // the game ended while writing it: all before it has played
        const std::string what = recordingLineFault(c);
        if (!what.empty()) {
            fault(c, what);
            return false;
        }
        ++commands_;
        // Every moment before this one shows the board as it is now.
        if (c.op == Op::At && c.fault == Fault::None && started_)
            return framesBefore(c.number);
        return true;
    }

    void stopped(const PlayerStop &stop) override
    {
        const Command &c = stop.command;
        auto offTrack = [&](const std::string &what) {
            result_.problem = QString::fromStdString(texts::clipOffTrack(c.line, c.text.toStdString(), what));
        };
        switch (stop.kind) {
        case PlayerStop::Syntax: fault(c, recordingFaultWords(c)); break;
        case PlayerStop::NameTwice: fault(c, texts::RecNameTwice); break;
        case PlayerStop::BeforeName: fault(c, texts::RecBeforeName); break;
        case PlayerStop::ClockBack: fault(c, texts::RecClockBack); break;
        case PlayerStop::WaitOnRecordedClock:
        case PlayerStop::ImageNotWritten: fault(c, texts::RecNotInRecording); break;
        case PlayerStop::FireWithoutClock: fault(c, texts::RecFireBeforeAt); break;
        case PlayerStop::MazeAfterStart: fault(c, texts::RecMazeAfterName); break;
        case PlayerStop::NoSuchButton: fault(c, texts::recBadButton(c.arg.toStdString())); break;
        case PlayerStop::CloseWithoutBox: fault(c, texts::RecCloseWithoutBox); break;
        case PlayerStop::RatingClosed: offTrack(texts::OffRatingClosed); break;
        case PlayerStop::NoRandom: offTrack(texts::OffNoRandom); break;
        case PlayerStop::TimerNotDue: offTrack(texts::offTimer(static_cast<int>(c.number), stop.clock)); break;
        case PlayerStop::UnexpectedBox: offTrack(texts::OffUnexpectedBox); break;
        case PlayerStop::NoBox: offTrack(texts::OffNoBox); break;
        case PlayerStop::StateDiffers:
            offTrack(texts::offState(stop.recorded.toStdString(), stop.played.toStdString()));
            break;
        case PlayerStop::MazeNotALevel: {
            const std::string words = texts::levelFaultMessage(stop.level, std::string());
            fault(c, texts::recMazeNotALevel(words.substr(texts::levelFile(std::string()).size())));
            break;
        }
        case PlayerStop::Unfinished:
        case PlayerStop::Cut:
        case PlayerStop::StoppedInBox: break;  // all its whole events have played
        }
    }

    void messageOpened(QWidget *, const QString &) override {}
    void shown(Form1 &form) override
    {
        // Offscreen nobody activates windows: the clip does it, as a window
        // system would, so that keys and focus go where they went in play.
        QApplication::setActiveWindow(&form);
        form_ = &form;
        started_ = true;
        result_.started = true;
        start_ = player->platform().clockTime;
        next_ = start_ + std::max(0LL, request_.from);
        if (request_.started)
            request_.started(start_);
    }
    void click(QPushButton *button) override { button->click(); }
    void settle(Form1 &form, bool ratingWasOpen) override
    {
        // What the last input posted (activation, focus, a closed rating
        // window's deletion) is delivered before the next input acts.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (player->exited() || !player->form())
            return;
        if (ratingWasOpen && !form.ratingWindow()) {
            QApplication::setActiveWindow(&form);
            QCoreApplication::processEvents();
        }
    }

    // The moments up to the end of the recording (at the clock it reached).
    void framesToEnd()
    {
        if (!started_ || done_ || !result_.problem.isEmpty() || result_.stopped)
            return;
        const long long end = player->platform().clockTime;
        result_.length = end - start_;
        framesBefore(end + 1);
    }
    int commands() const { return commands_; }

private:
    void fault(const Command &c, const std::string &what)
    {
        if (result_.problem.isEmpty())
            result_.problem = QString::fromStdString(
                texts::clipRecordingFault(request_.path.toStdString(), c.line, c.text.toStdString(), what));
    }

    // Hands on the board for the moments before clock; false to stop.
    bool framesBefore(long long clock)
    {
        const long long last = request_.to < 0 ? -1 : start_ + request_.to;
        while (next_ < clock && (last < 0 || next_ <= last)) {
            // Only a draw changes the board's picture.
            const long draws = form_->state().draws;
            const bool drawn = draws != lastDraws_ || first_;
            lastDraws_ = draws;
            first_ = false;
            if (!request_.frame(form_->renderer().image(), next_ - start_, drawn)) {
                result_.stopped = true;
                return false;
            }
            next_ += request_.step;
        }
        // Past the clip's end nothing more needs playing.
        if (last >= 0 && next_ > last) {
            result_.length = clock - start_;
            done_ = true;
            return false;
        }
        return true;
    }

    const FramesRequest &request_;
    FramesResult &result_;
    Form1 *form_ = nullptr;
    bool started_ = false;
    bool done_ = false;  // the clip's end came before the recording's
    long long start_ = 0;
    long long next_ = 0;
    long lastDraws_ = 0;
    bool first_ = true;
    int commands_ = 0;
};

}  // namespace

FramesResult recordingFrames(script::Reader &reader, const FramesRequest &request)
{
    FramesResult result;
    FramesFront front(request, result);
    Player player(front, reader);
    front.player = &player;
    VirtualPlatform &platform = player.platform();
    platform.directory = request.scoreDirectory;
    platform.levelFile = request.levelFile;
    platform.separator = request.separator;
    player.run();
    if (result.problem.isEmpty() && !result.started)
        result.problem = QString::fromStdString(texts::clipFileFault(
            request.path.toStdString(), front.commands() == 0 ? texts::RecEmpty : texts::RecNoName));
    front.framesToEnd();
    return result;
}

}  // namespace dotrun

// The playback's snapshots: every few seconds of recording time the state
// of the game, of the player and of the playback's score table, kept as
// plain values so that a jump anywhere plays at most a few seconds.
#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "BoardView.h"
#include "Form1.h"
#include "Playback.h"

namespace dotrun {

namespace {

// A score table larger than this is not kept in snapshots (a jump back then
// plays from before the table grew past it).
constexpr std::size_t MaxKeptScores = 1 << 20;

}  // namespace

void Playback::keepSnapshot()
{
    // Only a moment the recording plays on from: not past a stop or the end.
    if (player_->finished() || !problem_.isEmpty())
        return;
    const long long clock = player_->platform().clockTime;
    if (clock < player_->startClock() + snapshotMs_)
        return;  // the start is kept by the player
    const auto after = snapshots_.upper_bound(clock);
    if (after != snapshots_.begin() && std::prev(after)->first > clock - snapshotMs_)
        return;
    if (after != snapshots_.end() && after->first < clock + snapshotMs_ / 2)
        return;
    if (scoresChanged_ && !readScores())
        return;
    std::optional<Player::Moment> moment = player_->moment();
    // A moment with a box open is passed over: the box's picture is not kept.
    if (!moment || !moment->boxes.empty())
        return;
    snapshots_.emplace(clock, Snapshot{std::move(*moment), ticks_, scoresNow_, lastResult_, lastResultAt_});
    if (snapshots_.size() <= MaxSnapshots)
        return;
    bool drop = false;
    for (auto it = snapshots_.begin(); it != snapshots_.end();)
        it = (drop = !drop) ? std::next(it) : snapshots_.erase(it);
    snapshotMs_ *= 2;
}

const Playback::Snapshot *Playback::nearestSnapshot(long long clock) const
{
    const auto after = snapshots_.upper_bound(clock);
    return after == snapshots_.begin() ? nullptr : &std::prev(after)->second;
}

bool Playback::restoreSnapshot(const Snapshot *snapshot)
{
    const Player::Moment *moment = snapshot ? &snapshot->moment : player_->startMoment();
    if (!moment || !player_->restore(*moment))
        return false;
    ticks_ = snapshot ? snapshot->ticks : 0;
    lastResult_ = snapshot ? snapshot->result : QString();
    lastResultAt_ = snapshot ? snapshot->resultAt : -1;
    restoreScores(snapshot ? snapshot->scores : startScores_);
    return true;
}

bool Playback::readScores()
{
    Scores now;
    now.known = true;
    QFile file(QFile::decodeName(QByteArray::fromStdString(copyScores_)));
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > static_cast<qint64>(MaxKeptScores))
            return false;
        const QByteArray read = file.readAll();
        const std::string_view bytes(read.constData(), static_cast<std::size_t>(read.size()));
        now.exists = true;
        now.size = bytes.size();
        // Appended to (or the same as) a table kept already: its buffer.
        const std::string *kept = scoresNow_.bytes.get();
        const std::size_t common = kept ? std::min(kept->size(), bytes.size()) : 0;
        if (kept && bytes.substr(0, common) == std::string_view(*kept).substr(0, common)) {
            now.bytes = scoresNow_.bytes;
            if (bytes.size() > kept->size())
                now.bytes->append(bytes.substr(kept->size()));
        } else {
            now.bytes = std::make_shared<std::string>(bytes);
        }
    }
    scoresNow_ = std::move(now);
    scoresChanged_ = false;
    return true;
}

void Playback::restoreScores(const Scores &scores)
{
    if (scores == scoresNow_ && !scoresChanged_)
        return;
    if (!scores.known) {
        copyUserScores();
    } else {
        ::unlink(copyScores_.c_str());
        if (scores.exists) {
            const int fd = ::open(copyScores_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const char *data = scores.bytes ? scores.bytes->data() : "";
            for (std::size_t done = 0; fd >= 0 && done < scores.size;) {
                const ssize_t n = ::write(fd, data + done, scores.size - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    scoresNow_ = scores;
    scoresChanged_ = false;
}

void Playback::endScan()
{
    // The scan has played all there is (or up to where the recording stops
    // fitting the game, which the playback then says when it comes there):
    // the playback starts from the beginning.
    scanning_ = false;
    // A recording that ends (or stops fitting the game) in the start-up
    // has nothing more to show than its start.
    const Player::Moment *start = player_->startMoment();
    if (viewerEnded_ || !start || start->ended || start->atEnd) {
        thaw();
        reachedEnd();
        return;
    }
    problem_.clear();
    cutLine_ = 0;
    unfinishedLine_ = 0;
    endResult_.clear();
    lengthKnown_ = lengthKnown_ || player_->atEnd();
    if (!restoreSnapshot(nullptr)) {
        thaw();
        finish();
        return;
    }
    phase_ = Phase::Playing;
    thaw();
    showMoment(static_cast<double>(gameStart_));
    player_->holdAt(gameStart_);
    form_->Picture1->showFrame();
    for (int key : std::exchange(keysWaiting_, {}))
        viewerKey(key);
    stepSoon();
}

void Playback::freeze()
{
    if (frozen_ || !form_)
        return;
    frozen_ = true;
    unseenFor_.start();
    form_->setUpdatesEnabled(false);
}

void Playback::thaw()
{
    if (!form_)
        return;
    if (busy_)
        form_->unsetCursor();
    busy_ = false;
    if (frozen_)
        form_->setUpdatesEnabled(true);
    frozen_ = false;
}

}  // namespace dotrun

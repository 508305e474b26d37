#include "ScoreFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codepage.h"
#include "Texts.h"

namespace dotrun {

namespace {

const char kFileName[] = "score.dat";

enum class Lock { Taken, NoLocks, GivenUp };

// Takes the advisory lock (LOCK_SH or LOCK_EX) on the open file. Every
// operation on score.dat takes it: appends and Clear exclusive, reads shared,
// so no reader sees half an append, no append is lost beside another, and a
// failed append's clean-up cannot meet another game's bytes. Closing the file
// releases it. While another game holds it, this tries again every few
// milliseconds for as long as wait agrees. Where the file system has no locks
// (ENOLCK, EOPNOTSUPP, ...) the operation goes on without it.
Lock lockFile(int fd, int operation, const LockWait &wait, std::chrono::steady_clock::time_point start)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return Lock::Taken;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Lock::NoLocks;
        const long long waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (wait && !wait(waited))
            return Lock::GivenUp;
        const struct timespec pause {
            0, 5 * 1000 * 1000
        };
        ::nanosleep(&pause, nullptr);
    }
}

// Only a regular file takes the score table: a pipe could hang the program or
// stop it (SIGPIPE), a device swallows the record (/dev/null) or answers with
// endless bytes (/dev/zero), and none of them can be read back. A reason when
// st is not a regular file, else empty.
std::string notAFileReason(const std::string &path, const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return texts::pathReason(path, EISDIR);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return texts::NotAFileButDevice;
    return texts::NotARegularFile;
}

// score.dat opened, checked to be a regular file and locked, closed (and so
// unlocked) when it goes. After the lock is taken the file must still be the
// one at the path: another program may have replaced score.dat (a rename
// over it, a removal) while this one waited, and a record written to the old
// file would be lost with it. Then the file is opened and locked again.
class LockedFile {
public:
    enum Status { Locked, Missing, Failed };

    LockedFile(const std::string &path, int flags, int lock, const LockWait &wait) : path_(path)
    {
        const auto start = std::chrono::steady_clock::now();
        // A file replaced again and again while each lock is waited for is
        // unlikely past a few rounds; the last round's file is used then.
        for (int round = 0;; ++round) {
            fd_ = ::open(path.c_str(), flags, 0666);
            if (fd_ < 0 && errno == EACCES && (flags & O_ACCMODE) == O_RDWR) {
                // Read access lets an append see how the file ends; a file
                // that may be written but not read still takes the record.
                flags = (flags & ~O_ACCMODE) | O_WRONLY;
                fd_ = ::open(path.c_str(), flags, 0666);
            }
            if (fd_ < 0) {
                fail(errno == ENOENT && !(flags & O_CREAT) ? Missing : Failed, texts::pathReason(path, errno));
                return;
            }
            readable_ = (flags & O_ACCMODE) != O_WRONLY;
            if (::fstat(fd_, &st_) != 0) {
                fail(Failed, texts::systemReason(errno));
                return;
            }
            if (std::string reason = notAFileReason(path, st_); !reason.empty()) {
                fail(Failed, reason);
                return;
            }
            if (lockFile(fd_, lock, wait, start) == Lock::GivenUp) {
                fail(Failed, texts::WaitGivenUp);
                return;
            }
            struct stat now {};
            const bool same = ::stat(path.c_str(), &now) == 0 && now.st_dev == st_.st_dev && now.st_ino == st_.st_ino;
            if (same || round >= kReplacedRounds)
                break;
            ::close(fd_);
            fd_ = -1;
        }
        // The size under the lock.
        if (::fstat(fd_, &st_) != 0)
            st_.st_size = 0;
    }
    ~LockedFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    Status status() const { return status_; }
    const std::string &reason() const { return reason_; }
    int fd() const { return fd_; }
    bool readable() const { return readable_; }
    off_t size() const { return st_.st_size; }
    // Closes the file; the system's reason when closing reports a failure.
    std::string close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            return texts::systemReason(errno);
        return {};
    }

private:
    static constexpr int kReplacedRounds = 100;
    void fail(Status status, std::string reason)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        status_ = status;
        reason_ = std::move(reason);
    }

    std::string path_;
    int fd_ = -1;
    Status status_ = Locked;
    std::string reason_;
    bool readable_ = true;
    struct stat st_ {};
};

// Reads size bytes at offset; false when the file cannot be read.
bool readAt(int fd, char *buffer, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, buffer, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;  // shorter than its size: cut meanwhile
            return false;
        }
        buffer += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// The count of CR bytes in data, eight bytes at a time.
std::uint64_t countCRs(const char *data, std::size_t size)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, crs = ones * '\r', low7 = ones * 0x7F;
    std::uint64_t count = 0;
    std::size_t k = 0;
    for (; k + 8 <= size; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + k, 8);
        const std::uint64_t x = word ^ crs;  // a zero byte where a CR was
        // The high bit of each byte that is zero, without carries between bytes.
        const std::uint64_t zero = ~(((x & low7) + low7) | x | low7);
        count += static_cast<std::uint64_t>(__builtin_popcountll(zero));
    }
    for (; k < size; ++k)
        count += data[k] == '\r' ? 1 : 0;
    return count;
}

// The count of CR bytes in the first size bytes of the file, read in blocks.
// Only the parts that hold data are read: a hole (a sparse file's unwritten
// part) reads as NUL bytes and holds no CR. False when the file cannot be
// read to size.
bool countFileCRs(int fd, off_t size, std::uint64_t &crs)
{
    crs = 0;
    std::string block;
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO)
                return true;  // nothing but a hole from here to the end
            data = at;        // no SEEK_DATA here: every byte is read
        } else if (const off_t h = ::lseek(fd, data, SEEK_HOLE); h >= 0) {
            hole = std::min(h, size);
        }
        if (block.empty())
            block.resize(kScoreReadBlock);
        for (at = data; at < hole;) {
            const auto n = static_cast<std::size_t>(std::min<off_t>(hole - at, static_cast<off_t>(block.size())));
            if (!readAt(fd, block.data(), n, at))
                return false;
            crs += countCRs(block.data(), n);
            at += static_cast<off_t>(n);
        }
    }
    return true;
}

// The bytes that make the file end on a record boundary before an append,
// given the open file of size bytes. Lines end at CR (an LF right after it
// belongs to the CR). A last line without its CR LF gets one, and a name line
// without its score line gets an empty one: each old record then reads as it
// read before, and the new record stands on its own. Whether the last line is
// a name line follows from the count of the file's lines, at every size: no
// look at the last line's text can tell a numeric name from a score. Nothing
// in *repair and false when the file cannot be read to its end.
bool recordBoundaryRepair(int fd, off_t size, std::string *repair)
{
    repair->clear();
    if (size <= 0)
        return true;
    char end[2] = {0, 0};
    const off_t endFrom = std::max<off_t>(0, size - 2);
    if (!readAt(fd, end + (size == 1 ? 1 : 0), static_cast<std::size_t>(size - endFrom), endFrom))
        return false;
    const char last = end[1];
    const char beforeLast = end[0];
    const bool openLine = last != '\r' && !(last == '\n' && beforeLast == '\r');
    std::uint64_t crs = 0;
    if (!countFileCRs(fd, size, crs))
        return false;
    const bool nameLast = (crs + (openLine ? 1 : 0)) % 2 == 1;
    if (openLine)
        *repair += "\r\n";
    if (nameLast)
        *repair += "\r\n";
    return true;
}

// Writes all of bytes; returns the count written, and sets err when short.
std::size_t writeAll(int fd, const std::string &bytes, int &err)
{
    std::size_t done = 0;
    err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

ScoreFileResult appendFailure(const std::string &path, const std::string &reason)
{
    return {false, texts::scoreNotSaved(path, reason)};
}

ScoreFileResult clearFailure(const std::string &path, const std::string &reason)
{
    return {false, texts::scoreNotCleared(path, reason)};
}

ScoreFileResult readFailure(const std::string &path, const std::string &reason)
{
    return {false, texts::scoreNotRead(path, reason)};
}

// No score folder (no home directory known): there is no score file at all,
// and never the current folder's score.dat, which belongs to nobody here.
// The messages name the place the file would have had.
const std::string &noFolderPath()
{
    static const std::string path = scoreFilePath(texts::UserDataPlace);
    return path;
}

}  // namespace

ScoreTable::ScoreTable(std::string bytes) : bytes_(std::move(bytes))
{
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("score file text over 4 GiB");
    const char *data = bytes_.data();
    const std::size_t size = bytes_.size();
    std::size_t pos = 0;
    // A line runs up to a CR, which is consumed with an LF right after it;
    // without a CR the rest of the input is the line.
    auto takeLine = [&] {
        const void *cr = std::memchr(data + pos, '\r', size - pos);
        const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - data) : size;
        lines_.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end - pos)});
        pos = end;
        if (pos < size) {
            ++pos;
            if (pos < size && data[pos] == '\n')
                ++pos;
        }
    };
    while (pos < size) {
        takeLine();
        // No end test here: a name line at the end gives an empty score text.
        takeLine();
    }
}

std::vector<ScoreRecord> ScoreTable::records() const
{
    std::vector<ScoreRecord> out;
    out.reserve(size());
    Cp1251Decoder decoder;
    for (std::size_t k = 0; k < size(); ++k) {
        const std::string_view name = nameBytes(k), score = scoreBytes(k);
        out.push_back({decoder.decode(name.data(), name.size()), decoder.decode(score.data(), score.size())});
    }
    return out;
}

void ScoreTable::reorder(const std::vector<std::size_t> &order)
{
    std::vector<Line> sorted;
    sorted.reserve(lines_.size());
    for (std::size_t k : order) {
        sorted.push_back(lines_[2 * k]);
        sorted.push_back(lines_[2 * k + 1]);
    }
    lines_ = std::move(sorted);
}

std::string scoreFilePath(const std::string &dir)
{
    if (dir.empty())
        return kFileName;
    if (dir.back() == '/')
        return dir + kFileName;
    return dir + "/" + kFileName;
}

std::string encodeScoreRecord(const std::string &name, std::int16_t score)
{
    std::string bytes = utf8ToCp1251(name);
    // A line break inside the name would split the record into three lines.
    for (char &c : bytes)
        if (c == '\r' || c == '\n')
            c = ' ';
    const int value = score;
    bytes += "\r\n";
    bytes += value < 0 ? '-' : ' ';
    bytes += std::to_string(value < 0 ? -value : value);
    bytes += " \r\n";
    return bytes;
}

ScoreFileResult appendScore(const std::string &dir, const std::string &name, std::int16_t score, const LockWait &wait)
{
    if (dir.empty())
        return appendFailure(noFolderPath(), texts::NoHome);
    const std::string path = scoreFilePath(dir);
    const std::string record = encodeScoreRecord(name, score);

    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    LockedFile file(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, LOCK_EX, wait);
    if (file.status() != LockedFile::Locked)
        return appendFailure(path, file.reason());
    // The size under the lock: no other game appends or clears until the
    // record and its clean-up are done.
    const off_t before = file.size();
    // A file whose end cannot be judged (a read error) takes nothing: a
    // record after a half one would shift every later record by a line.
    std::string bytes;
    if (file.readable() && !recordBoundaryRepair(file.fd(), before, &bytes))
        return appendFailure(path, texts::systemReason(errno != 0 ? errno : EIO));
    bytes += record;

    int writeErr = 0;
    const std::size_t written = writeAll(file.fd(), bytes, writeErr);
    if (written != bytes.size()) {
        std::string reason = writeErr != 0 ? texts::systemReason(writeErr) : texts::PartlyWritten;
        // Remove only this append's own bytes: cut back when the file ends
        // with them, never grow it, never cut another writer's bytes.
        if (written > 0) {
            struct stat after {};
            const bool ownEnd =
                ::fstat(file.fd(), &after) == 0 && after.st_size == before + static_cast<off_t>(written);
            if (!ownEnd || ::ftruncate(file.fd(), before) != 0)
                reason += texts::NotRestored;
        }
        return appendFailure(path, reason);
    }
    if (const std::string reason = file.close(); !reason.empty())
        return appendFailure(path, reason);
    return {};
}

ScoreTable loadScoreTable(const std::string &dir, ScoreFileResult *result, const LockWait &wait)
{
    const std::string path = scoreFilePath(dir);
    ScoreFileResult ignored;
    ScoreFileResult &out = result ? *result : ignored;
    out = {};
    if (dir.empty()) {
        out = readFailure(noFolderPath(), texts::NoHome);
        return {};
    }

    // Shared: reads go on side by side, but never meet half an append. The
    // lock is held for one bounded read of at most kMaxShownScoreBytes.
    LockedFile file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, LOCK_SH, wait);
    if (file.status() == LockedFile::Missing)
        return {};  // no file yet (before the first game over): an empty table
    if (file.status() != LockedFile::Locked) {
        out = readFailure(path, file.reason());
        return {};
    }
    const auto size = static_cast<std::uint64_t>(file.size());
    if (size > kMaxShownScoreBytes) {
        out = readFailure(path, texts::scoreTooLargeToShow(size, kMaxShownScoreBytes));
        return {};
    }

    // At most the size seen under the lock: where the file system has no
    // locks, an append made meanwhile is left for the next load.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t want = std::min<std::size_t>(bytes.size() - done, kScoreReadBlock);
        const ssize_t n = ::read(file.fd(), bytes.data() + done, want);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;  // cut shorter meanwhile
        } else if (errno != EINTR) {
            out = readFailure(path, texts::systemReason(errno));
            return {};
        }
    }
    file.close();
    bytes.resize(done);
    return ScoreTable(std::move(bytes));
}

std::vector<ScoreRecord> readScores(const std::string &dir, ScoreFileResult *result)
{
    return loadScoreTable(dir, result).records();
}

std::vector<ScoreRecord> parseScores(const std::string &bytes)
{
    return ScoreTable(bytes).records();
}

ScoreFileResult clearScores(const std::string &dir, const LockWait &wait)
{
    if (dir.empty())
        return clearFailure(noFolderPath(), texts::NoHome);
    const std::string path = scoreFilePath(dir);
    // No O_TRUNC: the file is emptied under the lock, never in the middle of
    // another game's append.
    LockedFile file(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, LOCK_EX, wait);
    if (file.status() != LockedFile::Locked)
        return clearFailure(path, file.reason());
    if (::ftruncate(file.fd(), 0) != 0)
        return clearFailure(path, texts::systemReason(errno));
    if (const std::string reason = file.close(); !reason.empty())
        return clearFailure(path, reason);
    return {};
}

}  // namespace dotrun

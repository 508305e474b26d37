#include "ScoreFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codepage.h"
#include "Texts.h"

namespace dotrun {

namespace {

const char kFileName[] = "score.dat";

// The reason part of a user message, in Russian.
std::string reasonText(int err)
{
    return texts::systemReason(err);
}

// How long an operation waits for another running game to finish its own
// operation on the file before it goes on without the lock.
constexpr int kLockWaitMs = 3000;

// Takes the advisory lock (LOCK_SH or LOCK_EX) on the open file. Every
// operation on score.dat takes it: appends and Clear exclusive, reads shared,
// so no reader sees half an append and a failed append's clean-up cannot
// meet another game's bytes. Closing the file releases it. Where the file
// system has no locks (ENOLCK, EOPNOTSUPP, ...), or the holder does not let
// go in time, the operation goes on without it: losing a score would be
// worse than the rare race the lock is there for.
bool lockFile(int fd, int operation)
{
    int waited = 0;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || waited >= kLockWaitMs)
            return false;
        const struct timespec pause {
            0, 2 * 1000 * 1000
        };
        ::nanosleep(&pause, nullptr);
        waited += 2;
    }
}

// Pipes and sockets take no score file: writing to one could hang or stop
// the program (SIGPIPE), and there is nothing to read back.
bool isStream(const struct stat &st)
{
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// The bytes that make the file end on a record boundary before an append,
// given the first size bytes of the open file. Lines end at CR (an LF right
// after it belongs to the CR), so the file holds as many whole lines as CR
// bytes. A last line without its CR LF gets one, and a name line without its
// score line gets an empty one: each old record then reads as it read before,
// and the new record stands on its own. Empty when the file cannot be read.
std::string recordBoundaryRepair(int fd, off_t size)
{
    if (size <= 0)
        return {};
    char buffer[65536];
    unsigned long long crs = 0;
    char last = 0, beforeLast = 0;
    off_t offset = 0;
    while (offset < size) {
        const std::size_t want =
            static_cast<std::size_t>(size - offset < static_cast<off_t>(sizeof buffer) ? size - offset : sizeof buffer);
        const ssize_t n = ::pread(fd, buffer, want, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        for (const char *p = buffer, *end = buffer + n; (p = static_cast<const char *>(std::memchr(p, '\r', end - p)));
             ++p)
            ++crs;
        beforeLast = n >= 2 ? buffer[n - 2] : last;
        last = buffer[n - 1];
        offset += n;
    }
    const bool openLine = last != '\r' && !(last == '\n' && beforeLast == '\r');
    const unsigned long long lines = crs + (openLine ? 1 : 0);
    std::string repair;
    if (openLine)
        repair += "\r\n";
    if (lines % 2 == 1)
        repair += "\r\n";
    return repair;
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

// Reads one line starting at pos: up to a CR, which is consumed together with
// an LF right after it. Without a CR the rest of the input is the line.
std::size_t lineEnd(const std::string &bytes, std::size_t pos, std::size_t *next)
{
    const void *cr = std::memchr(bytes.data() + pos, '\r', bytes.size() - pos);
    if (cr == nullptr) {
        *next = bytes.size();
        return bytes.size();
    }
    const std::size_t end = static_cast<const char *>(cr) - bytes.data();
    std::size_t after = end + 1;
    if (after < bytes.size() && bytes[after] == '\n')
        ++after;
    *next = after;
    return end;
}

}  // namespace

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

ScoreFileResult appendScore(const std::string &dir, const std::string &name, std::int16_t score)
{
    const std::string path = scoreFilePath(dir);
    const std::string record = encodeScoreRecord(name, score);

    // Read access lets the append see how the file ends; a file that may be
    // written but not read still takes the record, without that check.
    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    constexpr int flags = O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    bool readable = true;
    int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(path.c_str(), O_WRONLY | flags, 0666);
    }
    if (fd < 0)
        return appendFailure(path, reasonText(errno));

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return appendFailure(path, reasonText(err));
    }
    if (isStream(st)) {
        ::close(fd);
        return appendFailure(path, texts::NotARegularFile);
    }
    const bool regular = S_ISREG(st.st_mode);

    std::string bytes = record;
    off_t before = 0;
    if (regular) {
        lockFile(fd, LOCK_EX);
        // The size under the lock: no other game appends or clears until the
        // record and its clean-up are done.
        if (::fstat(fd, &st) == 0)
            before = st.st_size;
        if (readable)
            bytes = recordBoundaryRepair(fd, before) + record;
    }

    int writeErr = 0;
    const std::size_t written = writeAll(fd, bytes, writeErr);
    if (written != bytes.size()) {
        std::string reason = writeErr != 0 ? reasonText(writeErr) : texts::PartlyWritten;
        // Remove only this append's own bytes: cut back when the file ends
        // with them, never grow it, never cut another writer's bytes.
        if (regular && written > 0) {
            struct stat after {};
            const bool ownEnd = ::fstat(fd, &after) == 0 && after.st_size == before + static_cast<off_t>(written);
            if (!ownEnd || ::ftruncate(fd, before) != 0)
                reason += texts::NotRestored;
        }
        ::close(fd);
        return appendFailure(path, reason);
    }
    if (::close(fd) != 0 && errno != EINTR)
        return appendFailure(path, reasonText(errno));
    return {};
}

std::vector<ScoreRecord> readScores(const std::string &dir, ScoreFileResult *result)
{
    const std::string path = scoreFilePath(dir);
    if (result)
        *result = {};

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // No file yet (before the first game over): an empty table.
        if (errno != ENOENT && result)
            *result = readFailure(path, reasonText(errno));
        return {};
    }

    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        if (result) {
            if (S_ISDIR(st.st_mode))
                *result = readFailure(path, reasonText(EISDIR));
            else if (st.st_mode != 0)
                *result = readFailure(path, texts::NotARegularFile);
            else
                *result = readFailure(path, reasonText(err));
        }
        return {};
    }

    // Shared: reads go on side by side, but never meet half an append.
    lockFile(fd, LOCK_SH);
    if (::fstat(fd, &st) != 0)
        st.st_size = 0;

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            if (result)
                *result = readFailure(path, reasonText(err));
            return {};
        }
    }
    ::close(fd);
    return parseScores(bytes);
}

std::vector<ScoreRecord> parseScores(const std::string &bytes)
{
    std::vector<ScoreRecord> records;
    Cp1251Decoder decoder;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t next;
        std::size_t end = lineEnd(bytes, pos, &next);
        ScoreRecord record;
        record.name = decoder.decode(bytes.data() + pos, end - pos);
        pos = next;
        // No end test here: a name line at the end gives an empty score text.
        end = lineEnd(bytes, pos, &next);
        record.score = decoder.decode(bytes.data() + pos, end - pos);
        pos = next;
        records.push_back(std::move(record));
    }
    return records;
}

ScoreFileResult clearScores(const std::string &dir)
{
    const std::string path = scoreFilePath(dir);
    // No O_TRUNC: the file is emptied under the lock, never in the middle of
    // another game's append.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return clearFailure(path, reasonText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return clearFailure(path, reasonText(err));
    }
    if (isStream(st)) {
        ::close(fd);
        return clearFailure(path, texts::NotARegularFile);
    }
    if (S_ISREG(st.st_mode)) {
        lockFile(fd, LOCK_EX);
        if (::ftruncate(fd, 0) != 0) {
            const int err = errno;
            ::close(fd);
            return clearFailure(path, reasonText(err));
        }
    }
    if (::close(fd) != 0 && errno != EINTR)
        return clearFailure(path, reasonText(errno));
    return {};
}

}  // namespace dotrun

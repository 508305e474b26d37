#include "ScoreFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    switch (err) {
    case EACCES:
    case EPERM: return texts::ErrNoAccess;
    case EROFS: return texts::ErrReadOnly;
    case EISDIR: return texts::ErrIsDirectory;
    case ENOSPC: return texts::ErrNoSpace;
#ifdef EDQUOT
    case EDQUOT: return texts::ErrQuota;
#endif
    case ENOENT: return texts::ErrNoDirectory;
    case ENOTDIR: return texts::ErrNotADirectory;
    case EIO: return texts::ErrIo;
    case ENAMETOOLONG: return texts::ErrNameTooLong;
    case EMFILE:
    case ENFILE: return texts::ErrTooManyFiles;
    case EFBIG: return texts::ErrTooBig;
    case ELOOP: return texts::ErrLinkLoop;
    default: return texts::errOther(err, std::strerror(err));
    }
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

    // O_NONBLOCK: a FIFO in the file's place must not hang the program.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return appendFailure(path, reasonText(errno));

    struct stat before {};
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);

    ssize_t written;
    do {
        written = ::write(fd, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    const int writeErr = errno;

    if (written != static_cast<ssize_t>(record.size())) {
        std::string reason = written < 0 ? reasonText(writeErr) : texts::PartlyWritten;
        if (regular) {
            struct stat after {};
            if (::fstat(fd, &after) == 0 && after.st_size != before.st_size && ::ftruncate(fd, before.st_size) != 0)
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return clearFailure(path, reasonText(errno));
    if (::close(fd) != 0 && errno != EINTR)
        return clearFailure(path, reasonText(errno));
    return {};
}

}  // namespace dotrun

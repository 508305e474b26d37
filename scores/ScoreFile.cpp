#include "ScoreFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Codepage.h"

namespace dotrun {

namespace {

const char kFileName[] = "score.dat";

// The reason part of a user message, in Russian.
std::string reasonText(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return "нет доступа";
    case EROFS: return "файловая система доступна только для чтения";
    case EISDIR: return "это каталог, а не файл";
    case ENOSPC: return "на диске нет места";
#ifdef EDQUOT
    case EDQUOT: return "превышена дисковая квота";
#endif
    case ENOENT: return "каталог не найден";
    case ENOTDIR: return "часть пути не является каталогом";
    case EIO: return "ошибка ввода-вывода";
    case ENAMETOOLONG: return "слишком длинный путь";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case EFBIG: return "файл слишком велик";
    case ELOOP: return "слишком много символических ссылок";
    default: return "системная ошибка " + std::to_string(err) + " (" + std::strerror(err) + ")";
    }
}

ScoreFileResult appendFailure(const std::string &path, const std::string &reason)
{
    return {false, "Не удалось сохранить результат в файл «" + path + "»: " + reason + ". Результат не сохранён."};
}

ScoreFileResult clearFailure(const std::string &path, const std::string &reason)
{
    return {false, "Не удалось очистить файл «" + path + "»: " + reason + "."};
}

ScoreFileResult readFailure(const std::string &path, const std::string &reason)
{
    return {false, "Не удалось прочитать файл «" + path + "»: " + reason + "."};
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
        std::string reason = written < 0 ? reasonText(writeErr) : "записана только часть записи";
        if (regular) {
            struct stat after {};
            if (::fstat(fd, &after) == 0 && after.st_size != before.st_size && ::ftruncate(fd, before.st_size) != 0)
                reason += "; файл не удалось вернуть к прежнему размеру";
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
                *result = readFailure(path, "это не обычный файл");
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

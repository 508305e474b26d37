// Every text the player sees, in one place (UTF-8). The windows, the rules
// and the score file take their words from here.
#pragma once

#include <cerrno>
#include <string>

namespace dotrun::texts {

// --- Titles and prompts ---
inline constexpr const char *AppTitle = "Dotrun";
inline constexpr const char *NamePrompt = "Введите своё имя:";
inline constexpr const char *RatingTitle = "Рейтинг";
inline constexpr const char *ButtonOk = "ОК";  // of the message boxes and the name prompt
inline constexpr const char *ButtonCancel = "Отмена";

// --- The game window ---
inline constexpr const char *CaptionStart = "Старт (F2)";  // Command1 while paused
inline constexpr const char *CaptionStop = "Стоп (F2)";    // Command1 while running, and after game over
inline constexpr const char *CaptionNewGame = "Заново (F3)";
inline constexpr const char *CaptionRating = "Рейтинг (F4)";
inline constexpr const char *CaptionExit = "Выход (F5)";
inline constexpr const char *LabelLives = "Жизни";
inline constexpr const char *LabelLevel = "Уровень";
inline constexpr const char *LabelScore = "Очки";

// --- The rating window ---
inline constexpr const char *CaptionClear = "Очистить";
inline constexpr const char *CaptionClose = "Выход";
inline constexpr const char *ColumnNames = "Имя:";
inline constexpr const char *ColumnScores = "Очки:";

// --- Game events ---
inline constexpr const char *GameOver = "Game Over";
inline constexpr const char *LivesLeftPrefix = "Осталось ";
inline constexpr const char *LevelPrefix = "Уровень: ";
inline std::string livesLeft(int lives)
{
    return LivesLeftPrefix + std::to_string(lives) + " жизнь(и).";
}
inline std::string levelReached(int level)
{
    return LevelPrefix + std::to_string(level);
}
inline std::string internalError(const std::string &what)
{
    return "Внутренняя ошибка игры: " + what + ". Игра остановлена.";
}

// --- The level file ---
inline std::string levelFile(const std::string &path)
{
    return "Файл уровня «" + path + "»";
}
inline constexpr const char *LevelMissing = " не найден или не читается.";
inline constexpr const char *LevelEmpty = " пуст: в нём нет ни одной клетки.";
inline std::string levelLine(int line)
{
    return ", строка " + std::to_string(line) + ": ";
}
inline constexpr const char *LevelEmptyField = "пустое поле (два знака «|» подряд или «|» в начале строки).";
inline std::string levelNotANumber(const std::string &field)
{
    return "«" + field + "» — не число.";
}
inline std::string levelOutOfRange(const std::string &field)
{
    return "число «" + field + "» вне диапазона от -32768 до 32767.";
}
inline constexpr const char *LevelNoSeparator = "после последнего «|» стоят лишние знаки.";
inline constexpr const char *LevelNoBar =
    "в строке нет ни одного знака «|»: каждая клетка — число, за которым стоит «|».";
inline constexpr const char *LevelTooManyCells = "в строке больше 22 клеток.";
inline constexpr const char *LevelTooManyRows = "лишняя строка: на поле только 18 строк.";
inline constexpr const char *LevelOtherFault = "ошибка.";

// --- The score file ---
inline std::string scoreNotSaved(const std::string &path, const std::string &reason)
{
    return "Не удалось сохранить результат в файл «" + path + "»: " + reason + ". Результат не сохранён.";
}
inline std::string scoreNotCleared(const std::string &path, const std::string &reason)
{
    return "Не удалось очистить файл «" + path + "»: " + reason + ".";
}
inline std::string scoreNotRead(const std::string &path, const std::string &reason)
{
    return "Не удалось прочитать файл «" + path + "»: " + reason + ".";
}
inline constexpr const char *PartlyWritten = "записана только часть записи";
inline constexpr const char *NotRestored = "; файл не удалось вернуть к прежнему размеру";
inline constexpr const char *NotARegularFile = "это не обычный файл";

// --- System errors, as the reason part of a message ---
inline constexpr const char *ErrNoAccess = "нет доступа";
inline constexpr const char *ErrReadOnly = "файловая система доступна только для чтения";
inline constexpr const char *ErrIsDirectory = "это каталог, а не файл";
inline constexpr const char *ErrNoSpace = "на диске нет места";
inline constexpr const char *ErrQuota = "превышена дисковая квота";
inline constexpr const char *ErrNoDirectory = "каталог не найден";
inline constexpr const char *ErrNotADirectory = "часть пути не является каталогом";
inline constexpr const char *ErrIo = "ошибка ввода-вывода";
inline constexpr const char *ErrNameTooLong = "слишком длинный путь";
inline constexpr const char *ErrTooManyFiles = "открыто слишком много файлов";
inline constexpr const char *ErrTooBig = "файл слишком велик";
inline constexpr const char *ErrLinkLoop = "слишком много символических ссылок";
inline constexpr const char *ErrNoDevice = "на месте файла канал или устройство, которое никто не читает";
inline constexpr const char *ErrDeviceUnsupported = "устройство не поддерживает эту операцию";
inline constexpr const char *ErrBusy = "файл занят другой программой";
inline constexpr const char *ErrTryAgain = "файл временно недоступен";
inline constexpr const char *ErrNoMemory = "не хватает памяти";
inline constexpr const char *ErrStale = "файл на сетевом диске больше недоступен";
inline constexpr const char *ErrBrokenPipe = "канал закрыт читающей стороной";
inline constexpr const char *ErrUnsupported = "файловая система не поддерживает эту операцию";
inline constexpr const char *ErrInvalid = "файл не поддерживает эту операцию";
inline constexpr const char *ErrNoLocks = "файловая система не поддерживает блокировки";
inline std::string errOther(int code)
{
    return "системная ошибка с кодом " + std::to_string(code);
}
// The Russian reason for a system error code (errno).
inline std::string systemReason(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return ErrNoAccess;
    case EROFS: return ErrReadOnly;
    case EISDIR: return ErrIsDirectory;
    case ENOSPC: return ErrNoSpace;
#ifdef EDQUOT
    case EDQUOT: return ErrQuota;
#endif
    case ENOENT: return ErrNoDirectory;
    case ENOTDIR: return ErrNotADirectory;
    case EIO: return ErrIo;
    case ENAMETOOLONG: return ErrNameTooLong;
    case EMFILE:
    case ENFILE: return ErrTooManyFiles;
    case EFBIG:
    case EOVERFLOW: return ErrTooBig;
    case ELOOP: return ErrLinkLoop;
    case ENXIO: return ErrNoDevice;
    case ENODEV: return ErrDeviceUnsupported;
    case EBUSY:
    case ETXTBSY: return ErrBusy;
    case EAGAIN: return ErrTryAgain;
    case ENOMEM: return ErrNoMemory;
    case ESTALE: return ErrStale;
    case EPIPE: return ErrBrokenPipe;
    case EOPNOTSUPP:
    case ENOSYS: return ErrUnsupported;
    case EINVAL: return ErrInvalid;
    case ENOLCK: return ErrNoLocks;
    default: return errOther(err);
    }
}

}  // namespace dotrun::texts

// Every text the player sees, in one place (UTF-8). The windows, the rules
// and the score file take their words from here.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

namespace dotrun::texts {

// --- Titles and prompts ---
inline constexpr const char *AppTitle = "Dotrun";
inline constexpr const char *NamePrompt = "Введите своё имя:";
inline constexpr const char *RatingTitle = "Рейтинг";
// The button look test finds the prompt's buttons by comparing their text with this and
// ButtonCancel, so the dialogs must show exactly these strings.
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
// Ends in a space because livesLeft() puts the number straight after it; LevelPrefix does the same
// for levelReached().
inline constexpr const char *LivesLeftPrefix = "Осталось ";
inline constexpr const char *LevelPrefix = "Уровень: ";
inline std::string livesLeft(int lives)
{
    // The form in brackets serves any number, so no noun ending is chosen here as pointsWord()
    // does for scores. livesLeft(2) gives "Осталось 2 жизнь(и).".
    return LivesLeftPrefix + std::to_string(lives) + " жизнь(и).";
}
inline std::string levelReached(int level)
{
    return LevelPrefix + std::to_string(level);
}
inline std::string internalError(const std::string &what)
{
    // The text of what lands in mid-sentence and the full stop is added here, so it should come
    // without one.
    return "Внутренняя ошибка игры: " + what + ". Игра остановлена.";
}

// --- The level file ---
inline std::string levelFile(const std::string &path)
{
    // Opens a sentence that other pieces continue. LevelMissing and LevelEmpty begin with a space
    // and levelLine() with a comma, so they can follow it directly: "Файл уровня «map.dat», строка
    // 3: " and then the fault.
    return "Файл уровня «" + path + "»";
}
inline constexpr const char *LevelMissing = " не найден или не читается.";
inline constexpr const char *LevelEmpty = " пуст: в нём нет ни одной клетки.";
inline std::string levelLine(int line)
{
    return ", строка " + std::to_string(line) + ": ";
}
// The level faults from here to LevelOtherFault bring their own full stop, unlike the reasons used
// in the score and recording messages, where the enclosing function adds it.
inline constexpr const char *LevelEmptyField = "пустое поле (два знака «|» подряд или «|» в начале строки).";
inline std::string levelNotANumber(const std::string &field)
{
    return "«" + field + "» — не число.";
}
inline std::string levelOutOfRange(const std::string &field)
{
    // The bounds are those of a signed 16-bit integer. They are spelled out in the text, so it
    // must be changed by hand if the accepted range changes.
    return "число «" + field + "» вне диапазона от -32768 до 32767.";
}
inline constexpr const char *LevelNoSeparator = "после последнего «|» стоят лишние знаки.";
inline constexpr const char *LevelNoBar =
    "в строке нет ни одного знака «|»: каждая клетка — число, за которым стоит «|».";
// The 22 here and the 18 in the next text are written out, not taken from a constant, so they have
// to be kept in step with the size of the board.
inline constexpr const char *LevelTooManyCells = "в строке больше 22 клеток.";
inline constexpr const char *LevelTooManyRows = "лишняя строка: на поле только 18 строк.";
inline constexpr const char *LevelOtherFault = "ошибка.";

// --- The score file ---
inline std::string scoreNotSaved(const std::string &path, const std::string &reason)
{
    // The reason stands between a colon and a full stop, so it starts in lower case and has no
    // stop of its own. With ErrNoSpace the message reads "…: на диске нет места. Результат не
    // сохранён.".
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
// Starts with a semicolon because it extends another reason: after PartlyWritten it gives
// "записана только часть записи; файл не удалось вернуть к прежнему размеру".
inline constexpr const char *NotRestored = "; файл не удалось вернуть к прежнему размеру";
inline constexpr const char *NotARegularFile = "это не обычный файл";
inline constexpr const char *NotAFileButDevice = "это устройство, а не обычный файл";
inline constexpr const char *WaitGivenUp = "ожидание файла отменено";
// score.dat is locked by another running copy of the game; the box stays while the wait lasts.
inline std::string scoreWaitingToSave(const std::string &path)
{
    // The line break splits the box into what is wrong and what the game is doing about it. The
    // two functions below differ only in the purpose of the wait.
    return "Файл рейтинга «" + path +
           "» занят другой копией игры.\nИгра ждёт, когда он освободится, чтобы сохранить результат.";
}
inline std::string scoreWaitingToClear(const std::string &path)
{
    return "Файл рейтинга «" + path +
           "» занят другой копией игры.\nИгра ждёт, когда он освободится, чтобы очистить его.";
}
inline std::string scoreWaitingToRead(const std::string &path)
{
    return "Файл рейтинга «" + path +
           "» занят другой копией игры.\nИгра ждёт, когда он освободится, чтобы прочитать его.";
}
inline constexpr const char *ButtonStopWaiting = "Не ждать";
// The rating window shows files up to maxBytes; larger ones still take new records.
inline std::string scoreTooLargeToShow(unsigned long long size, unsigned long long maxBytes)
{
    // Shifting by 20 divides by 1048576 and drops the remainder, so 5242880 shows as 5 МБ, while a
    // limit that is not a whole number of megabytes shows rounded down. The text has no full stop,
    // so it fits as the reason of scoreNotRead().
    return "файл слишком велик для показа: " + std::to_string(size) + " байт, а показываются файлы не больше " +
           std::to_string(maxBytes) + " байт (" + std::to_string(maxBytes >> 20) +
           " МБ); новые результаты в него по-прежнему записываются";
}

// --- Recording and playing back a game (--record FILE, --play FILE) ---
inline std::string recordingNotCreated(const std::string &path, const std::string &reason)
{
    return "Не удалось создать файл записи «" + path + "»: " + reason + ". Игра не начата.";
}
// An existing file that --record would replace but that holds no recording.
inline constexpr const char *RecordOverOtherFile =
    "такой файл уже есть, и это не запись игры Dotrun; он оставлен как был";
inline std::string recordingBroken(const std::string &path, const std::string &reason)
{
    return "Запись игры в файл «" + path + "» прервана: " + reason + ". Игра продолжается без записи.";
}
inline constexpr const char *OptionNeedsFile = "после --record, --play, --maze и --check-maze нужно указать имя файла";
inline constexpr const char *OptionsTogether = "--record и --play нельзя указать вместе";
inline constexpr const char *EditAlone = "--edit нельзя указать вместе с --record, --play и --maze";
inline constexpr const char *CheckMazeAlone = "--check-maze нельзя указать вместе с --record, --play, --maze и --edit";
inline constexpr const char *MazeWithPlay = "--maze и --play нельзя указать вместе: запись несёт свой лабиринт";
inline constexpr const char *ExitAtEndWithoutPlay = "--exit-at-end указывается только вместе с --play";
inline std::string recordingNotRead(const std::string &path, const std::string &reason)
{
    return "Не удалось прочитать запись «" + path + "»: " + reason + ".";
}
// A fault of a recording, found before the playback starts.
inline std::string recordingFault(const std::string &path, int line, const std::string &text, const std::string &what)
{
    return "Запись «" + path + "», строка " + std::to_string(line) + " («" + text + "»): " + what +
           ". Просмотр не начат.";
}
inline std::string recordingFileFault(const std::string &path, const std::string &what)
{
    return "Запись «" + path + "»: " + what + ". Просмотр не начат.";
}
// A playback keeps its score table in a folder of its own; without one it
// would write into the viewer's files.
inline std::string playbackNoScratch(const std::string &path, const std::string &reason)
{
    return "Не удалось создать временный каталог «" + path + "» для таблицы результатов просмотра: " + reason +
           ". Просмотр не начат.";
}
inline std::string playbackNoScoreCopy(const std::string &from, const std::string &to, const std::string &reason)
{
    return "Не удалось скопировать таблицу результатов «" + from + "» в «" + to + "» для просмотра: " + reason +
           ". Просмотр не начат.";
}
// No map.dat where the game looks for it: every place, in the order looked at.
inline std::string levelNotFoundAnywhere(const std::string &beside, const std::string &user,
                                         const std::vector<std::string> &installed)
{
    std::string text = "Файл уровня map.dat не найден. Игра искала его рядом с программой («" + beside + "»)";
    if (!user.empty())
        text += ", в каталоге ваших данных («" + user + "»)";
    else
        text += "; каталога ваших данных нет: домашний каталог неизвестен";
    if (!installed.empty()) {
        text += installed.size() == 1 ? ", в каталоге установленной игры (" : ", в каталогах установленной игры (";
        for (std::size_t k = 0; k < installed.size(); ++k)
            text += (k ? ", «" : "«") + installed[k] + "»";
        text += ")";
    }
    return text + ". Игра не начата.";
}
// dotrun --maze - reads the maze from standard input.
inline std::string mazeNotOnInput(long long maxBytes)
{
    return "На стандартном вводе нет лабиринта (файла уровня не больше " + std::to_string(maxBytes) +
           " байт). Игра не начата.";
}
// The same when what came there is no level the game reads: words are the
// game's own for the fault, after the file's name.
inline std::string mazeInputNotALevel(const std::string &words)
{
    return "Лабиринт на стандартном вводе" + words + " Игра не начата.";
}
// --maze FILE keeps the game's scores in a folder of its own.
inline std::string mazeNoScratch(const std::string &path, const std::string &reason)
{
    return "Не удалось создать временный каталог «" + path +
           "» для таблицы результатов игры на своём лабиринте: " + reason + ". Игра не начата.";
}
// The game took another way than the recording says (another map.dat, or an edited recording).
inline std::string playbackOffTrack(int line, const std::string &text, const std::string &what)
{
    return "Строка " + std::to_string(line) + " записи («" + text + "»): игра пошла иначе, чем в записи: " + what +
           ". Просмотр остановлен.";
}
// The same, found once the playback has begun.
inline std::string recordingFaultLater(const std::string &path, int line, const std::string &text,
                                       const std::string &what)
{
    return "Запись «" + path + "», строка " + std::to_string(line) + " («" + text + "»): " + what +
           ". Просмотр остановлен.";
}
inline constexpr const char *RecNotARecording = "это не запись игры Dotrun (её первая строка — «# dotrun recording 1»)";
inline constexpr const char *RecNotText = "это не текст в кодировке UTF-8";
inline constexpr const char *RecLineTooLong = "строка длиннее 1 МБ";
inline constexpr const char *RecEmpty = "в записи нет ни одной команды";
inline constexpr const char *RecBadMaze = "лабиринт в записи повреждён: его строки не дают указанного числа байтов";
inline std::string recMazeTooLarge(long long maxBytes)
{
    return "лабиринт в записи больше " + std::to_string(maxBytes) + " байт; такого файла уровня не бывает";
}
// levelFault: the game's words for the fault after "Файл уровня «…»", e.g.
// ", строка 1: «x» — не число."
inline std::string recMazeNotALevel(std::string levelFault)
{
    if (!levelFault.empty() && levelFault.back() == '.')
        levelFault.pop_back();
    return "лабиринт в записи не годится как файл уровня: лабиринт" + levelFault;
}
inline constexpr const char *RecMazeAfterName = "лабиринт в записи стоит после имени игрока";
inline constexpr const char *RecFireBeforeAt = "fire до первой строки at";
// The recording was cut off (the game ended while writing it): the playback
// has shown everything up to the last whole line.
inline std::string playbackCut(int line)
{
    return "Просмотр записи окончен на строке " + std::to_string(line - 1) + ": строка " + std::to_string(line) +
           " оборвана, остальное в запись не попало.";
}
inline constexpr const char *RecUnknownCommand = "неизвестная команда";
inline constexpr const char *RecNotInRecording = "такой команды в записи игры не бывает";
inline constexpr const char *RecTakesNoArgument = "у этой команды не бывает параметров";
inline constexpr const char *RecTakesOneArgument = "у этой команды один параметр";
inline std::string recNotANumber(const std::string &word)
{
    return "«" + word + "» — не число";
}
inline std::string recOutOfRange(const std::string &word)
{
    return "значение «" + word + "» вне диапазона от 0 до 1 (1 не входит)";
}
inline constexpr const char *RecBadMilliseconds = "время — целое число миллисекунд, не больше 15 цифр";
inline std::string recBadKey(const std::string &word)
{
    return "клавиши «" + word + "» на поле игры не бывает";
}
inline std::string recBadTimer(const std::string &word)
{
    return "таймера «" + word + "» нет (есть 1, 2 и 3)";
}
inline std::string recBadButton(const std::string &word)
{
    return "кнопки «" + word + "» нет";
}
inline constexpr const char *RecNoName = "в записи нет имени игрока (строки name)";
inline constexpr const char *RecNameTwice = "имя игрока в записи уже было";
inline constexpr const char *RecBeforeName = "до имени игрока в записи стоят только строки at и rand";
inline constexpr const char *RecClockBack = "время в записи идёт назад";
inline constexpr const char *RecCloseWithoutBox = "close без открытого сообщения";
inline std::string offTimer(int timer, long long ms)
{
    return "таймер " + std::to_string(timer) + " не мог сработать в " + std::to_string(ms) + " мс";
}
inline constexpr const char *OffNoBox = "в записи здесь сообщение, а игра его не показала";
inline constexpr const char *OffUnexpectedBox = "игра показала сообщение, которого в записи нет";
inline constexpr const char *OffNoRandom = "игре нужно случайное число, а в записи его здесь нет";
inline constexpr const char *OffRatingClosed = "окно рейтинга не открыто";
inline std::string offState(const std::string &recorded, const std::string &played)
{
    return "состояние игры не то, что записано: в записи «" + recorded + "», в игре «" + played + "»";
}
inline constexpr const char *PlaybackEnded = "Просмотр записи окончен.";
// A recording without its end mark: the game stopped writing it (it was
// killed, its display went away) after line.
inline std::string playbackUnfinished(int line)
{
    return "Просмотр записи окончен на строке " + std::to_string(line) +
           ": здесь игра перестала записываться (её прервали), остальное в запись не попало.";
}
// The Russian form of a noun after the number n: one (1, 21, 101), few
// (2 to 4, 22 to 24) or many (0, 5 to 20, 25 ...).
inline const char *pluralForm(int n, const char *one, const char *few, const char *many)
{
    const int last = (n < 0 ? -n : n) % 100;
    if (last % 10 == 1 && last != 11)
        return one;
    if (last % 10 >= 2 && last % 10 <= 4 && (last < 12 || last > 14))
        return few;
    return many;
}
// "очко", "очка" or "очков" after a number.
inline const char *pointsWord(int n)
{
    return pluralForm(n, "очко", "очка", "очков");
}
inline std::string playbackScore(const std::string &name, int score)
{
    return "Просмотр записи: результат «" + name + "» — " + std::to_string(score) + " " + pointsWord(score) +
           " — в файл score.dat не записан.";
}
// Taking over a playback (T): the game goes on live from the moment shown,
// recorded to a new file; its results are practice and stay out of score.dat.
inline std::string takeOverTitle(const std::string &file)
{
    return std::string(AppTitle) + " — игра с момента записи, в " + file + "; результат не сохраняется";
}
inline std::string takeOverScore(const std::string &name, int score)
{
    return "Игра с момента записи: результат «" + name + "» — " + std::to_string(score) + " " + pointsWord(score) +
           " — это тренировка, в файл score.dat он не записан.";
}
inline std::string takeOverNotWritten(const std::string &file, const std::string &reason)
{
    return "Игра с момента записи не начата: файл " + file + " не создать: " + reason + ".";
}
// A moment of a recording: "1:23", "1:02:03" from an hour on.
inline std::string playbackTime(long long ms)
{
    const long long s = ms / 1000;
    auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (s >= 3600)
        return std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
    return std::to_string(s / 60) + ":" + two(s % 60);
}
// The game window's title during a playback: its speed, or the pause and the
// game's tick shown; the position and the length.
inline std::string playbackTitle(int speed, bool paused, long long tick, long long at, long long length)
{
    return std::string(AppTitle) + " — просмотр записи" +
           (paused ? ", пауза, такт " + std::to_string(tick) : ", ×" + std::to_string(speed)) + ", " +
           playbackTime(at) + " / " + playbackTime(length);
}

// --- A clip of a recording (--export REC OUT.gif) ---
inline std::string clipRecordingFault(const std::string &path, int line, const std::string &text,
                                      const std::string &what)
{
    return "Запись «" + path + "», строка " + std::to_string(line) + " («" + text + "»): " + what +
           ". Клип не записан.";
}
inline std::string clipFileFault(const std::string &path, const std::string &what)
{
    return "Запись «" + path + "»: " + what + ". Клип не записан.";
}
inline std::string clipOffTrack(int line, const std::string &text, const std::string &what)
{
    return "Строка " + std::to_string(line) + " записи («" + text + "»): игра пошла иначе, чем в записи: " + what +
           ". Клип не записан.";
}
inline std::string clipExists(const std::string &path)
{
    return "Файл «" + path + "» уже есть; клип не записан. Чтобы заменить файл, добавьте --force.";
}
inline constexpr const char *ClipOverRecording = "клип нельзя записать на место самой записи";
inline std::string clipNotWritten(const std::string &path, const std::string &reason)
{
    return "Не удалось записать клип «" + path + "»: " + reason + ".";
}
inline constexpr const char *ClipTooManyColours = "в кадре больше 256 цветов, а в GIF их помещается не больше";
inline std::string clipNoScratch(const std::string &path, const std::string &reason)
{
    return "Не удалось создать временный каталог «" + path + "» для таблицы результатов: " + reason +
           ". Клип не записан.";
}
inline std::string clipBadTime(const std::string &option, const std::string &value)
{
    return "после " + option + " нужно время от начала игры в виде м:сс (например, 1:05), а не «" + value + "»";
}
inline constexpr const char *ClipNeedsFiles =
    "после --export нужно указать запись и имя файла клипа: dotrun --export ЗАПИСЬ КЛИП.gif";
inline constexpr const char *ClipOptionsWithoutExport = "--from, --to и --force указываются только вместе с --export";
inline constexpr const char *ClipAlone =
    "--export нельзя указать вместе с --record, --play, --maze, --edit и --check-maze";
inline constexpr const char *ClipToBeforeFrom = "время после --to раньше времени после --from";
inline std::string clipStartsAfterEnd(const std::string &path, const std::string &from, const std::string &length)
{
    return "Запись «" + path + "»: клип начинается в " + from + ", а игра в записи длится " + length +
           ". Клип не записан.";
}
inline std::string clipProgress(const std::string &at, const std::string &to)
{
    return "клип: " + at + " / " + to;
}

// --- The command line and start-up ---
inline constexpr const char *HelpText =
    "Использование: dotrun [параметры]\n"
    "Dotrun — аркада-лабиринт: съешьте все точки и не попадитесь привидениям.\n"
    "\n"
    "Параметры:\n"
    "  -h, --help      показать эту справку\n"
    "  -v, --version   показать версию программы\n"
    "  --record ФАЙЛ   записывать игру в ФАЙЛ, чтобы потом посмотреть её снова\n"
    "  --play ФАЙЛ     показать запись из ФАЙЛА в окне игры: пробел — пауза,\n"
    "                  1, 2, 4, 8 — скорость (+ и - тоже), ← и → — на 5 секунд\n"
    "                  назад и вперёд, Home — к началу, PgUp и PgDn — к прошлому\n"
    "                  и к следующему сообщению игры, щелчок по полосе под полем —\n"
    "                  к тому месту записи (колёсико над ней — на 5 секунд),\n"
    "                  End — сразу к концу, . и , — на такт игры вперёд и назад\n"
    "                  (и пауза), T — играть самому с этого момента (в новый\n"
    "                  файл записи рядом; результат в score.dat не попадёт),\n"
    "                  F5 — закончить просмотр; score.dat не меняется\n"
    "  --exit-at-end   вместе с --play: сообщения в конце просмотра закрываются\n"
    "                  сами через 3 секунды, и программа завершается\n"
    "  --export ЗАПИСЬ КЛИП.gif [--from ВРЕМЯ] [--to ВРЕМЯ] [--force]\n"
    "                  записать поле из ЗАПИСИ в анимированный GIF без окна:\n"
    "                  50 кадров в секунду; ВРЕМЯ — м:сс от начала игры\n"
    "                  (по умолчанию вся игра); --force — заменить КЛИП.gif\n"
    "  --maze ФАЙЛ     сыграть на лабиринте из ФАЙЛА (в формате map.dat);\n"
    "                  результаты не попадают в ваш score.dat\n"
    "  --edit [ФАЙЛ]   открыть редактор лабиринта (ФАЙЛ в формате map.dat)\n"
    "  --check-maze ФАЙЛ...\n"
    "                  проверить лабиринты из ФАЙЛОВ (- — стандартный ввод),\n"
    "                  как их проверяет редактор: находка в строке, с её весом,\n"
    "                  под именем файла, если их несколько; код выхода — худший\n"
    "                  из файлов: 0 — на нём можно играть, 1 — нельзя (есть\n"
    "                  ошибки), 2 — файл не прочитать\n"
    "\n";
// The level file and the score file, as %1 and %2.
inline constexpr const char *HelpFiles = "Файлы:\n  лабиринт:   %1\n  результаты: %2\n";
// Indented by two spaces like the paths in HelpFiles, so that it reads as a note to them.
inline constexpr const char *HelpPortable = "  (переносная копия: оба файла лежат рядом с программой)\n";
// The user's data directory as %1.
inline constexpr const char *HelpOwnMaze = "  (свой map.dat в каталоге %1 заменяет установленный)\n";
inline std::string unknownOption(const std::string &name)
{
    // The name comes without its dashes, which are added here.
    return "неизвестный параметр --" + name + " (справка: dotrun --help)";
}
inline std::string noDisplay(const std::string &display)
{
    return "не удалось открыть окно (" + display + "): дисплей недоступен; запустите игру из графического сеанса.";
}
// Where score.dat would lie for a user without a known home directory.
inline constexpr const char *UserDataPlace = "~/.local/share/dotrun";
inline constexpr const char *NoHome = "домашний каталог неизвестен: HOME не задан, и в базе пользователей его нет";

// --- System errors, as the reason part of a message ---
inline constexpr const char *ErrNoAccess = "нет доступа";
inline constexpr const char *ErrReadOnly = "файловая система доступна только для чтения";
inline constexpr const char *ErrIsDirectory = "это каталог, а не файл";
inline constexpr const char *ErrNoSpace = "на диске нет места";
inline constexpr const char *ErrQuota = "превышена дисковая квота";
inline constexpr const char *ErrNoDirectory = "каталог не найден";
inline constexpr const char *ErrNoFile = "файл не найден";
inline std::string errDirectoryMissing(const std::string &dir)
{
    return "каталог «" + dir + "» не найден";
}
inline std::string errNoAccessToDirectory(const std::string &dir)
{
    return "нет доступа к каталогу «" + dir + "»";
}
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
// The reason for a system error met on path, told more exactly than the code
// alone can: a missing file from a missing folder (the first folder on the
// path that is not there is named), and a file without access from a folder
// without access.
std::string pathReason(const std::string &path, int err);

}  // namespace dotrun::texts

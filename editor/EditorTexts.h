// Every text of the maze editor (UTF-8): its window, its tools and the
// sentences of its checks. The level file's faults keep the game's own words
// from Texts.h.
#pragma once

#include <string>

#include "GameState.h"
#include "Texts.h"

namespace dotrun::editor::texts {

// A count with its noun in the right Russian form: 1 точка, 2 точки, 5 точек.
inline std::string count(int n, const char *one, const char *few, const char *many)
{
    // pluralForm picks just the noun; the number is put before it here.
    return std::to_string(n) + " " + dotrun::texts::pluralForm(n, one, few, many);
}
inline std::string dots(int n)
{
    // These are nominative forms. After "из", as in dotsTooFew, the sentence reads right only
    // while DotsPerLevel is a number that takes "точек"; one such as 181 would need another form.
    return count(n, "точка", "точки", "точек");
}
inline std::string cells(int n)
{
    return count(n, "клетка", "клетки", "клеток");
}

// Column first, then row, both counted from 0, as in the coordinates written out in the texts
// below.
inline std::string cell(int x, int y)
{
    // Appended piece by piece: GCC 12 at -O3 warns wrongly (-Wrestrict) of
    // the same text built by "(" + std::to_string(x).
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ')';
    return text;
}

// What a code means, as the status line and the checks name it.
inline std::string codeName(int code)
{
    // The names are lower-case fragments, put in brackets or after a dash by the callers. A code
    // with no case here, whatever its value, gets the default, so the result is never empty.
    switch (code) {
    case CellEmpty: return "пол";
    case CellDot: return "точка";
    case CellPellet: return "таблетка силы";
    case CellPlayerLeft: return "бегун, смотрит влево";
    case CellPlayerRight: return "бегун, смотрит вправо";
    case CellPlayerDown: return "бегун, смотрит вниз";
    case CellPlayerUp: return "бегун, смотрит вверх";
    case CellGhostRed: return "красное привидение";
    case CellGhostBlue: return "синее привидение";
    case CellGrave: return "могила";
    case CellEndLeft: return "левый конец стены";
    case CellEndRight: return "правый конец стены";
    case CellEndTop: return "верхний конец стены";
    case CellEndBottom: return "нижний конец стены";
    case CellWallVertical: return "вертикальная стена";
    case CellWallHorizontal: return "горизонтальная стена";
    // The whole house picture hangs on the code of its top left corner; the cells it spreads over
    // carry the next code.
    case CellGhostHouse: return "дом привидений (левый верхний угол)";
    case CellCovered: return "под картинкой дома";
    default: return "код без рисунка";
    }
}

// --- The checks ---
// A finding's weight, as --check-maze prints it.
inline constexpr const char *WeightFault = "ошибка";
inline constexpr const char *WeightWarning = "предупреждение";
inline constexpr const char *WeightNote = "заметка";
inline constexpr const char *WeightFine = "в порядке";
// This and the next two texts split on reach: below DotsPerLevel, equal to it, and above it. The
// caller has to choose, as none of them checks the number.
inline std::string dotsTooFew(int reach)
{
    return "Бегун может съесть только " + std::to_string(reach) + " из " + dots(DotsPerLevel) +
           ", нужных для уровня: уровень никогда не закончится.";
}
inline std::string dotsExact()
{
    return "Бегун может съесть ровно " + dots(DotsPerLevel) +
           ", сколько нужно для уровня: уровень закончится на последней.";
}
inline std::string dotsMore(int reach)
{
    // reach must be above DotsPerLevel, since the difference is printed as the dots left over: 5
    // more than needed gives "5 точек".
    return "Бегун может съесть " + dots(reach) + ", а уровень закончится на " + std::to_string(DotsPerLevel) +
           "-й: " + dots(reach - DotsPerLevel) + " так и останутся на поле.";
}
// The parameter hides the function count() here. The number stands after a colon instead, where no
// noun has to agree with it; unsetCells, noSprite, uncovered and strays do the same.
inline std::string dotsUnreached(int count)
{
    return "Точки, до которых бегуну не дойти от клетки старта " + cell(PlayerStartX, PlayerStartY) + ": " +
           std::to_string(count) + ".";
}
// code is what stands in the exit cell. It must not be floor, a dot or a pellet, or the sentence
// would contradict itself, as it names these as the ways out.
inline std::string exitBlocked(int code)
{
    return "Привидения не выйдут из дома: клетка выхода " + cell(HouseExitX, HouseExitY) + " занята (" +
           codeName(code) + "), а выходят они только на пол, точку или таблетку. Уровень пройдётся без опасности.";
}
// Unlike exitBlocked, the exit cell can be entered here; the first ghost out gets stuck on it and
// so keeps the others in.
inline std::string exitDeadEnd()
{
    return "Привидение, вышедшее из дома на клетку " + cell(HouseExitX, HouseExitY) +
           ", не сможет с неё сойти: вокруг неё всё закрыто. Остальные останутся в доме, уровень пройдётся без "
           "опасности.";
}
inline std::string exitOpen()
{
    return "Привидения выходят из дома через клетку " + cell(HouseExitX, HouseExitY) + ".";
}
// For a centre code that is neither a ghost nor a floor code; the floor codes have their own
// consequences in centreFloorGhost.
inline std::string centreNoGhost(int code)
{
    return "В центре дома " + cell(HouseCentreX, HouseRow) + " нет привидения (" + codeName(code) +
           "): первое привидение так и будет выглядеть, когда выйдет.";
}
// A floor code in the centre: the first ghost carries it out as its look.
inline std::string centreFloorGhost(int code)
{
    const std::string start = "В центре дома " + cell(HouseCentreX, HouseRow) + " нет привидения (" + codeName(code) +
                              "): первое привидение вынесет этот код как свой вид. ";
    // A dot stands apart because eating the ghost then counts as a dot, which upsets the count;
    // the looks below end with a level that can't be finished in that life.
    if (code == CellDot)
        return start + "Оно выглядит как точка: бегун может съесть его, и это засчитается как точка, а точка, "
                       "которую оно закрывало, пропадёт под бегуном, когда оно сойдёт: счёт точек собьётся.";
    // Whatever is neither a pellet nor empty floor falls to the last branch, which suits a code
    // without a sprite: the game draws it as the cell before it (see noSprite).
    const std::string look = code == CellPellet  ? "Оно выглядит как таблетка силы"
                             : code == CellEmpty ? "Его не видно"
                                                 : "Оно выглядит как клетка перед ним";
    return start + look +
           ", бегун может войти в него, и когда оно сойдёт, точка, которую оно закрывало, пропадёт под бегуном: "
           "в этой жизни уровень уже не закончится.";
}
// Joins two cells for waitingNoGhost: cell(9, 6) + And + cell(11, 6) gives "(9, 6) и (11, 6)".
inline constexpr const char *And = " и ";
// Takes the cells as finished text, so the caller decides which of them to name.
inline std::string waitingNoGhost(const std::string &cells)
{
    return "В клетках ожидания " + cells + " нет привидения: пока оно не войдёт в центр дома, его не видно.";
}
inline std::string houseElsewhere()
{
    // The ghosts' start cells are written out, while the house corner and the exit come from
    // constants. If the house constants change, these numbers have to be changed by hand, as do
    // those in the tools' labels and hints.
    return "Картинки дома привидений нет на её месте " + cell(HouseLeft, HouseTop) +
           ": привидения всё равно начинают в клетках (9, 6), (10, 6), (11, 6) и выходят на " +
           cell(HouseExitX, HouseExitY) + ".";
}
// The four tunnel texts cover the four states of its end cells (0, 6) and (20, 6): both open, both
// closed, only the right one closed, only the left one closed.
inline std::string tunnelOpen()
{
    return "Туннель на строке 6 открыт с обеих сторон.";
}
inline std::string tunnelClosed()
{
    return "Туннеля на строке 6 нет: обе его клетки, (0, 6) и (20, 6), закрыты.";
}
// The two one-sided cases are not mirror images: with the right end closed the runner leaves the
// field into column 21, with the left end closed he just stops at the edge.
inline std::string tunnelRightClosed()
{
    return "Клетка (20, 6) на правом конце туннеля закрыта: бегун, ушедший в туннель слева, выходит за край поля, "
           "в столбец 21.";
}
inline std::string tunnelLeftClosed()
{
    return "Справа в туннель не войти: клетка (0, 6) на другом конце закрыта, бегун упрётся в край.";
}
// A trap at the level given (1: at every level), entered by the runner's own
// moves or only with a ghost in its way.
inline std::string trapped(int x, int y, int cellCount, bool needsGhost, int level)
{
    // The first letter of "бегун" is added here and the rest on the next line, so that one
    // sentence serves both openings: level 1 gives "Бегун может…", level 3 gives "На уровне 3
    // бегун может…".
    std::string s = level > 1 ? "На уровне " + std::to_string(level) + " б" : "Б";
    s += "егун может навсегда застрять ";
    // For a larger trap (x, y) is just one of its cells, and the size follows in brackets: 4 gives
    // "ловушка: 4 клетки".
    s += cellCount <= 1 ? "в клетке " + cell(x, y) : "у клетки " + cell(x, y) + " (ловушка: " + cells(cellCount) + ")";
    if (needsGhost)
        s += ", если привидение загородит ему путь";
    return s + ": оттуда ему не вернуться к остальному лабиринту.";
}
// A later level with too few dots, and the first dot of level 1 it loses:
// erased by the house rules, or out of reach.
inline std::string levelDotsTooFew(int level, int reach, int x, int y, bool erased)
{
    std::string s = "На уровне " + std::to_string(level) + " бегун может съесть только " + std::to_string(reach) +
                    " из " + dots(DotsPerLevel) + ", нужных для уровня";
    // A negative x means that no lost dot is known, and the reason is left out. The centre is
    // tested before the other erased dots, because the next branch takes each of those for a
    // waiting cell: (10, 6) is carried off by the first ghost, (9, 6) is wiped by the ghost that
    // waits there.
    if (x >= 0 && erased && y == HouseRow && x == HouseCentreX)
        s += ": точку в центре дома " + cell(x, y) + " уносит первое привидение";
    else if (x >= 0 && erased)
        s += ": точку в клетке ожидания " + cell(x, y) + " стирает привидение, когда выходит из неё к центру";
    else if (x >= 0)
        s += ": до точки " + cell(x, y) + " ему там не дойти";
    return s + ". Уровень " + std::to_string(level) + " никогда не закончится.";
}
inline std::string ghostsApart()
{
    return "Привидения, выйдя из дома, никогда не доберутся до бегуна: у них своя часть лабиринта, опасности на "
           "уровне нет.";
}
inline std::string exitLoops(int x, int y)
{
    // (x, y) is the cell from which the ghost can turn back into the house, not the exit, which
    // comes from the constants.
    return "Привидение, вышедшее на клетку " + cell(HouseExitX, HouseExitY) + ", может с клетки " + cell(x, y) +
           " вернуться в дом и подолгу из него не выходить.";
}
inline std::string startDot()
{
    return "Точка в клетке старта " + cell(PlayerStartX, PlayerStartY) +
           " пропадёт при первом шаге бегуна и не засчитается.";
}
inline std::string startNoRunner(int code)
{
    // code is what the start cell holds instead of a runner.
    return "В клетке старта " + cell(PlayerStartX, PlayerStartY) + " нет бегуна (" + codeName(code) +
           "): до первого шага его не видно.";
}
inline std::string unsetCells(int count)
{
    return "Клетки поля, которых файл не задаёт: " + std::to_string(count) +
           ". В игре в них останется то, что там было до загрузки. При сохранении "
           "они станут полом.";
}
inline std::string noSprite(int count, int x, int y, int code)
{
    // x, y and code describe one of the counted cells as an example, so count has to be at least
    // 1.
    return "Клетки с кодами без рисунка: " + std::to_string(count) + " (например, " + cell(x, y) + ", код " +
           std::to_string(code) + "): игра рисует их как клетку перед ними.";
}

inline std::string uncovered(int count)
{
    return "Клетки «под картинкой дома» без картинки над ними: " + std::to_string(count) +
           ". Игра их не рисует: на их месте будет чёрный квадрат.";
}
inline std::string strays(int count)
{
    // The runner's start is written out here and in ToolRunner and HintRunner, while startDot and
    // startNoRunner take it from PlayerStartX and PlayerStartY. A change of the constants has to
    // be carried over to these three.
    return "Бегуны и привидения не на своих местах: " + std::to_string(count) +
           ". Они не двигаются, а только загораживают путь: бегун начинает в (10, 8), привидения — в доме.";
}

// --- The window ---
inline constexpr const char *WindowTitle = "Dotrun: редактор лабиринта";
inline constexpr const char *Untitled = "без имени";
// The letter after "&" is the item's Alt key. Within one menu the letters must differ, or the key
// no longer picks a single item.
inline constexpr const char *MenuFile = "&Файл";
inline constexpr const char *MenuEdit = "&Правка";
inline constexpr const char *MenuView = "&Вид";
inline constexpr const char *NewShipped = "&Новый: лабиринт игры";
inline constexpr const char *NewEmpty = "Новый: &пустое поле";
inline constexpr const char *Open = "&Открыть…";
inline constexpr const char *Save = "&Сохранить";
inline constexpr const char *SaveAs = "Сохранить &как…";
inline constexpr const char *UseAsMine = "Сделать &моим лабиринтом";
inline constexpr const char *Play = "&Играть";
inline constexpr const char *Quit = "&Выход";
inline constexpr const char *Undo = "&Отменить";
inline constexpr const char *Redo = "&Повторить";
// "%1" is the place for QString::arg and the last percent sign is printed: 150 gives "Масштаб 150
// %".
inline constexpr const char *Zoom = "Масштаб %1 %";
inline constexpr const char *Grid = "&Сетка";
inline constexpr const char *ShowCellsTip = "Щёлкните, чтобы показать клетки на поле.";
inline constexpr const char *ToolsTitle = "Инструменты";
inline constexpr const char *ChecksTitle = "Проверка";
inline constexpr const char *ToolFloor = "Пол";
inline constexpr const char *ToolDot = "Точка";
inline constexpr const char *ToolPellet = "Таблетка силы";
inline constexpr const char *ToolBar = "Стена (протянуть)";
inline constexpr const char *ToolPieces = "Кусок стены";
inline constexpr const char *ToolHouse = "Дом привидений";
inline constexpr const char *ToolFill = "Залить точками";
inline constexpr const char *ToolRunner = "Бегун (только в (10, 8))";
inline constexpr const char *ToolGhost = "Привидение (только в доме)";
inline constexpr const char *ToolRaw = "Код клетки";
inline constexpr const char *FacingLeft = "влево";
inline constexpr const char *FacingRight = "вправо";
inline constexpr const char *FacingDown = "вниз";
inline constexpr const char *FacingUp = "вверх";
inline constexpr const char *GhostRed = "красное";
inline constexpr const char *GhostBlue = "синее";
// Qt's filter format: ";;" parts the filters and the brackets hold the pattern, so a translation
// must keep both.
inline constexpr const char *LevelFiles = "Файлы уровня (*.dat);;Все файлы (*)";
inline constexpr const char *OpenTitle = "Открыть лабиринт";
inline constexpr const char *SaveTitle = "Сохранить лабиринт";

inline std::string statusCell(int x, int y, int code, bool given, bool field)
{
    std::string s = "Клетка " + cell(x, y) + ": код " + std::to_string(code) + " — " + codeName(code);
    // The two remarks are independent: a cell of column 21 that the file leaves out gets both, in
    // this order.
    if (!given)
        s += "; файл её не задаёт";
    if (!field)
        s += "; вне поля игры";
    return s;
}
inline constexpr const char *HintBar = "Стену рисуют протягиванием мыши от одного её конца до другого.";
inline constexpr const char *HintRunner = "Бегун начинает в клетке (10, 8): его можно поставить только туда.";
inline constexpr const char *HintGhost =
    "Привидения начинают в клетках (9, 6), (10, 6) и (11, 6): их можно поставить только туда.";
inline constexpr const char *HintHouse = "Дом привидений занимает 5 × 3 клетки и здесь не помещается.";
inline constexpr const char *HintFill = "Заливка заполняет точками пустой пол вокруг клетки; здесь не пол.";

inline constexpr const char *AskSave = "В лабиринте есть несохранённые изменения. Сохранить их?";
// Kept apart from the menu's Save, which carries an "&" for its Alt key.
inline constexpr const char *ButtonSave = "Сохранить";
inline constexpr const char *ButtonDiscard = "Не сохранять";
inline constexpr const char *ButtonCancel = "Отмена";
inline constexpr const char *ButtonYes = "Да";
inline constexpr const char *ButtonNo = "Нет";
inline constexpr const char *AskOpenPart = "Открыть клетки, прочитанные до ошибки?";
inline std::string askReplaceReadOnly(const std::string &path)
{
    return "Файл «" + path + "» только для чтения. Всё равно заменить его этим лабиринтом?";
}
inline std::string askReplaceOthers(const std::string &path, const std::string &owner)
{
    return "Файл «" + path + "» принадлежит пользователю " + owner +
           ", а не вам. Всё равно заменить его этим лабиринтом?";
}
// A reason, not a sentence: it starts in lower case and has no full stop, because notOpened puts
// it after a colon and closes with the stop. levelTooLarge, inputTooLarge, DeviceNotMaze,
// NotAFileNotMaze and folderNotWritable are built the same way.
inline constexpr const char *LinkLoop = "символические ссылки в пути ведут по кругу";
inline std::string notOpened(const std::string &path, const std::string &reason)
{
    return "Не удалось открыть лабиринт «" + path + "»: " + reason + ".";
}
inline std::string danglingLink(const std::string &path, const std::string &target)
{
    // The target is named twice, the second time as the place of the save: the maze goes to the
    // file the link names, not over the link.
    return "«" + path + "» — символическая ссылка на файл «" + target +
           "», которого нет. Открыт новый лабиринт; при сохранении он будет записан в «" + target + "».";
}
inline std::string levelTooLarge(long long size, long long maxBytes)
{
    return "файл слишком велик для лабиринта: " + std::to_string(size) + " байт, а файл уровня не бывает больше " +
           std::to_string(maxBytes) + " байт";
}
inline std::string inputTooLarge(long long maxBytes)
{
    // Gives no size, unlike levelTooLarge: it says only that the input went over the limit.
    return "на стандартном вводе больше " + std::to_string(maxBytes) + " байт, а файл уровня не бывает больше";
}
// Standard input, where --check-maze names a file.
inline constexpr const char *StandardInput = "стандартный ввод";
inline constexpr const char *DeviceNotMaze = "это устройство, а не файл";
inline constexpr const char *NotAFileNotMaze = "это не обычный файл (канал или сокет)";
inline std::string homeNotMade(const std::string &dir, const std::string &reason)
{
    return "Некуда сохранить ваш лабиринт: каталог «" + dir + "» не удалось создать: " + reason + ".";
}
inline std::string folderNotWritable(const std::string &dir)
{
    return "в каталог «" + dir + "» нельзя записывать";
}
inline std::string notSaved(const std::string &path, const std::string &reason)
{
    return "Не удалось сохранить лабиринт в файл «" + path + "»: " + reason + ".";
}
// A save of a maze of several names (hard links) is written in place, with
// a copy of the old maze beside it while it writes.
inline std::string oldMazeKept(const std::string &backup)
{
    // A tail for the reason given to notSaved: it opens with a semicolon and leaves out the full
    // stop, which notSaved adds after it.
    return "; файл мог остаться испорченным, прежний лабиринт сохранён в «" + backup + "»";
}
inline std::string askRestoreBackup(const std::string &path, const std::string &backup)
{
    // Promises that the copy stays if the answer is no; offerSaveBackups keeps this by going on to
    // the next backup without touching either file.
    return "Прошлое сохранение лабиринта «" + path +
           "» было прервано, и файл может быть испорчен. Прежний лабиринт сохранён в «" + backup +
           "». Вернуть его? Если нет, копия останется на месте.";
}
inline constexpr const char *ButtonRestore = "Вернуть";
inline constexpr const char *ButtonKeepAsIs = "Оставить как есть";
inline std::string backupNotRestored(const std::string &path, const std::string &backup, const std::string &reason)
{
    // Says that the copy is still there, so it fits only a failed restore that has not removed the
    // backup.
    return "Не удалось вернуть прежний лабиринт из «" + backup + "» в «" + path + "»: " + reason +
           ". Копия осталась на месте.";
}
inline std::string askReplaceMine(const std::string &path, const std::string &game, bool portable)
{
    // Both openings end with the quotation mark that is closed after the path, so a new wording
    // has to end with it too.
    return std::string(portable ? "Заменить лабиринт переносной копии игры «" : "Заменить ваш лабиринт «") + path +
           "» этим? Игра «" + game + "» будет играть на нём.";
}
inline std::string mineSaved(const std::string &path, const std::string &game, bool portable)
{
    return "Лабиринт сохранён в «" + path + "»: " +
           (portable ? "на нём теперь играет переносная копия игры «" : "на нём теперь играет установленная игра «") +
           game + "».";
}
// Points to the red entries of the check list, as PlayFaults does, so both depend on faults being
// shown there in that colour.
inline constexpr const char *MineFaults =
    "В лабиринте есть ошибки (они в списке проверки, красным). Всё равно сделать его вашим лабиринтом?";
inline constexpr const char *NoPlaceForMine =
    "Некуда сохранить ваш лабиринт: домашний каталог неизвестен, а у игры нет своего map.dat рядом с программой.";
inline std::string notStarted(const std::string &program)
{
    // Names the program alone; there is no place for a reason, unlike in notOpened and notSaved.
    return "Не удалось запустить игру «" + program + "».";
}
inline constexpr const char *PlayFaults = "В лабиринте есть ошибки (они в списке проверки, красным). Всё равно играть?";

}  // namespace dotrun::editor::texts

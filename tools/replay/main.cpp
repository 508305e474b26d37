// dotrun-replay DIR < SCRIPT
//
// Plays a scripted session of the real game window (Form1, and the rating
// window Form2) on Qt's offscreen platform. A virtual clock drives the three
// timers, message boxes close at once and are printed, the name prompt and the
// generator are answered from the script, and DIR serves as the program's
// directory: map.dat is read from it (unless a recording carries its own
// maze), score.dat read and written there. Nothing waits on the real clock,
// so an hour of play replays in moments. The script's commands are those of
// session/Player.h; a recording made with dotrun --record is such a script.
//
// Exit status: 0 after the script or the program's own end, 2 for a script
// error (a close with no box open among them), 3 when the game asked the
// generator for a value the script did not give, 4 when the game went
// another way than a recording says (a fire or box that does not fit, a
// click on a rating window that is not open, or a state block the game's
// state differs from); dotrun --play tells the same stops apart the same way. A recording whose end mark is missing
// (the game stopped recording: it was killed) plays to its last whole event, says so on standard error and exits with
// 0; so does one cut off inside a line or a state block, and one that ends while a message box is open. The script
// is read through the one bounded reader of scripts and recordings (script::FileLines): a line longer than
// script::LongestLine is a script error. Output printed up to an error stays printed. Qt's warnings that depend on the
// machine (see below) are not printed.
#ifdef DOTRUN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include "Form1.h"
#include "GameTexts.h"
#include "Player.h"
#include "RecordingWords.h"
#include "Script.h"

namespace {

using namespace dotrun;
using script::Command;
using script::Fault;

constexpr int ScriptError = 2;
constexpr int RandomsExhausted = 3;
constexpr int OffTheRecording = 4;

// Every line goes out at once, so that an abrupt end (exit status 3 comes from
// deep inside the game) loses nothing printed before it.
void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString faultText(const Command &c)
{
    switch (c.fault) {
    case Fault::None: break;
    case Fault::UnknownCommand: return QStringLiteral("unknown command");
    case Fault::TakesNoArgument: return QStringLiteral("takes no argument");
    case Fault::TakesOneArgument: return QStringLiteral("takes one argument");
    case Fault::BadNumber: return QStringLiteral("bad number \"%1\"").arg(c.detail);
    case Fault::OutOfRange: return QStringLiteral("\"%1\" is not in [0, 1) as a single-precision value").arg(c.detail);
    case Fault::BadMilliseconds: return QStringLiteral("bad number of milliseconds");
    case Fault::BadKey: return QStringLiteral("bad key \"%1\"").arg(c.detail);
    case Fault::BadTimer: return QStringLiteral("bad timer \"%1\" (1, 2 or 3)").arg(c.detail);
    case Fault::ImageNeedsFile: return QStringLiteral("image needs a file name");
    case Fault::BadMaze: return QStringLiteral("the maze block does not hold the bytes it names");
    case Fault::MazeTooLarge:
        return QStringLiteral("the maze block names more than %1 bytes").arg(script::MaxMazeBytes);
    case Fault::LineTooLong: return QStringLiteral("the line is longer than %1 bytes").arg(script::LongestLine);
    }
    return QString();
}

// What went wrong, and the exit status for it.
std::pair<QString, int> stopText(const PlayerStop &stop)
{
    const Command &c = stop.command;
    switch (stop.kind) {
    case PlayerStop::Syntax: return {faultText(c), ScriptError};
    case PlayerStop::NameTwice: return {QStringLiteral("the name is given once, at start-up"), ScriptError};
    case PlayerStop::BeforeName: return {QStringLiteral("only rand may come before the name line"), ScriptError};
    case PlayerStop::ClockBack: return {QStringLiteral("the clock goes back"), ScriptError};
    case PlayerStop::WaitOnRecordedClock:
        return {QStringLiteral("wait has no meaning on a recorded clock"), ScriptError};
    case PlayerStop::FireWithoutClock:
        return {QStringLiteral("fire needs a recorded clock (an at line before it)"), ScriptError};
    case PlayerStop::MazeAfterStart: return {QStringLiteral("a maze comes before the name line"), ScriptError};
    case PlayerStop::NoSuchButton: return {QStringLiteral("no such button \"%1\"").arg(c.arg), ScriptError};
    case PlayerStop::RatingClosed: return {QStringLiteral("the rating window is not open"), OffTheRecording};
    case PlayerStop::ImageNotWritten: return {QStringLiteral("cannot write the image"), ScriptError};
    case PlayerStop::NoRandom:
        return {QStringLiteral("the generator was asked for a value and none is left"), RandomsExhausted};
    case PlayerStop::TimerNotDue:
        return {QStringLiteral("timer %1 is not the one that falls due first by %2").arg(c.number).arg(stop.clock),
                OffTheRecording};
    case PlayerStop::UnexpectedBox: return {QStringLiteral("the game opened a message box here"), OffTheRecording};
    case PlayerStop::NoBox: return {QStringLiteral("the game opens no message box here"), OffTheRecording};
    case PlayerStop::CloseWithoutBox: return {QStringLiteral("no message box is open"), ScriptError};
    case PlayerStop::StateDiffers:
        return {QStringLiteral("the game's state differs from the recorded one: recorded \"%1\", played \"%2\"")
                    .arg(stop.recorded, stop.played),
                OffTheRecording};
    case PlayerStop::MazeNotALevel:
        return {QStringLiteral("the maze block is no sound level file (level line %1): %2")
                    .arg(stop.level.line)
                    .arg(QString::fromStdString(texts::levelFaultMessage(stop.level, "maze"))),
                ScriptError};
    case PlayerStop::Unfinished:
        return {QStringLiteral("the recording has no end mark: the game stopped recording here"), 0};
    case PlayerStop::Cut:
        return {QStringLiteral("the recording has no end mark and is cut off inside this line: the game stopped "
                               "recording before it"),
                0};
    case PlayerStop::StoppedInBox:
        return {QStringLiteral("the recording ends while a message box is open: the game stopped recording here"), 0};
    }
    return {QString(), ScriptError};
}

QString keyText(int qtKey, Qt::KeyboardModifiers mods)
{
    if (qtKey >= '0' && qtKey <= '9')
        return QString(QChar(qtKey));
    if (qtKey >= 'A' && qtKey <= 'Z')
        return QString(QChar(mods & Qt::ShiftModifier ? qtKey : qtKey - 'A' + 'a'));
    if (qtKey == Qt::Key_Space)
        return QStringLiteral(" ");
    return QString();
}

// Output on standard output, faults on standard error with an exit status,
// keys and clicks sent as a window system would send them.
class ReplayFront : public PlayerFront {
public:
    Player *player = nullptr;

    void stopped(const PlayerStop &stop) override
    {
        const auto [why, status] = stopText(stop);
        std::fflush(stdout);
        const QByteArray message = QStringLiteral("dotrun-replay: line %1: \"%2\": %3\n")
                                       .arg(stop.command.line)
                                       .arg(stop.command.text, why)
                                       .toUtf8();
        std::fwrite(message.constData(), 1, static_cast<std::size_t>(message.size()), stderr);
        std::fflush(stderr);
        // No clean-up: the call may come from inside a game handler, and
        // nothing of the game may run on after it.
        std::_Exit(status);
    }
    void print(const QString &line) override { printLine(line); }
    void messageOpened(QWidget *, const QString &text) override { printLine(QStringLiteral("message ") + text); }

    // The tool activates windows itself, as a window system would (offscreen
    // nobody does).
    void shown(Form1 &form) override { QApplication::setActiveWindow(&form); }

    void settle(Form1 &form, bool ratingWasOpen) override
    {
        // Delivers what the last action posted (window activation, focus,
        // queued calls, deferred deletion of a closed rating window), and
        // gives the game window back the activation when the rating window
        // has gone.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (player->exited() || !player->form())
            return;
        if (ratingWasOpen && !form.ratingWindow()) {
            // The rating window has closed: the game window is active again,
            // with the focus where it was in that window.
            QApplication::setActiveWindow(&form);
            QCoreApplication::processEvents();
        }
    }

    void pressKey(const Command &c) override
    {
        const auto qtKey = static_cast<Qt::Key>(c.qtKey);
        const auto mods = static_cast<Qt::KeyboardModifiers>(c.modifiers);
        const QString text = keyText(c.qtKey, mods);
        QTest::sendKeyEvent(QTest::Press, keyTarget(), qtKey, text, mods);
        if (player->exited())
            return;
        // The press may have moved the focus (Tab) or closed a window; the
        // release goes where a keyboard would send it then.
        QTest::sendKeyEvent(QTest::Release, keyTarget(), qtKey, text, mods);
    }

    void click(QPushButton *button) override
    {
        // A click on a window that is not the active one activates it first.
        QWidget *window = button->window();
        if (QApplication::activeWindow() != window) {
            QApplication::setActiveWindow(window);
            QCoreApplication::processEvents();
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

private:
    QWidget *keyTarget() const
    {
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        if (QWidget *active = QApplication::activeWindow())
            return active->focusWidget() ? active->focusWidget() : active;
        Form1 *form = player->form();
        return form->focusWidget() ? form->focusWidget() : form;
    }
};

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: dotrun-replay DIR < SCRIPT\n"
                   "  DIR holds map.dat (score.dat is read and written there too)\n",
                   stderr);
        return ScriptError;
    }
    const QString directory = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!QFileInfo(directory).isDir()) {
        std::fprintf(stderr, "dotrun-replay: %s is not a directory\n", argv[1]);
        return ScriptError;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    hideMachineNotes();

    // Nothing the tool prints or saves depends on the fonts, which differ
    // from machine to machine. Offscreen, where no one sees the windows,
    // fontconfig starts from an empty configuration instead of reading the
    // system's and its font caches (most of the tool's start-up); Qt then
    // draws text with its fallback boxes.
#ifdef DOTRUN_HAVE_FONTCONFIG
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        FcConfig *noFonts = FcConfigCreate();
        FcConfigSetCurrent(noFonts);  // takes a reference of its own
        FcConfigDestroy(noFonts);
    }
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    script::FileLines lines(STDIN_FILENO);
    script::Reader reader(lines.source());
    ReplayFront front;
    Player player(front, reader);
    front.player = &player;
    player.platform().directory = directory;
    player.run();
    return 0;
}

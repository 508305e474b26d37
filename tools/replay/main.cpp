// dotrun-replay DIR < SCRIPT
//
// Plays a scripted session of the real game window (Form1, and the rating
// window Form2) on Qt's offscreen platform. A virtual clock drives the three
// timers, message boxes close at once and are printed, the name prompt and the
// generator are answered from the script, and DIR serves as the program's
// directory: map.dat is read from it, score.dat read and written there.
// Nothing waits on the real clock, so an hour of play replays in moments.
//
// The script has one command a line; empty lines and lines starting with '#'
// (blanks before either are allowed) are skipped:
//
//   rand V1 V2 ...   values the generator returns next, each in [0, 1)
//   name TEXT        the answer to the name prompt (all after "name ", blanks
//                    kept; "name" alone is the empty answer); runs the
//                    start-up. Only rand lines may come before it.
//   key K            a key-down (and key-up) where the keyboard focus is:
//                    Left Up Right Down F2 F3 F4 F5 or a virtual-key code,
//                    with optional Shift+ Ctrl+ Alt+ prefixes
//   click W          a mouse click on Command1..Command4 of the game window,
//                    or Form2.Command1 / Form2.Command2 of the rating window
//   wait MS          advances the virtual clock; due timers fire meanwhile
//   dump             prints the game state, timers, labels and board
//   rating           prints the rating window's two columns
//   image FILE       writes the board image as PNG
//
// A recording of a real game (dotrun --record FILE) is a script too. Real
// timers fire late and not always in the order of their nominal times, so a
// recording does not say how long to wait but which event came when, on the
// clock the real game read:
//
//   at MS            the clock reads MS from now on (it never goes back). The
//                    first at puts the game on this recorded clock: the
//                    timers fire only by fire, wait is refused, message boxes
//                    stay open until close, and a generator that has run dry
//                    takes the values of the rand line that comes next. It
//                    may come before the name line.
//   fire N           timer N's event, taken as the real clock took it: N must
//                    be the timer that falls due first by now
//   board K          a key-down that reached the board surface (K as for
//                    key), wherever the keyboard focus is
//   box              the game opens a message box here; the commands up to
//                    the matching close happen while it is open
//   close            the open message box is closed
//
// Exit status: 0 after the script or the program's own end, 2 for a script
// error, 3 when the game asked the generator for a value the script did not
// give, 4 when the game went another way than a recording says (a fire, box
// or close that does not fit). Output printed up to an error stays printed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include "Form1.h"
#include "Form2.h"
#include "Script.h"
#include "StateDump.h"
#include "VirtualPlatform.h"

namespace {

using namespace dotrun;
using script::Command;
using script::Fault;
using script::Op;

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

struct ScriptLine {
    int number = 0;
    QString text;
};

[[noreturn]] void fail(const ScriptLine &line, int status, const QString &why)
{
    std::fflush(stdout);
    const QByteArray message =
        QStringLiteral("dotrun-replay: line %1: \"%2\": %3\n").arg(line.number).arg(line.text, why).toUtf8();
    std::fwrite(message.constData(), 1, static_cast<std::size_t>(message.size()), stderr);
    std::fflush(stderr);
    // No clean-up: the call may come from inside a game handler, and nothing
    // of the game may run on after it.
    std::_Exit(status);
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
    }
    return QString();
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

// The lines of a column text: each ends at CR LF; no empty line follows the last CR LF.
QStringList columnLines(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class Replay {
public:
    Replay(const QString &directory, std::istream &in)
        : reader_([&in](std::string &line) { return static_cast<bool>(std::getline(in, line)); })
    {
        platform_.directory = directory;
        platform_.onMessage = [this](const QString &text) {
            printLine(QStringLiteral("message ") + text);
            if (platform_.recordedClock)
                whileBoxOpen();
        };
        platform_.onExit = [] { printLine(QStringLiteral("exit")); };
        platform_.onRandomsExhausted = [this]() -> float { return recordedRandom(); };
    }

    ~Replay()
    {
        platform_.onRandomsExhausted = {};
        platform_.onMessage = {};
        form_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the script to its end or to the program's end.
    void run()
    {
        while (!ended_) {
            std::optional<Command> c = reader_.next();
            if (!c)
                return;
            if (!execute(*c))
                ended_ = true;
        }
    }

private:
    // A message box on the recorded clock: the recording says when it opened
    // (box) and closed (close); what it holds in between happens meanwhile.
    void whileBoxOpen()
    {
        const Command *opening = reader_.peek();
        if (!opening)
            return;  // the recording ends here, and with it the box
        if (opening->op != Op::Box) {
            current_ = {opening->line, opening->text};
            fail(current_, OffTheRecording, QStringLiteral("the game opened a message box here"));
        }
        reader_.next();
        while (!ended_) {
            std::optional<Command> c = reader_.next();
            if (!c || c->op == Op::Close)
                return;
            if (!execute(*c))
                ended_ = true;
        }
    }

    // The generator has run dry on a recording's clock: the values come from
    // the rand line that follows, which the recording wrote as they were drawn.
    float recordedRandom()
    {
        if (platform_.recordedClock) {
            while (const Command *next = reader_.peek()) {
                if (next->op != Op::Rand)
                    break;
                const Command c = *reader_.next();
                current_ = {c.line, c.text};
                if (c.fault != Fault::None)
                    error(faultText(c));
                for (float v : c.values)
                    platform_.randoms.push_back(v);
                if (!platform_.randoms.empty()) {
                    const float v = platform_.randoms.front();
                    platform_.randoms.pop_front();
                    return v;
                }
            }
        }
        fail(current_, RandomsExhausted, QStringLiteral("the generator was asked for a value and none is left"));
    }

    // Returns false once the program has ended.
    bool execute(const Command &c)
    {
        current_ = {c.line, c.text};
        switch (c.op) {
        case Op::Name:
            if (form_)
                error(QStringLiteral("the name is given once, at start-up"));
            return startUp(c.arg);
        case Op::Rand:
            if (c.fault != Fault::None)
                error(faultText(c));
            for (float v : c.values)
                platform_.randoms.push_back(v);
            return true;
        case Op::Unknown: error(faultText(c));
        case Op::At:
            if (c.fault != Fault::None)
                error(faultText(c));
            if (platform_.recordedClock && c.number < platform_.clockTime)
                error(QStringLiteral("the clock goes back"));
            if (!platform_.recordedClock)
                platform_.useRecordedClock();
            platform_.clockTime = c.number;
            return true;
        default: break;
        }
        if (!form_)
            error(QStringLiteral("only rand may come before the name line"));
        if (c.fault != Fault::None)
            error(faultText(c));

        switch (c.op) {
        case Op::Key: key(c); break;
        case Op::Board:
            form_->boardKey(c.virtualKey);
            if (!platform_.exited)
                settle();
            break;
        case Op::Click: click(c.arg); break;
        case Op::Wait:
            if (platform_.recordedClock)
                error(QStringLiteral("wait has no meaning on a recorded clock"));
            platform_.advance(c.number);
            break;
        case Op::Fire:
            if (!platform_.recordedClock)
                error(QStringLiteral("fire needs a recorded clock (an at line before it)"));
            if (!platform_.fire(static_cast<TimerId>(c.number)))
                fail(current_, OffTheRecording,
                     QStringLiteral("timer %1 is not the one that falls due first by %2")
                         .arg(c.number)
                         .arg(platform_.clockTime));
            break;
        case Op::Box: fail(current_, OffTheRecording, QStringLiteral("the game opens no message box here"));
        case Op::Close: fail(current_, OffTheRecording, QStringLiteral("no message box is open"));
        case Op::Dump:
            for (const QString &line : stateDump(*form_, form_->state().timers.now()))
                printLine(line);
            break;
        case Op::Rating: rating(); break;
        case Op::Image:
            if (!form_->renderer().image().save(c.arg, "PNG"))
                error(QStringLiteral("cannot write the image"));
            break;
        default: break;
        }
        return !platform_.exited;
    }

    [[noreturn]] void error(const QString &why) { fail(current_, ScriptError, why); }

    bool startUp(const QString &name)
    {
        platform_.name = name;
        form_ = std::make_unique<Form1>(platform_);
        if (!form_->startUp()) {
            // An empty name (or a level file that cannot be loaded) ends the
            // program before the window is shown.
            printLine(QStringLiteral("exit"));
            return false;
        }
        form_->showCentered();
        QApplication::setActiveWindow(form_.get());
        settle();
        return true;
    }

    // Lets Qt deliver what the last action posted (window activation, focus,
    // queued calls, deferred deletion of a closed rating window), and gives
    // the game window back the activation when the rating window has gone.
    void settle()
    {
        const bool ratingWasOpen = form_->ratingWindow() != nullptr;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (platform_.exited)
            return;
        if (ratingWasOpen && !form_->ratingWindow()) {
            // The rating window has closed: the game window is active again,
            // with the focus where it was in that window.
            QApplication::setActiveWindow(form_.get());
            QCoreApplication::processEvents();
        }
    }

    QWidget *keyTarget() const
    {
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        if (QWidget *active = QApplication::activeWindow())
            return active->focusWidget() ? active->focusWidget() : active;
        return form_->focusWidget() ? form_->focusWidget() : form_.get();
    }

    void key(const Command &c)
    {
        const auto qtKey = static_cast<Qt::Key>(c.qtKey);
        const auto mods = static_cast<Qt::KeyboardModifiers>(c.modifiers);
        const QString text = keyText(c.qtKey, mods);
        QWidget *target = keyTarget();
        QTest::sendKeyEvent(QTest::Press, target, qtKey, text, mods);
        if (platform_.exited)
            return;
        // The press may have moved the focus (Tab) or closed a window; the
        // release goes where a keyboard would send it then.
        target = keyTarget();
        QTest::sendKeyEvent(QTest::Release, target, qtKey, text, mods);
        if (!platform_.exited)
            settle();
    }

    void click(const QString &name)
    {
        QPushButton *button = nullptr;
        if (name.startsWith(QLatin1String("Form2."))) {
            Form2 *rating = form_->ratingWindow();
            if (!rating)
                error(QStringLiteral("the rating window is not open"));
            const QString child = name.mid(6);
            if (child == QLatin1String("Command1") || child == QLatin1String("Command2"))
                button = rating->findChild<QPushButton *>(child);
        } else if (name == QLatin1String("Command1")) {
            button = form_->Command1;
        } else if (name == QLatin1String("Command2")) {
            button = form_->Command2;
        } else if (name == QLatin1String("Command3")) {
            button = form_->Command3;
        } else if (name == QLatin1String("Command4")) {
            button = form_->Command4;
        }
        if (!button)
            error(QStringLiteral("no such button \"%1\"").arg(name));

        // A click on a window that is not the active one activates it first.
        QWidget *window = button->window();
        if (QApplication::activeWindow() != window) {
            QApplication::setActiveWindow(window);
            QCoreApplication::processEvents();
        }
        QTest::mouseClick(button, Qt::LeftButton);
        if (!platform_.exited)
            settle();
    }

    void rating()
    {
        Form2 *window = form_->ratingWindow();
        if (!window) {
            printLine(QStringLiteral("rating closed"));
            return;
        }
        printLine(QStringLiteral("rating"));
        for (const QString &line : columnLines(window->text1()))
            printLine(QStringLiteral("name ") + line);
        for (const QString &line : columnLines(window->text2()))
            printLine(QStringLiteral("score ") + line);
    }

    script::Reader reader_;
    VirtualPlatform platform_;
    std::unique_ptr<Form1> form_;
    ScriptLine current_;
    bool ended_ = false;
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

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    Replay replay(directory, std::cin);
    replay.run();
    return 0;
}

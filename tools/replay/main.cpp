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
// Exit status: 0 after the script or the program's own end, 2 for a script
// error, 3 when the game asked the generator for a value the script did not
// give. Output printed up to an error stays printed.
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
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTest>

#include "Form1.h"
#include "Form2.h"
#include "VirtualPlatform.h"

namespace {

using namespace dotrun;

constexpr int ScriptError = 2;
constexpr int RandomsExhausted = 3;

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

// The Qt key for a virtual-key code. Codes the game reacts to map to their
// keys; letters, digits and a few common keys map to theirs, so that a key
// the game ignores still behaves as it would on a real keyboard (Space
// presses a focused button, Tab moves the focus). Anything else is a key
// without a meaning.
int qtKeyForVirtualKey(int vk)
{
    switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    default: break;
    }
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt's codes for these are their ASCII codes, as are the virtual-key codes
    if (vk >= 112 && vk <= 123)
        return Qt::Key_F1 + (vk - 112);
    return Qt::Key_unknown;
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

bool parseWholeNumber(const QString &text, long long &value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text).hasMatch())
        return false;
    value = text.toLongLong();
    return true;
}

class Replay {
public:
    explicit Replay(const QString &directory)
    {
        platform_.directory = directory;
        platform_.onMessage = [](const QString &text) { printLine(QStringLiteral("message ") + text); };
        platform_.onExit = [] { printLine(QStringLiteral("exit")); };
        platform_.onRandomsExhausted = [this]() -> float {
            fail(current_, RandomsExhausted, QStringLiteral("the generator was asked for a value and none is left"));
        };
    }

    ~Replay()
    {
        platform_.onRandomsExhausted = {};
        form_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the script to its end or to the program's end.
    void run(std::istream &in)
    {
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();  // a script saved with CR LF line ends
            current_ = {number, QString::fromStdString(raw)};
            // Blanks before a command or a comment are allowed.
            qsizetype start = 0;
            while (start < current_.text.size() && current_.text.at(start).isSpace())
                ++start;
            const QString text = current_.text.mid(start);
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
                continue;
            if (!execute(text))
                return;
        }
    }

private:
    // Returns false once the program has ended.
    bool execute(const QString &text)
    {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QString command = blank < 0 ? text : text.left(blank);

        if (command == QLatin1String("name")) {
            if (form_)
                error(QStringLiteral("the name is given once, at start-up"));
            return startUp(blank < 0 ? QString() : text.mid(blank + 1));
        }

        const QStringList args = text.mid(command.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (command == QLatin1String("rand")) {
            addRandoms(args);
            return true;
        }
        static const QStringList known = {QStringLiteral("key"),  QStringLiteral("click"),  QStringLiteral("wait"),
                                          QStringLiteral("dump"), QStringLiteral("rating"), QStringLiteral("image")};
        if (!known.contains(command))
            error(QStringLiteral("unknown command"));
        if (!form_)
            error(QStringLiteral("only rand may come before the name line"));

        if (command == QLatin1String("key")) {
            expectArgs(args, 1);
            key(args.first());
        } else if (command == QLatin1String("click")) {
            expectArgs(args, 1);
            click(args.first());
        } else if (command == QLatin1String("wait")) {
            expectArgs(args, 1);
            long long ms = 0;
            if (!parseWholeNumber(args.first(), ms))
                error(QStringLiteral("bad number of milliseconds"));
            platform_.advance(ms);
        } else if (command == QLatin1String("dump")) {
            expectArgs(args, 0);
            dump();
        } else if (command == QLatin1String("rating")) {
            expectArgs(args, 0);
            rating();
        } else if (command == QLatin1String("image")) {
            const QString file = text.mid(command.size() + 1);
            if (file.isEmpty())
                error(QStringLiteral("image needs a file name"));
            if (!form_->renderer().image().save(file, "PNG"))
                error(QStringLiteral("cannot write the image"));
        }
        return !platform_.exited;
    }

    [[noreturn]] void error(const QString &why) { fail(current_, ScriptError, why); }

    void expectArgs(const QStringList &args, int count)
    {
        if (args.size() != count)
            error(count == 0 ? QStringLiteral("takes no argument") : QStringLiteral("takes one argument"));
    }

    void addRandoms(const QStringList &args)
    {
        static const QRegularExpression decimal(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
        for (const QString &arg : args) {
            if (!decimal.match(arg).hasMatch())
                error(QStringLiteral("bad number \"%1\"").arg(arg));
            const float value = static_cast<float>(arg.toDouble());
            // The generator yields single-precision values; a decimal just below 1
            // may round up to 1 there.
            if (!(value >= 0.0f && value < 1.0f))
                error(QStringLiteral("\"%1\" is not in [0, 1) as a single-precision value").arg(arg));
            platform_.randoms.push_back(value);
        }
    }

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

    void key(const QString &keyName)
    {
        QString rest = keyName;
        Qt::KeyboardModifiers mods;
        for (;;) {
            if (rest.startsWith(QLatin1String("Shift+"))) {
                mods |= Qt::ShiftModifier;
                rest = rest.mid(6);
            } else if (rest.startsWith(QLatin1String("Ctrl+"))) {
                mods |= Qt::ControlModifier;
                rest = rest.mid(5);
            } else if (rest.startsWith(QLatin1String("Alt+"))) {
                mods |= Qt::AltModifier;
                rest = rest.mid(4);
            } else {
                break;
            }
        }
        static const QHash<QString, int> names = {
            {QStringLiteral("Left"), Qt::Key_Left},   {QStringLiteral("Up"), Qt::Key_Up},
            {QStringLiteral("Right"), Qt::Key_Right}, {QStringLiteral("Down"), Qt::Key_Down},
            {QStringLiteral("F2"), Qt::Key_F2},       {QStringLiteral("F3"), Qt::Key_F3},
            {QStringLiteral("F4"), Qt::Key_F4},       {QStringLiteral("F5"), Qt::Key_F5},
        };
        int qtKey = names.value(rest, 0);
        if (qtKey == 0) {
            long long vk = 0;
            if (!parseWholeNumber(rest, vk) || vk > 0xFFFF)
                error(QStringLiteral("bad key \"%1\"").arg(keyName));
            qtKey = qtKeyForVirtualKey(static_cast<int>(vk));
        }
        const QString text = keyText(qtKey, mods);
        QWidget *target = keyTarget();
        QTest::sendKeyEvent(QTest::Press, target, static_cast<Qt::Key>(qtKey), text, mods);
        if (platform_.exited)
            return;
        // The press may have moved the focus (Tab) or closed a window; the
        // release goes where a keyboard would send it then.
        target = keyTarget();
        QTest::sendKeyEvent(QTest::Release, target, static_cast<Qt::Key>(qtKey), text, mods);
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

    static QString timerLine(const Timers &timers, int n)
    {
        const auto id = static_cast<TimerId>(n);
        return QStringLiteral("timer %1 enabled=%2 interval=%3")
            .arg(n)
            .arg(timers.enabled(id) ? 1 : 0)
            .arg(timers.interval(id));
    }

    void dump()
    {
        const GameState &s = form_->state();
        printLine(QStringLiteral("time %1").arg(s.timers.now()));
        printLine(QStringLiteral("state level=%1 score=%2 lives=%3 playerX=%4 playerY=%5 playerDir=%6 wantedDir=%7 "
                                 "dotsEaten=%8 pelletX=%9 pelletY=%10 powerMode=%11 lastGhost=%12 animFrame=%13")
                      .arg(s.level)
                      .arg(s.score)
                      .arg(s.lives)
                      .arg(s.playerX)
                      .arg(s.playerY)
                      .arg(s.playerDir)
                      .arg(s.wantedDir)
                      .arg(s.dotsEaten)
                      .arg(s.pelletX)
                      .arg(s.pelletY)
                      .arg(s.powerMode)
                      .arg(s.lastGhost)
                      .arg(s.animFrame == AnimUnset ? QStringLiteral("unset") : QString::number(s.animFrame)));
        for (int i = 0; i < GhostCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            printLine(QStringLiteral("ghost %1 x=%2 y=%3 under=%4 side=%5")
                          .arg(i)
                          .arg(s.ghostX[k])
                          .arg(s.ghostY[k])
                          .arg(s.ghostUnder[k])
                          .arg(s.ghostSide[k]));
        }
        for (int n = 1; n <= 3; ++n)
            printLine(timerLine(s.timers, n));
        printLine(QStringLiteral("labels level=%1 score=%2 lives=%3")
                      .arg(form_->Llevel->text(), form_->Lscore->text(), form_->Llife->text()));
        printLine(QStringLiteral("caption ") + form_->Command1->text());
        printLine(QStringLiteral("draws %1").arg(form_->drawCount()));
        printLine(QStringLiteral("board"));
        for (int row = 0; row < BoardRows; ++row) {
            QStringList codes;
            for (int column = 0; column < BoardCols; ++column)
                codes.append(QString::number(s.board(column, row)));
            printLine(codes.join(QLatin1Char(' ')));
        }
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

    VirtualPlatform platform_;
    std::unique_ptr<Form1> form_;
    ScriptLine current_;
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

    Replay replay(directory);
    replay.run(std::cin);
    return 0;
}

// The two windows of the session driver agree: a script plays the same on
// the game window and on the bare session, output, messages and stops.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <sstream>

#include "Form1.h"
#include "Headless.h"
#include "Player.h"
#include "Script.h"
#include "ScriptInputs.h"

using namespace dotrun;

namespace {

// The stream sits in a shared_ptr held by the lambda, so it outlives this function and keeps its
// read position from call to call. A source can therefore be read through only once.
script::Reader::Source linesOf(const QByteArray &text)
{
    auto in = std::make_shared<std::istringstream>(text.toStdString());
    return [in](std::string &line) {
        if (!std::getline(*in, line))
            return false;
        // getline drops the newline, and eof is set here only when the last line had none. "a\nb"
        // thus comes out as "a\n" and then "b", so the reader gets the text exactly as written.
        if (!in->eof())
            line += '\n';
        return true;
    };
}

// The game window, with keys and clicks as a window system sends them.
class WindowFront : public PlayerFront {
public:
    QStringList out;
    Player *player = nullptr;

    void stopped(const PlayerStop &stop) override
    {
        // Must stay worded like its counterpart in BareFront, since the two lists are compared
        // string by string.
        out << QStringLiteral("stop %1 line %2").arg(stop.kind).arg(stop.command.line);
    }
    void print(const QString &line) override { out << line; }
    void messageOpened(QWidget *, const QString &text) override { out << QStringLiteral("message ") + text; }
    void shown(Form1 &form) override { QApplication::setActiveWindow(&form); }
    void settle(Form1 &, bool) override { QCoreApplication::processEvents(); }
    void pressKey(const script::Command &c) override
    {
        // Keys go to the widget with the focus, as in a real window. The form takes them when
        // nothing has it, so player must be set by then.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : player->form();
        QTest::sendKeyEvent(QTest::Press, target, static_cast<Qt::Key>(c.qtKey), QString(),
                            static_cast<Qt::KeyboardModifiers>(c.modifiers));
    }
    void click(QPushButton *button) override { QTest::mouseClick(button, Qt::LeftButton); }
};

// Overrides just the reporting calls; on this side the script's commands come in through
// ScriptInputs.
class BareFront : public driver::DriverFront {
public:
    QStringList out;
    void stopped(const driver::Stop &stop) override
    {
        out << QStringLiteral("stop %1 line %2").arg(stop.kind).arg(stop.input.line);
    }
    void print(const std::string &line) override { out << QString::fromStdString(line); }
    void messageOpened(const std::string &text) override
    {
        out << QStringLiteral("message ") + QString::fromStdString(text);
    }
};

QString copyOf(const QString &from, const QTemporaryDir &to)
{
    QFile::copy(from + QStringLiteral("/map.dat"), to.path() + QStringLiteral("/map.dat"));
    return to.path();
}

// A game on virtual time: steering on the board, waits, the start and new-game buttons, dumps.
QByteArray generated(unsigned seed)
{
    // Raw mt19937 output is fixed by the standard, unlike the distributions, so a seed gives the
    // same script on every platform.
    std::mt19937 rng(seed);
    const char *keys[] = {"Left", "Up", "Right", "Down", "F2", "F3"};
    QByteArray s = "rand";
    for (int i = 0; i < 4000; ++i)
        s += ' ' + QByteArray::number(static_cast<double>(rng() % 1000) / 1000.0);
    s += "\nname Ann\nkey F2\n";
    for (int i = 0; i < 200; ++i) {
        // Out of 20: 0 to 7 steer, with 7 alone also able to pick F2 or F3; 8 to 16 wait 0 to
        // 1499; 17 clicks, one time in four on Command4; 18 and 19 dump.
        const unsigned k = rng() % 20;
        if (k < 8)
            s += "board " + QByteArray(keys[rng() % (k < 7 ? 4 : 6)]) + '\n';
        else if (k < 17)
            s += "wait " + QByteArray::number(rng() % 1500) + '\n';
        else if (k == 17)
            s += rng() % 4 == 0 ? "click Command4\n" : "click Command1\n";
        else
            s += "dump\n";
    }
    // The closing dump puts the final state into the comparison whatever the random commands were.
    return s + "dump\n";
}

}  // namespace

class TestDrivers : public QObject {
    Q_OBJECT
private slots:
    void agree_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("dir");
        const QString replays = qEnvironmentVariable("DOTRUN_SOURCE_DIR") + QStringLiteral("/tests/replay/");
        auto file = [&](const char *name) {
            QFile f(replays + QLatin1String(name) + QStringLiteral(".replay"));
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", name);
            return f.readAll();
        };
        // Virtual time, a recorded clock, recordings that stop or go another
        // way, and a stop for a missing generator value after which the
        // game must still finish its event.
        const struct {
            // The script's name and the folder whose map.dat it plays on; several scripts share a
            // folder.
            const char *name, *dir;
        } golden[] = {{"capture", "capture"},         {"level", "level"},
                      {"pellet", "pellet"},           {"trap", "trap"},
                      {"recorded", "level"},          {"finished", "level"},
                      {"off_track", "level"},         {"unfinished", "level"},
                      {"recorded_maze", "pellet"},    {"off_state", "pellet"},
                      {"randoms_exhausted", "pellet"}};
        for (const auto &g : golden)
            QTest::newRow(g.name) << file(g.name) << replays + QLatin1String(g.dir);
        for (unsigned seed : {1u, 2u, 3u, 4u})
            QTest::addRow("generated %u", seed) << generated(seed) << replays + QStringLiteral("level");
    }
    void agree()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, dir);

        QTemporaryDir windowDir, bareDir;
        // Declared outside the block because its output is read after the player is gone.
        WindowFront window;
        {
            script::Reader reader(linesOf(script));
            Player player(window, reader);
            // The player needs the front to be built, so the link back can only be set here, and
            // it has to be there before run().
            window.player = &player;
            player.platform().directory = copyOf(dir, windowDir);
            player.run();
        }
        BareFront bare;
        {
            // A fresh reader, as the first run has used up its own source.
            script::Reader reader(linesOf(script));
            ScriptInputs inputs(reader);
            driver::HeadlessSession session(&inputs, &bare);
            session.directory = copyOf(dir, bareDir).toStdString();
            session.driver().run();
        }
        // Two empty lists would compare equal, so a script that produced nothing must fail here.
        QVERIFY(!window.out.isEmpty());
        QCOMPARE(bare.out, window.out);
    }
};

QTEST_MAIN(TestDrivers)
#include "tst_drivers.moc"

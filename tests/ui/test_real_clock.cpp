// The real clock on fake time: timer events fire in batches, at most once a
// display frame, each at its own due time; input first catches up, so a key
// between two due ticks acts between them; a message box that a catch-up
// opened blocks the input that came meanwhile, and the ticks due while it is
// open still fire.
#include <QtTest>

#include <QElapsedTimer>
#include <QKeyEvent>

#include "RealClock.h"

using namespace dotrun;

namespace {

// Logs the input it receives with the time the timers then read.
class Receiver : public QObject {
public:
    Receiver(const Timers &timers, QStringList &log) : timers_(timers), log_(log) {}

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            log_ << QStringLiteral("key@%1").arg(timers_.now());
            return true;
        }
        return QObject::event(event);
    }

private:
    const Timers &timers_;
    QStringList &log_;
};

struct Rig : RealClock::Time, ClockClient {
    long long time = 0;
    RealClock clock{nullptr, this};
    Timers timers;
    QStringList log;
    Receiver receiver{timers, log};
    int frames = 0;
    long boxes = 0;
    std::function<void(TimerId)> onFire;

    explicit Rig(int tickInterval)
    {
        clock.attach(timers, *this);
        clock.setFrameInterval(16);
        timers.setInterval(TimerId::Timer1, tickInterval);
        timers.enable(TimerId::Timer1);
        clock.timersChanged();
    }

    long long now() const override { return time; }
    void timerFired(TimerId id) override
    {
        log << QStringLiteral("fire%1@%2").arg(static_cast<int>(id)).arg(timers.now());
        if (onFire)
            onFire(id);
    }
    void frameDue() override { ++frames; }
    long boxesOpened() const override { return boxes; }

    // A key reaching the program; false when it was blocked.
    bool key(long long at)
    {
        time = at;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        const int before = static_cast<int>(log.size());
        QCoreApplication::sendEvent(&receiver, &press);
        return log.size() > before && log.back().startsWith(QLatin1String("key@"));
    }
};

}  // namespace

class TestRealClock : public QObject {
    Q_OBJECT
private slots:
    void batchesKeepTheOrderOfInput()
    {
        Rig rig(2);
        QCOMPARE(rig.clock.nextWake(), std::optional<long long>(2));
        QVERIFY(rig.key(5));
        QCOMPARE(rig.frames, 1);  // the caught-up ticks are shown before the key acts
        rig.time = 9;
        rig.clock.wake();
        QCOMPARE(rig.log, (QStringList{"fire1@2", "fire1@4", "key@5", "fire1@6", "fire1@8"}));
        QCOMPARE(rig.frames, 2);
        // The next wake-up comes a frame after this one, though a tick falls due at 10.
        QCOMPARE(rig.clock.nextWake(), std::optional<long long>(9 + 16));
        rig.time = 25;
        rig.clock.wake();
        QCOMPARE(rig.log.size(), 5 + 8);
        QCOMPARE(rig.log.back(), QStringLiteral("fire1@24"));
        QCOMPARE(rig.timers.fired[0], 12L);
    }

    void slowTicksComeOnTime()
    {
        // An interval longer than a frame: the wake-up is armed for each due time.
        Rig rig(100);
        for (long long due : {100LL, 200LL, 300LL}) {
            QCOMPARE(rig.clock.nextWake(), std::optional<long long>(due));
            rig.time = due;
            rig.clock.wake();
        }
        QCOMPARE(rig.log, (QStringList{"fire1@100", "fire1@200", "fire1@300"}));
    }

    void boxOpenedByCatchUpBlocksTheInput()
    {
        // The tick due at 2 opens a message box, which the player closes at 30.
        // The key that came at 5, which the box would have blocked, is dropped;
        // the ticks due meanwhile fire, and the closing catches up before the
        // rules go on.
        Rig rig(2);
        rig.onFire = [&](TimerId) {
            if (rig.boxes == 0) {
                ++rig.boxes;
                rig.log << QStringLiteral("box");
            }
        };
        QVERIFY(!rig.key(5));
        QStringList expected{"fire1@2", "box", "fire1@4"};
        QCOMPARE(rig.log, expected);
        rig.time = 30;
        rig.clock.catchUp();
        rig.log << QStringLiteral("closed@%1").arg(rig.timers.now());
        for (int t = 6; t <= 30; t += 2)
            expected << QStringLiteral("fire1@%1").arg(t);
        expected << QStringLiteral("closed@30");
        QCOMPARE(rig.log, expected);
        QVERIFY(rig.key(31));  // input after the box acts
    }

    void wakesByItselfOnRealTime()
    {
        // No fake time and no one calling wake(): the clock's own wake-up
        // brings the ticks, each with its due time, never before real time
        // has reached it, and a frame after them.
        struct Client : ClockClient {
            RealClock *clock = nullptr;
            QList<long long> at;
            int frames = 0;
            void timerFired(TimerId) override { at << clock->eventTime(); }
            void frameDue() override { ++frames; }
        } client;
        QElapsedTimer real;
        real.start();
        RealClock clock;
        client.clock = &clock;
        Timers timers;
        timers.setInterval(TimerId::Timer1, 5);
        timers.enable(TimerId::Timer1);
        clock.attach(timers, client);
        clock.setFrameInterval(16);
        QTRY_VERIFY_WITH_TIMEOUT(client.at.size() >= 3, 5000);
        QCOMPARE(client.at.mid(0, 3), (QList<long long>{5, 10, 15}));
        QVERIFY(real.elapsed() >= 15);
        QVERIFY(client.frames >= 1);
        clock.detach();
    }
};

QTEST_MAIN(TestRealClock)
#include "test_real_clock.moc"

// The game's three timers: the enabled flag and interval rules, the order of
// events on virtual time, and real time with a late wake-up.
#include <QtTest>

#include <string>
#include <vector>

#include "Timers.h"

using namespace dotrun;

namespace {

// Fires the timers for ms of virtual time and returns the events as "t:N".
std::vector<std::string> run(Timers &timers, long long ms)
{
    std::vector<std::string> events;
    timers.advance(ms, [&](TimerId id) {
        events.push_back(std::to_string(timers.now()) + ":" + std::to_string(static_cast<int>(id)));
    });
    return events;
}

using Events = std::vector<std::string>;

}  // namespace

class TestTimers : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        const Timers t;
        QCOMPARE(t.interval(TimerId::Timer1), 100);
        QCOMPARE(t.interval(TimerId::Timer2), 5000);
        QCOMPARE(t.interval(TimerId::Timer3), 9500);
        QVERIFY(!t.enabled(TimerId::Timer1) && !t.enabled(TimerId::Timer2) && !t.enabled(TimerId::Timer3));
        QVERIFY(!t.nextDue());
    }

    void enableAndInterval()
    {
        Timers t;
        t.setInterval(TimerId::Timer1, 30);
        t.enable(TimerId::Timer1);
        QCOMPARE(run(t, 50), (Events{"30:1"}));
        t.enable(TimerId::Timer1);  // already enabled: the count goes on
        QCOMPARE(run(t, 10), (Events{"60:1"}));
        t.setInterval(TimerId::Timer1, 30);  // same value, but the count starts anew
        QCOMPARE(t.timer(TimerId::Timer1).due, 90LL);
        t.disable(TimerId::Timer1);  // stops without firing
        QCOMPARE(run(t, 100), Events{});
        t.enable(TimerId::Timer1);  // a full interval from now
        QCOMPARE(run(t, 30), (Events{"190:1"}));
    }

    void tiesFireInTimerOrder()
    {
        Timers t;
        for (TimerId id : {TimerId::Timer3, TimerId::Timer2, TimerId::Timer1}) {
            t.setInterval(id, 50);
            t.enable(id);
        }
        QCOMPARE(run(t, 100), (Events{"50:1", "50:2", "50:3", "100:1", "100:2", "100:3"}));
        QCOMPARE(t.fired, (std::array<long, 3>{2, 2, 2}));
    }

    void changeIsReported()
    {
        Timers t;
        int changes = 0;
        t.onChange = [&] { ++changes; };
        t.enable(TimerId::Timer2);
        t.enable(TimerId::Timer2);
        t.disable(TimerId::Timer3);
        t.setInterval(TimerId::Timer1, 7);
        t.disableAll();
        QCOMPARE(changes, 3);
    }

    void nestedAdvanceNeverGoesBack()
    {
        // A handler that lets time pass (a message box open for a while) moves
        // the clock past the outer call's end.
        Timers t;
        t.enable(TimerId::Timer1);
        Events events;
        bool nested = false;
        t.advance(250, [&](TimerId id) {
            events.push_back(std::to_string(t.now()) + ":" + std::to_string(static_cast<int>(id)));
            if (!nested) {
                nested = true;
                t.advance(300, [&](TimerId inner) {
                    events.push_back(std::to_string(t.now()) + ":" + std::to_string(static_cast<int>(inner)) + "n");
                });
            }
        });
        QCOMPARE(events, (Events{"100:1", "200:1n", "300:1n", "400:1n"}));
        QCOMPARE(t.now(), 400LL);
    }

    void realClockSkipsMissedBeats_data()
    {
        QTest::addColumn<long long>("wakeAt");
        QTest::addColumn<long long>("nextDue");
        QTest::newRow("on time") << 100LL << 200LL;
        QTest::newRow("late, within an interval") << 150LL << 200LL;
        QTest::newRow("late by one interval") << 200LL << 300LL;
        QTest::newRow("late by several") << 475LL << 575LL;
    }
    void realClockSkipsMissedBeats()
    {
        QFETCH(long long, wakeAt);
        QFETCH(long long, nextDue);
        long long clock = 0;
        Timers t;
        t.useClock([&] { return clock; });
        t.enable(TimerId::Timer1);
        QCOMPARE(*t.nextDue(), 100LL);
        clock = wakeAt;
        QCOMPARE(t.takeDue(clock), std::optional<TimerId>(TimerId::Timer1));
        QCOMPARE(t.takeDue(clock), std::nullopt);  // one event, however late
        QCOMPARE(*t.nextDue(), nextDue);
        // Enabling reads the clock.
        t.enable(TimerId::Timer2);
        QCOMPARE(t.timer(TimerId::Timer2).due, wakeAt + 5000);
    }
};

QTEST_GUILESS_MAIN(TestTimers)
#include "tst_timers.moc"

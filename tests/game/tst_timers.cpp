// The game's three timers: the enabled flag and interval rules, the order of
// events on virtual time, a recorded clock that comes late, and the real
// clock's catch-up of late wake-ups.
#include <QtTest>

#include <optional>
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

    void timersAreAValue()
    {
        // A copy plays on by itself, and compares equal while it plays the same.
        Timers t;
        t.enable(TimerId::Timer1);
        Timers copy = t;
        QVERIFY(copy == t);
        run(copy, 250);
        QVERIFY(copy != t);
        run(t, 250);
        QVERIFY(copy == t);
        t.setInterval(TimerId::Timer1, 7);
        QVERIFY(copy != t);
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

    void recordedClockRestartsLateTimer_data()
    {
        QTest::addColumn<long long>("wakeAt");
        QTest::addColumn<long long>("nextDue");
        QTest::newRow("on time") << 100LL << 200LL;
        QTest::newRow("late, within an interval") << 150LL << 200LL;
        QTest::newRow("late by one interval") << 200LL << 300LL;
        QTest::newRow("late by several") << 475LL << 575LL;
    }
    void recordedClockRestartsLateTimer()
    {
        QFETCH(long long, wakeAt);
        QFETCH(long long, nextDue);
        Timers t;
        t.enable(TimerId::Timer1);
        QCOMPARE(*t.nextDue(), 100LL);
        t.setNow(wakeAt);
        QCOMPARE(t.takeRecorded(), std::optional<TimerId>(TimerId::Timer1));
        QCOMPARE(t.takeRecorded(), std::nullopt);  // one event, however late
        QCOMPARE(*t.nextDue(), nextDue);
        // Enabling reads the clock.
        t.enable(TimerId::Timer2);
        QCOMPARE(t.timer(TimerId::Timer2).due, wakeAt + 5000);
    }

    // The real clock's wake-up: every beat missed by a late wake fires at its
    // own due time, in order, unless it is more than the catch-up window
    // behind; then the timer fires once, at the present, and counts anew.
    void lateWakeCatchesUpBoundedBeats_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<long long>("wakeAt");
        QTest::addColumn<Events>("events");
        QTest::addColumn<long long>("nextDue");
        QTest::newRow("on time") << 100 << 100LL << Events{"100:1"} << 200LL;
        QTest::newRow("late by one and a half intervals") << 100 << 250LL << Events{"100:1", "200:1"} << 300LL;
        QTest::newRow("2 ms, one frame late")
            << 2 << 17LL << Events{"2:1", "4:1", "6:1", "8:1", "10:1", "12:1", "14:1", "16:1"} << 18LL;
        QTest::newRow("the edge of the window")
            << 100 << 100LL + Timers::CatchUpWindow << Events{"100:1", "200:1", "300:1"} << 400LL;
        QTest::newRow("beyond the window") << 100 << 101LL + Timers::CatchUpWindow << Events{"301:1"} << 401LL;
        QTest::newRow("stopped for a minute") << 2 << 60000LL << Events{"60000:1"} << 60002LL;
    }
    void lateWakeCatchesUpBoundedBeats()
    {
        QFETCH(int, interval);
        QFETCH(long long, wakeAt);
        QFETCH(Events, events);
        QFETCH(long long, nextDue);
        Timers t;
        t.setInterval(TimerId::Timer1, interval);
        t.enable(TimerId::Timer1);
        Events got;
        long long last = 0;
        while (const std::optional<Timers::Event> e = t.takeNext(wakeAt, last)) {
            got.push_back(std::to_string(e->time) + ":" + std::to_string(static_cast<int>(e->id)));
            last = e->time;
        }
        QCOMPARE(got, events);
        QCOMPARE(*t.nextDue(), nextDue);
        QCOMPARE(t.fired[0], static_cast<long>(events.size()));
    }

    void catchUpKeepsTimeOrderAcrossTimers()
    {
        // Timer1 every 30 ms, Timer2 every 50 ms, a wake at 100: the events
        // in due order, ties Timer1 first; an event never takes a time before
        // the one before it.
        Timers t;
        t.setInterval(TimerId::Timer1, 30);
        t.setInterval(TimerId::Timer2, 50);
        t.enable(TimerId::Timer1);
        t.enable(TimerId::Timer2);
        Events got;
        long long last = 55;  // an input event at 55 came before
        while (const std::optional<Timers::Event> e = t.takeNext(100, last)) {
            got.push_back(std::to_string(e->time) + ":" + std::to_string(static_cast<int>(e->id)));
            last = e->time;
        }
        QCOMPARE(got, (Events{"55:1", "55:2", "60:1", "90:1", "100:2"}));
    }
};

QTEST_GUILESS_MAIN(TestTimers)
#include "tst_timers.moc"

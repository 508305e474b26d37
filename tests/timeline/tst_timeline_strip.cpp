// The playback's timeline strip on its own: where its marks are painted, the
// time beside it and under the pointer, and the wheel over it.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "FileLocations.h"
#include "Playback.h"
#include "TimelineStrip.h"

using dotrun::TimelineStrip;
using Mark = TimelineStrip::Mark;

namespace {

// A window laid out as the playback's: a strip 422 wide under the board, room to its right.
struct Window {
    QWidget top;
    TimelineStrip *strip;
    Window() : strip(new TimelineStrip(&top))
    {
        top.resize(551, 372);
        strip->setGeometry(8, 357, 422, TimelineStrip::Height);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
    }
    QPoint global(int x) const { return strip->mapToGlobal(QPoint(x, TimelineStrip::Height / 2)); }
};

void wheel(QWidget *to, const QPoint &global, int angle)
{
    QWheelEvent event(to->mapFromGlobal(global), global, QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &event);
}

// As a window system delivers it: to the window, which passes it on to the widget under the pointer.
void wheelAtWindow(QWidget *top, const QPoint &global, int angle)
{
    QWheelEvent event(top->mapFromGlobal(global), global, QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(top->windowHandle(), &event);
}

}  // namespace

class TestTimelineStrip : public QObject {
    Q_OBJECT
private slots:
    void marksArePaintedAtTheirTimes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qlonglong>("at");
        QTest::addColumn<int>("column");
        // 0 to 100 s over columns 0 to 421.
        QTest::newRow("a life at the start") << int(Mark::LifeLost) << 0LL << 0;
        QTest::newRow("a level in the middle") << int(Mark::Level) << 50'000LL << 211;
        QTest::newRow("a game over at the end") << int(Mark::GameOver) << 100'000LL << 421;
        QTest::newRow("past the end, at the end") << int(Mark::Level) << 250'000LL << 421;
    }
    void marksArePaintedAtTheirTimes()
    {
        QFETCH(int, kind);
        QFETCH(qlonglong, at);
        QFETCH(int, column);
        Window w;
        w.strip->setTimes(20'000, 100'000);  // the position mark at column 84
        w.strip->setMarks({{at, static_cast<Mark::Kind>(kind)}});
        QCOMPARE(w.strip->columnOf(at), column);
        const QImage picture = w.strip->grab().toImage();
        const QColor colour = TimelineStrip::markColour(static_cast<Mark::Kind>(kind));
        for (int y : {0, TimelineStrip::Height / 2, TimelineStrip::Height - 1})
            QCOMPARE(picture.pixelColor(column, y), colour);
        // Nowhere else but at the position mark.
        for (int x = 0; x < picture.width(); ++x)
            if (x != column && std::abs(x - 84) > 1)
                QVERIFY2(picture.pixelColor(x, 0) != colour, qPrintable(QString::number(x)));
    }

    void aGameOverShowsOverALifeLostWithIt()
    {
        Window w;
        w.strip->setTimes(0, 10'000);
        w.strip->setMarks({{5'000, Mark::GameOver}, {5'000, Mark::LifeLost}});
        QCOMPARE(w.strip->grab().toImage().pixelColor(w.strip->columnOf(5'000), 1),
                 TimelineStrip::markColour(Mark::GameOver));
    }

    void theTimeBesideTheStrip()
    {
        Window w;
        QLabel *label = w.strip->timeLabel();
        QVERIFY(label);
        QVERIFY(!label->isVisible());  // nothing to say before the times are known
        w.strip->setTimes(65'000, 3'723'000);
        QCOMPARE(label->text(), QStringLiteral("1:05 / 1:02:03"));
        QVERIFY(label->isVisible());
        // Right of the strip, on its row, inside the window, room for the text.
        QVERIFY(label->geometry().left() > w.strip->geometry().right());
        QVERIFY(label->geometry().right() < w.top.width());
        QVERIFY(label->geometry().contains(label->geometry().left() + 1, w.strip->geometry().center().y()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        // The position is kept to the length.
        w.strip->setTimes(-5, 1'000);
        QCOMPARE(label->text(), QStringLiteral("0:00 / 0:01"));
        w.strip->hide();
        QVERIFY(!label->isVisible());
    }

    void theTimeUnderThePointer()
    {
        Window w;
        w.strip->setTimes(0, 200'000);
        QLabel *label = w.strip->pointerLabel();
        QTest::mouseMove(&w.top, w.top.mapFromGlobal(w.global(211)));
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("1:40"));
        // Over the strip, about the pointer's column.
        QVERIFY(label->geometry().bottom() < w.strip->geometry().top());
        QVERIFY(std::abs(label->geometry().center().x() - (8 + 211)) <= 1);
        // Away from the strip it goes; a drag begun on the strip keeps it,
        // kept to the strip's ends, until the button is let go.
        QTest::mouseMove(&w.top, QPoint(200, 100));
        QTRY_VERIFY(!label->isVisible());
        QTest::mousePress(&w.top, Qt::LeftButton, Qt::NoModifier, w.top.mapFromGlobal(w.global(100)));
        QVERIFY(label->isVisible());
        QTest::mouseMove(&w.top, QPoint(520, 100));
        QTRY_COMPARE(label->text(), QStringLiteral("3:20"));
        QVERIFY(label->isVisible());
        QVERIFY(label->geometry().right() < w.top.width());
        QTest::mouseRelease(&w.top, Qt::LeftButton, Qt::NoModifier, QPoint(520, 100));
        QTest::mouseMove(&w.top, QPoint(519, 100));
        QTRY_VERIFY(!label->isVisible());
        // A press elsewhere is no drag of the strip.
        QTest::mousePress(&w.top, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        QTest::mouseMove(&w.top, QPoint(201, 101));
        QVERIFY(!label->isVisible());
        QTest::mouseRelease(&w.top, Qt::LeftButton, Qt::NoModifier, QPoint(201, 101));
    }

    void theWheelOverTheStripSteps()
    {
        Window w;
        w.strip->setTimes(0, 60'000);
        QSignalSpy steps(w.strip, &TimelineStrip::wheelStep);
        wheel(w.strip, w.global(50), 120);
        wheel(w.strip, w.global(50), -240);
        // A touchpad's small turns add up to a notch.
        for (int k = 0; k < 4; ++k)
            wheel(w.strip, w.global(50), 30);
        // A turn over the window, not over the strip, is not the strip's.
        wheel(&w.top, w.top.mapToGlobal(QPoint(200, 100)), 120);
        wheelAtWindow(&w.top, w.top.mapToGlobal(QPoint(200, 100)), 120);
        // One turn is one step, though the window and then the strip see it.
        wheelAtWindow(&w.top, w.global(300), -120);
        QList<int> seen;
        for (const QList<QVariant> &step : steps)
            seen.append(step.at(0).toInt());
        QCOMPARE(seen, (QList<int>{+1, -1, -1, +1, -1}));
    }

    void aPlaybackMarksTheBoxesItPasses()
    {
        // The real game of capture.rec, played to its end at once (End): a
        // mark for each of its boxes, at the box's time from the name on.
        const QString recording =
            qEnvironmentVariable("DOTRUN_SOURCE_DIR") + QStringLiteral("/tests/record/capture.rec");
        QFile file(recording);
        QVERIFY(file.open(QIODevice::ReadOnly));
        long long clock = 0, start = -1;
        QList<long long> boxes;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("at "))
                clock = line.mid(3).toLongLong();
            else if (line.startsWith("name") && start < 0)
                start = clock;
            else if (line == "box")
                boxes.append(clock - start);
        }
        QCOMPARE(boxes.size(), 3);

        QTemporaryDir home;
        dotrun::Playback playback(dotrun::FileLocations{QString(), home.path(), false});
        playback.showProblem = false;
        playback.noteMs = 1;
        QString message;
        QVERIFY2(playback.open(recording, &message), qPrintable(message));
        std::vector<Mark> marks;
        QTimer watch;
        bool ended = false;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *strip = qobject_cast<TimelineStrip *>(widget)) {
                    marks = strip->marks();
                    if (!ended)
                        QTest::keyClick(strip->window(), Qt::Key_End);
                    ended = true;
                }
        });
        watch.start(5);
        // End may play the rest and close its notes between two looks: the
        // marks are read once more as the playback ends, the strip still there.
        connect(&playback, &dotrun::Playback::finished, [&] {
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *strip = qobject_cast<TimelineStrip *>(widget))
                    marks = strip->marks();
        });
        QCOMPARE(playback.play(), QString());
        QCOMPARE(marks.size(), std::size_t(3));
        for (std::size_t k = 0; k < marks.size(); ++k) {
            QCOMPARE(marks[k].at, boxes[static_cast<qsizetype>(k)]);
            QCOMPARE(marks[k].kind, k < 2 ? Mark::LifeLost : Mark::GameOver);
        }
    }

    void positionsAsFractionsStillWork()
    {
        Window w;
        w.strip->setPosition(0.5);
        QCOMPARE(w.strip->grab().toImage().pixelColor(210, 0), QColor(255, 255, 0));
        QCOMPARE(w.strip->fractionAt(w.global(421)), 1.0);
        QVERIFY(w.strip->covers(w.global(0)));
        QVERIFY(!w.strip->covers(w.global(422)));
    }
};

QTEST_MAIN(TestTimelineStrip)
#include "tst_timeline_strip.moc"

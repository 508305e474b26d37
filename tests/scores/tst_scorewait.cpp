// The wait for score.dat while another running game holds its lock, a state
// of the main loop: a save at game over, the rating window's Clear and its
// load. Half a second in, a box
// says what the game is waiting for; the operation goes on once the other game
// lets go, or gives up at "Не ждать", leaving the file as it was.
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "Dialogs.h"
#include "Form2.h"
#include "ScoreWait.h"

using namespace dotrun;

namespace {

enum class Operation { Save, Clear, Load };

const QByteArray kBefore("Ann\r\n 40 \r\n");

// Watches for the wait box; clicks "Не ждать" on it when giveUp is set.
struct BoxWatch {
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QString text, button;
    QTimer timer;
    explicit BoxWatch(bool giveUp)
    {
        clock.start();
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, giveUp] {
            MessageDialog *box = ScoreFileTask::shownBox();
            if (!box || !box->isVisible() || shownAfter >= 0)
                return;
            shownAfter = clock.elapsed();
            text = box->label()->text();
            button = box->okButton()->text();
            if (giveUp)
                box->okButton()->click();
        });
        timer.start();
    }
};

}  // namespace

class TestScoreWait : public QObject {
    Q_OBJECT
private slots:
    void waitForTheOtherGame_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("giveUp");
        QTest::addColumn<QString>("waiting");  // a part of the box's text
        QTest::addColumn<QString>("message");  // the message after giving up; %1 the path
        const QString save = "чтобы сохранить результат", clear = "чтобы очистить его", load = "чтобы прочитать его";
        QTest::newRow("save, waits") << int(Operation::Save) << false << save << QString();
        QTest::newRow("save, given up")
            << int(Operation::Save) << true << save
            << "Не удалось сохранить результат в файл «%1»: ожидание файла отменено. Результат не сохранён.";
        QTest::newRow("clear, waits") << int(Operation::Clear) << false << clear << QString();
        QTest::newRow("clear, given up") << int(Operation::Clear) << true << clear
                                         << "Не удалось очистить файл «%1»: ожидание файла отменено.";
        QTest::newRow("load, waits") << int(Operation::Load) << false << load << QString();
        QTest::newRow("load, given up") << int(Operation::Load) << true << load
                                        << "Не удалось прочитать файл «%1»: ожидание файла отменено.";
    }

    void waitForTheOtherGame()
    {
        QFETCH(int, operation);
        QFETCH(bool, giveUp);
        QFETCH(QString, waiting);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("score.dat");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kBefore);
        }
        // Another game holds the lock: 1.5 s, or for good when the wait is given up.
        const int holdMs = giveUp ? 60000 : 1500;
        QProcess holder;
        holder.start(QStringLiteral(DOTRUN_SCORE_APPENDER), {dir.path(), "hold", QString::number(holdMs), "exclusive"});
        QVERIFY(holder.waitForReadyRead(10000));
        QVERIFY(holder.readLine().startsWith("held"));

        QStringList messages;
        std::unique_ptr<Form2> form;
        std::unique_ptr<ScoreFileTask> save;
        BoxWatch watch(giveUp);
        // Each operation is a state of the main loop: the test runs it until
        // the operation is over.
        switch (Operation(operation)) {
        case Operation::Save:
            save = ScoreFileTask::save(nullptr, dir.path().toStdString(), "Bob", 7);
            if (!save->start())
                QTRY_VERIFY_WITH_TIMEOUT(save->over(), 20000);
            if (!save->result().ok)
                messages << QString::fromStdString(save->result().error);
            break;
        case Operation::Clear:
            holder.kill();  // the window loads first, then the lock is taken again
            holder.waitForFinished();
            form = std::make_unique<Form2>(dir.path());
            QObject::connect(form.get(), &Form2::messageRaised, [&](const QString &text) { messages << text; });
            holder.start(QStringLiteral(DOTRUN_SCORE_APPENDER),
                         {dir.path(), "hold", QString::number(holdMs), "exclusive"});
            QVERIFY(holder.waitForReadyRead(10000));
            watch.clock.restart();
            form->findChild<QPushButton *>("Command2")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() || form->text1() == Form2::header1(), 20000);
            break;
        case Operation::Load:
            form = std::make_unique<Form2>(dir.path());
            QTRY_VERIFY_WITH_TIMEOUT(!form->loadError().isEmpty() || form->text1().contains("Ann"), 20000);
            if (!form->loadError().isEmpty())
                messages << form->loadError();
            break;
        }
        const qint64 took = watch.clock.elapsed();
        holder.kill();
        holder.waitForFinished();

        QVERIFY2(watch.shownAfter >= ScoreFileTask::ShowAfterMs, qPrintable(QString::number(watch.shownAfter)));
        QVERIFY2(watch.text.contains("занят другой копией игры") && watch.text.contains(waiting),
                 qPrintable(watch.text));
        QCOMPARE(watch.button, QStringLiteral("Не ждать"));
        QVERIFY(!ScoreFileTask::shownBox());  // gone with the wait

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (giveUp) {
            QVERIFY2(took < 10000, "the wait went on after giving up");
            QCOMPARE(messages, QStringList{message.arg(path)});
            QCOMPARE(after, kBefore);
            if (form)
                QVERIFY(form->text1().endsWith(Operation(operation) == Operation::Load ? "-\r\n" : "Ann\r\n"));
            return;
        }
        QVERIFY2(took >= 1000, "the operation did not wait for the lock");
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        switch (Operation(operation)) {
        case Operation::Save: QCOMPARE(after, kBefore + "Bob\r\n 7 \r\n"); break;
        case Operation::Clear:
            QCOMPARE(after, QByteArray());
            QCOMPARE(form->text1(), Form2::header1());
            break;
        case Operation::Load:
            QCOMPARE(after, kBefore);
            QCOMPARE(form->text1(), Form2::header1() + "Ann\r\n");
            break;
        }
    }

    // A save given a deadline (the program is ending) goes on trying from
    // the main loop until then: it saves once the lock is freed in time, and
    // otherwise gives up at the deadline in the save's own words.
    void saveWithADeadline_data()
    {
        QTest::addColumn<bool>("freed");
        QTest::newRow("lock held") << false;
        QTest::newRow("lock freed in time") << true;
    }

    void saveWithADeadline()
    {
        QFETCH(bool, freed);
        QTemporaryDir dir;
        const QString path = dir.filePath("score.dat");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kBefore);
        }
        QProcess holder;
        holder.start(QStringLiteral(DOTRUN_SCORE_APPENDER), {dir.path(), "hold", "60000", "exclusive"});
        QVERIFY(holder.waitForReadyRead(10000));
        QVERIFY(holder.readLine().startsWith("held"));

        const std::unique_ptr<ScoreFileTask> save = ScoreFileTask::save(nullptr, dir.path().toStdString(), "Bob", 7);
        QVERIFY(!save->start());
        constexpr int DeadlineMs = 400;
        QElapsedTimer clock;
        clock.start();
        save->giveUpAfter(DeadlineMs);
        if (freed)
            QTimer::singleShot(100, [&holder] { holder.kill(); });
        QTRY_VERIFY_WITH_TIMEOUT(save->over(), 5000);
        const qint64 took = clock.elapsed();
        holder.kill();
        holder.waitForFinished();

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (freed) {
            QVERIFY2(save->result().ok, save->result().error.c_str());
            QVERIFY2(took < DeadlineMs, qPrintable(QString::number(took)));
            QCOMPARE(f.readAll(), kBefore + "Bob\r\n 7 \r\n");
            return;
        }
        QVERIFY2(took >= DeadlineMs && took < DeadlineMs + 300, qPrintable(QString::number(took)));
        QCOMPARE(QString::fromStdString(save->result().error),
                 QStringLiteral("Не удалось сохранить результат в файл «%1»: ожидание файла отменено. "
                                "Результат не сохранён.")
                     .arg(path));
        QCOMPARE(f.readAll(), kBefore);
    }
};

QTEST_MAIN(TestScoreWait)
#include "tst_scorewait.moc"

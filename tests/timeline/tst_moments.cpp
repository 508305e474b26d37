// A moment of the player, taken between commands and restored later, plays
// on exactly as the first time: the same states at the same clocks, the
// same boxes and the same end. The recording is padded with comment lines
// so that the moments fall on both sides of the file reader's block edge.
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "Form1.h"
#include "Player.h"
#include "StateDump.h"

using namespace dotrun;

namespace {

class Front : public PlayerFront {
public:
    void stopped(const PlayerStop &stop) override { trace << QStringLiteral("stop %1").arg(stop.kind); }
    void messageOpened(QWidget *, const QString &text) override { trace << QStringLiteral("box ") + text; }
    void messageClosed() override { trace << QStringLiteral("close"); }
    void click(QPushButton *button) override { button->click(); }
    QStringList trace;
};

// capture.rec with comment lines after its middle at line, to push the rest
// of it past the first 64 KB block.
QByteArray paddedCapture()
{
    QFile file(QDir(qEnvironmentVariable("DOTRUN_SOURCE_DIR")).filePath(QStringLiteral("tests/record/capture.rec")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    qsizetype ats = 0;
    for (const QByteArray &line : lines)
        ats += line.startsWith("at ");
    QByteArray out;
    qsizetype seen = 0;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        out += lines[k];
        if (k + 1 < lines.size())
            out += '\n';
        if (lines[k].startsWith("at ") && ++seen == ats / 2)
            for (int n = 0; n < 1700; ++n)
                out += "# " + QByteArray(60, 'x') + '\n';
    }
    return out;
}

// What the playing shows from the moment on: each pause's clock and state.
void playOn(Player &player, Front &front)
{
    for (;;) {
        const Player::Pause pause = player.runUntil(player.nextClock());
        if (player.form())
            front.trace << QString::number(player.platform().clockTime)
                        << stateDump(player.form()->state(), player.form()->state().timers.now()).join(u'|');
        if (pause == Player::Pause::End)
            break;
    }
}

}  // namespace

class TestMoments : public QObject {
    Q_OBJECT
private slots:
    void restoredMomentsPlayOnAlike();
};

void TestMoments::restoredMomentsPlayOnAlike()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("padded.rec"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray bytes = paddedCapture();
        QVERIFY(bytes.size() > 3 * 65536 / 2);
        out.write(bytes);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    script::FileLines lines(fd);
    script::Reader reader(lines.source(), lines.seek());
    Front front;
    Player player(front, reader);
    player.platform().directory = dir.path();

    // Once through, keeping a moment at every pause on the recorded clock.
    std::vector<std::pair<Player::Moment, qsizetype>> moments;
    for (;;) {
        const Player::Pause pause = player.runUntil(player.nextClock());
        if (pause == Player::Pause::End)
            break;
        if (!player.form())
            continue;
        front.trace << QString::number(player.platform().clockTime)
                    << stateDump(player.form()->state(), player.form()->state().timers.now()).join(u'|');
        if (std::optional<Player::Moment> m = player.moment())
            moments.emplace_back(std::move(*m), front.trace.size());
    }
    playOn(player, front);  // the end's own trace line
    const QStringList whole = front.trace;
    QVERIFY(moments.size() > 40);
    QVERIFY(whole.filter(QStringLiteral("box ")).size() >= 3);
    QVERIFY(player.finished());
    QVERIFY(!whole.filter(QStringLiteral("stop ")).size());

    // From moments late, early, in the padding's neighbourhood and at the
    // start, in that order: each plays on to the same end.
    const std::size_t n = moments.size();
    for (std::size_t k : {n - 1, n / 2 + 1, n / 2, n / 2 - 1, std::size_t{1}, std::size_t{0}}) {
        const auto &[moment, at] = moments[k];
        QVERIFY(player.restore(moment));
        front.trace = whole.mid(0, at);
        playOn(player, front);
        QCOMPARE(front.trace, whole);
    }
    QVERIFY(player.rewind());
    QCOMPARE(player.platform().clockTime, player.startClock());
    ::close(fd);
}

QTEST_MAIN(TestMoments)
#include "tst_moments.moc"

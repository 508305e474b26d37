#include "StateDump.h"

#include "GameTexts.h"

namespace dotrun {

namespace {

QString timerLine(const Timers &timers, int n)
{
    const auto id = static_cast<TimerId>(n);
    return QStringLiteral("timer %1 enabled=%2 interval=%3")
        .arg(n)
        .arg(timers.enabled(id) ? 1 : 0)
        .arg(timers.interval(id));
}

}  // namespace

QStringList stateDump(const GameState &s, long long time)
{
    QStringList lines;
    lines.append(QStringLiteral("time %1").arg(time));
    lines.append(QStringLiteral("state level=%1 score=%2 lives=%3 playerX=%4 playerY=%5 playerDir=%6 wantedDir=%7 "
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
        lines.append(QStringLiteral("ghost %1 x=%2 y=%3 under=%4 side=%5")
                         .arg(i)
                         .arg(s.ghostX[k])
                         .arg(s.ghostY[k])
                         .arg(s.ghostUnder[k])
                         .arg(s.ghostSide[k]));
    }
    for (int n = 1; n <= 3; ++n)
        lines.append(timerLine(s.timers, n));
    lines.append(QStringLiteral("labels level=%1 score=%2 lives=%3")
                     .arg(s.labels.level)
                     .arg(s.labels.score)
                     .arg(s.labels.lives));
    lines.append(QStringLiteral("caption ") + QString::fromUtf8(texts::startCaption(s.run)));
    lines.append(QStringLiteral("draws %1").arg(s.draws));
    lines.append(QStringLiteral("board"));
    for (int row = 0; row < BoardRows; ++row) {
        QStringList codes;
        for (int column = 0; column < BoardCols; ++column)
            codes.append(QString::number(s.board(column, row)));
        lines.append(codes.join(QLatin1Char(' ')));
    }
    return lines;
}

}  // namespace dotrun

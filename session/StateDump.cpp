/*
 * Turns the driver's text lines for a game state into Qt strings, order kept.
 */
#include "StateDump.h"

#include "StateLines.h"

namespace dotrun {

QStringList stateDump(const GameState &s, long long time)
{
    QStringList lines;
    for (const std::string &line : driver::stateLines(s, time))
        lines.append(QString::fromStdString(line));
    return lines;
}

}  // namespace dotrun

// The live game of a playback taken over (Playback::takeOver): the file it
// is recorded to and the platform's listener while it runs.
#pragma once

#include <QFile>
#include <QPointer>
#include <QStringList>

#include "Dialogs.h"
#include "Playback.h"
#include "Random.h"
#include "VirtualPlatform.h"

namespace dotrun {

struct Playback::Live : VirtualPlatform::Listener {
    explicit Live(Playback &playback) : playback(playback) {}
    // An event line at the clock now, with the at line when the clock moved.
    void event(const QString &line);
    void write(const QString &line);
    // The generator's values the event just written drew.
    void drawn();

    bool boxOpened(QWidget *parent, const QString &text, bool game) override;
    void scoreAppended(const std::string &name, std::int16_t score) override;
    float randomsExhausted() override;
    void programExited() override;

    Playback &playback;
    QFile file;
    QStringList values;
    Generator random;
    long long clock = 0;          // the game's clock now
    long long lastAt = -1;        // the last at line written
    long long prefixClock = 0;    // the recording's clock where it was taken over
    long long base = 0;           // the game's clock at the take-over,
    double wallBase = 0;          // and the wall clock then
    QPointer<MessageDialog> box;  // the game's box, open until the player closes it
    bool ended = false;
};

}  // namespace dotrun

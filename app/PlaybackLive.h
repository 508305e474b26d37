// The live game of a playback taken over (Playback::takeOver): its recorder
// and the platform's listener while it runs.
#pragma once

#include <QPointer>

#include "Dialogs.h"
#include "Playback.h"
#include "Random.h"
#include "Recorder.h"
#include "VirtualPlatform.h"

namespace dotrun {

struct Playback::Live : VirtualPlatform::Listener {
    explicit Live(Playback &playback) : playback(playback), recorder(playback.player_->platform()) {}

    bool boxOpened(QWidget *parent, const QString &text, bool game) override;
    void scoreAppended(const std::string &name, std::int16_t score) override;
    float randomsExhausted() override;
    void programExited() override;

    Playback &playback;
    // Writes the live game's lines from the window's tap, as for any game.
    Recorder recorder;
    Generator random;
    long long clock = 0;          // the game's clock now
    long long base = 0;           // the game's clock at the take-over,
    double wallBase = 0;          // and the wall clock then
    QPointer<MessageDialog> box;  // the game's box, open until the player closes it
    bool ended = false;
};
}  // namespace dotrun

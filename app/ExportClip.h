// dotrun --export REC OUT.gif [--from m:ss] [--to m:ss] [--force]: an
// animated GIF of the board as the recording shows it, made without any
// window (on Qt's offscreen platform, with or without a display).
#pragma once

#include <optional>

#include <QString>

namespace dotrun {

struct ClipOptions {
    QString recording;
    QString output;
    QString from;  // as given; empty: the game's start
    QString to;    // as given; empty: the recording's end
    bool force = false;
};

// The clip's frames are this far apart in game time (50 a second, the
// finest a GIF's centisecond delays show evenly).
inline constexpr long long ClipStepMs = 20;

// A moment given as "m:ss", "h:mm:ss" or whole seconds, each with an
// optional fraction of a second ("1:05.5"); in ms, or nothing.
std::optional<long long> parseClipTime(const QString &text);

// Writes the clip; the exit status (0, 1 when it could not be made, 2 for a
// wrong argument). Makes its own QApplication: call it with none existing.
int exportClip(int argc, char *argv[], const ClipOptions &options);

}  // namespace dotrun

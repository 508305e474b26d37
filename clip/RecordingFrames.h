// The board of a recording as it shows at even steps of game time: the
// recording is played on its own clock, unseen and at once, and the board
// is handed on at each moment after every event up to it.
#pragma once

#include <functional>

#include <QImage>
#include <QString>

#include "Script.h"

namespace dotrun {

struct FramesRequest {
    QString path;            // the recording's name, for messages
    QString scoreDirectory;  // where the played game reads and writes score.dat
    QString levelFile;       // map.dat, for a recording without its own maze
    char separator = '.';
    // Game time in ms from the moment the name was given; to < 0: the end.
    long long from = 0;
    long long to = -1;
    long long step = 20;
    // Hears the clock at the name line (the game's start), once.
    std::function<void(long long clock)> started;
    // Takes the board at game time at; drawn is false when the game has not
    // drawn it since the moment before (the picture is the same). False
    // stops the playback.
    std::function<bool(const QImage &board, long long at, bool drawn)> frame;
};

struct FramesResult {
    QString problem;       // why the recording could not be played (empty when it could)
    bool stopped = false;  // frame() said to stop
    long long length = 0;  // the game's length in ms (from the name to the last event)
    bool started = false;  // the recording gave a name
};

// Plays the recording that reader holds and calls request.frame for each
// moment from, from + step, ... up to to or the end, whichever comes first.
FramesResult recordingFrames(script::Reader &reader, const FramesRequest &request);

}  // namespace dotrun

// The program's command line (--help, --version, --record FILE, --play FILE
// [--exit-at-end], --maze FILE, --export REC OUT.gif [--from T] [--to T]
// [--force]) and the check for a display, both done before any window
// exists, so that they work without a display. The texts are the game's, in
// Russian.
#pragma once

#include <optional>

#include <QString>

#include "ExportClip.h"

namespace dotrun {

// The files the command line names; record and play never both.
struct SessionFiles {
    QString record;          // record the game into this file
    QString play;            // show this recording
    bool exitAtEnd = false;  // --play: the notes at the end close by themselves
    QString maze;            // play on this level file, scores kept apart
    bool edit = false;       // open the maze editor
    QString editFile;        // on this file (or a new maze when empty)
    ClipOptions clip;        // --export: a clip of clip.recording (when set)
};

// Handles --help and --version, and reads --record/--play/--maze/--export into files.
// Returns the exit status when the program should end here (after printing
// the help or the version, or an error message for a wrong option), and
// nothing when the game should start. Options Qt itself understands
// (-platform, -style, ...) are left to QApplication.
std::optional<int> handleCommandLine(int argc, char *argv[], SessionFiles *files = nullptr);

// Whether Qt can open a window: platform is the value of QT_QPA_PLATFORM (or
// null), x11 and wayland those of DISPLAY and WAYLAND_DISPLAY (or null). The
// platform value may list several plug-ins separated by ";", each with
// ":options"; it is usable when one of them is.
bool displayAvailable(const char *platform, const char *x11, const char *wayland);

// The same for this process's environment, on Linux; true elsewhere.
bool displayAvailable();

// The display the chosen platform would open, for messages: "DISPLAY=:0",
// "WAYLAND_DISPLAY=wayland-0", or the platform's name.
QString displayName();

}  // namespace dotrun

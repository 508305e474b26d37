// An animated GIF written through giflib from whole frames of one size.
// Frames come as 32-bit pixels 0xAARRGGBB (alpha ignored, as in Qt's
// Format_RGB32), each with how long it shows. The colours are kept exactly:
// a frame whose colours are all in the clip's palette uses it, any other gets
// a palette of its own; a frame with more than 256 colours is refused, as a
// GIF cannot hold it without changing pixels. Nothing is dithered.
//
// GIF delays count centiseconds. Frames that equal the one before add their
// time to it instead of being written again, and only the rectangle that
// changed from the frame before is written (the rest stays on the canvas).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace dotrun {

class GifClip {
public:
    GifClip() = default;
    ~GifClip();
    GifClip(const GifClip &) = delete;
    GifClip &operator=(const GifClip &) = delete;

    // Starts a clip on the open file descriptor fd, which the clip owns from
    // here on (closed by finish() or the destructor, also on failure).
    // palette: the colours most frames use (at most 256; more are dropped);
    // loop: the clip plays for ever.
    bool open(int fd, int width, int height, const std::vector<std::uint32_t> &palette, bool loop = true);

    // A frame of width x height pixels, rows stride pixels apart, shown for
    // centiseconds (at least 1).
    bool add(const std::uint32_t *pixels, int stride, int centiseconds);

    // The frame before shows centiseconds longer (as add() of the same
    // pixels would, without comparing them). False before any frame.
    bool extend(int centiseconds);

    // Writes the last frame and the trailer and closes the file.
    bool finish();

    // Frames written so far (a run of equal frames counts once).
    int frames() const { return written_; }
    // Why the last call failed.
    const std::string &error() const { return error_; }
    // Whether it failed on a frame with more than 256 colours.
    bool tooManyColours() const { return tooManyColours_; }

    // The longest delay one GIF frame holds.
    static constexpr int MaxDelay = 65535;

private:
    bool fail(const std::string &what);
    bool fail(const char *what, int gifError);
    bool writePending();
    bool writeFrame(int delay);

    GifFileType *gif_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> palette_;  // sorted, for lookups
    std::vector<std::uint32_t> pending_;  // the frame not yet written, as given
    long long pendingDelay_ = 0;          // centiseconds, may exceed MaxDelay
    bool hasPending_ = false;
    std::vector<std::uint32_t> shown_;  // the canvas after the frames written
    bool anyWritten_ = false;
    int written_ = 0;
    std::string error_;
    bool tooManyColours_ = false;
};

}  // namespace dotrun

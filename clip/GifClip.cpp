/*
 * Turns a run of whole frames into a GIF file that stores only what changed. open() writes the
 * header, and add() holds one frame back in pending_ so that equal frames, or extend(), can still
 * lengthen its delay. A different frame, or finish(), sends the held one through writePending() to
 * writeFrame(), which compares it with shown_, the canvas as the file has built it so far.
 * Failures go through fail(), which closes the file, so after one the clip takes no more frames
 * until open() succeeds again.
 */
#include "GifClip.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include <gif_lib.h>

namespace dotrun {

namespace {

// Masks off the alpha byte, so palettes and lookups deal in 0xRRGGBB alone.
constexpr std::uint32_t Rgb = 0xFFFFFF;

// A colour map of the colours given, padded to the power of two GIF asks for.
ColorMapObject *colourMap(const std::vector<std::uint32_t> &colours)
{
    // Five colours, for instance, give a map of 8 entries, the last three black. Two is the
    // smallest size, even for a single colour.
    int size = 2;
    while (size < static_cast<int>(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t k = 0; k < colours.size(); ++k)
        entries[k] = GifColorType{static_cast<GifByteType>(colours[k] >> 16), static_cast<GifByteType>(colours[k] >> 8),
                                  static_cast<GifByteType>(colours[k])};
    return GifMakeMapObject(size, entries.data());
}

// The index of colour in the sorted colours; -1 when it is not there.
int indexOf(const std::vector<std::uint32_t> &colours, std::uint32_t colour)
{
    // A binary search, so the colours must be sorted ascending and already without alpha.
    const auto at = std::lower_bound(colours.begin(), colours.end(), colour);
    return at != colours.end() && *at == colour ? static_cast<int>(at - colours.begin()) : -1;
}

}  // namespace

GifClip::~GifClip()
{
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

// Returns false so that callers can report and leave in one statement. Clearing gif_ keeps the
// destructor from closing the file a second time.
bool GifClip::fail(const std::string &what)
{
    error_ = what;
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        gif_ = nullptr;
    }
    return false;
}

// The error number is taken by value, so callers may pass gif_->Error although the other fail()
// then frees gif_.
bool GifClip::fail(const char *what, int gifError)
{
    const char *why = GifErrorString(gifError);
    return fail(std::string(what) + ": " + (why ? why : "giflib error " + std::to_string(gifError)));
}

bool GifClip::open(int fd, int width, int height, const std::vector<std::uint32_t> &palette, bool loop)
{
    error_.clear();
    // GIF stores its sizes in 16 bits. The descriptor belongs to the clip already, so it is closed
    // on this path too.
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        ::close(fd);
        return fail("the frame size does not fit a GIF");
    }
    int error = 0;
    gif_ = EGifOpenFileHandle(fd, &error);
    if (!gif_) {
        ::close(fd);
        return fail("cannot start the GIF", error);
    }
    width_ = width;
    height_ = height;
    palette_.clear();
    for (std::uint32_t colour : palette)
        palette_.push_back(colour & Rgb);
    // Sorting comes first because unique() drops only neighbouring duplicates and indexOf()
    // searches by halves. Above 256 colours the numerically highest go; frames that use them get a
    // palette of their own.
    std::sort(palette_.begin(), palette_.end());
    palette_.erase(std::unique(palette_.begin(), palette_.end()), palette_.end());
    if (palette_.size() > 256)
        palette_.resize(256);
    if (palette_.empty())
        palette_.push_back(0);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pending_.assign(pixels, 0);
    shown_.assign(pixels, 0);
    hasPending_ = false;
    anyWritten_ = false;
    written_ = 0;

    // The loop and delay extensions belong to GIF89a, and the version goes out with the screen
    // descriptor, so it is set before that.
    EGifSetGifVersion(gif_, true);
    ColorMapObject *map = colourMap(palette_);
    if (!map)
        return fail("cannot make the GIF's palette");
    // giflib copies the map, so ours is freed at once, before the result is looked at.
    const int put = EGifPutScreenDesc(gif_, width, height, map->BitsPerPixel, 0, map);
    GifFreeMapObject(map);
    if (put != GIF_OK)
        return fail("cannot write the GIF's screen", gif_->Error);
    if (loop) {
        // The application extension that browsers read as "repeat for ever".
        static const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block number 1, then a 16-bit repeat count in which 0 means without end.
        static const GifByteType forever[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif_, sizeof name, name) != GIF_OK ||
            EGifPutExtensionBlock(gif_, sizeof forever, forever) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
            return fail("cannot write the GIF's loop", gif_->Error);
    }
    return true;
}

bool GifClip::add(const std::uint32_t *pixels, int stride, int centiseconds)
{
    if (!gif_)
        return fail(error_.empty() ? "the GIF is not open" : error_);
    centiseconds = std::max(centiseconds, 1);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * sizeof *pixels;
    // Compared row by row, since the caller's rows may lie further apart than width_ while
    // pending_ is packed tight.
    if (hasPending_) {
        bool same = true;
        for (int y = 0; y < height_ && same; ++y)
            same = std::memcmp(pixels + static_cast<std::ptrdiff_t>(y) * stride,
                               pending_.data() + static_cast<std::ptrdiff_t>(y) * width_, rowBytes) == 0;
        if (same) {
            pendingDelay_ += centiseconds;
            return true;
        }
        // The held frame has to be written before the copy below overwrites it.
        if (!writePending())
            return false;
    }
    for (int y = 0; y < height_; ++y)
        std::memcpy(pending_.data() + static_cast<std::ptrdiff_t>(y) * width_,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride, rowBytes);
    pendingDelay_ = centiseconds;
    hasPending_ = true;
    return true;
}

bool GifClip::extend(int centiseconds)
{
    if (!gif_ || !hasPending_)
        return fail(error_.empty() ? "no frame to show longer" : error_);
    pendingDelay_ += std::max(centiseconds, 1);
    return true;
}

bool GifClip::writePending()
{
    // A delay longer than a GIF frame holds goes on in frames that change nothing.
    while (pendingDelay_ > 0) {
        // A delay of 150000 becomes frames of 65535, 65535 and 18930. After the first, pending_
        // equals shown_, so writeFrame() puts out a single unchanged pixel for each of the others.
        const int delay = static_cast<int>(std::min<long long>(pendingDelay_, MaxDelay));
        if (!writeFrame(delay))
            return false;
        pendingDelay_ -= delay;
    }
    hasPending_ = false;
    return true;
}

bool GifClip::writeFrame(int delay)
{
    // The rectangle that differs from the canvas; all of it for the first frame.
    int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
    if (anyWritten_) {
        // An inside-out rectangle, which the first differing row replaces through min and max. If
        // right is still -1 after the loop, no row differed.
        left = width_;
        top = height_;
        right = -1;
        bottom = -1;
        for (int y = 0; y < height_; ++y) {
            const std::uint32_t *row = pending_.data() + static_cast<std::ptrdiff_t>(y) * width_;
            const std::uint32_t *was = shown_.data() + static_cast<std::ptrdiff_t>(y) * width_;
            if (std::memcmp(row, was, static_cast<std::size_t>(width_) * sizeof *row) == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            int x0 = 0;
            // Needs no bounds check: memcmp found a difference in this row, so both this scan and
            // the one from the right stop inside it.
            while (row[x0] == was[x0])
                ++x0;
            int x1 = width_ - 1;
            while (row[x1] == was[x1])
                --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        if (right < 0)
            left = top = right = bottom = 0;  // nothing changed: one pixel, as it is
    }
    const int w = right - left + 1;
    const int h = bottom - top + 1;

    // The clip's palette when it has every colour of the rectangle, else one
    // of the rectangle's own.
    bool inPalette = true;
    std::vector<std::uint32_t> own;
    for (int y = top; y <= bottom; ++y) {
        const std::uint32_t *row = pending_.data() + static_cast<std::ptrdiff_t>(y) * width_;
        // Flipping a bit makes last differ from the row's first pixel, so that pixel is always
        // looked up. After it, runs of one colour cost a single lookup.
        std::uint32_t last = row[left] ^ 1;
        for (int x = left; x <= right; ++x) {
            if (row[x] == last)
                continue;
            last = row[x];
            const std::uint32_t colour = last & Rgb;
            if (inPalette && indexOf(palette_, colour) >= 0)
                continue;
            if (inPalette) {
                // The first colour missing from the clip's palette restarts the scan: the outer
                // loop's ++y turns top - 1 back into top. With inPalette now false, the second
                // pass gathers colours into own, kept sorted for indexOf().
                inPalette = false;
                // Start over, collecting every colour of the rectangle.
                y = top - 1;
                break;
            }
            const auto at = std::lower_bound(own.begin(), own.end(), colour);
            if (at == own.end() || *at != colour) {
                // Only colours inside the changed rectangle count towards the limit.
                if (own.size() == 256) {
                    tooManyColours_ = true;
                    return fail("a frame has more than 256 colours");
                }
                own.insert(at, colour);
            }
        }
    }
    const std::vector<std::uint32_t> &colours = inPalette ? palette_ : own;

    GraphicsControlBlock control{};
    // The frame stays on the canvas, which is what lets the next one write just its own changed
    // rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK)
        return fail("cannot write a GIF frame", gif_->Error);
    // A null map in the image descriptor makes the frame use the clip's palette from the screen
    // descriptor.
    ColorMapObject *map = inPalette ? nullptr : colourMap(own);
    if (!inPalette && !map)
        return fail("cannot make a frame's palette");
    const int put = EGifPutImageDesc(gif_, left, top, w, h, false, map);
    if (map)
        GifFreeMapObject(map);
    if (put != GIF_OK)
        return fail("cannot write a GIF frame", gif_->Error);
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y = top; y <= bottom; ++y) {
        const std::uint32_t *row = pending_.data() + static_cast<std::ptrdiff_t>(y) * width_;
        std::uint32_t last = row[left] ^ 1;
        int index = 0;
        for (int x = left; x <= right; ++x) {
            if (row[x] != last) {
                last = row[x];
                // The scan above has made sure that colours holds every colour of the rectangle,
                // so the index is not -1 here.
                index = indexOf(colours, last & Rgb);
            }
            line[static_cast<std::size_t>(x - left)] = static_cast<GifPixelType>(index);
        }
        if (EGifPutLine(gif_, line.data(), w) != GIF_OK)
            return fail("cannot write a GIF frame", gif_->Error);
        // Keeps shown_ in step with the file; the next frame's rectangle is measured against it.
        std::memcpy(shown_.data() + static_cast<std::ptrdiff_t>(y) * width_ + left, row + left,
                    static_cast<std::size_t>(w) * sizeof *row);
    }
    anyWritten_ = true;
    ++written_;
    return true;
}

bool GifClip::finish()
{
    if (!gif_)
        return fail(error_.empty() ? "the GIF is not open" : error_);
    if (hasPending_ && !writePending())
        return false;
    // Reached when add() never took a frame; fail() closes the file.
    if (written_ == 0)
        return fail("the clip has no frame");
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    // Cleared before the result is checked, so that neither fail() nor the destructor closes the
    // file again.
    gif_ = nullptr;
    if (closed != GIF_OK)
        return fail("cannot finish the GIF", error);
    return true;
}

}  // namespace dotrun

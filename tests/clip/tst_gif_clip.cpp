// The GIF writer read back through giflib's decoder: frames, delays, the
// rectangles written, palettes, and the pixels they build up to.
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gif_lib.h>

#include <QTemporaryDir>
#include <QTest>

#include "GifClip.h"

using dotrun::GifClip;

namespace {

constexpr int W = 6, H = 4;
using Frame = std::vector<std::uint32_t>;

Frame filled(std::uint32_t colour)
{
    // The alpha byte is set because decode() also builds opaque pixels, and frames are compared as
    // whole 32-bit values.
    return Frame(W * H, 0xFF000000u | colour);
}

// The vectors run in parallel, one entry for each image in the file; all stay empty when it cannot
// be opened or read.
struct Decoded {
    std::vector<int> delays;
    std::vector<Frame> canvases;  // the picture after each frame
    std::vector<bool> ownPalette;
    std::vector<int> areas;  // pixels written by each frame
};

Decoded decode(const QString &path)
{
    Decoded d;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK)
        return d;
    // One canvas is carried from frame to frame, as a later frame may hold only the changed
    // rectangle. It starts at 0, so a pixel that no frame writes differs from the opaque colours
    // expected.
    Frame canvas(static_cast<std::size_t>(gif->SWidth * gif->SHeight), 0);
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage &image = gif->SavedImages[k];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, k, &control);
        d.delays.push_back(control.DelayTime);
        // A frame's own palette comes before the shared one.
        const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        d.ownPalette.push_back(image.ImageDesc.ColorMap != nullptr);
        const GifImageDesc &r = image.ImageDesc;
        d.areas.push_back(r.Width * r.Height);
        for (int y = 0; y < r.Height; ++y)
            for (int x = 0; x < r.Width; ++x) {
                // The raster is indexed within the frame's rectangle, the canvas within the whole
                // picture: a 1 by 1 frame at Left 3, Top 2 on a width of 6 lands at 2 * 6 + 3 =
                // 15.
                const GifColorType c = map->Colors[image.RasterBits[y * r.Width + x]];
                canvas[static_cast<std::size_t>((r.Top + y) * gif->SWidth + r.Left + x)] =
                    0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue;
            }
        d.canvases.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return d;
}

}  // namespace

class TestGifClip : public QObject {
    Q_OBJECT
private slots:
    // Six pictures of 2 hundredths of a second each become three frames, since equal neighbours
    // merge: two black give 4, three with the dot give 6, the last black 2. The return to black is
    // a frame of its own, as it does not follow the first black directly.
    void framesMergeAndOnlyChangesAreWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.gif"));
        GifClip gif;
        QVERIFY(gif.open(::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0644), W, H,
                         {0x000000, 0xFFFF00, 0x0000FF}));
        const Frame black = filled(0x000000);
        Frame dot = black;
        dot[2 * W + 3] = 0xFFFFFF00u;
        for (const Frame *f : std::initializer_list<const Frame *>{&black, &black, &dot, &dot, &dot, &black})
            QVERIFY(gif.add(f->data(), W, 2));
        QVERIFY2(gif.finish(), gif.error().c_str());
        QCOMPARE(gif.frames(), 3);
        const Decoded d = decode(path);
        QCOMPARE(d.delays, (std::vector<int>{4, 6, 2}));
        QCOMPARE(d.canvases.size(), std::size_t(3));
        QVERIFY(d.canvases[0] == black);
        QVERIFY(d.canvases[1] == dot);
        QVERIFY(d.canvases[2] == black);
        // The first frame covers all 24 pixels; the next two need only the pixel that changes.
        QCOMPARE(d.areas, (std::vector<int>{W * H, 1, 1}));
        QCOMPARE(d.ownPalette, (std::vector<bool>{false, false, false}));
    }

    void longDelaysAndColoursOutsideThePalette()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.gif"));
        GifClip gif;
        QVERIFY(gif.open(::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0644), W, H, {0x000000}));
        const Frame black = filled(0x000000);
        Frame odd = black;
        // Neither colour is in the palette given to open(), so this frame must bring its own. The
        // two pixels sit at opposite corners of the picture.
        odd[0] = 0xFF123456u;
        odd[W * H - 1] = 0xFF654321u;
        QVERIFY(gif.add(black.data(), W, 60000));
        QVERIFY(gif.add(black.data(), W, 10000));
        QVERIFY(gif.add(odd.data(), W, 3));
        QVERIFY2(gif.finish(), gif.error().c_str());
        const Decoded d = decode(path);
        // 70000 cs do not fit one frame's delay: the rest follows unchanged.
        QCOMPARE(d.delays, (std::vector<int>{GifClip::MaxDelay, 70000 - GifClip::MaxDelay, 3}));
        QVERIFY(d.canvases[1] == black);
        QVERIFY(d.canvases[2] == odd);
        QCOMPARE(d.ownPalette, (std::vector<bool>{false, false, true}));
    }

    void refusesWhatAGifCannotHold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.gif"));
        constexpr int Side = 17;  // 289 colours
        Frame many(Side * Side);
        // The factor keeps the 289 colours distinct and clear of the alpha byte: the last is 288 *
        // 101 = 29088. A GIF palette holds at most 256.
        for (std::size_t k = 0; k < many.size(); ++k)
            many[k] = 0xFF000000u | static_cast<std::uint32_t>(k * 101);
        GifClip gif;
        QVERIFY(gif.open(::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0644), Side, Side, {}));
        QVERIFY(gif.add(many.data(), Side, 2));
        // add() takes the frame; the refusal shows at finish(), and tooManyColours() tells its
        // cause.
        QVERIFY(!gif.finish());
        QVERIFY(gif.tooManyColours());

        GifClip empty;
        QVERIFY(empty.open(::open(path.toLocal8Bit().constData(), O_WRONLY | O_TRUNC, 0644), W, H, {}));
        QVERIFY(!empty.finish());  // a clip without a frame is no clip
    }
};

QTEST_GUILESS_MAIN(TestGifClip)
#include "tst_gif_clip.moc"

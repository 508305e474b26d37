#include "Renderer.h"

#include <algorithm>
#include <cstring>

namespace dotrun {

namespace {

constexpr int CellBytes = CellPixels * 4;  // one sprite row of a 20-pixel sprite

}  // namespace

Renderer::Renderer() : Renderer(Sprites::load()) {}

Renderer::Renderer(Sprites sprites)
    : sprites_(std::move(sprites)), image_(ImageWidth, ImageHeight, QImage::Format_RGB32)
{
    image_.fill(0xFF000000u);
    makeViews();
}

Renderer::View Renderer::viewOf(const QImage &image)
{
    return View{image.constBits(), image.bytesPerLine(), image.width(), image.height()};
}

void Renderer::makeViews()
{
    // The sprites are never changed after this, so the pointers into their
    // pixel data stay valid for the renderer's life.
    int n = 0;
    auto add = [this, &n](const QImage &image) {
        views_[static_cast<std::size_t>(n)] = viewOf(image);
        return &views_[static_cast<std::size_t>(n++)];
    };
    const View *pust = add(sprites_.pust);
    const View *toch = add(sprites_.toch);
    const View *neuyz = add(sprites_.Neuyz);
    const View *rip = add(sprites_.rip);
    const View *kl = add(sprites_.Kl);
    const View *kr = add(sprites_.Kr);
    const View *kv = add(sprites_.Kv);
    const View *kn = add(sprites_.Kn);
    const View *lv = add(sprites_.Lv);
    const View *lh = add(sprites_.Lh);
    const View *ulv = add(sprites_.Ulv);
    for (std::size_t f = 0; f < 2; ++f) {
        auto &t = normal_[f];
        t.fill(nullptr);
        t[CellEmpty] = pust;
        t[CellDot] = toch;
        t[CellPellet] = neuyz;
        t[CellPlayerLeft] = add(sprites_.Pl[f]);
        t[CellPlayerRight] = add(sprites_.Pr[f]);
        t[CellPlayerDown] = add(sprites_.Pn[f]);
        t[CellPlayerUp] = add(sprites_.Pv[f]);
        t[CellGhostRed] = add(sprites_.E1[f]);
        t[CellGhostBlue] = add(sprites_.E2[f]);
        t[CellGrave] = rip;
        t[CellEndLeft] = kl;
        t[CellEndRight] = kr;
        t[CellEndTop] = kv;
        t[CellEndBottom] = kn;
        t[CellWallVertical] = lv;
        t[CellWallHorizontal] = lh;
        t[CellGhostHouse] = ulv;
        power_[f] = t;
        const View *frightened = add(sprites_.E3[f]);
        power_[f][CellGhostRed] = frightened;
        power_[f][CellGhostBlue] = frightened;
    }
}

void Renderer::paint(const GameState &state)
{
    // Before the first draw the frame is unset; the image then shows frame 0.
    const std::size_t frame = state.animFrame == 1 ? 1 : 0;
    const auto &byCode = (state.powerMode == 1 ? power_ : normal_)[frame];
    const View *const pust = byCode[CellEmpty];
    const View *chosen = nullptr;

    uchar *const surface = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const auto &cells = state.board.cells();

    for (int row = 0; row < BoardRows; ++row) {
        uchar *const rowStart = surface + static_cast<qsizetype>(row) * CellPixels * stride;
        const i16 *const codes = cells.data() + row * BoardCols;
        for (int col = 0; col < BoardCols; ++col) {
            const i16 code = codes[col];
            if (code >= 0 && code <= CellGhostHouse && byCode[static_cast<std::size_t>(code)])
                chosen = byCode[static_cast<std::size_t>(code)];
            if (code == CellCovered)
                continue;
            const View &s = chosen ? *chosen : *pust;
            uchar *dst = rowStart + col * CellBytes;
            const uchar *src = s.bits;
            if (s.width == CellPixels && s.height == CellPixels) {
                // A cell-sized sprite always fits: the board is exactly the image.
                for (int y = 0; y < CellPixels; ++y) {
                    std::memcpy(dst, src, CellBytes);
                    dst += stride;
                    src += s.bytesPerLine;
                }
            } else {
                // The ghost house reaches beyond its cell; cut it at the image edge.
                const int w = std::min(s.width, ImageWidth - col * CellPixels);
                const int h = std::min(s.height, ImageHeight - row * CellPixels);
                const std::size_t bytes = static_cast<std::size_t>(w) * 4;
                for (int y = 0; y < h; ++y) {
                    std::memcpy(dst, src, bytes);
                    dst += stride;
                    src += s.bytesPerLine;
                }
            }
        }
    }
}

}  // namespace dotrun

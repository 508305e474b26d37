#include "Renderer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace dotrun {

namespace {

constexpr int CellBytes = CellPixels * 4;  // one sprite row of a 20-pixel sprite

// One cell-sized block copy; the fixed row length lets the compiler inline it.
inline void copyCell(uchar *dst, qsizetype dstStride, const uchar *src, qsizetype srcStride)
{
    for (int y = 0; y < CellPixels; ++y) {
        std::memcpy(dst, src, CellBytes);
        dst += dstStride;
        src += srcStride;
    }
}

// The board is compared with the last fold in blocks of two rows, eight
// bytes at a time with one branch a block; only a block that differs is
// looked at cell by cell.
constexpr int BlockCells = 2 * BoardCols;
constexpr int CellsPerWord = sizeof(std::uint64_t) / sizeof(i16);
static_assert(Renderer::Cells % BlockCells == 0 && BlockCells % CellsPerWord == 0);

inline bool blockDiffers(const i16 *now, const i16 *before)
{
    std::uint64_t differ = 0;
    for (int w = 0; w < BlockCells / CellsPerWord; ++w) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, now + w * CellsPerWord, sizeof a);
        std::memcpy(&b, before + w * CellsPerWord, sizeof b);
        differ |= a ^ b;
    }
    return differ != 0;
}

}  // namespace

Renderer::Renderer() : Renderer(Sprites::load()) {}

Renderer::Renderer(Sprites sprites)
    : sprites_(std::move(sprites)), black_(CellPixels, CellPixels, QImage::Format_RGB32),
      image_(ImageWidth, ImageHeight, QImage::Format_RGB32)
{
    black_.fill(0xFF000000u);
    image_.fill(0xFF000000u);
    makeViews();
    target_.fill(Piece{black_.constBits(), black_.bytesPerLine()});
    shown_ = target_;
    changed_.reserve(Cells);
}

Renderer::View Renderer::viewOf(const QImage &image)
{
    View v{image.constBits(), image.bytesPerLine(), image.width(), image.height()};
    if (v.width <= 0 || v.height <= 0 || v.width % CellPixels != 0 || v.height % CellPixels != 0 ||
        image.format() != QImage::Format_RGB32)
        throw std::invalid_argument("a sprite is not a whole number of cells in Format_RGB32");
    v.cols = v.width / CellPixels;
    v.rows = v.height / CellPixels;
    return v;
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

const std::array<const Renderer::View *, 18> &Renderer::tableFor(const GameState &state) const
{
    // Before the first draw the frame is unset; the image then shows frame 0.
    const std::size_t frame = state.animFrame == 1 ? 1 : 0;
    return (state.powerMode == 1 ? power_ : normal_)[frame];
}

void Renderer::paint(const GameState &state)
{
    // Covered cells keep what the earlier draws left in them.
    refresh();

    const auto &byCode = tableFor(state);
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
    fold(state);
    shown_ = target_;
}

void Renderer::record(const GameState &state)
{
    if (folds_)
        refold(state);
    else
        fold(state);
    pending_ = true;
}

namespace {

bool animated(i16 code)
{
    return code >= CellPlayerLeft && code <= CellGhostBlue;
}

}  // namespace

void Renderer::fold(const GameState &state)
{
    // The scan of paint(), with a cell-sized block as the unit: every block
    // ends up showing the last piece painted over it, or keeps its piece
    // when nothing is (code 20). The ghost house leaves one piece of its
    // picture in each block it covers.
    const auto &byCode = tableFor(state);
    const View *const pust = byCode[CellEmpty];
    const View *chosen = nullptr;
    const auto &cells = state.board.cells();
    cover_.fill(Piece{});
    animated_.clear();
    odd_ = 0;

    for (int row = 0; row < BoardRows; ++row) {
        for (int col = 0; col < BoardCols; ++col) {
            const int i = row * BoardCols + col;
            const i16 code = cells[static_cast<std::size_t>(i)];
            if (animated(code))
                animated_.push_back(i);
            if (!hasSprite(code) && code != CellCovered)
                ++odd_;
            if (code >= 0 && code <= CellGhostHouse && byCode[static_cast<std::size_t>(code)])
                chosen = byCode[static_cast<std::size_t>(code)];
            if (code == CellCovered)
                continue;
            const View &s = chosen ? *chosen : *pust;
            if (s.cols == 1 && s.rows == 1) {
                target_[static_cast<std::size_t>(i)] = Piece{s.bits, s.bytesPerLine};
                continue;
            }
            const int rows = std::min(s.rows, BoardRows - row);
            const int cols = std::min(s.cols, BoardCols - col);
            for (int dy = 0; dy < rows; ++dy)
                for (int dx = 0; dx < cols; ++dx) {
                    const auto k = static_cast<std::size_t>(i + dy * BoardCols + dx);
                    target_[k] = cover_[k] =
                        Piece{s.bits + dy * CellPixels * s.bytesPerLine + dx * CellBytes, s.bytesPerLine};
                }
        }
    }
    folded_ = cells;
    foldedTable_ = &byCode;
    folds_ = true;
}

void Renderer::refold(const GameState &state)
{
    // With every code a sprite of its own, a ghost house or covered, a block
    // depends only on its own cell: its sprite, or for a covered cell the
    // house piece over it (the houses are where they were) or else what it
    // showed. A change of a house, or a board with other codes (before or
    // now), needs the whole scan.
    const auto &cells = state.board.cells();
    std::array<int, Cells> changed;
    int n = 0;
    int odd = odd_;
    bool whole = odd_ > 0;
    for (int b = 0; b < Cells / BlockCells; ++b) {
        if (!blockDiffers(cells.data() + b * BlockCells, folded_.data() + b * BlockCells))
            continue;
        for (int k = b * BlockCells; k < (b + 1) * BlockCells; ++k) {
            const i16 code = cells[static_cast<std::size_t>(k)];
            const i16 old = folded_[static_cast<std::size_t>(k)];
            if (code == old)
                continue;
            changed[static_cast<std::size_t>(n++)] = k;
            if (code == CellGhostHouse || old == CellGhostHouse)
                whole = true;
            const bool oddNow = !hasSprite(code) && code != CellCovered;
            const bool oddBefore = !hasSprite(old) && old != CellCovered;
            odd += static_cast<int>(oddNow) - static_cast<int>(oddBefore);
        }
    }
    if (whole || odd > 0) {
        fold(state);
        return;
    }

    const auto &byCode = tableFor(state);
    auto apply = [this, &byCode](int i) {
        const auto k = static_cast<std::size_t>(i);
        const i16 code = folded_[k];
        if (hasCellSprite(code)) {
            const View &s = *byCode[static_cast<std::size_t>(code)];
            target_[k] = Piece{s.bits, s.bytesPerLine};
        } else if (cover_[k].bits) {  // covered by a house
            target_[k] = cover_[k];
        }
    };
    for (int j = 0; j < n; ++j) {
        const int i = changed[static_cast<std::size_t>(j)];
        const auto k = static_cast<std::size_t>(i);
        const i16 old = folded_[k];
        folded_[k] = cells[k];
        if (animated(old) != animated(cells[k])) {
            if (animated(old)) {
                const auto at = std::find(animated_.begin(), animated_.end(), i);
                if (at != animated_.end())
                    animated_.erase(at);
            } else {
                animated_.push_back(i);
            }
        }
        apply(i);
    }
    if (&byCode != foldedTable_) {
        foldedTable_ = &byCode;
        for (int i : animated_)
            apply(i);
    }
}

const std::vector<QRect> &Renderer::refresh() const
{
    changed_.clear();
    if (!pending_ && !repaintAll_)
        return changed_;
    uchar *const surface = image_.bits();  // a shared image detaches here, keeping its pixels
    const qsizetype stride = image_.bytesPerLine();
    for (int row = 0; row < BoardRows; ++row) {
        uchar *const rowStart = surface + static_cast<qsizetype>(row) * CellPixels * stride;
        int run = -1;  // first column of the current run of changed cells
        for (int col = 0; col <= BoardCols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * BoardCols + col);
            const bool changed = col < BoardCols && (repaintAll_ || target_[i].bits != shown_[i].bits);
            if (changed) {
                copyCell(rowStart + col * CellBytes, stride, target_[i].bits, target_[i].bytesPerLine);
                shown_[i] = target_[i];
                if (run < 0)
                    run = col;
            } else if (run >= 0) {
                changed_.emplace_back(run * CellPixels, row * CellPixels, (col - run) * CellPixels, CellPixels);
                run = -1;
            }
        }
    }
    pending_ = false;
    repaintAll_ = false;
    return changed_;
}

}  // namespace dotrun

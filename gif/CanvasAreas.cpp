/*
 * Saves what a canvas shows under a set of areas so it can be put back later. The constructor
 * clips each area to the bounds and copies each resulting rectangle into its own 24-bit bitmap.
 * Those rectangles are either one piece for the whole bounds or the rectangles of a TRegion built
 * from the clipped areas. Restore intersects the asked area with every piece and copies each
 * overlap back. It counts the copied pixels to report whether the whole wanted area was covered.
 */
#include "gif/CanvasAreas.h"

#include "platform/graphics/Region.h"
#include "platform/graphics/TCanvas.h"

namespace {

// An empty rectangle counts 0 pixels whatever its edges are. The product is taken in 64 bits, so
// large rectangles do not overflow int.
std::int64_t PixelsOf(const TRect& r) { return r.IsEmpty() ? 0 : std::int64_t(r.Width()) * r.Height(); }

TRect Moved(const TRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

void Copy(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect)
{
    dest.SetCopyMode(cmSrcCopy);
    dest.CopyRect(destRect, source, sourceRect);
}

}  // namespace

TCanvasAreas::TCanvasAreas(TCanvas& canvas, const TRect& bounds, std::span<const TRect> areas)
    : FBounds(bounds)
{
    const TRect whole{0, 0, bounds.Width(), bounds.Height()};
    std::vector<TRect> inside;
    std::int64_t total = 0;
    for (const TRect& area : areas) {
        const TRect clipped = IntersectRect(area, whole);
        if (clipped.IsEmpty())
            continue;
        inside.push_back(clipped);
        total += PixelsOf(clipped);
    }
    // Many small areas cost more to sort into pieces than a copy of everything.
    std::vector<TRect> pieces;
    // For example, two 30x40 areas in 48x40 bounds add up to 2400 pixels. That is at least the
    // 1920 of the whole, so one piece of the whole bounds is kept.
    if (inside.size() > MostAreas || total >= PixelsOf(whole))
        pieces = {whole};
    else
        pieces = TRegion::FromRects(inside).Rects();
    for (const TRect& area : pieces) {
        if (area.IsEmpty())
            continue;
        auto pixels = std::make_unique<TBitmap>(area.Width(), area.Height(), pf24bit);
        // Pieces are in the bounds' coordinates, so the canvas is read at the piece moved by the
        // bounds' origin.
        Copy(pixels->Canvas(), TRect{0, 0, area.Width(), area.Height()}, canvas,
             Moved(area, bounds.Left, bounds.Top));
        FPieces.push_back({area, std::move(pixels)});
    }
}

bool TCanvasAreas::Restore(TCanvas& surface, const TRect& area) const
{
    const TRect wanted = IntersectRect(area, TRect{0, 0, FBounds.Width(), FBounds.Height()});
    std::int64_t restored = 0;
    for (const TPiece& piece : FPieces) {
        const TRect common = IntersectRect(piece.Area, wanted);
        if (common.IsEmpty())
            continue;
        Copy(surface, common, piece.Pixels->Canvas(), Moved(common, -piece.Area.Left, -piece.Area.Top));
        restored += PixelsOf(common);
    }
    // Any wanted pixel outside every piece leaves the count short and gives false. An empty wanted
    // area gives true with nothing copied.
    return restored == PixelsOf(wanted);
}

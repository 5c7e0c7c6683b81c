#pragma once

// Parts of a canvas kept to be put back later: only the pixels under the
// areas asked for, each copied once however the areas overlap, so that what
// is kept costs what will be restored rather than the whole canvas.

#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/Types.h"

class TCanvas;

class TCanvasAreas {
public:
    // More areas than this, or areas adding up to the bounds' size, are kept
    // as one piece of the whole bounds.
    static constexpr std::size_t MostAreas = 4096;

    TCanvasAreas() = default;
    // What `canvas` shows under `areas` (in `bounds`' coordinates, kept to
    // `bounds`), taken from the canvas at `bounds`' place on it.
    TCanvasAreas(TCanvas& canvas, const TRect& bounds, std::span<const TRect> areas);

    // Copies what is kept of `area` into `surface` at the same place; true
    // when that was all of `area` inside the bounds.
    bool Restore(TCanvas& surface, const TRect& area) const;

private:
    struct TPiece {
        TRect Area;
        std::unique_ptr<TBitmap> Pixels;
    };
    TRect FBounds{};
    std::vector<TPiece> FPieces;
};

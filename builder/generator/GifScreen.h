#pragma once

// An animation's logical screen as a browser composes it from the frames,
// and an animation written again as the screens its frames show.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Colors.h"
#include "platform/graphics/Types.h"

class TBitmap;
class TGIFImage;
class TGIFSubImage;

// How the frame goes once shown: 2 restores its rectangle to the background,
// 3 the screen as it was before the frame; anything else keeps it.
int FrameDisposal(const TGIFSubImage& frame);

// The screen is transparent at first and where a frame is restored to the
// background; elsewhere each pixel shows the colour a frame drew there.
class TGifScreen {
public:
    // A colour as 0xRRGGBB, or Clear where the screen is transparent.
    static constexpr std::int32_t Clear = -1;

    TGifScreen(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    std::int32_t At(int x, int y) const { return FPixels[Offset(x, y)]; }

    // Shows the frame, hands the screen to `shown` while the frame shows, and
    // then puts the frame away as its disposal asks.
    void Pass(TGIFSubImage& frame, const std::function<void(const TGifScreen&)>& shown = {});

    // Whether a pixel of `within` other than those of `except` and `alsoExcept`
    // is opaque.
    bool ShowsOutside(const TRect& within, const TRect& except, const TRect& alsoExcept) const;

private:
    std::size_t Offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x);
    }
    TRect OnScreen(const TRect& r) const;
    void Draw(TGIFSubImage& frame);

    int FWidth;
    int FHeight;
    std::vector<std::int32_t> FPixels;
};

// Writes every frame again as the screen it shows, with the pixels of `overlay`
// other than `none` over its top left, in few bytes: each frame covers only the
// rectangle that changes and what must be cleared for the next, transparent
// where nothing changes, and is restored to the background only where the next
// frame shows a transparent pixel. Every colour outside the note shows as it
// did; a screen that needs more colours than one table holds is written as more
// than one frame, the first ones shown for no time. So is a frame that would
// otherwise clear picture far from what it must clear, for the next frame to
// draw again: one frame draws the screen and one that only clears follows, the
// two sharing the delay. The frames keep their delays, their order and their
// other extensions; the loop stays on the first.
void WriteFramesAsShown(TGIFImage& gif, const TBitmap& overlay, TColor none);

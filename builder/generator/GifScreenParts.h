#pragma once

// A screen of an animation written as few small frames: which pixels each
// frame draws, found from what the reader shows before it and what it must
// show, and each frame written in exact colours.

#include <cstdint>
#include <vector>

#include "platform/graphics/Colors.h"
#include "platform/graphics/Types.h"

class TGIFColorMap;
class TGIFGraphicControlExtension;
class TGIFSubImage;
struct TGIFColor;

// A colour as the screens hold it, 0xRRGGBB.
std::int32_t PackedColour(const TGIFColor& colour);
std::int32_t PackedColour(TColor colour);

// The entry of `map` other than `transparent` nearest to `colour` (the least
// sum of squared differences; the first of equals).
int NearestEntry(const TGIFColorMap& map, std::int32_t colour, int transparent);

// A screen as the reader shows it: a colour as 0xRRGGBB, or Clear where it
// is transparent; and, for a screen with the note, where the note lies.
struct TScreenPixels {
    static constexpr std::int32_t Clear = -1;

    TScreenPixels(int width, int height)
        : Width(width), Height(height),
          Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Clear)
    {
    }
    std::size_t Offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x);
    }

    int Width;
    int Height;
    std::vector<std::int32_t> Pixels;
};

// The frames that take a screen from what the reader shows to what it must
// show: each draws the pixels labelled with its number + 1 inside its
// rectangle and is transparent elsewhere. All but the last are kept once
// shown; the last covers `cleared`, which it restores to the background.
struct TScreenParts {
    std::vector<TRect> Bounds;
    std::vector<std::uint32_t> Labels;
    // The last frame draws nothing: the one before it shows the whole screen.
    bool ClearsApart = false;
};

// The frames that show `shown` over `before` (`note` holds the note's own
// colours, Clear elsewhere), the last covering `cleared`, which must be
// restored once the screen has shown. They draw the pixels that change, in
// the smallest rectangle; a frame holds at most 256 colours with its
// transparent one, so more colours of the picture take more frames, and the
// note's go with the last. When `next`, the screen after, would lose much
// picture to a last frame that reaches far beyond `cleared`, a frame that
// draws nothing and covers `cleared` alone follows the others.
TScreenParts PlanScreenParts(const TScreenPixels& before, const TScreenPixels& shown, const TScreenPixels& note,
                             const TRect& cleared, const TScreenPixels* next);

// The frame's graphic control extension, added when it has none.
TGIFGraphicControlExtension& NeedGraphicControl(TGIFSubImage& frame);

// Writes frame `part` of `parts` into `frame`: its rectangle, transparent
// where it draws nothing, in the frame's colours with those it lacks added,
// or in a table of its own when they do not fit. The picture's colours are
// exact; the note's take the nearest entries when no room is left. The
// frame's extensions stay.
void WriteScreenPart(TGIFSubImage& frame, const TScreenPixels& shown, const TScreenPixels& note,
                     const TScreenParts& parts, std::size_t part);

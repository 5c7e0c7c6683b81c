#include "builder/generator/GifFrames.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "builder/generator/GifScreen.h"
#include "builder/generator/GifScreenParts.h"
#include "gif/GIFImage.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "shared/veskotools.h"

namespace {

// The target pixels along one axis that sample a frame lying at `start` with
// `length` source pixels.
struct TSpan {
    int First = 0;
    int Count = 0;
};

TSpan SampledSpan(const std::vector<int>& samples, int start, int length)
{
    const auto first = std::lower_bound(samples.begin(), samples.end(), start);
    const auto last = std::lower_bound(first, samples.end(), start + length);
    const int at = static_cast<int>(first - samples.begin());
    if (length == 0)
        return {at, 0};
    if (first != last)
        return {at, static_cast<int>(last - first)};
    // Between two samples: one pixel at the next one, so the frame stays.
    return {std::min(at, static_cast<int>(samples.size()) - 1), 1};
}

void ShrinkFrame(TGIFSubImage& frame, const std::vector<int>& columns, const std::vector<int>& rows)
{
    const int left = frame.Left();
    const int top = frame.Top();
    const int width = frame.Width();
    const int height = frame.Height();
    const bool empty = frame.Empty();
    const TSpan xs = SampledSpan(columns, left, empty ? 0 : width);
    const TSpan ys = SampledSpan(rows, top, empty ? 0 : height);
    if (empty) {
        frame.SetBounds(xs.First, ys.First, 0, 0);
        return;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(xs.Count) * static_cast<std::size_t>(ys.Count));
    const std::uint8_t* source = frame.Data();
    std::uint8_t* out = pixels.data();
    for (int y = ys.First; y < ys.First + ys.Count; ++y) {
        const int sy = std::clamp(rows[static_cast<std::size_t>(y)] - top, 0, height - 1);
        const std::uint8_t* row = source + static_cast<std::size_t>(sy) * static_cast<std::size_t>(width);
        for (int x = xs.First; x < xs.First + xs.Count; ++x)
            *out++ = row[std::clamp(columns[static_cast<std::size_t>(x)] - left, 0, width - 1)];
    }
    frame.SetBounds(xs.First, ys.First, xs.Count, ys.Count);
    frame.NeedImage();
    std::copy(pixels.begin(), pixels.end(), frame.Data());
}

// Stands where the note draws nothing; the note itself is black and white.
constexpr TColor NoNote = clFuchsia;

// The note's pixels at their place on a screen of `width` x `height`, drawn
// as on the whole picture and cut to the part the note can reach.
std::unique_ptr<TBitmap> NoteLayer(const std::string& note, int width, int height)
{
    TBitmap probe(1, 1, pf24bit);
    const TPoint extent = probe.Canvas().TextExtent(" " + note + " ");
    // Room beyond the cell for a glyph that overhangs it.
    const int reachX = 1 + extent.X + extent.Y;
    const int reachY = 1 + 2 * extent.Y;
    auto layer = std::make_unique<TBitmap>(std::min(width, reachX), std::min(height, reachY), pf24bit);
    layer->Fill(NoNote);
    DrawCopyrightNote(*layer, note);
    return layer;
}

// The frame's index that shows `color` opaquely.
int NoteIndex(TGIFSubImage& frame, TColor color)
{
    TGIFColorMap& map = frame.ActiveColorMap();
    const int transparent = frame.MaskedIndex();
    for (int i = 0; i < map.Count(); ++i)
        if (i != transparent && PackedColour(map.Entry(i)) == PackedColour(color))
            return i;
    while (map.Count() < 256) {
        const int added = map.Add(color);
        if (added != transparent)
            return added;
    }
    return NearestEntry(map, PackedColour(color), transparent);
}

// The smallest rectangle that holds every pixel of the note.
TRect NoteBounds(const TBitmap& layer)
{
    TRect bounds{layer.Width(), layer.Height(), 0, 0};
    for (int y = 0; y < layer.Height(); ++y)
        for (int x = 0; x < layer.Width(); ++x)
            if (layer.Pixel(x, y) != NoNote)
                bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                          std::max(bounds.Bottom, y + 1)};
    return bounds;
}

bool Covers(const TRect& outer, const TRect& inner)
{
    return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
           outer.Bottom >= inner.Bottom;
}

bool Meets(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// An index that the frame can leave transparent: its transparent one, else
// an entry none of its pixels uses, else the next entry when there is room
// for it; -1 when every one of 256 entries is in use.
int FreeIndex(TGIFSubImage& frame)
{
    if (const int transparent = frame.MaskedIndex(); transparent >= 0)
        return transparent;
    TGIFColorMap& map = frame.ActiveColorMap();
    for (int i = 0; i < map.Count(); ++i)
        if (!frame.UsesIndex(i))
            return i;
    return map.Count() < 256 ? map.Count() : -1;
}

// The frame's index that leaves a pixel transparent, made transparent and
// added as FreeIndex finds it.
int ClearIndex(TGIFSubImage& frame)
{
    if (const int transparent = frame.MaskedIndex(); transparent >= 0)
        return transparent;
    const int index = FreeIndex(frame);
    if (index < 0)
        return -1;
    if (TGIFColorMap& map = frame.ActiveColorMap(); index == map.Count())
        map.Add(clBlack);
    if (!frame.GraphicControlExtension())
        frame.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(&frame));
    frame.GraphicControlExtension()->SetTransparent(true);
    frame.GraphicControlExtension()->SetTransparentColorIndex(index);
    return index;
}

// The rectangle a frame takes when it grows over `area`: both, cut to the
// screen, so that a frame reaching past the screen does not enlarge it.
TRect GrownBounds(const TRect& frame, const TRect& area, const TGIFImage& gif)
{
    return IntersectRect(UnionRect(frame, area), TRect{0, 0, gif.Width(), gif.Height()});
}

// The frame grown over `area`, transparent where it had no pixels, so that it
// shows what lay beneath it there; false when it cannot be transparent.
bool GrowFrameOver(TGIFSubImage& frame, const TRect& area, const TGIFImage& gif)
{
    const int clear = ClearIndex(frame);
    if (clear < 0)
        return false;
    const TRect old = frame.BoundsRect();
    const TRect grown = GrownBounds(old, area, gif);
    const int width = grown.Right - grown.Left;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(grown.Bottom - grown.Top),
                                     static_cast<std::uint8_t>(clear));
    const int kept = std::min(old.Right, grown.Right) - old.Left;
    for (int y = 0; y < std::min(old.Bottom, grown.Bottom) - old.Top; ++y)
        std::copy_n(frame.Scanline(y), kept,
                    pixels.begin() + (y + old.Top - grown.Top) * width + (old.Left - grown.Left));
    frame.SetBounds(grown.Left, grown.Top, width, grown.Bottom - grown.Top);
    frame.NeedImage();
    std::copy(pixels.begin(), pixels.end(), frame.Data());
    return true;
}

void DrawNoteIntoFrame(TGIFSubImage& frame, const TBitmap& layer)
{
    if (frame.Empty())
        return;
    const int left = frame.Left();
    const int top = frame.Top();
    const int right = std::min(left + frame.Width(), layer.Width());
    const int bottom = std::min(top + frame.Height(), layer.Height());
    int black = -1;
    int white = -1;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = frame.Scanline(y - top);
        for (int x = left; x < right; ++x) {
            const TColor color = layer.Pixel(x, y);
            if (color == NoNote)
                continue;
            int& index = color == clBlack ? black : white;
            if (index < 0)
                index = NoteIndex(frame, color);
            row[x - left] = static_cast<std::uint8_t>(index);
        }
    }
}

// Whether the screen shows the whole note when a frame comes: so it does
// after a frame that covers it, until a frame clears or restores over it.
class TNoteWatch {
public:
    explicit TNoteWatch(const TRect& area) : FArea(area) {}
    // The frame must grow over the note to show it.
    bool MustGrow(const TGIFSubImage& frame) const { return !FShown && !Covers(frame.BoundsRect(), FArea); }
    // The frame, lying at `bounds` once grown, was shown and went.
    void Pass(const TRect& bounds, int disposal)
    {
        const bool shownBefore = FShown;
        FShown = FShown || Covers(bounds, FArea);
        if (disposal == 2)
            FShown = FShown && !Meets(bounds, FArea);
        else if (disposal == 3)
            FShown = shownBefore;
    }

private:
    TRect FArea;
    bool FShown = false;
};

enum class TGrowth { None, Grows, Cannot };

// Walks the frames as DrawCopyrightNoteIntoFrames grows them, without
// growing any: `visit(frame, growth, bounds)` sees each frame that has
// pixels, with the rectangle it would have; the walk stops when it answers
// false.
template <typename Visit>
void WalkGrowth(TGIFImage& gif, const TRect& area, Visit&& visit)
{
    TNoteWatch watch(area);
    for (auto& frame : gif.Images()) {
        if (frame->Empty())
            continue;
        TGrowth growth = TGrowth::None;
        if (watch.MustGrow(*frame))
            growth = FreeIndex(*frame) >= 0 ? TGrowth::Grows : TGrowth::Cannot;
        const TRect bounds =
            growth == TGrowth::Grows ? GrownBounds(frame->BoundsRect(), area, gif) : frame->BoundsRect();
        if (!visit(*frame, growth, bounds))
            return;
        watch.Pass(bounds, FrameDisposal(*frame));
    }
}

enum class TGrowthRisk { None, Cannot, Clears };

// Whether growing the frames over the note may fail the picture: a frame
// that must grow has no index to leave transparent, so it would show no note;
// or a grown frame restored to the background clears its whole grown
// rectangle, also where the screen showed picture beside the frame (which a
// later frame may still cover before it shows).
TGrowthRisk GrowthRisk(TGIFImage& gif, const TRect& area)
{
    bool cannot = false;
    bool restored = false;
    WalkGrowth(gif, area, [&](TGIFSubImage& frame, TGrowth growth, const TRect&) {
        cannot = growth == TGrowth::Cannot;
        restored = restored || (growth == TGrowth::Grows && FrameDisposal(frame) == 2);
        return !cannot;
    });
    if (cannot)
        return TGrowthRisk::Cannot;
    if (!restored)
        return TGrowthRisk::None;
    TGifScreen screen(gif.Width(), gif.Height());
    bool clears = false;
    WalkGrowth(gif, area, [&](TGIFSubImage& frame, TGrowth growth, const TRect& bounds) {
        clears = growth == TGrowth::Grows && FrameDisposal(frame) == 2 &&
                 screen.ShowsOutside(bounds, frame.BoundsRect(), area);
        screen.Pass(frame);
        return !clears;
    });
    return clears ? TGrowthRisk::Clears : TGrowthRisk::None;
}

// Grows the frames over the note where they must show it, and draws it into
// every frame.
void DrawNoteByFrames(TGIFImage& gif, const TBitmap& layer, const TRect& area)
{
    TNoteWatch watch(area);
    for (auto& frame : gif.Images()) {
        if (frame->Empty())
            continue;
        if (watch.MustGrow(*frame))
            GrowFrameOver(*frame, area, gif);
        DrawNoteIntoFrame(*frame, layer);
        watch.Pass(frame->BoundsRect(), FrameDisposal(*frame));
    }
}

bool SameOutside(const TGifScreen& a, const TGifScreen& b, const TRect& area)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y) && !area.Contains({x, y}))
                return false;
    return true;
}

// Whether `noted` shows every frame as `source` does outside `area`.
bool ShowsTheSameOutside(TGIFImage& source, TGIFImage& noted, const TRect& area)
{
    if (noted.Width() != source.Width() || noted.Height() != source.Height() ||
        noted.Images().Count() != source.Images().Count())
        return false;
    TGifScreen before(source.Width(), source.Height());
    TGifScreen after(noted.Width(), noted.Height());
    bool same = true;
    for (int n = 0; n < source.Images().Count() && same; ++n)
        before.Pass(*source.Images().Items(n), [&](const TGifScreen& shown) {
            after.Pass(*noted.Images().Items(n),
                       [&](const TGifScreen& noteShown) { same = SameOutside(shown, noteShown, area); });
        });
    return same;
}

// Whether growing the frames keeps every shown frame as it was outside the
// note: tried on a copy, so that the picture itself is noted only once.
bool FramesKeepThePicture(TGIFImage& gif, const TBitmap& layer, const TRect& area)
{
    switch (GrowthRisk(gif, area)) {
    case TGrowthRisk::None:
        return true;
    case TGrowthRisk::Cannot:
        return false;
    case TGrowthRisk::Clears:
        break;
    }
    const std::unique_ptr<TGraphic> copy = gif.Clone();
    auto& trial = static_cast<TGIFImage&>(*copy);
    DrawNoteByFrames(trial, layer, area);
    return ShowsTheSameOutside(gif, trial, area);
}

}  // namespace

void ShrinkGifFrames(TGIFImage& gif, TPictureSize size)
{
    const std::vector<int> columns = ResizeSamples(gif.Width(), size.Width);
    const std::vector<int> rows = ResizeSamples(gif.Height(), size.Height);
    for (auto& frame : gif.Images())
        ShrinkFrame(*frame, columns, rows);
    gif.SetWidth(size.Width);
    gif.SetHeight(size.Height);
}

void DrawCopyrightNoteIntoFrames(TGIFImage& gif, const std::string& note)
{
    const std::unique_ptr<TBitmap> layer = NoteLayer(note, gif.Width(), gif.Height());
    const TRect area = NoteBounds(*layer);
    if (FramesKeepThePicture(gif, *layer, area))
        DrawNoteByFrames(gif, *layer, area);
    else
        WriteFramesAsShown(gif, *layer, NoNote);
}

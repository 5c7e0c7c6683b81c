#include "builder/generator/GifScreen.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "gif/GIFImage.h"
#include "platform/graphics/TBitmap.h"

namespace {

constexpr std::int32_t Clear = TGifScreen::Clear;

std::int32_t Packed(const TGIFColor& c) { return c.Red << 16 | c.Green << 8 | c.Blue; }

std::int32_t Packed(TColor c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

int ColorDistance(const TGIFColor& entry, TColor color)
{
    const int r = entry.Red - GetRValue(color);
    const int g = entry.Green - GetGValue(color);
    const int b = entry.Blue - GetBValue(color);
    return r * r + g * g + b * b;
}

bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// The whole screen as a frame shows it, with the overlay over it.
class TShownFrame {
public:
    TShownFrame(const TGifScreen& screen, const TBitmap& overlay, TColor none)
        : FWidth(screen.Width()), FHeight(screen.Height())
    {
        FPixels.reserve(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                const TColor drawn = x < overlay.Width() && y < overlay.Height() ? overlay.Pixel(x, y) : none;
                FPixels.push_back(drawn != none ? Packed(drawn) : screen.At(x, y));
            }
    }
    friend bool operator==(const TShownFrame&, const TShownFrame&) = default;
    bool HasClear() const { return std::find(FPixels.begin(), FPixels.end(), Clear) != FPixels.end(); }
    // Whether the screen is transparent wherever `next` is.
    bool ClearUnder(const TShownFrame& next) const
    {
        for (std::size_t i = 0; i < FPixels.size(); ++i)
            if (next.FPixels[i] == Clear && FPixels[i] != Clear)
                return false;
        return true;
    }

    void WriteInto(TGIFSubImage& frame) const
    {
        const std::vector<std::int32_t> colours = ColoursByWeight();
        const bool clear = HasClear();
        std::unordered_map<std::int32_t, int> index;
        int transparent = Entries(frame.ActiveColorMap(), colours, clear, index);
        if (transparent == NoRoom) {
            // No room left among the colours it has: the frame takes its own.
            frame.ColorMap().Clear();
            index.clear();
            transparent = Entries(frame.ColorMap(), colours, clear, index);
        }
        frame.SetBounds(0, 0, FWidth, FHeight);
        frame.NeedImage();
        std::uint8_t* out = frame.Data();
        for (const std::int32_t pixel : FPixels)
            *out++ = static_cast<std::uint8_t>(pixel == Clear ? transparent : index[pixel]);
        if (clear) {
            TGIFGraphicControlExtension& control = NeedControl(frame);
            control.SetTransparent(true);
            control.SetTransparentColorIndex(transparent);
        } else if (TGIFGraphicControlExtension* control = frame.GraphicControlExtension()) {
            control->SetTransparent(false);
        }
    }

    // Whether the frame is restored to the background once shown, or kept.
    static void SetDisposal(TGIFSubImage& frame, bool restore)
    {
        if (restore)
            NeedControl(frame).SetDisposal(2);
        else if (FrameDisposal(frame) >= 2)
            frame.GraphicControlExtension()->SetDisposal(1);
    }

private:
    static constexpr int NoRoom = -2;

    // The opaque colours, black and white first (a note must show) and then
    // the most used, so that only the rarest take a near colour when there
    // are too many.
    std::vector<std::int32_t> ColoursByWeight() const
    {
        std::unordered_map<std::int32_t, std::int64_t> uses;
        for (const std::int32_t pixel : FPixels)
            if (pixel != Clear)
                ++uses[pixel];
        constexpr std::int64_t First = std::numeric_limits<std::int64_t>::max();
        for (const TColor colour : {clBlack, clWhite})
            if (const auto found = uses.find(Packed(colour)); found != uses.end())
                found->second = First;
        std::vector<std::pair<std::int64_t, std::int32_t>> weighed;
        for (const auto& [colour, count] : uses)
            weighed.emplace_back(count, colour);
        std::sort(weighed.begin(), weighed.end(), std::greater<>());
        std::vector<std::int32_t> colours;
        for (const auto& entry : weighed)
            colours.push_back(entry.second);
        return colours;
    }

    static TGIFGraphicControlExtension& NeedControl(TGIFSubImage& frame)
    {
        if (!frame.GraphicControlExtension())
            frame.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(&frame));
        return *frame.GraphicControlExtension();
    }

    // Finds or adds an entry of `map` for every colour, and one that no colour
    // takes when `clear`: answers that index, or -1 without one; NoRoom,
    // leaving the map as it was, when it has entries but no room for the
    // missing colours.
    static int Entries(TGIFColorMap& map, const std::vector<std::int32_t>& colours, bool clear,
                       std::unordered_map<std::int32_t, int>& index)
    {
        std::array<bool, 256> taken{};
        std::vector<std::int32_t> missing;
        std::unordered_map<std::int32_t, int> entries;
        for (int i = 0; i < map.Count(); ++i)
            entries.try_emplace(Packed(map.Entry(i)), i);
        for (const std::int32_t colour : colours)
            if (const auto found = entries.find(colour); found != entries.end()) {
                index[colour] = found->second;
                taken[static_cast<std::size_t>(found->second)] = true;
            } else {
                missing.push_back(colour);
            }
        int transparent = -1;
        for (int i = 0; clear && transparent < 0 && i < map.Count(); ++i)
            if (!taken[static_cast<std::size_t>(i)])
                transparent = i;
        const int room = 256 - map.Count() - (clear && transparent < 0 ? 1 : 0);
        if (static_cast<int>(missing.size()) > room && map.Count() > 0)
            return NoRoom;
        std::vector<int> kept;
        for (const std::int32_t colour : colours)
            if (const auto found = index.find(colour); found != index.end())
                kept.push_back(found->second);
        for (std::size_t m = 0; m < missing.size(); ++m) {
            const TColor colour = RGB(missing[m] >> 16 & 0xFF, missing[m] >> 8 & 0xFF, missing[m] & 0xFF);
            if (static_cast<int>(m) < room) {
                index[missing[m]] = map.Add(colour);
                kept.push_back(index[missing[m]]);
            } else {
                index[missing[m]] = *std::min_element(kept.begin(), kept.end(), [&](int a, int b) {
                    return ColorDistance(map.Entry(a), colour) < ColorDistance(map.Entry(b), colour);
                });
            }
        }
        if (clear && transparent < 0)
            transparent = map.Add(clBlack);
        return transparent;
    }

    int FWidth;
    int FHeight;
    std::vector<std::int32_t> FPixels;
};

}  // namespace

int FrameDisposal(const TGIFSubImage& frame)
{
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    return control ? control->Disposal() : 0;
}

TGifScreen::TGifScreen(int width, int height)
    : FWidth(width), FHeight(height), FPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Clear)
{
}

void TGifScreen::Pass(TGIFSubImage& frame, const std::function<void(const TGifScreen&)>& shown)
{
    const int disposal = FrameDisposal(frame);
    std::vector<std::int32_t> before;
    if (disposal == 3)
        before = FPixels;
    Draw(frame);
    if (shown)
        shown(*this);
    if (disposal == 2) {
        const TRect r = OnScreen(frame.BoundsRect());
        for (int y = r.Top; y < r.Bottom; ++y)
            std::fill_n(FPixels.begin() + static_cast<std::ptrdiff_t>(Offset(r.Left, y)), r.Right - r.Left, Clear);
    } else if (disposal == 3) {
        FPixels = std::move(before);
    }
}

bool TGifScreen::ShowsOutside(const TRect& within, const TRect& except, const TRect& alsoExcept) const
{
    const TRect r = OnScreen(within);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (At(x, y) != Clear && !Inside(except, x, y) && !Inside(alsoExcept, x, y))
                return true;
    return false;
}

TRect TGifScreen::OnScreen(const TRect& r) const
{
    return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, FWidth), std::min(r.Bottom, FHeight)};
}

void TGifScreen::Draw(TGIFSubImage& frame)
{
    if (frame.Empty())
        return;
    const TGIFColorMap& map = frame.ActiveColorMap();
    // Entries past the map are written as the zeros that pad it.
    std::array<std::int32_t, 256> colours{};
    for (int i = 0; i < map.Count(); ++i)
        colours[static_cast<std::size_t>(i)] = Packed(map.Entry(i));
    const int transparent = frame.MaskedIndex();
    const TRect r = OnScreen(frame.BoundsRect());
    for (int y = r.Top; y < r.Bottom; ++y) {
        const std::uint8_t* row = std::as_const(frame).Scanline(y - frame.Top()) - frame.Left();
        for (int x = r.Left; x < r.Right; ++x)
            if (row[x] != transparent)
                FPixels[Offset(x, y)] = colours[row[x]];
    }
}

void WriteFramesAsShown(TGIFImage& gif, const TBitmap& overlay, TColor none)
{
    TGifScreen screen(gif.Width(), gif.Height());
    std::optional<TShownFrame> first;
    std::optional<TShownFrame> previous;
    TGIFSubImage* previousFrame = nullptr;
    for (auto& frame : gif.Images()) {
        std::optional<TShownFrame> shown;
        screen.Pass(*frame, [&](const TGifScreen& now) { shown.emplace(now, overlay, none); });
        // A frame that shows the same as the one before stays a frame of its
        // own, with its own delay: kept, it would be merged away.
        if (previousFrame)
            TShownFrame::SetDisposal(*previousFrame, !previous->ClearUnder(*shown) || *previous == *shown);
        else
            first = shown;
        shown->WriteInto(*frame);
        previous = std::move(shown);
        previousFrame = frame.get();
    }
    // The first frame follows the last when the animation loops.
    if (previousFrame)
        TShownFrame::SetDisposal(*previousFrame, !previous->ClearUnder(*first));
    gif.OptimizeFrames(ooCrop | ooMerge | ooColorMap, 0);
}

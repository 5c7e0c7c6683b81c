#include "builder/generator/GifScreen.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "builder/generator/GifScreenParts.h"
#include "gif/GIFImage.h"
#include "platform/core/TStream.h"
#include "platform/graphics/TBitmap.h"

namespace {

constexpr std::int32_t Clear = TGifScreen::Clear;

// The pixels of `overlay` other than `none`, at their place on the screen.
TScreenPixels NoteOnScreen(const TBitmap& overlay, TColor none, int width, int height)
{
    TScreenPixels note(width, height);
    for (int y = 0; y < std::min(height, overlay.Height()); ++y)
        for (int x = 0; x < std::min(width, overlay.Width()); ++x)
            if (const TColor colour = overlay.Pixel(x, y); colour != none)
                note.Pixels[note.Offset(x, y)] = PackedColour(colour);
    return note;
}

// The screens that the frames show one after another, the note over each.
class TShownScreens {
public:
    TShownScreens(const std::vector<TGIFSubImage*>& frames, const TScreenPixels& note)
        : FFrames(frames), FNote(note), FScreen(note.Width, note.Height)
    {
    }
    TScreenPixels Next()
    {
        TScreenPixels shown(FNote.Width, FNote.Height);
        FScreen.Pass(*FFrames[FNext++], [&](const TGifScreen& now) {
            for (int y = 0; y < shown.Height; ++y)
                for (int x = 0; x < shown.Width; ++x) {
                    const std::size_t i = shown.Offset(x, y);
                    shown.Pixels[i] = FNote.Pixels[i] != Clear ? FNote.Pixels[i] : now.At(x, y);
                }
        });
        return shown;
    }

private:
    const std::vector<TGIFSubImage*>& FFrames;
    const TScreenPixels& FNote;
    TGifScreen FScreen;
    std::size_t FNext = 0;
};

// Copies `frames` of `gif` into `copy`, which has none; answers the copies.
std::vector<TGIFSubImage*> CopyFrames(const TGIFImage& gif, const std::vector<TGIFSubImage*>& frames, TGIFImage& copy)
{
    copy.Header().Assign(gif.Header());
    std::vector<TGIFSubImage*> copies;
    for (const TGIFSubImage* frame : frames) {
        auto made = std::make_unique<TGIFSubImage>(&copy);
        made->Assign(*frame);
        copies.push_back(made.get());
        copy.AddFrame(std::move(made));
    }
    return copies;
}

void ClearRectangle(TScreenPixels& screen, const TRect& r)
{
    for (int y = r.Top; y < r.Bottom; ++y)
        std::fill_n(screen.Pixels.begin() + static_cast<std::ptrdiff_t>(screen.Offset(r.Left, y)), r.Right - r.Left,
                    Clear);
}

// Where `next` is transparent and `shown` is not, the screen must be cleared
// in between: the smallest rectangle that holds those pixels.
TRect ClearedBetween(const TScreenPixels& shown, const TScreenPixels& next)
{
    TRect r{shown.Width, shown.Height, 0, 0};
    for (int y = 0; y < shown.Height; ++y)
        for (int x = 0; x < shown.Width; ++x)
            if (const std::size_t i = shown.Offset(x, y); next.Pixels[i] == Clear && shown.Pixels[i] != Clear)
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
    return r.Right > r.Left ? r : TRect{};
}

// Whether the frame is restored to the background once shown, or kept.
void SetDisposal(TGIFSubImage& frame, bool restore)
{
    if (restore)
        NeedGraphicControl(frame).SetDisposal(2);
    else if (FrameDisposal(frame) >= 2)
        frame.GraphicControlExtension()->SetDisposal(1);
}

// A frame that draws part of `frame`'s screen before it, kept, and shown for
// no time unless it draws the whole screen. The first takes the loop, so that a loop starts with the screen's
// first frame.
std::unique_ptr<TGIFSubImage> PartBefore(TGIFImage& gif, TGIFSubImage& frame, bool first)
{
    auto part = std::make_unique<TGIFSubImage>(&gif);
    TGIFExtensionList& extensions = frame.Extensions();
    for (int e = 0; first && e < extensions.Count(); ++e)
        if (dynamic_cast<TGIFAppExtNSLoop*>(extensions.Items(e))) {
            TMemoryStream bytes;
            extensions.Items(e)->SaveToStream(bytes);
            bytes.SetPosition(0);
            part->Extensions().LoadFromStream(bytes);
            extensions.Delete(e);
            break;
        }
    TGIFGraphicControlExtension& control = NeedGraphicControl(*part);
    control.SetDisposal(1);
    control.SetDelay(0);
    return part;
}

// The frames that draw parts of a frame's screen before it.
using TPartsBefore = std::unordered_map<TGIFSubImage*, std::vector<std::unique_ptr<TGIFSubImage>>>;

// The shortest delay that every reader shows as it is; shorter ones are
// lengthened, by browsers to a tenth of a second.
constexpr int ShortestKeptDelay = 2;

// The frame that shows the whole screen before `frame`, which only clears it,
// takes half of `frame`'s delay, so that the screen shows as long as in the
// source; a delay too short to halve stays with `frame`.
void ShareDelay(TGIFSubImage& shower, TGIFSubImage& frame)
{
    TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    const int delay = control ? control->Delay() : 0;
    if (delay < 2 * ShortestKeptDelay)
        return;
    NeedGraphicControl(shower).SetDelay(static_cast<std::uint16_t>(delay / 2));
    control->SetDelay(static_cast<std::uint16_t>(delay - delay / 2));
}

// Writes `shown` as `parts` into `frame`, which takes the last, and into new
// frames kept in `partsBefore` for the others.
void WriteParts(TGIFImage& gif, TGIFSubImage& frame, const TScreenParts& parts, const TScreenPixels& shown,
                const TScreenPixels& note, TPartsBefore& partsBefore)
{
    for (std::size_t p = 0; p + 1 < parts.Bounds.size(); ++p) {
        std::unique_ptr<TGIFSubImage> part = PartBefore(gif, frame, p == 0);
        WriteScreenPart(*part, shown, note, parts, p);
        partsBefore[&frame].push_back(std::move(part));
    }
    WriteScreenPart(frame, shown, note, parts, parts.Bounds.size() - 1);
    if (parts.ClearsApart && parts.Bounds.size() > 1)
        ShareDelay(*partsBefore[&frame].back(), frame);
}

// Puts each frame's parts before it.
void InsertParts(TGIFImage& gif, TPartsBefore& parts)
{
    if (parts.empty())
        return;
    std::vector<std::unique_ptr<TGIFSubImage>> frames;
    while (gif.Images().Count() > 0)
        frames.push_back(gif.Images().Remove(gif.Images().Items(0)));
    for (auto& frame : frames) {
        if (const auto found = parts.find(frame.get()); found != parts.end())
            for (auto& part : found->second)
                gif.AddFrame(std::move(part));
        gif.AddFrame(std::move(frame));
    }
}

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
            if (At(x, y) != Clear && !except.Contains({x, y}) && !alsoExcept.Contains({x, y}))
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
        colours[static_cast<std::size_t>(i)] = PackedColour(map.Entry(i));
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
    std::vector<TGIFSubImage*> frames;
    for (auto& frame : gif.Images())
        if (!frame->Empty())
            frames.push_back(frame.get());
    if (frames.empty())
        return;
    // The screens are composed from a copy: writing a frame may add to the
    // picture's colours, which would show in pixels past its table.
    TGIFImage source;
    const std::vector<TGIFSubImage*> sourceFrames = CopyFrames(gif, frames, source);
    const TScreenPixels note = NoteOnScreen(overlay, none, gif.Width(), gif.Height());
    const std::size_t count = frames.size();
    // Each frame with the screen after it (the first after the last, as when
    // the animation loops) and the one after that.
    TShownScreens screens(sourceFrames, note);
    const TScreenPixels first = screens.Next();
    TScreenPixels shown = first;
    TScreenPixels next = count > 1 ? screens.Next() : first;
    TRect cleared = ClearedBetween(shown, next);
    TScreenPixels before(gif.Width(), gif.Height());
    TPartsBefore partsBefore;
    for (std::size_t n = 0; n < count; ++n) {
        std::optional<TScreenPixels> after;
        if (n + 2 < count)
            after = screens.Next();
        else if (n + 2 == count)
            after = first;
        const TRect clearedAfter = after ? ClearedBetween(next, *after) : TRect{};
        // What a frame clears is drawn again by the next; when that one is
        // restored in turn, it would clear it again, and so on. The first
        // frame draws its whole screen, so the last hands nothing on.
        const bool handsOn = n + 2 < count && !clearedAfter.IsEmpty();
        const TScreenParts parts = PlanScreenParts(before, shown, note, cleared, handsOn ? &next : nullptr);
        WriteParts(gif, *frames[n], parts, shown, note, partsBefore);
        SetDisposal(*frames[n], !cleared.IsEmpty());
        before = shown;
        if (!cleared.IsEmpty())
            ClearRectangle(before, parts.Bounds.back());
        shown = std::move(next);
        if (after)
            next = std::move(*after);
        cleared = clearedAfter;
    }
    InsertParts(gif, partsBefore);
    gif.OptimizeFrames(ooColorMap, 0);
}

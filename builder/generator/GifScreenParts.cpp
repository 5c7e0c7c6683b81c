#include "builder/generator/GifScreenParts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "gif/GIFImage.h"

namespace {

constexpr std::int32_t Clear = TScreenPixels::Clear;
// No colour, nor Clear.
constexpr std::int32_t Unseen = std::numeric_limits<std::int32_t>::min();

// The most picture colours a frame draws beside its transparent entry.
constexpr std::size_t ColoursBesideClear = 255;

std::int64_t Area(const TRect& r) { return r.IsEmpty() ? 0 : std::int64_t(r.Width()) * r.Height(); }

TRect WithPixel(const TRect& r, int x, int y) { return UnionRect(r, {x, y, x + 1, y + 1}); }

// Calls `visit(x, y, offset)` for every pixel of `r`.
template <typename Visit>
void ForEachPixel(const TScreenPixels& screen, const TRect& r, Visit&& visit)
{
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            visit(x, y, screen.Offset(x, y));
}

// Adds the frames that draw the changed pixels of `region`, the last of them
// covering `cover` too: one frame when their picture colours fit in a table,
// else one for each run of them in the order they first come, so that a
// frame stays near where its colours lie. The note's pixels go with the last.
void AddDrawingParts(TScreenParts& parts, const TScreenPixels& before, const TScreenPixels& shown,
                     const TScreenPixels& note, const TRect& region, const TRect& cover)
{
    std::unordered_map<std::int32_t, std::size_t> order;
    std::int64_t count = 0;
    TRect box{};
    auto drawn = [&](std::size_t i) { return shown.Pixels[i] != before.Pixels[i]; };
    std::int32_t last = Unseen;
    ForEachPixel(shown, region, [&](int x, int y, std::size_t i) {
        if (!drawn(i))
            return;
        ++count;
        box = WithPixel(box, x, y);
        if (note.Pixels[i] == Clear && shown.Pixels[i] != last) {
            last = shown.Pixels[i];
            order.try_emplace(last, order.size());
        }
    });
    const TRect covered = UnionRect(box, cover);
    if (covered.IsEmpty())
        return;
    const bool clear = Area(covered) > count;
    const std::size_t frames =
        order.size() + (clear ? 1 : 0) <= 256 ? 1 : (order.size() + ColoursBesideClear - 1) / ColoursBesideClear;
    const std::size_t first = parts.Bounds.size();
    parts.Bounds.resize(first + frames);
    ForEachPixel(shown, region, [&](int x, int y, std::size_t i) {
        if (!drawn(i))
            return;
        std::size_t part = first + frames - 1;
        if (frames > 1 && note.Pixels[i] == Clear)
            part = first + order[shown.Pixels[i]] / ColoursBesideClear;
        parts.Labels[i] = static_cast<std::uint32_t>(part + 1);
        parts.Bounds[part] = WithPixel(parts.Bounds[part], x, y);
    });
    parts.Bounds.back() = UnionRect(parts.Bounds.back(), cover);
}

TColor Unpacked(std::int32_t c) { return RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); }

int ColorDistance(const TGIFColor& entry, std::int32_t color)
{
    const int r = entry.Red - (color >> 16 & 0xFF);
    const int g = entry.Green - (color >> 8 & 0xFF);
    const int b = entry.Blue - (color & 0xFF);
    return r * r + g * g + b * b;
}

// A frame's index for each colour it draws, and the one it leaves
// transparent (-1 for none).
struct TEntries {
    std::unordered_map<std::int32_t, std::uint8_t> Index;
    int Transparent = -1;
};

// Finds or adds an entry of `map` for every colour of `picture` and `note`,
// and, when `clear`, one that none of them takes. False, leaving the map as it
// was, when the picture's colours and the transparent entry do not fit, or
// the note's do not either unless `noteNear`, which gives them the nearest
// entries when no room is left.
bool FindEntries(TGIFColorMap& map, const std::vector<std::int32_t>& picture, const std::vector<std::int32_t>& note,
                 bool clear, bool noteNear, TEntries& entries)
{
    std::unordered_map<std::int32_t, int> present;
    for (int i = 0; i < map.Count(); ++i)
        present.try_emplace(PackedColour(map.Entry(i)), i);
    TEntries found;
    std::array<bool, 256> taken{};
    auto missing = [&](const std::vector<std::int32_t>& colours) {
        std::vector<std::int32_t> absent;
        for (const std::int32_t colour : colours)
            if (const auto entry = present.find(colour); entry != present.end()) {
                found.Index[colour] = static_cast<std::uint8_t>(entry->second);
                taken[static_cast<std::size_t>(entry->second)] = true;
            } else {
                absent.push_back(colour);
            }
        return absent;
    };
    const std::vector<std::int32_t> pictureMissing = missing(picture);
    const std::vector<std::int32_t> noteMissing = missing(note);
    for (int i = 0; clear && found.Transparent < 0 && i < map.Count(); ++i)
        if (!taken[static_cast<std::size_t>(i)])
            found.Transparent = i;
    const std::size_t room =
        static_cast<std::size_t>(std::max(0, 256 - map.Count() - (clear && found.Transparent < 0 ? 1 : 0)));
    if (pictureMissing.size() > room || (!noteNear && pictureMissing.size() + noteMissing.size() > room))
        return false;
    for (const std::int32_t colour : pictureMissing)
        found.Index[colour] = static_cast<std::uint8_t>(map.Add(Unpacked(colour)));
    if (clear && found.Transparent < 0)
        found.Transparent = map.Add(clBlack);
    for (const std::int32_t colour : noteMissing)
        found.Index[colour] = static_cast<std::uint8_t>(map.Count() < 256 ? map.Add(Unpacked(colour))
                                                                         : NearestEntry(map, colour, found.Transparent));
    entries = std::move(found);
    return true;
}

}  // namespace

std::int32_t PackedColour(const TGIFColor& colour) { return colour.Red << 16 | colour.Green << 8 | colour.Blue; }

std::int32_t PackedColour(TColor colour) { return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour); }

int NearestEntry(const TGIFColorMap& map, std::int32_t colour, int transparent)
{
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < map.Count(); ++i)
        if (const int distance = ColorDistance(map.Entry(i), colour); i != transparent && distance < best) {
            best = distance;
            nearest = i;
        }
    return nearest;
}

TScreenParts PlanScreenParts(const TScreenPixels& before, const TScreenPixels& shown, const TScreenPixels& note,
                             const TRect& cleared, const TScreenPixels* next)
{
    TScreenParts parts;
    parts.Labels.assign(shown.Pixels.size(), 0);
    TRect changed{};
    TRect away{};
    ForEachPixel(shown, {0, 0, shown.Width, shown.Height}, [&](int x, int y, std::size_t i) {
        if (shown.Pixels[i] == before.Pixels[i])
            return;
        changed = WithPixel(changed, x, y);
        if (!cleared.Contains({x, y}))
            away = WithPixel(away, x, y);
    });
    // Restored as one rectangle, the frame would clear all that lies between
    // what it draws and what must be cleared, for the next frame to draw
    // again. Apart, a frame that draws nothing follows and clears: it shows
    // the same screen, so nothing shows between them.
    bool apart = false;
    if (next && !away.IsEmpty() && !cleared.IsEmpty()) {
        std::int64_t lost = 0;
        ForEachPixel(shown, UnionRect(changed, cleared), [&](int x, int y, std::size_t i) {
            if (!cleared.Contains({x, y}) && next->Pixels[i] != Clear)
                ++lost;
        });
        apart = lost > Area(cleared);
    }
    AddDrawingParts(parts, before, shown, note, changed, apart ? TRect{} : cleared);
    if (apart) {
        parts.Bounds.push_back(cleared);
        parts.ClearsApart = true;
    }
    if (parts.Bounds.empty())
        parts.Bounds.push_back({0, 0, 1, 1});
    return parts;
}

TGIFGraphicControlExtension& NeedGraphicControl(TGIFSubImage& frame)
{
    if (!frame.GraphicControlExtension())
        frame.Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(&frame));
    return *frame.GraphicControlExtension();
}

void WriteScreenPart(TGIFSubImage& frame, const TScreenPixels& shown, const TScreenPixels& note,
                     const TScreenParts& parts, std::size_t part)
{
    const TRect r = parts.Bounds[part];
    const auto label = static_cast<std::uint32_t>(part + 1);
    std::vector<std::int32_t> picture;
    std::vector<std::int32_t> noteOnly;
    bool clear = false;
    std::unordered_set<std::int32_t> ofPicture;
    std::unordered_set<std::int32_t> ofNote;
    std::int32_t last = Unseen;
    ForEachPixel(shown, r, [&](int, int, std::size_t i) {
        const std::int32_t colour = shown.Pixels[i];
        if (parts.Labels[i] != label) {
            clear = true;
        } else if (note.Pixels[i] != Clear) {
            if (ofNote.insert(colour).second)
                noteOnly.push_back(colour);
        } else if (colour != last) {
            last = colour;
            if (ofPicture.insert(colour).second)
                picture.push_back(colour);
        }
    });
    std::erase_if(noteOnly, [&](std::int32_t colour) { return ofPicture.contains(colour); });
    TEntries entries;
    if (!FindEntries(frame.ActiveColorMap(), picture, noteOnly, clear, false, entries)) {
        // No room for them among the colours it has: the frame takes its own.
        frame.ColorMap().Clear();
        FindEntries(frame.ColorMap(), picture, noteOnly, clear, true, entries);
    }
    frame.SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    frame.NeedImage();
    std::uint8_t* out = frame.Data();
    std::int32_t lastColour = Unseen;
    std::uint8_t lastIndex = 0;
    ForEachPixel(shown, r, [&](int, int, std::size_t i) {
        if (parts.Labels[i] != label) {
            *out++ = static_cast<std::uint8_t>(entries.Transparent);
            return;
        }
        if (shown.Pixels[i] != lastColour) {
            lastColour = shown.Pixels[i];
            lastIndex = entries.Index[lastColour];
        }
        *out++ = lastIndex;
    });
    if (clear) {
        TGIFGraphicControlExtension& control = NeedGraphicControl(frame);
        control.SetTransparent(true);
        control.SetTransparentColorIndex(entries.Transparent);
    } else if (TGIFGraphicControlExtension* control = frame.GraphicControlExtension()) {
        control->SetTransparent(false);
    }
}

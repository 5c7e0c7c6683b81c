/*
 * Emulates a GDI-style handle and device-context layer over in-memory bitmaps. A handle is a raw
 * pointer to a TGdiObject, and most entry points first check it against one process-wide table of
 * owned, borrowed and stock objects, under that table's mutex. Memory contexts hold a selected
 * bitmap, brush and palette, and selection counts stop DeleteObject from freeing objects still in
 * use; canvas contexts draw onto a TCanvas target. Coordinates pass through the mapping mode
 * (LogicalToDevice), after which StretchBlt, BitBlt, PatBlt and MaskBlt all reduce to Blit. Blit
 * takes a whole-row fast path, a masked 8-to-24-bit path, or the general row-by-row
 * raster-operation path.
 */
#include "platform/graphics/DeviceContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/graphics/BitmapFormats.h"
#include "platform/graphics/GdiHandles.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/TCanvas.h"

namespace {

// Builds a new vector on each call, one entry per row of the table, with the flags byte 0. It
// feeds both the stock default palette object and DefaultPaletteEntries.
std::vector<PALETTEENTRY> MakeDefaultPalette()
{
    // The 20 static colours of the platform's system palette.
    static constexpr BYTE rgb[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    std::vector<PALETTEENTRY> entries;
    for (const auto& c : rgb) entries.push_back({c[0], c[1], c[2], 0});
    return entries;
}

// The same table as the default palette of 8-bit bitmaps, so that a bitmap
// and the half-tone palette agree.
std::vector<PALETTEENTRY> MakeHalftonePalette()
{
    // Reorders each TRGBQuad of the 8-bit default bitmap palette into red, green, blue, with flags
    // 0.
    std::vector<PALETTEENTRY> entries;
    for (const TRGBQuad& q : bitmap_detail::DefaultPalette(pf8bit))
        entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    return entries;
}

// Never destroyed: canvases held by other static objects may unregister their
// contexts while the program ends.
struct THandleTable {
    // Guards the three collections; Lookup, Adopt, the borrow registration functions, DeleteDC and
    // DeleteObject hold it while they touch them. Known itself does not lock, so its callers must.
    std::mutex Lock;
    // Objects created through this API. The map holds their only owning pointer, so erasing an
    // entry destroys the object.
    std::unordered_map<const TGdiObject*, std::unique_ptr<TGdiObject>> Owned;
    // Objects owned elsewhere that RegisterBorrowedHandle admits as valid handles. They are not in
    // Owned, so DeleteDC and DeleteObject return FALSE for them.
    std::unordered_set<const TGdiObject*> Borrowed;
    // Objects owned by this table's own members. Being absent from Owned, they can never be
    // deleted through the API.
    std::unordered_set<const TGdiObject*> Stock;
    // Indexed by the stock index that GetStockObject receives.
    std::array<std::unique_ptr<TGdiBrush>, 6> StockBrushes;
    std::unique_ptr<TGdiPalette> DefaultPalette;
    std::unique_ptr<TGdiBitmap> DefaultBitmap;
    // The context that GetDC returns. Its kind has no surface, so Surface() gives an empty
    // TSurface and any blit onto it returns TRUE without drawing.
    std::unique_ptr<TDeviceContext> Screen;

    THandleTable()
    {
        // White, three greys, black, black. The brush at index NULL_BRUSH is made hollow, and
        // PatternOf turns a hollow brush into white.
        static constexpr TColor brushColors[6] = {clWhite, RGB(192, 192, 192), RGB(128, 128, 128),
                                                  RGB(64, 64, 64), clBlack, clBlack};
        for (int i = 0; i < 6; ++i) {
            StockBrushes[i] = std::make_unique<TGdiBrush>(brushColors[i], i == NULL_BRUSH);
            Stock.insert(StockBrushes[i].get());
        }
        DefaultPalette = std::make_unique<TGdiPalette>(MakeDefaultPalette());
        Stock.insert(DefaultPalette.get());
        // Every new memory context selects this 1x1 monochrome bitmap, so SelectedBitmap is never
        // null there. SetDIBColorTable refuses to edit its palette.
        DefaultBitmap = std::make_unique<TGdiBitmap>(1, 1, pf1bit);
        Stock.insert(DefaultBitmap.get());
        // Only a screen context can be built here. The memory and canvas constructors call
        // Table(), which would re-enter this constructor before the table exists.
        Screen = std::make_unique<TDeviceContext>(TDeviceContext::dkScreen);
        Stock.insert(Screen.get());
    }

    bool Known(const TGdiObject* object) const
    {
        // Null is never known. A pointer counts if it is in any of the three collections.
        return object && (Owned.count(object) || Borrowed.count(object) || Stock.count(object));
    }
};

THandleTable& Table()
{
    // Built on first call, under C++'s thread-safe initialisation of function-local statics.
    static THandleTable* table = new THandleTable;
    return *table;
}

// Returns the object as T only if it is registered. dynamic_cast yields null when the registered
// object is of another type, so Lookup<TGdiPalette> on a brush handle fails.
template <class T>
T* Lookup(const TGdiObject* object)
{
    THandleTable& table = Table();
    std::lock_guard guard(table.Lock);
    if (!table.Known(object)) return nullptr;
    return dynamic_cast<T*>(const_cast<TGdiObject*>(object));
}

// Moves ownership into Owned and returns the raw pointer, which is the handle value given to the
// caller.
template <class T>
T* Adopt(std::unique_ptr<T> object)
{
    T* raw = object.get();
    THandleTable& table = Table();
    std::lock_guard guard(table.Lock);
    table.Owned.emplace(raw, std::move(object));
    return raw;
}

// Keeps the low 24 bits of ColorToRGB's result, so pattern colours and SourceKey compare as plain
// RGB.
TColor Resolve(TColor color) { return ColorToRGB(color) & 0xFFFFFF; }

// The combined scale of a context's mapping, as numerator/denominator pairs.
struct TScale {
    double X = 1;
    double Y = 1;
};

// Gives device pixels per logical unit. For fixed modes this is ppi over units per inch; for
// example MM_LOMETRIC counts 254 units per inch, so at 96 ppi X is 96/254, about 0.378. Y is
// negated so that logical y grows upward.
TScale MappingScale(const TDeviceContext& dc)
{
    const double ppi = ScreenPixelsPerInch;
    switch (dc.MapMode) {
    case MM_LOMETRIC: return {ppi / 254.0, -ppi / 254.0};
    case MM_HIMETRIC: return {ppi / 2540.0, -ppi / 2540.0};
    case MM_LOENGLISH: return {ppi / 100.0, -ppi / 100.0};
    case MM_HIENGLISH: return {ppi / 1000.0, -ppi / 1000.0};
    case MM_TWIPS: return {ppi / 1440.0, -ppi / 1440.0};
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
        // A zero window extent would divide by zero. SetWindowExtEx refuses 0, but a context can
        // still reach here with its initial extents, so the mapping falls back to 1:1.
        if (dc.WindowExt.cx == 0 || dc.WindowExt.cy == 0) return {1, 1};
        TScale s{double(dc.ViewportExt.cx) / dc.WindowExt.cx, double(dc.ViewportExt.cy) / dc.WindowExt.cy};
        // Example: window 100x100 and viewport 200x-50 give 2 and -0.5; isotropic mode makes both
        // 0.5 in magnitude, giving 0.5 and -0.5.
        if (dc.MapMode == MM_ISOTROPIC) {
            // Isotropic: both axes take the smaller magnitude, keeping their signs.
            const double m = std::min(std::fabs(s.X), std::fabs(s.Y));
            s.X = std::copysign(m, s.X);
            s.Y = std::copysign(m, s.Y);
        }
        return s;
    }
    // MM_TEXT and any unknown mode map one logical unit to one pixel.
    default: return {1, 1};
    }
}

// Clamps to the int range before lround, so hugely scaled coordinates saturate instead of
// overflowing. For example 3e9 gives 2147483647, and 2.5 rounds to 3 because lround rounds halves
// away from zero.
int RoundToInt(double v)
{
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return int(std::lround(v));
}

// The pixels a blit touches, in device coordinates of each context.
struct TBlitArea {
    int X, Y, W, H;
};

// Maps both corners rather than scaling the extent, so a negative scale yields a negative W or H.
// Blit reads that as a mirror. The identity case skips the floating-point mapping.
TBlitArea MapArea(const TDeviceContext& dc, int x, int y, int w, int h)
{
    if (dc.MapMode == MM_TEXT && dc.WindowOrg == TPoint{} && dc.ViewportOrg == TPoint{}) return {x, y, w, h};
    const TPoint a = LogicalToDevice(dc, {x, y});
    const TPoint b = LogicalToDevice(dc, {x + w, y + h});
    return {a.X, a.Y, b.X - a.X, b.Y - a.Y};
}

// Normalises a signed extent to a positive one; returns whether it was negative.
bool Normalise(int& pos, int& extent)
{
    // Example: pos 10 and extent -4 become pos 6 and extent 4, and the function returns true.
    if (extent >= 0) return false;
    pos += extent;
    extent = -extent;
    return true;
}

// Each ROP is the third byte of a ternary raster-operation code. Without a mask, both fields hold
// the same value.
struct TBlitSpec {
    std::uint8_t ForeRop = 0xCC;  // where the mask bit is 1 (or no mask)
    std::uint8_t BackRop = 0xCC;  // where the mask bit is 0
    // The mask is a 1-bit bitmap that this struct does not own. Null applies ForeRop everywhere.
    TBitmap* Mask = nullptr;
    int MaskX = 0;
    int MaskY = 0;
};

// A canvas context with no selected brush draws with the canvas's own brush. A clear or hollow
// brush gives white, and any other brush gives its single resolved colour.
TColor PatternOf(const TDeviceContext& dc)
{
    if (dc.Kind() == TDeviceContext::dkCanvas && !dc.SelectedBrush) {
        const TBrush& brush = dc.Canvas()->Brush();
        return brush.Style() == bsClear ? clWhite : Resolve(brush.Color());
    }
    if (!dc.SelectedBrush || dc.SelectedBrush->Hollow()) return clWhite;
    return Resolve(dc.SelectedBrush->Color());
}

// SRCCOPY, SRCAND, SRCPAINT or SRCINVERT of `count` bytes.
void CombineBytes(std::uint8_t rop, std::uint8_t* dest, const std::uint8_t* source, std::size_t count)
{
    // Any code other than the three listed does a plain copy. Blit sends only SRCCOPY and these
    // three here.
    switch (rop) {
    case 0x88: for (std::size_t i = 0; i < count; ++i) dest[i] &= source[i]; return;
    case 0xEE: for (std::size_t i = 0; i < count; ++i) dest[i] |= source[i]; return;
    case 0x66: for (std::size_t i = 0; i < count; ++i) dest[i] ^= source[i]; return;
    default: std::memcpy(dest, source, count); return;
    }
}

// The destination columns First..Last-1 whose source lies inside the source
// bitmap, and their source columns. They are one run, as the sampling is
// monotonic; the other columns are left as they are.
struct TColumnRun {
    int First = 0;
    int Last = 0;
    std::vector<int> Columns;
};

// Samples source columns by truncation in 64-bit arithmetic, then adds the source offset and the
// surface origin. Example: destination width 4 and source width 2 give offsets 0,0,1,1, or 1,1,0,0
// when mirrored.
TColumnRun SourceColumns(const TRect& area, int targetLeft, const TBlitArea& s, int destWidth, bool mirror,
                         int originX, int sourceWidth)
{
    std::vector<int> columns;
    columns.reserve(std::size_t(area.Width()));
    for (int px = area.Left; px < area.Right; ++px) {
        int si = int(static_cast<long long>(px - targetLeft) * s.W / destWidth);
        if (mirror) si = s.W - 1 - si;
        columns.push_back(s.X + si + originX);
    }
    const auto inside = [&](int px) {
        const int sx = columns[std::size_t(px - area.Left)];
        return sx >= 0 && sx < sourceWidth;
    };
    // Trims columns whose source is outside the bitmap from both ends. If every column is outside,
    // first equals last and Blit returns early.
    int first = area.Left, last = area.Right;
    while (first < last && !inside(first)) ++first;
    while (last > first && !inside(last - 1)) --last;
    // The tail is erased before the head, so both erase offsets stay relative to area.Left.
    columns.erase(columns.begin() + (last - area.Left), columns.end());
    columns.erase(columns.begin(), columns.begin() + (first - area.Left));
    return {first, last, std::move(columns)};
}

// The general blit, a row at a time: a source row is sampled once through
// the column map for every destination row that shows it, its colours
// converted between colour and monochrome, then combined run by run with the
// destination by the raster operation, pixel for pixel as ApplyRop3 does.
struct TRowBlit {
    // Colours change type only when exactly one side is monochrome.
    enum TConversion { cvNone, cvMonoToColour, cvColourToMono };

    // Holds references to Blit's locals, so it must not outlive that call.
    TRowBlit(TPixelView& dest, TPixelView* source, TPixelView* mask, const TBlitSpec& spec)
        : Dest(dest), Source(source), Mask(mask), Spec(spec)
    {
    }

    TPixelView& Dest;
    TPixelView* Source;
    TPixelView* Mask;
    const TBlitSpec& Spec;
    TColor Pattern = 0;
    TConversion Conversion = cvNone;
    TColor MonoToColour[2] = {0, 0};  // the destination's text and background colours
    TColor SourceKey = 0;             // the source colour that gives white on monochrome
    // Columns[i] is the source column of destination column First + i.
    std::vector<int> Columns;         // source columns of the destination columns First..
    int First = 0;
    int TargetLeft = 0;
    std::vector<TColor> SourceRow, DestRow, MaskRow, ForeRow;
    // -1 means no row is cached yet. ReadSource skips the read when consecutive destination rows
    // sample the same source row, as in a vertical stretch.
    int SourceY = -1;

    // Must run once before any ReadSource or Run. count is last - first, and SourceRow starts
    // zeroed.
    void Start(int first, int count, const TRect& target)
    {
        First = first;
        TargetLeft = target.Left;
        SourceRow.assign(std::size_t(count), 0);
        DestRow.resize(std::size_t(count));
        if (Mask) {
            MaskRow.resize(std::size_t(count));
            ForeRow.resize(std::size_t(count));
        }
    }

    // Gathers only the sampled columns, then converts them. Set mono bits take the destination's
    // background colour and clear bits its text colour. A colour pixel becomes white when it
    // equals the source context's background colour, and black otherwise.
    void ReadSource(int y)
    {
        if (y == SourceY) return;
        SourceY = y;
        Source->ReadRow(y, Columns, SourceRow.data());
        if (Conversion == cvMonoToColour)
            for (TColor& c : SourceRow) c = c ? MonoToColour[1] : MonoToColour[0];
        else if (Conversion == cvColourToMono)
            for (TColor& c : SourceRow) c = c == SourceKey ? 0xFFFFFF : 0;
    }

    // Destination pixels a..b-1 of row y, row j of the blit.
    void Run(int y, int j, int a, int b)
    {
        // A region span may start after First, so the source pointer is offset by a - First.
        // DestRow serves as scratch for n pixels, and n never exceeds count.
        const int n = b - a;
        const TColor* s = SourceRow.data() + (a - First);
        TColor* d = DestRow.data();
        const std::span<TColor> dest(d, std::size_t(n));
        if (Mask) {
            // Both ROPs are computed over the whole span and then merged pixel by pixel by the
            // mask bit. The mask column is measured from the unclipped target's left edge, so the
            // mask stays aligned with the destination however the span is clipped.
            Dest.ReadRow(y, a, dest);
            Mask->ReadRow(Spec.MaskY + j, Spec.MaskX + (a - TargetLeft), std::span(MaskRow.data(), std::size_t(n)));
            std::copy_n(d, n, ForeRow.data());
            ApplyRop3Row(Spec.ForeRop, Pattern, s, ForeRow.data(), n);
            ApplyRop3Row(Spec.BackRop, Pattern, s, d, n);
            for (int i = 0; i < n; ++i)
                if (MaskRow[std::size_t(i)]) d[i] = ForeRow[std::size_t(i)];
        } else {
            // The destination is read only when the ROP depends on it.
            if (RopUsesDest(Spec.ForeRop)) Dest.ReadRow(y, a, dest);
            ApplyRop3Row(Spec.ForeRop, Pattern, s, d, n);
        }
        Dest.WriteRow(y, a, dest);
    }
};

// d and s are in device pixels of each context and may have negative extents. Every path returns
// TRUE once the arguments are accepted, even when it draws nothing.
BOOL Blit(TDeviceContext& dest, TBlitArea d, TDeviceContext* source, TBlitArea s, const TBlitSpec& spec,
          TColor pattern)
{
    const bool usesSource = RopUsesSource(spec.ForeRop) || RopUsesSource(spec.BackRop) || spec.Mask;
    // A ROP that needs a source fails without a source context. PatBlt rejects such ROPs before
    // reaching here.
    if (usesSource && !source) return FALSE;
    const TSurface ds = dest.Surface();
    if (!ds.Bitmap || d.W == 0 || d.H == 0) return TRUE;
    TSurface ss;
    if (usesSource) {
        ss = source->Surface();
        if (!ss.Bitmap) return TRUE;
        if (s.W == 0 || s.H == 0) return TRUE;
    }
    // Mirroring is the XOR of the two signs. d.W -10 with s.W 10 mirrors; both negative do not.
    // The source extent is normalised only when a source is used.
    const bool mirrorX = Normalise(d.X, d.W) != (usesSource && Normalise(s.X, s.W));
    const bool mirrorY = Normalise(d.Y, d.H) != (usesSource && Normalise(s.Y, s.H));
    // This runs after normalisation. Example: MaskX 5, d.W 20 and a mask 24 wide give 25 > 24, so
    // the call fails.
    if (spec.Mask) {
        // The mask is not stretched: it must cover the whole area.
        if (spec.MaskX < 0 || spec.MaskY < 0 || spec.MaskX + d.W > spec.Mask->Width() ||
            spec.MaskY + d.H > spec.Mask->Height())
            return FALSE;
    }

    TPixelView dv(*ds.Bitmap);
    // The destination rectangle in bitmap pixels, shifted by the canvas origin. Only its
    // intersection with the clip rectangle is written.
    const TRect target{d.X + ds.Origin.X, d.Y + ds.Origin.Y, d.X + ds.Origin.X + d.W, d.Y + ds.Origin.Y + d.H};
    const TRect area = IntersectRect(target, ds.Clip);
    if (area.IsEmpty()) return TRUE;

    // A source that is the destination bitmap is read from a copy, so that
    // overlapping areas come out as if copied at once.
    std::unique_ptr<TBitmap> sourceCopy;
    TBitmap* sourceBitmap = ss.Bitmap;
    if (usesSource && ss.Bitmap == ds.Bitmap) {
        sourceCopy = std::make_unique<TBitmap>();
        sourceCopy->Assign(*ss.Bitmap);
        sourceBitmap = sourceCopy.get();
    }
    std::unique_ptr<TPixelView> sv;
    if (usesSource) sv = std::make_unique<TPixelView>(*sourceBitmap);
    std::unique_ptr<TPixelView> mv;
    if (spec.Mask) mv = std::make_unique<TPixelView>(*spec.Mask);

    // Plain copies between bitmaps of one direct-colour layout move whole
    // rows; between 24-bit bitmaps, the operations that work bit by bit on
    // source and destination alone go byte by byte.
    const TPixelFormat df = ds.Bitmap->PixelFormat();
    const TPixelFormat sf = usesSource ? sourceBitmap->PixelFormat() : pfCustom;
    const auto rgb24 = [](TPixelFormat f) { return f == pf24bit || f == pfDevice; };
    const std::uint8_t rop = spec.ForeRop;
    // A plain copy works for any direct-colour layout. AND, OR and XOR go byte by byte only on
    // 24-bit rows.
    const bool bytewise = rop == 0xCC || (rgb24(df) && (rop == 0x88 || rop == 0xEE || rop == 0x66));
    // This path needs no clip region, no mask, no mirroring and no stretching.
    if (usesSource && !ds.Region && !spec.Mask && bytewise && !mirrorX && !mirrorY && s.W == d.W && s.H == d.H &&
        ((rgb24(df) && rgb24(sf)) || (df == pf32bit && sf == pf32bit))) {
        const int bytes = rgb24(df) ? 3 : 4;
        // x0 is the source column for area.Left. Example: x0 = -3 moves left three pixels right,
        // making sx 0. right is then limited so that the copy ends at the source's last column.
        const int x0 = s.X + ss.Origin.X + (area.Left - target.Left);
        int left = area.Left, right = area.Right;
        // Columns whose source lies outside the source bitmap stay as they are.
        if (x0 < 0) left -= x0;
        right = std::min(right, left + (sourceBitmap->Width() - std::max(x0, 0)));
        if (left < right) {
            for (int py = area.Top; py < area.Bottom; ++py) {
                const int sy = s.Y + ss.Origin.Y + (py - target.Top);
                // Rows whose source falls outside the bitmap leave the destination untouched.
                if (sy < 0 || sy >= sourceBitmap->Height()) continue;
                const int sx = s.X + ss.Origin.X + (left - target.Left);
                CombineBytes(rop, ds.Bitmap->ScanLine(py) + std::size_t(left) * bytes,
                             sourceBitmap->ScanLine(sy) + std::size_t(sx) * bytes, std::size_t(right - left) * bytes);
            }
        }
        return TRUE;
    }

    // A picture drawn through its transparency mask, from an 8-bit bitmap onto
    // a 24-bit one: the destination stays under set mask bits and takes the
    // source's colour elsewhere, in one pass over the rows.
    if (spec.Mask && spec.ForeRop == 0xAA && spec.BackRop == 0xCC && !ds.Region && !mirrorX && !mirrorY &&
        s.W == d.W && s.H == d.H && rgb24(df) && sf == pf8bit && IsMonochromeBitmap(*spec.Mask)) {
        std::array<TColor, 256> colours;
        colours.fill(clBlack);
        const auto& palette = sourceBitmap->Palette();
        // Palette entries past 256 are ignored, and missing entries stay black, so every index
        // byte maps to some colour.
        for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i) colours[i] = QuadToColor(palette[i]);
        // Columns whose source lies outside the source bitmap stay as they are.
        const int sourceLeft = s.X + ss.Origin.X - target.Left;
        const int left = std::max(area.Left, -sourceLeft);
        const int right = std::min(area.Right, sourceBitmap->Width() - sourceLeft);
        for (int py = area.Top; py < area.Bottom; ++py) {
            const int j = py - target.Top;
            const int sy = s.Y + ss.Origin.Y + j;
            if (sy < 0 || sy >= sourceBitmap->Height()) continue;
            const std::uint8_t* source = sourceBitmap->ScanLine(sy);
            const std::uint8_t* bits = spec.Mask->ScanLine(spec.MaskY + j);
            std::uint8_t* out = ds.Bitmap->ScanLine(py);
            for (int px = left; px < right; ++px) {
                const int mx = spec.MaskX + px - target.Left;
                // The mask is read most significant bit first. Column mx = 10 tests byte 1 against
                // 0x20, and a set bit keeps the destination pixel.
                if (bits[mx >> 3] & (0x80 >> (mx & 7))) continue;
                const TColor c = colours[source[px + sourceLeft]];
                // 24-bit rows store blue, green, red.
                out[3 * px] = GetBValue(c);
                out[3 * px + 1] = GetGValue(c);
                out[3 * px + 2] = GetRValue(c);
            }
        }
        return TRUE;
    }

    TRowBlit rows(dv, sv.get(), mv.get(), spec);
    // A monochrome destination needs the pattern reduced to mono.
    rows.Pattern = dv.Mono() ? ColorToMono(pattern) : pattern;
    if (sv && sv->Mono() && !dv.Mono()) {
        rows.Conversion = TRowBlit::cvMonoToColour;
        rows.MonoToColour[0] = Resolve(dest.TextColor);
        rows.MonoToColour[1] = Resolve(dest.BkColor);
    } else if (sv && !sv->Mono() && dv.Mono()) {
        rows.Conversion = TRowBlit::cvColourToMono;
        rows.SourceKey = Resolve(source->BkColor);
    }
    // Without a source, every column of the area is written.
    int first = area.Left, last = area.Right;
    if (usesSource) {
        TColumnRun run = SourceColumns(area, target.Left, s, d.W, mirrorX, ss.Origin.X, sv->Width());
        first = run.First;
        last = run.Last;
        rows.Columns = std::move(run.Columns);
    }
    if (first >= last) return TRUE;
    rows.Start(first, last - first, target);
    for (int py = area.Top; py < area.Bottom; ++py) {
        const int j = py - target.Top;
        if (usesSource) {
            // Rows are sampled from target.Top, not area.Top, so clipping does not shift the
            // picture. Example: d.H 4 and s.H 2 give rows 0,0,1,1, and each source row is read
            // once.
            int sj = int(static_cast<long long>(j) * s.H / d.H);
            if (mirrorY) sj = s.H - 1 - sj;
            const int sy = s.Y + sj + ss.Origin.Y;
            if (sy < 0 || sy >= sv->Height()) continue;
            rows.ReadSource(sy);
        }
        // With a clip region, only the spans the region covers on this row are combined.
        if (ds.Region) ds.Region->ForEachSpan(py, first, last, [&](int a, int b) { rows.Run(py, j, a, b); });
        else rows.Run(py, j, first, last);
    }
    return TRUE;
}

}  // namespace

// A 1-bit bitmap gets a palette of black then white, so bit value 0 is black.
TGdiBitmap::TGdiBitmap(int width, int height, TPixelFormat format)
    : FOwned(std::make_unique<TBitmap>(width, height, format)), FBitmap(FOwned.get())
{
    if (format == pf1bit) FBitmap->SetPalette({ColorToQuad(clBlack), ColorToQuad(clWhite)});
}

// A memory context starts with the stock bitmap, palette and white brush, so DeleteDC and
// SelectObject always find objects whose counts they can adjust. A canvas context gets only the
// default palette. A screen context gets nothing.
TDeviceContext::TDeviceContext(TKind kind, TCanvas* canvas) : FKind(kind), FCanvas(canvas)
{
    if (kind == dkMemory) {
        THandleTable& table = Table();
        SelectedBitmap = table.DefaultBitmap.get();
        SelectedPalette = table.DefaultPalette.get();
        SelectedBrush = table.StockBrushes[WHITE_BRUSH].get();
    } else if (kind == dkCanvas) {
        SelectedPalette = Table().DefaultPalette.get();
    }
}

TDeviceContext::~TDeviceContext() = default;

// A memory context covers its whole selected bitmap, with origin zero, a full clip rectangle and
// no region. A canvas context passes on its target, origin, clip rectangle and region.
TSurface TDeviceContext::Surface() const
{
    switch (FKind) {
    case dkMemory: {
        TBitmap& b = SelectedBitmap->Bitmap();
        return {&b, {}, Rect(0, 0, b.Width(), b.Height())};
    }
    case dkCanvas: return {&FCanvas->Target(), FCanvas->Origin(), FCanvas->ClipRect(), FCanvas->ClipRegion()};
    default: return {};
    }
}

// The caller keeps ownership and must unregister the object before destroying it, or the table
// keeps a dangling pointer that Known still accepts.
void RegisterBorrowedHandle(TGdiObject* object)
{
    THandleTable& table = Table();
    std::lock_guard guard(table.Lock);
    table.Borrowed.insert(object);
}

void UnregisterBorrowedHandle(TGdiObject* object)
{
    THandleTable& table = Table();
    std::lock_guard guard(table.Lock);
    table.Borrowed.erase(object);
}

// Example: in MM_TEXT with window origin (10,0) and viewport origin (0,0), logical x 15 becomes
// device x 5.
TPoint LogicalToDevice(const TDeviceContext& dc, TPoint p)
{
    const TScale s = MappingScale(dc);
    return {RoundToInt((double(p.X) - dc.WindowOrg.X) * s.X + dc.ViewportOrg.X),
            RoundToInt((double(p.Y) - dc.WindowOrg.Y) * s.Y + dc.ViewportOrg.Y)};
}

// Inverts LogicalToDevice. With rounding at both steps, a round trip in scaled modes can be off by
// a pixel.
TPoint DeviceToLogical(const TDeviceContext& dc, TPoint p)
{
    const TScale s = MappingScale(dc);
    return {RoundToInt((double(p.X) - dc.ViewportOrg.X) / s.X + dc.WindowOrg.X),
            RoundToInt((double(p.Y) - dc.ViewportOrg.Y) / s.Y + dc.WindowOrg.Y)};
}

// A null reference context is allowed, and a non-null one need only be known. The new context is
// always a memory context, independent of the reference.
HDC CreateCompatibleDC(HDC dc)
{
    if (dc && !Lookup<TDeviceContext>(dc)) return nullptr;
    return Adopt(std::make_unique<TDeviceContext>(TDeviceContext::dkMemory));
}

// Only owned memory contexts can be deleted. doomed is declared before the guard, so the context's
// destructor runs after the lock is released, and code it reaches that takes the table lock does
// not block. The three decrements release the context's selections so those objects can be
// deleted.
BOOL DeleteDC(HDC dc)
{
    std::unique_ptr<TGdiObject> doomed;
    THandleTable& table = Table();
    std::lock_guard guard(table.Lock);
    auto it = table.Owned.find(dc);
    if (it == table.Owned.end() || dc->Kind() != TDeviceContext::dkMemory) return FALSE;
    dc->SelectedBitmap->SelectCount--;
    dc->SelectedPalette->SelectCount--;
    dc->SelectedBrush->SelectCount--;
    doomed = std::move(it->second);
    table.Owned.erase(it);
    return TRUE;
}

// The argument is ignored. Every caller gets the one screen context, and ReleaseDC returns 1 only
// for it.
HDC GetDC(std::uint64_t) { return Table().Screen.get(); }

int ReleaseDC(std::uint64_t, HDC dc) { return dc == Table().Screen.get() ? 1 : 0; }

// Bitmaps can be selected only into memory contexts. The previous object is returned so the caller
// can reselect it. A context with no brush reports the stock white brush as its previous one.
// Palettes are not handled here and yield null; SelectPalette handles them.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!Lookup<TDeviceContext>(dc) || !Lookup<TGdiObject>(object)) return nullptr;
    if (auto* bitmap = dynamic_cast<TGdiBitmap*>(object)) {
        if (dc->Kind() != TDeviceContext::dkMemory) return nullptr;
        TGdiBitmap* previous = dc->SelectedBitmap;
        previous->SelectCount--;
        bitmap->SelectCount++;
        dc->SelectedBitmap = bitmap;
        return previous;
    }
    if (auto* brush = dynamic_cast<TGdiBrush*>(object)) {
        TGdiBrush* previous = dc->SelectedBrush ? dc->SelectedBrush : Table().StockBrushes[WHITE_BRUSH].get();
        if (dc->SelectedBrush) dc->SelectedBrush->SelectCount--;
        brush->SelectCount++;
        dc->SelectedBrush = brush;
        return previous;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::unique_ptr<TGdiObject> doomed;
    THandleTable& table = Table();
    std::lock_guard guard(table.Lock);
    auto it = table.Owned.find(object);
    // Contexts must go through DeleteDC. Bitmaps, palettes and brushes still selected somewhere
    // (SelectCount > 0) are refused.
    if (it == table.Owned.end() || dynamic_cast<TDeviceContext*>(object)) return FALSE;
    if (auto* b = dynamic_cast<TGdiBitmap*>(object); b && b->SelectCount > 0) return FALSE;
    if (auto* p = dynamic_cast<TGdiPalette*>(object); p && p->SelectCount > 0) return FALSE;
    if (auto* b = dynamic_cast<TGdiBrush*>(object); b && b->SelectCount > 0) return FALSE;
    doomed = std::move(it->second);
    table.Owned.erase(it);
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    THandleTable& table = Table();
    // Brushes sit at indexes 0 to NULL_BRUSH. The default bitmap and the screen context are not
    // reachable here.
    if (index >= 0 && index <= NULL_BRUSH) return table.StockBrushes[index].get();
    if (index == DEFAULT_PALETTE) return table.DefaultPalette.get();
    return nullptr;
}

DWORD GetObjectType(HGDIOBJ object)
{
    TGdiObject* known = Lookup<TGdiObject>(object);
    return known ? known->ObjectType() : 0;
}

// Only bitmaps and palettes are described, and a buffer smaller than the result gives 0.
// bmWidthBytes rounds each row up to 16 bits; for example width 10 at 24 bpp gives 240 bits, then
// 30 bytes.
int GetObject(HGDIOBJ object, int size, void* buffer)
{
    if (!Lookup<TGdiObject>(object) || !buffer) return 0;
    if (auto* bitmap = dynamic_cast<TGdiBitmap*>(object)) {
        if (size < int(sizeof(BITMAP))) return 0;
        TBitmap& b = bitmap->Bitmap();
        BITMAP info;
        info.bmWidth = b.Width();
        info.bmHeight = b.Height();
        info.bmBitsPixel = WORD(b.BitCount());
        info.bmWidthBytes = ((b.Width() * b.BitCount() + 15) / 16) * 2;
        std::memcpy(buffer, &info, sizeof info);
        return int(sizeof info);
    }
    if (auto* palette = dynamic_cast<TGdiPalette*>(object)) {
        if (size < int(sizeof(WORD))) return 0;
        // For a palette, only the entry count is written, as one WORD.
        const WORD count = WORD(palette->Entries().size());
        std::memcpy(buffer, &count, sizeof count);
        return int(sizeof count);
    }
    return 0;
}

TBitmap* BitmapOfHandle(HBITMAP bitmap)
{
    return Lookup<TGdiBitmap>(bitmap) ? &bitmap->Bitmap() : nullptr;
}

// A zero size yields a 1x1 monochrome bitmap, and only 1, 24 and 32 bpp are accepted. Source rows
// are taken as 16-bit aligned, and each row copies the smaller of that size and the bitmap's own
// row size.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1) return nullptr;
    if (width == 0 || height == 0) return Adopt(std::make_unique<TGdiBitmap>(1, 1, pf1bit));
    TPixelFormat format;
    switch (bitsPerPixel) {
    case 1: format = pf1bit; break;
    case 24: format = pf24bit; break;
    case 32: format = pf32bit; break;
    default: return nullptr;
    }
    auto result = std::make_unique<TGdiBitmap>(width, height, format);
    if (bits) {
        TBitmap& b = result->Bitmap();
        const std::size_t rowBytes = ((std::size_t(width) * bitsPerPixel + 15) / 16) * 2;
        const std::size_t copy = std::min(rowBytes, b.RowBytes());
        const auto* source = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < height; ++y) std::memcpy(b.ScanLine(y), source + rowBytes * std::size_t(y), copy);
    } else if (format == pf1bit) {
        // A new device bitmap is black.
        TBitmap& b = result->Bitmap();
        for (int y = 0; y < height; ++y) std::memset(b.ScanLine(y), 0, b.RowBytes());
    }
    return Adopt(std::move(result));
}

// The new bitmap is monochrome when the context's surface is. A memory context still holding its
// stock 1x1 bitmap therefore yields 1-bit bitmaps, and the surfaceless screen yields 24-bit ones.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (!Lookup<TDeviceContext>(dc) || width < 0 || height < 0) return nullptr;
    if (width == 0 || height == 0) return Adopt(std::make_unique<TGdiBitmap>(1, 1, pf1bit));
    const TSurface s = dc->Surface();
    const bool mono = s.Bitmap && IsMonochromeBitmap(*s.Bitmap);
    return Adopt(std::make_unique<TGdiBitmap>(width, height, mono ? pf1bit : pf24bit));
}

HBITMAP CreateBitmapHandle(TBitmap& bitmap) { return Adopt(std::make_unique<TGdiBitmap>(bitmap)); }

HBRUSH CreateSolidBrush(COLORREF color) { return Adopt(std::make_unique<TGdiBrush>(color, false)); }

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    if (!Lookup<TDeviceContext>(dc)) return CLR_INVALID;
    // Returns the previous colour.
    return std::exchange(dc->BkColor, color);
}

COLORREF GetBkColor(HDC dc) { return Lookup<TDeviceContext>(dc) ? dc->BkColor : CLR_INVALID; }

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!Lookup<TDeviceContext>(dc)) return CLR_INVALID;
    return std::exchange(dc->TextColor, color);
}

COLORREF GetTextColor(HDC dc) { return Lookup<TDeviceContext>(dc) ? dc->TextColor : CLR_INVALID; }

int SetBkMode(HDC dc, int mode)
{
    // Only TRANSPARENT and OPAQUE are accepted.
    if (!Lookup<TDeviceContext>(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->BkMode, mode);
}

int GetBkMode(HDC dc) { return Lookup<TDeviceContext>(dc) ? dc->BkMode : 0; }

int SetStretchBltMode(HDC dc, int mode)
{
    if (!Lookup<TDeviceContext>(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(dc->StretchMode, mode);
}

int GetStretchBltMode(HDC dc) { return Lookup<TDeviceContext>(dc) ? dc->StretchMode : 0; }

// Fixed modes reset both extents to 1. Entering a scalable mode keeps the current extents, which
// are 1:1 after any fixed mode.
int SetMapMode(HDC dc, int mode)
{
    if (!Lookup<TDeviceContext>(dc) || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int previous = std::exchange(dc->MapMode, mode);
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        dc->WindowExt = {1, 1};
        dc->ViewportExt = {1, 1};
    }
    return previous;
}

int GetMapMode(HDC dc) { return Lookup<TDeviceContext>(dc) ? dc->MapMode : 0; }

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old)
{
    if (!Lookup<TDeviceContext>(dc)) return FALSE;
    if (old) *old = dc->WindowOrg;
    dc->WindowOrg = {x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old)
{
    if (!Lookup<TDeviceContext>(dc)) return FALSE;
    if (old) *old = dc->ViewportOrg;
    dc->ViewportOrg = {x, y};
    return TRUE;
}

// Extents only count in the two scalable modes, and never as 0.
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old)
{
    if (!Lookup<TDeviceContext>(dc)) return FALSE;
    if (old) *old = dc->WindowExt;
    // In other modes the old extent is still reported, the new one is ignored, and the call
    // succeeds.
    if (dc->MapMode != MM_ISOTROPIC && dc->MapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->WindowExt = {x, y};
    return TRUE;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old)
{
    if (!Lookup<TDeviceContext>(dc)) return FALSE;
    if (old) *old = dc->ViewportExt;
    if (dc->MapMode != MM_ISOTROPIC && dc->MapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->ViewportExt = {x, y};
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count)
{
    // A count of zero or less converts nothing and succeeds.
    if (!Lookup<TDeviceContext>(dc) || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = DeviceToLogical(*dc, points[i]);
    return TRUE;
}

BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    if (!Lookup<TDeviceContext>(dc) || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = LogicalToDevice(*dc, points[i]);
    return TRUE;
}

// Every known context, memory, canvas or screen, reports the same screen figures.
int GetDeviceCaps(HDC dc, int index)
{
    if (!Lookup<TDeviceContext>(dc)) return 0;
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres are pixels * 25.4 / ppi, kept in integers as 254 / (ppi * 10). For example 1920
    // pixels at 96 ppi give 508.
    case HORZSIZE: return MulDiv(ScreenWidth, 254, ScreenPixelsPerInch * 10);
    case VERTSIZE: return MulDiv(ScreenHeight, 254, ScreenPixelsPerInch * 10);
    case HORZRES: return ScreenWidth;
    case VERTRES: return ScreenHeight;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return ScreenPixelsPerInch;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
    }
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop)
{
    if (!Lookup<TDeviceContext>(dest)) return FALSE;
    if (source && !Lookup<TDeviceContext>(source)) return FALSE;
    TBlitSpec spec;
    // Without a mask, the third byte of the ROP code serves for both fields.
    spec.ForeRop = spec.BackRop = std::uint8_t(rop >> 16);
    const TBlitArea d = MapArea(*dest, x, y, width, height);
    // Without a source the source area is empty. Blit looks at s only when the ROP uses a source.
    const TBlitArea s = source ? MapArea(*source, sx, sy, sw, sh) : TBlitArea{0, 0, 0, 0};
    return Blit(*dest, d, source, s, spec, PatternOf(*dest));
}

BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop)
{
    // Fails early for ROPs that need a source, since none is passed.
    if (RopUsesSource(std::uint8_t(rop >> 16))) return FALSE;
    return StretchBlt(dest, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

// The source area has the same size as the destination, so nothing is stretched. The third byte of
// rop4 applies where mask bits are set and the fourth where they are clear; without a mask, the
// third applies everywhere.
BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, HBITMAP mask, int mx,
             int my, DWORD rop4)
{
    if (!Lookup<TDeviceContext>(dest)) return FALSE;
    if (source && !Lookup<TDeviceContext>(source)) return FALSE;
    TBlitSpec spec;
    spec.ForeRop = std::uint8_t(rop4 >> 16);
    spec.BackRop = std::uint8_t(rop4 >> 24);
    if (mask) {
        // The mask must be a known 1-bit bitmap.
        if (!Lookup<TGdiBitmap>(mask) || mask->Bitmap().PixelFormat() != pf1bit) return FALSE;
        spec.Mask = &mask->Bitmap();
        spec.MaskX = mx;
        spec.MaskY = my;
    } else {
        spec.BackRop = spec.ForeRop;
    }
    const TBlitArea d = MapArea(*dest, x, y, width, height);
    const TBlitArea s = source ? MapArea(*source, sx, sy, width, height) : TBlitArea{0, 0, 0, 0};
    return Blit(*dest, d, source, s, spec, PatternOf(*dest));
}

HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries)
{
    // An empty palette or one of more than 65536 entries is refused.
    if (entries.empty() || entries.size() > 256 * 256) return nullptr;
    return Adopt(std::make_unique<TGdiPalette>(std::vector<PALETTEENTRY>(entries.begin(), entries.end())));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    if (!Lookup<TGdiPalette>(palette)) return 0;
    const auto& all = palette->Entries();
    // A null buffer returns the total entry count. Otherwise the range is clamped: 20 entries with
    // start 15 and count 10 copy 5.
    if (!entries) return UINT(all.size());
    if (start >= all.size()) return 0;
    const UINT n = std::min<UINT>(count, UINT(all.size()) - start);
    std::copy_n(all.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    if (!Lookup<TGdiPalette>(palette) || !entries) return 0;
    // The stock default palette cannot be changed.
    if (Table().Stock.count(palette)) return 0;
    auto& all = palette->Entries();
    if (start >= all.size()) return 0;
    const UINT n = std::min<UINT>(count, UINT(all.size()) - start);
    std::copy_n(entries, n, all.begin() + start);
    return n;
}

// Unlike SelectObject, this works on any known context. It returns null when the context had no
// palette, as for the screen. The third argument is ignored.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    if (!Lookup<TDeviceContext>(dc) || !Lookup<TGdiPalette>(palette)) return nullptr;
    TGdiPalette* previous = dc->SelectedPalette;
    if (previous) previous->SelectCount--;
    palette->SelectCount++;
    dc->SelectedPalette = palette;
    return previous;
}

// A true-colour screen has no system palette to map into.
UINT RealizePalette(HDC dc) { return 0; }

HPALETTE CreateHalftonePalette(HDC dc)
{
    if (dc && !Lookup<TDeviceContext>(dc)) return nullptr;
    // Builds a new palette from the shared half-tone table; the caller owns it and deletes it with
    // DeleteObject.
    return CreatePalette(HalftonePaletteEntries());
}

std::span<const PALETTEENTRY> DefaultPaletteEntries()
{
    // Built once on first use.
    static const std::vector<PALETTEENTRY> entries = MakeDefaultPalette();
    return entries;
}

std::span<const PALETTEENTRY> HalftonePaletteEntries()
{
    static const std::vector<PALETTEENTRY> entries = MakeHalftonePalette();
    return entries;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors)
{
    if (!Lookup<TDeviceContext>(dc) || !colors) return 0;
    const TSurface s = dc->Surface();
    // Only surfaces of 8 bits or fewer have a colour table.
    if (!s.Bitmap || s.Bitmap->BitCount() > 8) return 0;
    const auto& palette = s.Bitmap->Palette();
    if (start >= palette.size()) return 0;
    const UINT n = std::min<UINT>(count, UINT(palette.size()) - start);
    std::copy_n(palette.begin() + start, n, colors);
    return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors)
{
    if (!Lookup<TDeviceContext>(dc) || !colors) return 0;
    const TSurface s = dc->Surface();
    if (!s.Bitmap || s.Bitmap->BitCount() > 8) return 0;
    // The stock 1x1 bitmap is shared by every fresh memory context, so its table is not edited.
    // Otherwise the whole palette is copied, the range changed, and the result set back.
    if (dc->Kind() == TDeviceContext::dkMemory && dc->SelectedBitmap == Table().DefaultBitmap.get()) return 0;
    std::vector<TRGBQuad> palette = s.Bitmap->Palette();
    if (start >= palette.size()) return 0;
    const UINT n = std::min<UINT>(count, UINT(palette.size()) - start);
    std::copy_n(colors, n, palette.begin() + start);
    s.Bitmap->SetPalette(std::move(palette));
    return n;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    // The 64-bit product cannot overflow.
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    // Round half away from zero: move the product away from zero by half the
    // divisor before the truncating division.
    const long long adjusted = product < 0 ? product - half : product + half;
    // Examples: MulDiv(5, 1, 2) gives 6 / 2 = 3; with -5 it gives -6 / 2 = -3; with denominator
    // -2, 6 / -2 = -3.
    const long long result = adjusted / denominator;
    // A result outside the int range returns -1, as does a zero denominator.
    if (result > 2147483647LL || result < -2147483648LL) return -1;
    return int(result);
}

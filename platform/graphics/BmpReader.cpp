/*
 * Decodes a BMP file held in memory into a TBitmap. ReadBmp runs ReadHeader, which checks the file
 * header, the info header, the colour masks and the palette against the file's length and fixes
 * where the pixels start. TargetFormat then picks the pixel format kept in memory, and
 * ReadUncompressed or ReadRunLength fills the rows. All reads go through TBytes, whose Need raises
 * EInvalidGraphic through Fail when a field would lie past the end. The bitmap gets its format and
 * palette before its size, and the value returned is the offset just past the bytes the picture
 * used.
 */
#include "platform/graphics/BmpCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/BitmapFormats.h"
#include "platform/graphics/TBitmap.h"

using namespace bitmap_detail;

namespace {

// The values of the info header's compression field.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

// "BM", the file size, two reserved words and the 32-bit offset of the pixels, which is read at
// byte 10.
constexpr std::size_t FileHeaderSize = 14;

// Every decoding failure comes through here, so each one surfaces as EInvalidGraphic with the same
// prefix.
[[noreturn]] void Fail(const std::string& reason)
{
    throw EInvalidGraphic("Bitmap image is not valid: " + reason);
}

// Little-endian reads that check the bounds of the file at every field.
class TBytes {
public:
    explicit TBytes(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}

    std::size_t Size() const { return FBytes.size(); }
    // Compares count with the room left after offset rather than adding the two, so a huge count
    // cannot wrap size_t: with 20 bytes, offset 18 and count 4, 4 <= 2 is false.
    bool Holds(std::size_t offset, std::size_t count) const
    {
        return offset <= FBytes.size() && count <= FBytes.size() - offset;
    }
    void Need(std::size_t offset, std::size_t count, const char* what) const
    {
        if (!Holds(offset, count)) Fail(std::string("the file ends inside the ") + what);
    }
    // The readers from here to Span check nothing themselves; their callers Need the range first.
    std::uint8_t U8(std::size_t offset) const { return FBytes[offset]; }
    std::uint16_t U16(std::size_t offset) const
    {
        // Low byte first: 0x34 then 0x12 gives 0x1234.
        return static_cast<std::uint16_t>(FBytes[offset] | (FBytes[offset + 1] << 8));
    }
    std::uint32_t U32(std::size_t offset) const
    {
        return std::uint32_t(FBytes[offset]) | (std::uint32_t(FBytes[offset + 1]) << 8)
               | (std::uint32_t(FBytes[offset + 2]) << 16) | (std::uint32_t(FBytes[offset + 3]) << 24);
    }
    // The same bits read as signed, so 0xFFFFFFFF gives -1; this is how a negative, top-down
    // height arrives.
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    const std::uint8_t* At(std::size_t offset) const { return FBytes.data() + offset; }
    std::span<const std::uint8_t> Span(std::size_t offset, std::size_t count) const
    {
        return FBytes.subspan(offset, count);
    }

private:
    std::span<const std::uint8_t> FBytes;
};

// One colour channel of a BI_BITFIELDS pixel.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // Masks the channel out, shifts it down to bit 0 and widens it to 8 bits with ExpandChannel
    // over the channel's bit count.
    std::uint8_t Of(std::uint32_t pixel) const { return ExpandChannel((pixel & Mask) >> Shift, Bits); }
};

// A zero mask gives an empty channel. Otherwise the mask must fit in the pixel and be one run of
// ones: 0x07E0 has shift 5 and field 0x3F, and 0x3F & 0x40 is 0, so it gives 6 bits; 0x0F0F gives
// field 0x0F0F, whose AND with 0x0F10 is not 0, so it is refused. The field is 64-bit so that
// 0xFFFFFFFF + 1 does not wrap to 0.
TChannel MakeChannel(std::uint32_t mask, int pixelBits, const char* name)
{
    if (mask == 0) return {};
    if (pixelBits < 32 && (mask >> pixelBits) != 0) Fail(std::string("the ") + name + " mask lies outside the pixel");
    const int shift = std::countr_zero(mask);
    const std::uint64_t field = std::uint64_t(mask) >> shift;
    if ((field & (field + 1)) != 0) Fail(std::string("the ") + name + " mask is not contiguous");
    return {mask, shift, std::popcount(mask)};
}

// The checked header: Height is made positive and TopDown keeps its sign, Palette holds only
// entries the file has, and DataStart is the offset of the first pixel row.
struct THeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // rows, positive
    bool TopDown = false;
    int Bits = 0;
    std::uint32_t Compression = BI_RGB;
    std::uint32_t ImageSize = 0;
    TChannel Red, Green, Blue;
    std::vector<TRGBQuad> Palette;
    std::size_t DataStart = 0;
};

THeader ReadHeader(const TBytes& file)
{
    // 18 bytes: the file header plus the info header's size field, both read before anything else.
    file.Need(0, FileHeaderSize + 4, "file header");
    if (file.U8(0) != 'B' || file.U8(1) != 'M') Fail("the file does not start with \"BM\"");
    const std::uint32_t offBits = file.U32(10);
    const std::uint32_t infoSize = file.U32(14);
    if (!bmp::IsInfoHeaderSize(infoSize)) Fail("unknown header size " + std::to_string(infoSize));
    // ReadInfoHeader reads without checks, so all infoSize bytes must be present first.
    file.Need(FileHeaderSize, infoSize, "bitmap header");
    const bmp::TInfoHeader info = bmp::ReadInfoHeader(file.Span(FileHeaderSize, infoSize));

    THeader h;
    h.Width = info.Width;
    h.Bits = info.Bits;
    h.Compression = info.Compression;
    h.ImageSize = info.ImageSize;
    const std::uint32_t colorsUsed = info.ColorsUsed;
    const std::size_t entrySize = info.PaletteEntrySize;
    const std::int64_t height = info.Height;
    if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 16 && h.Bits != 24 && h.Bits != 32)
        Fail("unsupported bits per pixel " + std::to_string(h.Bits));
    if (h.Width < 0) Fail("negative width");
    h.TopDown = height < 0;
    h.Height = height < 0 ? -height : height;
    // SetSize takes int. A stored height of -2147483648 becomes 2147483648 here and is refused.
    if (h.Height > std::numeric_limits<int>::max()) Fail("height out of range");

    switch (h.Compression) {
    case BI_RGB:
        break;
    case BI_RLE8:
        if (h.Bits != 8) Fail("RLE8 needs 8 bits per pixel");
        break;
    case BI_RLE4:
        if (h.Bits != 4) Fail("RLE4 needs 4 bits per pixel");
        break;
    case BI_BITFIELDS:
        if (h.Bits != 16 && h.Bits != 32) Fail("bit fields need 16 or 32 bits per pixel");
        break;
    default:
        Fail("unsupported compression " + std::to_string(h.Compression));
    }
    // ReadRunLength counts rows from the bottom only, so a run-length bitmap with a negative
    // height is refused.
    if (h.TopDown && (h.Compression == BI_RLE8 || h.Compression == BI_RLE4))
        Fail("a run-length coded bitmap cannot be top-down");

    std::size_t pos = FileHeaderSize + infoSize;
    // The masks always lie at byte 54. The longer info headers hold them inside, while a 40-byte
    // header is followed by them, so pos moves past them only then.
    if (h.Compression == BI_BITFIELDS) {
        // A plain info header is followed by the masks; the longer ones hold them.
        std::size_t masks = FileHeaderSize + 40;
        if (infoSize == 40) {
            file.Need(pos, 12, "colour masks");
            pos += 12;
        }
        h.Red = MakeChannel(file.U32(masks), h.Bits, "red");
        h.Green = MakeChannel(file.U32(masks + 4), h.Bits, "green");
        h.Blue = MakeChannel(file.U32(masks + 8), h.Bits, "blue");
    }

    // ColorsUsed when it is given, else 2^Bits up to 8 bits and none above. With 4 bits,
    // ColorsUsed 0 gives 16 entries, 20 is refused, and 300 with 24 bits fails the 256 limit.
    std::uint64_t entries = colorsUsed != 0 ? colorsUsed : (h.Bits <= 8 ? 1u << h.Bits : 0u);
    if (h.Bits <= 8 && entries > (1u << h.Bits))
        Fail(std::to_string(entries) + " palette entries for " + std::to_string(h.Bits) + " bits per pixel");
    if (entries > 256) Fail(std::to_string(entries) + " palette entries");
    // An offset of 0 means none is given, and the pixels follow the palette. With an 8-bit
    // picture, a 40-byte header, 256 declared colours and offBits 118, (118 - 54) / 4 keeps 16
    // entries.
    if (offBits != 0) {
        if (offBits < pos) Fail("the pixel data starts inside the header");
        // Writers that store fewer colours than they declare say so by the
        // offset of the pixels; peers read what lies before it, and so do we.
        entries = std::min<std::uint64_t>(entries, (offBits - pos) / entrySize);
    }
    // At most 256 entries of 4 bytes, so this product stays small.
    file.Need(pos, entries * entrySize, "palette");
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = pos + i * entrySize;
        // The first three bytes of each entry are taken in file order; the fourth field is set to
        // 0, and a 4-byte entry's last byte is not read.
        h.Palette.push_back({file.U8(at), file.U8(at + 1), file.U8(at + 2), 0});
    }
    pos += entries * entrySize;
    h.DataStart = offBits != 0 ? offBits : pos;
    // DataStart may equal the file's length; the readers then find no pixel data.
    if (h.DataStart > file.Size()) Fail("the pixel data offset lies past the end of the file");
    return h;
}

bool IsMasks(const THeader& h, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return h.Red.Mask == r && h.Green.Mask == g && h.Blue.Mask == b;
}

// The format the pixels keep in memory: the file's own where we store it
// bit for bit, 24 bits for bit fields we do not store.
TPixelFormat TargetFormat(const THeader& h)
{
    // 16-bit BI_RGB and the 5-5-5 masks give pf15bit, and 5-6-5 gives pf16bit. Any other masks,
    // and 32-bit masks other than 8-8-8 in the low three bytes, are unpacked into pf24bit.
    switch (h.Bits) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        if (h.Compression == BI_RGB || IsMasks(h, 0x7C00, 0x03E0, 0x001F)) return pf15bit;
        if (IsMasks(h, 0xF800, 0x07E0, 0x001F)) return pf16bit;
        return pf24bit;
    case 24:
        return pf24bit;
    default:
        if (h.Compression == BI_RGB || IsMasks(h, 0xFF0000, 0x00FF00, 0x0000FF)) return pf32bit;
        return pf24bit;
    }
}

std::size_t ReadUncompressed(const TBytes& file, const THeader& h, TBitmap& target)
{
    const std::uint64_t fileRow = RowBytes(static_cast<std::uint64_t>(h.Width), h.Bits);
    // ReadHeader made DataStart at most the file's length, so this cannot wrap; Height is not 0,
    // since ReadBmp handles empty pictures.
    const std::uint64_t available = file.Size() - h.DataStart;
    // Dividing instead of multiplying avoids overflow: with 100 bytes available, 10 rows and rows
    // of 12 bytes, 12 > 10 refuses the file.
    if (fileRow > available / static_cast<std::uint64_t>(h.Height))
        Fail("the file holds less pixel data than its size needs");
    const std::uint64_t used = fileRow * static_cast<std::uint64_t>(h.Height);

    target.SetSize(static_cast<int>(h.Width), static_cast<int>(h.Height));
    // When the memory format has the file's bits per pixel, each row is copied whole and
    // ClearPadding clears the bits after the last pixel.
    const bool raw = BitsPerPixel(target.PixelFormat()) == h.Bits;
    const auto rows = static_cast<int>(h.Height);
    const auto width = static_cast<int>(h.Width);
    for (int i = 0; i < rows; ++i) {
        const std::uint8_t* from = file.At(h.DataStart + static_cast<std::size_t>(i) * fileRow);
        // A bottom-up file stores its last row first, so file row i lands on scan line rows - 1 -
        // i; a top-down file keeps the order.
        std::uint8_t* to = target.ScanLine(h.TopDown ? i : rows - 1 - i);
        if (raw) {
            std::memcpy(to, from, target.RowBytes());
            ClearPadding(to, target.RowBytes(), static_cast<std::uint64_t>(h.Width), h.Bits);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // 16- or 32-bit pixels with masks the format cannot keep: each is put together low
            // byte first, and each channel is expanded into a 24-bit pixel.
            const std::uint32_t pixel =
                h.Bits == 16 ? std::uint32_t(from[2 * x] | (from[2 * x + 1] << 8))
                             : std::uint32_t(from[4 * x]) | (std::uint32_t(from[4 * x + 1]) << 8)
                                   | (std::uint32_t(from[4 * x + 2]) << 16) | (std::uint32_t(from[4 * x + 3]) << 24);
            WriteDirect(to, x, pf24bit, RGB(h.Red.Of(pixel), h.Green.Of(pixel), h.Blue.Of(pixel)));
        }
    }
    return h.DataStart + static_cast<std::size_t>(used);
}

std::size_t ReadRunLength(const TBytes& file, const THeader& h, TBitmap& target)
{
    // The coded data ends at ImageSize when that fits in the file after DataStart, else at the
    // file's end: a 5000-byte file with DataStart 1078 and ImageSize 10000 ends at 5000.
    std::size_t end = file.Size();
    if (h.ImageSize != 0 && h.ImageSize <= end - h.DataStart) end = h.DataStart + h.ImageSize;
    // Runs, skips and row ends let a few bytes describe a large picture, and
    // peers allocate whatever the header asks for. We refuse a picture of
    // more than 4096 pixels per byte of coded data (a megapixel at least), so
    // a tiny file cannot make us allocate gigabytes.
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.Width) * static_cast<std::uint64_t>(h.Height);
    // 100 coded bytes give 409,600, so the floor of 1,048,576 applies: 1000 x 1000 passes, 2000 x
    // 1000 is refused.
    const std::uint64_t limit = std::max<std::uint64_t>(std::uint64_t(1) << 20, std::uint64_t(end - h.DataStart) * 4096);
    if (pixels > limit) Fail("the run-length data is too short for the picture's size");

    target.SetSize(static_cast<int>(h.Width), static_cast<int>(h.Height));
    // Pixels the runs do not reach keep index 0.
    std::ranges::fill(target.Bits(), std::uint8_t(0));

    const bool rle8 = h.Compression == BI_RLE8;
    const std::int64_t width = h.Width;
    const std::int64_t rows = h.Height;
    std::int64_t x = 0;
    std::int64_t y = 0;  // counted from the bottom row, as the file stores them
    // An end of line or a delta can move y past the last row; the next run is refused here.
    auto checkRun = [&](std::int64_t count) {
        if (y >= rows) Fail("a run lies past the last row");
        if (x + count > width) Fail("a run lies past the end of its row");
    };
    // y counts from the bottom, so it maps to scan line rows - 1 - y.
    auto put = [&](std::int64_t at, unsigned index) {
        std::uint8_t* row = target.ScanLine(static_cast<int>(rows - 1 - y));
        WriteIndex(row, static_cast<int>(at), h.Bits, index);
    };

    std::size_t p = h.DataStart;
    // Commands are byte pairs; a single byte left at the end is not read.
    while (end - p >= 2) {
        const unsigned count = file.U8(p);
        const unsigned code = file.U8(p + 1);
        p += 2;
        if (count > 0) {
            checkRun(count);
            for (unsigned i = 0; i < count; ++i)
                put(x + i, rle8 ? code : (i % 2 == 0 ? code >> 4 : code & 0x0F));
            x += count;
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // delta
            // A delta whose two bytes are cut off ends decoding without failing.
            if (end - p < 2) {
                p = end;
                break;
            }
            x += file.U8(p);
            y += file.U8(p + 1);
            p += 2;
            // Only x is checked here; a y past the last row is caught at the next run.
            if (x > width) Fail("a skip lies past the end of its row");
        } else {  // absolute run of `code` pixels, padded to a word
            checkRun(code);
            // The pixels follow as literal bytes, padded to an even count: RLE8 code 3 takes 3
            // bytes plus 1 pad byte, and RLE4 code 5 takes 3 bytes, padded to 4.
            const std::size_t bytes = rle8 ? code : (code + 1) / 2;
            // A literal run cut off by the end decodes the pixels whose bytes are there, then
            // stops.
            const std::size_t present = std::min(bytes, end - p);
            for (unsigned i = 0; i < code; ++i) {
                const std::size_t at = rle8 ? i : i / 2;
                if (at >= present) break;
                const unsigned byte = file.U8(p + at);
                put(x + i, rle8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F));
            }
            if (present < bytes) {
                p = end;
                break;
            }
            // Limited by end - p, so a pad byte missing at the end cannot move p past the end.
            p += std::min((bytes + 1) & ~std::size_t(1), end - p);
            x += code;
        }
    }
    // The offset after the last command read.
    return p;
}

}  // namespace

namespace bmp {

bool IsInfoHeaderSize(std::uint32_t size)
{
    // Core, info, the two Adobe extensions with masks inside, V4 and V5.
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The 12-byte core header has unsigned 16-bit width and height, no compression field (it stays
// BI_RGB) and 3-byte palette entries; the longer headers hold signed 32-bit sizes and leave out
// the resolution fields at 24 and 28.
TInfoHeader ReadInfoHeader(std::span<const std::uint8_t> header)
{
    const TBytes bytes(header);
    TInfoHeader info;
    info.Size = bytes.U32(0);
    if (info.Size == 12) {
        info.Width = bytes.U16(4);
        info.Height = bytes.U16(6);
        info.Bits = bytes.U16(10);
        info.PaletteEntrySize = 3;
        return info;
    }
    info.Width = bytes.I32(4);
    info.Height = bytes.I32(8);
    info.Bits = bytes.U16(14);
    info.Compression = bytes.U32(16);
    info.ImageSize = bytes.U32(20);
    info.ColorsUsed = bytes.U32(32);
    return info;
}

// Format and palette are set before SetSize. A picture with no width or no height returns
// DataStart without reading any pixels.
std::size_t ReadBmp(std::span<const std::uint8_t> bytes, TBitmap& target)
{
    const TBytes file(bytes);
    const THeader h = ReadHeader(file);
    target.SetPixelFormat(TargetFormat(h));
    target.SetPalette(h.Palette);
    if (h.Width == 0 || h.Height == 0) {
        target.SetSize(static_cast<int>(h.Width), static_cast<int>(h.Height));
        return h.DataStart;
    }
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) return ReadRunLength(file, h, target);
    return ReadUncompressed(file, h, target);
}

}  // namespace bmp

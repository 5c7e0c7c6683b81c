/*
 * Parses an ICO file held in memory into one colour bitmap and its AND mask. ReadIco runs three
 * steps in order: ReadDirectory checks the six-byte header and that every entry's byte range lies
 * inside the file, ChooseEntry picks an index using only directory fields, and ReadImage checks
 * the chosen entry's own bitmap header and computes every byte it will read before any TBitmap is
 * made. Every failure goes through Fail, so each one raises EInvalidGraphic with the same prefix.
 * U16 and U32 read little-endian fields and leave bounds checks to their callers.
 */
#include "platform/graphics/IcoCodec.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/BitmapFormats.h"
#include "platform/graphics/BmpCodec.h"

using namespace bitmap_detail;

namespace {

// The header is three 16-bit fields (reserved, type, count), and 16-byte entries follow it.
constexpr std::size_t DirectorySize = 6;
constexpr std::size_t EntrySize = 16;
// These are the only bitmap header lengths ReadImage accepts; any other length is refused.
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t V4HeaderSize = 108;
constexpr std::size_t V5HeaderSize = 124;

// Being noreturn lets callers use an if with no else or return after a failure.
[[noreturn]] void Fail(const std::string& reason)
{
    throw EInvalidGraphic("Icon image is not valid: " + reason);
}

std::string EntryName(int index) { return "entry " + std::to_string(index); }

// Little-endian fields; the caller has checked that they lie inside.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    // For example, bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(U16(b, at)) | (std::uint32_t(U16(b, at + 2)) << 16);
}

// One directory record. Width and Height have already had a stored 0 mapped to 256; Size and
// Offset are byte counts within the whole file.
struct TEntry {
    int Width = 0;   // 1..256
    int Height = 0;  // 1..256
    int ColorCount = 0;
    int BitCount = 0;
    std::uint32_t Size = 0;
    std::uint32_t Offset = 0;
};

std::vector<TEntry> ReadDirectory(std::span<const std::uint8_t> file)
{
    if (file.size() < DirectorySize) Fail("the file ends inside the icon directory");
    if (U16(file, 0) != 0 || U16(file, 2) != 1)
        Fail("the file does not start as an icon file (reserved 0, type 1)");
    // The count is 16 bits wide, so at most 65535 entries, and a count of 0 fails.
    const std::size_t count = U16(file, 4);
    if (count == 0) Fail("the directory holds no image");
    // For example, 2 entries end the directory at 6 + 2 * 16 = 38.
    const std::size_t directoryEnd = DirectorySize + count * EntrySize;
    if (directoryEnd > file.size())
        Fail("the directory (" + std::to_string(count) + " entries) runs past the end of the file");

    std::vector<TEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = DirectorySize + i * EntrySize;
        TEntry e;
        // A size byte of 0 stands for 256.
        e.Width = file[at] == 0 ? 256 : file[at];
        e.Height = file[at + 1] == 0 ? 256 : file[at + 1];
        e.ColorCount = file[at + 2];
        e.BitCount = U16(file, at + 6);
        e.Size = U32(file, at + 8);
        e.Offset = U32(file, at + 12);
        const std::string name = EntryName(static_cast<int>(i));
        if (e.Offset < directoryEnd) Fail(name + " starts inside the directory");
        // The range is checked as Size > size - Offset rather than Offset + Size > size, so a
        // 32-bit sum cannot wrap; Offset is checked first so the subtraction cannot go below 0.
        if (e.Offset > file.size() || e.Size > file.size() - e.Offset)
            Fail(name + " (" + std::to_string(e.Size) + " bytes at " + std::to_string(e.Offset)
                 + ") lies past the end of the file of " + std::to_string(file.size()) + " bytes");
        entries.push_back(e);
    }
    return entries;
}

// Bits per pixel as the directory tells them; many writers leave the field 0
// and give only a colour count (0 for 256 colours or more).
int DirectoryBits(const TEntry& e)
{
    // For example, BitCount 0 with ColorCount 16 gives 4 bits.
    if (e.BitCount != 0) return e.BitCount;
    if (e.ColorCount == 0) return 8;
    return e.ColorCount <= 2 ? 1 : e.ColorCount <= 16 ? 4 : 8;
}

// The platform loads an icon picture at its large icon size, in the most
// colours the screen shows (a true-colour screen here), and falls back to the
// first image.
int ChooseEntry(const std::vector<TEntry>& entries)
{
    int chosen = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TEntry& e = entries[i];
        if (e.Width != ico::PreferredSize || e.Height != ico::PreferredSize) continue;
        // The strict > keeps the earliest entry on a tie. For example, with 32 x 32 entries of 4,
        // 32 and 32 bits, index 1 wins.
        if (chosen < 0 || DirectoryBits(e) > DirectoryBits(entries[static_cast<std::size_t>(chosen)]))
            chosen = static_cast<int>(i);
    }
    // When no entry is 32 x 32, index 0 is used, and ReadDirectory guarantees that it exists.
    return chosen < 0 ? 0 : chosen;
}

TPixelFormat FormatOf(int bits)
{
    switch (bits) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 24:
        return pf24bit;
    default:
        return pf32bit;
    }
}

// Copies bottom-up rows of the file's layout into the bitmap, clearing their padding.
void ReadRows(std::span<const std::uint8_t> rows, TBitmap& target)
{
    const int height = target.Height();
    const std::size_t rowBytes = target.RowBytes();
    // File row i is the bottom row first, so it lands on scanline height - 1 - i. The caller has
    // already checked that rows holds height * rowBytes bytes.
    for (int i = 0; i < height; ++i) {
        std::uint8_t* to = target.ScanLine(height - 1 - i);
        std::memcpy(to, rows.data() + static_cast<std::size_t>(i) * rowBytes, rowBytes);
        ClearPadding(to, rowBytes, static_cast<std::uint64_t>(target.Width()), target.BitCount());
    }
}

ico::TIconImage ReadImage(std::span<const std::uint8_t> file, const TEntry& entry, int index)
{
    const std::string name = EntryName(index);
    // This cannot go out of range, because ReadDirectory checked Offset and Size against the file.
    const auto data = file.subspan(entry.Offset, entry.Size);
    static constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() >= sizeof PngSignature && std::memcmp(data.data(), PngSignature, sizeof PngSignature) == 0)
        Fail(name + " is a PNG image; only bitmap icon images are read");
    if (data.size() < InfoHeaderSize) Fail(name + " ends inside its bitmap header");
    const std::uint32_t headerSize = U32(data, 0);
    // Icon writers use the info header or its V4 and V5 forms, whose palette
    // and pixels follow their own length.
    if (headerSize != InfoHeaderSize && headerSize != V4HeaderSize && headerSize != V5HeaderSize)
        Fail(name + " has a bitmap header of " + std::to_string(headerSize) + " bytes");
    // A V4 or V5 length passes the 40-byte check above but needs its full length here.
    if (data.size() < headerSize) Fail(name + " ends inside its bitmap header");
    // The reader sees only the header's bytes, not the palette or pixels after them.
    const bmp::TInfoHeader header = bmp::ReadInfoHeader(data.first(headerSize));
    const int bits = header.Bits;

    // The platform's icon loader takes the size from the bitmap header, whose
    // height counts the colour rows and the mask rows; the directory's size
    // only chooses the entry.
    if (header.Width <= 0 || header.Height <= 0 || header.Height % 2 != 0)
        Fail(name + " is no icon image: its bitmap header says " + std::to_string(header.Width) + " x "
             + std::to_string(header.Height) + " (a width and an even height of colour and mask rows are needed)");
    const int width = static_cast<int>(header.Width);
    // The header's height counts colour rows plus mask rows, so 32 x 64 gives a 32 x 32 image.
    const int height = static_cast<int>(header.Height / 2);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        Fail(name + " has " + std::to_string(bits) + " bits per pixel; 1, 4, 8, 24 and 32 are read");
    if (header.Compression != 0) Fail(name + " is compressed (" + std::to_string(header.Compression) + ")");
    const std::uint32_t colorsUsed = header.ColorsUsed;

    std::uint64_t colors = 0;
    if (bits <= 8) {
        // For example, 4 bits allow at most 16 colours, and a ColorsUsed of 0 means the full 16.
        const std::uint32_t most = 1u << bits;
        if (colorsUsed > most)
            Fail(name + " declares " + std::to_string(colorsUsed) + " colours for " + std::to_string(bits)
                 + " bits per pixel");
        colors = colorsUsed != 0 ? colorsUsed : most;
    }
    // Above 8 bits a colour count still puts a table, unused here, before the pixels.
    const std::uint64_t tableEntries = bits <= 8 ? colors : colorsUsed;
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    const std::uint64_t colorRows = RowBytes(w, bits) * h;
    const std::uint64_t maskRows = RowBytes(w, 1) * h;
    // The sum is in 64 bits and is checked before any allocation. For example, a 40-byte header
    // with 16 colours puts the colour rows at 40 + 64 = 104, and the mask rows directly after
    // them.
    const std::uint64_t needed = headerSize + tableEntries * 4 + colorRows + maskRows;
    if (needed > data.size())
        Fail(name + " needs " + std::to_string(needed) + " bytes for " + std::to_string(width) + " x "
             + std::to_string(height) + " pixels of " + std::to_string(bits) + " bits but holds "
             + std::to_string(data.size()));

    std::vector<TRGBQuad> palette;
    for (std::uint64_t i = 0; i < colors; ++i) {
        const std::size_t at = headerSize + static_cast<std::size_t>(i) * 4;
        // The fourth byte of each file quad is ignored and stored as 0.
        palette.push_back({data[at], data[at + 1], data[at + 2], 0});
    }
    const std::size_t colorStart = headerSize + static_cast<std::size_t>(tableEntries) * 4;

    ico::TIconImage result;
    result.Entry = index;
    result.Image = std::make_unique<TBitmap>();
    result.Image->SetPixelFormat(FormatOf(bits));
    if (!palette.empty()) result.Image->SetPalette(std::move(palette));
    result.Image->SetSize(width, height);
    ReadRows(data.subspan(colorStart, static_cast<std::size_t>(colorRows)), *result.Image);

    result.Mask = std::make_unique<TBitmap>(width, height, pf1bit);
    // Palette index 0 is black and index 1 is white, so a set bit reads as white (transparent).
    result.Mask->SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    // The mask rows start right after the colour rows, in the same bottom-up order.
    ReadRows(data.subspan(colorStart + static_cast<std::size_t>(colorRows), static_cast<std::size_t>(maskRows)),
             *result.Mask);
    return result;
}

}  // namespace

namespace ico {

TIconImage ReadIco(std::span<const std::uint8_t> file)
{
    const std::vector<TEntry> entries = ReadDirectory(file);
    const int chosen = ChooseEntry(entries);
    return ReadImage(file, entries[static_cast<std::size_t>(chosen)], chosen);
}

}  // namespace ico

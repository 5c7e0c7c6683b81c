#pragma once

// The BMP file codec behind TBitmap's Load and Save. Not part of the graphics
// interface: include only from platform/graphics/*.cpp.

#include <cstddef>
#include <cstdint>
#include <span>

class TBitmap;
class TStream;

namespace bmp {

// The fields of a bitmap's info header as the BMP reader reads them: the core
// header of 12 bytes, the info header of 40 and its longer forms (52 and 56
// with colour masks, V4 of 108 and V5 of 124 bytes).
struct TInfoHeader {
    std::uint32_t Size = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // as stored: negative for rows from the top down
    int Bits = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ImageSize = 0;
    std::uint32_t ColorsUsed = 0;
    std::size_t PaletteEntrySize = 4;  // 3 in the core header
};

// Whether the reader knows an info header of `size` bytes.
bool IsInfoHeaderSize(std::uint32_t size);

// Reads the info header at the start of `header`, which holds at least as
// many bytes as its size field gives, a size IsInfoHeaderSize knows.
TInfoHeader ReadInfoHeader(std::span<const std::uint8_t> header);

// Decodes a BMP file into `target`, a new empty bitmap. Returns the number of
// bytes of `file` the bitmap occupies. Raises EInvalidGraphic for anything the
// file does not hold as its headers say, before allocating for it.
std::size_t ReadBmp(std::span<const std::uint8_t> file, TBitmap& target);

// Writes the bitmap as a bottom-up BMP with a BITMAPINFOHEADER.
void WriteBmp(const TBitmap& source, TStream& stream);

}  // namespace bmp

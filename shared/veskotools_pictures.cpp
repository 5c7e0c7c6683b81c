/*
 * Implements the picture routines declared in veskotools.h on TBitmap. Each routine has a fast
 * path for 24-bit sources that reads and writes whole rows through RowOf, with three bytes per
 * pixel in blue-green-red order. Other source formats go pixel by pixel through Pixel and
 * SetPixel. Shift and AdjustContrast both build a 256-entry byte table and hand it to ApplyTable,
 * whose channel mask selects which of each pixel's three bytes are rewritten. ResizeBitmap picks
 * its source pixels from ResizeSamples.
 */
#include "shared/veskotools.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"

namespace {

// pfDevice is stored as pf24bit, so both have blue-green-red rows.
bool Is24Bit(const TBitmap& bitmap)
{
    return bitmap.BitCount() == 24;
}

std::uint8_t* RowOf(TBitmap& bitmap, int y)
{
    return bitmap.Bits().data() + static_cast<std::size_t>(y) * bitmap.RowBytes();
}

const std::uint8_t* RowOf(const TBitmap& bitmap, int y)
{
    return bitmap.Bits().data() + static_cast<std::size_t>(y) * bitmap.RowBytes();
}

// Side of the square tiles the quarter turns copy: 64 x 64 pixels of three
// bytes keep the source tile and the target's cache lines in the first-level
// cache (measured fastest of 8 to 128 on 4000 x 3000).
constexpr int TileSide = 64;

// target(H-1-y, x) := source(x, y) for `right`, target(y, W-1-x) := source(x, y)
// otherwise; written as "which target pixel does source (x, y) go to".
std::unique_ptr<TBitmap> QuarterTurn(const TBitmap& source, bool right)
{
    const int w = source.Width();
    const int h = source.Height();
    // Width and height are swapped for the turned picture.
    auto target = std::make_unique<TBitmap>(h, w, pf24bit);
    if (w == 0 || h == 0) {
        // An empty source still returns a target, of size h x w.
        return target;
    }
    if (!Is24Bit(source)) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (right) {
                    target->SetPixel(h - 1 - y, x, source.Pixel(x, y));
                } else {
                    target->SetPixel(y, w - 1 - x, source.Pixel(x, y));
                }
            }
        }
        return target;
    }
    const std::size_t sourceStride = source.RowBytes();
    const std::size_t targetStride = target->RowBytes();
    const std::uint8_t* sourceBits = source.Bits().data();
    std::uint8_t* targetBits = target->Bits().data();
    for (int y0 = 0; y0 < h; y0 += TileSide) {
        const int y1 = std::min(h, y0 + TileSide);
        for (int x0 = 0; x0 < w; x0 += TileSide) {
            const int x1 = std::min(w, x0 + TileSide);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* in = sourceBits + static_cast<std::size_t>(y) * sourceStride + 3 * std::size_t(x0);
                // Source row y becomes target column tx, walking down (right
                // turn) or up (left turn) the target rows as x grows.
                const int tx = right ? h - 1 - y : y;
                std::uint8_t* out;
                std::ptrdiff_t step;
                if (right) {
                    out = targetBits + static_cast<std::size_t>(x0) * targetStride + 3 * std::size_t(tx);
                    step = static_cast<std::ptrdiff_t>(targetStride);
                } else {
                    // A left turn starts at target row w - 1 - x0 and steps up. For example, with
                    // w = 100 and x0 = 64 it starts at row 35 and reaches row 0 at x = 99.
                    out = targetBits + static_cast<std::size_t>(w - 1 - x0) * targetStride + 3 * std::size_t(tx);
                    step = -static_cast<std::ptrdiff_t>(targetStride);
                }
                for (int x = x0; x < x1; ++x) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    in += 3;
                    out += step;
                }
            }
        }
    }
    return target;
}

std::array<std::uint8_t, 256> ShiftTable(int delta)
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // delta is clamped first, then each result. With delta 40, 10 becomes 50 and 230 becomes
        // 255. With delta -300 (acting as -255), every entry is 0.
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(i + std::clamp(delta, -255, 255), 0, 255));
    }
    return table;
}

void Require24Bit(const TBitmap& target, const TBitmap& source, const char* routine)
{
    if (!Is24Bit(target) || !Is24Bit(source)) {
        throw EInvalidGraphicOperation(std::string(routine) + " needs 24-bit bitmaps");
    }
}

// Writes table[source byte] into the bytes of each pixel that `channels`
// selects (bit 0 blue, bit 1 green, bit 2 red), within both bitmaps.
void ApplyTable(TBitmap& target, const TBitmap& source, int rowCount, int pixelsPerRow,
                const std::array<std::uint8_t, 256>& table, unsigned channels)
{
    // Counts are cut to both bitmaps' sizes, and negative counts become 0 rows or pixels.
    const int rows = std::max(0, std::min({rowCount, target.Height(), source.Height()}));
    const int pixels = std::max(0, std::min({pixelsPerRow, target.Width(), source.Width()}));
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* in = RowOf(source, r);
        std::uint8_t* out = RowOf(target, r);
        // When all three channels are selected, the row's 3 * pixels bytes are contiguous and map
        // one to one.
        if (channels == 7) {
            for (int i = 0; i < 3 * pixels; ++i) {
                out[i] = table[in[i]];
            }
            continue;
        }
        for (int p = 0; p < pixels; ++p) {
            for (unsigned c = 0; c < 3; ++c) {
                // Bit c picks byte c of the pixel, so bit 0 is blue because rows are
                // blue-green-red.
                if (channels & (1u << c)) {
                    out[3 * p + c] = table[in[3 * p + c]];
                }
            }
        }
    }
}

TBitmap& Shift(TBitmap& target, const TBitmap& source, int rowCount, int pixelsPerRow, int delta,
               unsigned channels, const char* routine)
{
    Require24Bit(target, source, routine);
    ApplyTable(target, source, rowCount, pixelsPerRow, ShiftTable(delta), channels);
    return target;
}

} // namespace

// The position is accumulated by repeated addition, as the samples were always
// taken: a multiplied position can round to a different pixel.
std::vector<int> ResizeSamples(int sourceSize, int targetSize, SampleWalk walk)
{
    std::vector<int> samples(static_cast<std::size_t>(targetSize));
    const double step = static_cast<double>(sourceSize) / targetSize;
    // Sampling starts one step in, not at 0. For example, source 10 and target 4 give step 2.5,
    // and the positions 2.5, 5, 7.5, 7.5 round to samples 2, 5, 8, 8.
    double position = step;
    for (int& sample : samples) {
        sample = std::min(RoundHalfEven(position), sourceSize - 1);
        // The last step is skipped because 10 > 7.5 + 2.5 is false. With RunsOn the position would
        // reach 10 and be cut to 9.
        if (walk == SampleWalk::RunsOn || sourceSize > position + step) {
            position += step;
        }
    }
    return samples;
}

std::unique_ptr<TBitmap> RotateBitmapRight(const TBitmap& source)
{
    return QuarterTurn(source, true);
}

std::unique_ptr<TBitmap> RotateBitmapLeft(const TBitmap& source)
{
    return QuarterTurn(source, false);
}

std::unique_ptr<TBitmap> ResizeBitmap(const TBitmap& source, int width, int height)
{
    if (width < 0 || height < 0) {
        throw EInvalidGraphicOperation("ResizeBitmap: negative size " + std::to_string(width) + " x " +
                                       std::to_string(height));
    }
    auto target = std::make_unique<TBitmap>(width, height, pf24bit);
    // Nothing to sample from an empty source: the target keeps its new white.
    if (width == 0 || height == 0 || source.Empty()) {
        return target;
    }
    const std::vector<int> columns = ResizeSamples(source.Width(), width);
    const std::vector<int> rows = ResizeSamples(source.Height(), height);
    if (!Is24Bit(source)) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                target->SetPixel(x, y, source.Pixel(columns[std::size_t(x)], rows[std::size_t(y)]));
            }
        }
        return target;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = RowOf(source, rows[std::size_t(y)]);
        std::uint8_t* out = RowOf(*target, y);
        for (int x = 0; x < width; ++x) {
            // Each target pixel copies the three bytes of its sampled source column.
            std::memcpy(out + 3 * std::size_t(x), in + 3 * std::size_t(columns[std::size_t(x)]), 3);
        }
    }
    return target;
}

TBitmap& AdjustBlue(TBitmap& target, const TBitmap& source, int rowCount, int pixelsPerRow, int delta)
{
    return Shift(target, source, rowCount, pixelsPerRow, delta, 1, "AdjustBlue");
}

TBitmap& AdjustGreen(TBitmap& target, const TBitmap& source, int rowCount, int pixelsPerRow, int delta)
{
    return Shift(target, source, rowCount, pixelsPerRow, delta, 2, "AdjustGreen");
}

TBitmap& AdjustRed(TBitmap& target, const TBitmap& source, int rowCount, int pixelsPerRow, int delta)
{
    return Shift(target, source, rowCount, pixelsPerRow, delta, 4, "AdjustRed");
}

TBitmap& AdjustBrightness(TBitmap& target, const TBitmap& source, int rowCount, int pixelsPerRow, int delta)
{
    return Shift(target, source, rowCount, pixelsPerRow, delta, 7, "AdjustBrightness");
}

void AdjustContrast(TBitmap& target, const TBitmap& source, int amount)
{
    Require24Bit(target, source, "AdjustContrast");
    std::array<std::uint8_t, 256> table{};
    // For example, amount 50 gives a factor of 1.5. Value 200 maps to 72 * 1.5 + 128 = 236, and
    // value 20 maps to -162 + 128 = -34, which is clamped to 0.
    const double factor = 1 + std::clamp(amount, 0, 255) * 0.01;
    for (int i = 0; i < 256; ++i) {
        table[std::size_t(i)] = static_cast<std::uint8_t>(std::clamp(RoundHalfEven((i - 128) * factor) + 128, 0, 255));
    }
    // The counts come from the target; ApplyTable still cuts them to the source's size.
    ApplyTable(target, source, target.Height(), target.Width(), table, 7);
}

void SaveJpegWithFallback(TJPEGImage& image, const std::string& fileName)
{
    // The first attempt uses the image's current settings. Only Exception is caught, so any other
    // exception type leaves at once.
    try {
        image.SaveToFile(fileName);
        return;
    } catch (const Exception&) {
    }
    try {
        image.SetCompressionQuality(80);
        image.Compress();
        image.SaveToFile(fileName);
        return;
    } catch (const Exception&) {
    }
    // The quality set here stays on the image after the call, whether or not the save succeeds.
    image.SetCompressionQuality(50);
    image.Compress();
    image.SaveToFile(fileName);
}

/*
 * Holds one frame of a GIF: its 10-byte image descriptor, a local colour table, a list of
 * extensions, the decoded pixel indices and a cached bitmap with its mask. Loading reads the
 * extensions, the descriptor, an optional local table and the coded pixels, in stream order;
 * saving writes them back in the same order and picks the LZW or RLE coder. Every accessor that
 * can change pixels or size drops the cached bitmap and mask, so that they are built again from
 * the indices. Pixel allocation is limited per frame and over all frames of the picture.
 */
#include "gif/GIFSubImage.h"

#include <algorithm>
#include <cstring>

#include "gif/GIFEncoder.h"
#include "gif/GIFExtensionRegistry.h"
#include "gif/GIFImage.h"
#include "gif/LZWDecoder.h"
#include "platform/core/TStream.h"

// ---- TGIFExtensionList

TGIFExtensionList::TGIFExtensionList(TGIFSubImage* subImage)
    : TGIFList(subImage->Image()), FSubImage(subImage)
{
}

// Reads extensions until an image separator or trailer. A byte that is no introducer stops the
// list with a warning, and the end of the stream ends it silently.
void TGIFExtensionList::LoadFromStream(TStream& stream)
{
    int b = ReadByte(stream);
    if (b < 0)
        return;
    while (b != bsImageSeparator && b != bsTrailer) {
        if (b != bsExtensionIntroducer) {
            Warning(1, "Invalid extension introducer");
            break;
        }
        const TGIFExtensionClass* extensionClass = FindExtensionClass(stream);
        // Browsers, ImageMagick and Pillow skip a block of an unknown label
        // and show the picture; we keep it raw so that saving loses nothing.
        if (!extensionClass) {
            Warning(1, "Unknown extension type");
            extensionClass = &TGIFUnknownExtension::Class;
        }
        // Steps back so that the extension's own LoadFromStream starts at its header.
        Unread(stream);
        std::unique_ptr<TGIFExtension> extension = extensionClass->Create(FSubImage);
        extension->LoadFromStream(stream);
        Add(std::move(extension));
        b = ReadByte(stream);
        if (b < 0)
            return;
    }
    // The separator or trailer byte is put back for the frame loader to read.
    Unread(stream);
}

// ---- TGIFSubImage

TGIFSubImage::TGIFSubImage(TGIFImage* image) : TGIFItem(image), FColorMap(this), FExtensions(this) {}

TGIFSubImage::~TGIFSubImage()
{
    // Extensions tell their frame when they go, so they go while it is whole.
    FExtensions.Clear();
}

// Version 2 when the colour table is marked optimized or when there is any extension, 1 otherwise.
int TGIFSubImage::GetVersion() const
{
    return FColorMap.Optimized() || FExtensions.Count() > 0 ? 2 : 1;
}

void TGIFSubImage::Clear()
{
    FExtensions.Clear();
    FColorMap.Clear();
    FData.reset();
    FDataSize = 0;
    // The position is kept; a size of zero frees the pixels through SetBounds, and AllocatePixels
    // leaves them null.
    SetBounds(Left(), Top(), 0, 0);
    FTransparent = false;
    FGCE = nullptr;
    FreeBitmap();
    FreeMask();
}

void TGIFSubImage::FreeBitmap()
{
    FBitmap.reset();
}

void TGIFSubImage::FreeMask()
{
    FMask.reset();
    // Marks the mask as needing a rebuild, which KeepBitmap clears again.
    FMaskNeeded = true;
}

void TGIFSubImage::KeepBitmap(std::unique_ptr<TBitmap> bitmap, std::unique_ptr<TBitmap> mask)
{
    FBitmap = std::move(bitmap);
    FMask = std::move(mask);
    FMaskNeeded = false;
    // Records the dithering and the masked index that the bitmap was made under.
    FBitmapDithered = FImage && FImage->NeedsDither();
    FBitmapMaskedIndex = MaskedIndex();
}

int TGIFSubImage::MaskedIndex() const
{
    return FTransparent && FGCE ? FGCE->TransparentColorIndex() : -1;
}

// False for indices outside 0 to 255 or when there is no pixel data; otherwise memchr searches the
// index bytes.
bool TGIFSubImage::UsesIndex(int index) const
{
    return FData && index >= 0 && index < 256 &&
           std::memchr(FData.get(), index, static_cast<std::size_t>(FDataSize)) != nullptr;
}

int TGIFSubImage::HighestIndex() const
{
    const std::uint8_t* data = FData.get();
    if (!data || FDataSize <= 0)
        return -1;
    // No early end, so that the loop runs as one vector pass.
    std::uint8_t highest = 0;
    for (std::int64_t i = 0; i < FDataSize; ++i)
        highest = std::max(highest, data[i]);
    return highest;
}

bool TGIFSubImage::Empty() const
{
    return !FData || FDataSize <= 0 || Width() <= 0 || Height() <= 0;
}

// Example: a 1000×1000 frame asks for 1,000,000 bytes; the sum adding every other frame's data
// must stay within MaxPicturePixels, or GIFError is raised before anything is allocated.
void TGIFSubImage::AllocatePixels(bool zeroed)
{
    FData.reset();
    FDataSize = 0;
    const std::int64_t count = std::int64_t(Width()) * Height();
    if (count == 0)
        return;
    if (count > MaxFramePixels)
        GIFError("Out of memory");
    // Many huge frames in a small file must not claim memory without end.
    std::int64_t total = count;
    if (FImage)
        for (const auto& frame : FImage->Images())
            if (frame.get() != this)
                total += frame->DataSize();
    if (total > MaxPicturePixels)
        GIFError("Out of memory");
    FData = zeroed ? std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(count))
                   : std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(count));
    FDataSize = count;
}

// Allocates at the current size when needed; a zero-sized frame raises an error.
void TGIFSubImage::NeedImage()
{
    if (!FData)
        AllocatePixels();
    if (FDataSize == 0)
        GIFError("Image is empty");
}

// Left, top, width and height are written little-endian into bytes 1 to 8, truncated to 16 bits. A
// size change drops the bitmap and mask and allocates new pixels.
void TGIFSubImage::SetBounds(int left, int top, int width, int height)
{
    const bool resized = width != Width() || height != Height();
    WriteLE16(&FDescriptor[1], static_cast<std::uint16_t>(left));
    WriteLE16(&FDescriptor[3], static_cast<std::uint16_t>(top));
    WriteLE16(&FDescriptor[5], static_cast<std::uint16_t>(width));
    WriteLE16(&FDescriptor[7], static_cast<std::uint16_t>(height));
    if (resized) {
        FreeBitmap();
        FreeMask();
        AllocatePixels();
    }
    if (!FImage)
        return;
    TGIFHeader& header = FImage->Header();
    bool grown = false;
    // Example: header width 100 with left 90 and width 20 grows to 110 with warnings; a header
    // width of 0 is set silently.
    if (header.Width() < left + width) {
        if (header.Width() >= 1) {
            Warning(1, "Image width too small for contained frames");
            grown = true;
        }
        header.SetWidth(left + width);
    }
    if (header.Height() < top + height) {
        if (header.Height() >= 1) {
            Warning(1, "Image height too small for contained frames");
            grown = true;
        }
        header.SetHeight(top + height);
    }
    if (grown)
        Warning(1, "Image exceeds Logical Screen size");
}

void TGIFSubImage::SetInterlaced(bool value)
{
    // Bit 0x40 of the packed byte is the interlace flag.
    FDescriptor[9] = static_cast<std::uint8_t>(value ? FDescriptor[9] | 0x40 : FDescriptor[9] & ~0x40);
}

// Uses the frame's own table when it has entries, else the global one when that has entries, else
// the empty own table.
TGIFColorMap& TGIFSubImage::ActiveColorMap()
{
    if (FColorMap.Count() == 0 && FImage && FImage->GlobalColorMap().Count() > 0)
        return FImage->GlobalColorMap();
    return FColorMap;
}

// Coordinates outside the frame raise an error; a frame without data reads as index 0.
std::uint8_t TGIFSubImage::Pixels(int x, int y) const
{
    if (x < 0 || x >= Width() || y < 0 || y >= Height())
        GIFError("Invalid pixel coordinates");
    if (!FData)
        return 0;
    return FData[static_cast<std::size_t>(std::int64_t(y) * Width() + x)];
}

// Write access: allocates the pixels if needed and drops the cached bitmap and mask, which would
// otherwise go stale.
std::uint8_t* TGIFSubImage::Scanline(int y)
{
    if (y < 0 || y >= Height())
        GIFError("Invalid pixel coordinates");
    NeedImage();
    FreeBitmap();
    FreeMask();
    return FData.get() + std::int64_t(y) * Width();
}

// Read access, unlike the writable one, neither allocates nor drops the cache, and raises an error
// when there is no data.
const std::uint8_t* TGIFSubImage::Scanline(int y) const
{
    if (y < 0 || y >= Height())
        GIFError("Invalid pixel coordinates");
    if (!FData)
        GIFError("Image is empty");
    return FData.get() + std::int64_t(y) * Width();
}

std::uint8_t* TGIFSubImage::Data()
{
    FreeBitmap();
    FreeMask();
    return FData.get();
}

// After the extensions, a trailer or a zero byte means the frame carries no image; the byte is
// left for the caller.
void TGIFSubImage::LoadFromStream(TStream& stream)
{
    Clear();
    FExtensions.LoadFromStream(stream);
    const int next = ReadByte(stream);
    if (next < 0)
        return;
    Unread(stream);
    if (next == bsTrailer || next == 0)
        return;
    ReadExact(stream, FDescriptor.data(), FDescriptor.size());
    // A zero width or height is replaced by the logical screen size, with a warning.
    if (Width() == 0 || Height() == 0) {
        if (FImage) {
            WriteLE16(&FDescriptor[5], static_cast<std::uint16_t>(FImage->Header().Width()));
            WriteLE16(&FDescriptor[7], static_cast<std::uint16_t>(FImage->Header().Height()));
        }
        Warning(1, "Image exceeds Logical Screen size");
    }
    if (FDescriptor[9] & 0x80)
        FColorMap.LoadFromStream(stream, 2 << (FDescriptor[9] & 0x07));
    DecodePixels(stream);
}

// The pixels are allocated without zero-filling. The fill index is the transparent one when the
// control says so, else 0.
void TGIFSubImage::DecodePixels(TStream& stream)
{
    // Refused before anything is allocated; the limit also keeps the
    // allocation below what a 32-bit count could hold.
    AllocatePixels(false);
    const std::uint8_t fill = FGCE && FGCE->Transparent() ? FGCE->TransparentColorIndex() : 0;
    const TDecoderWarning warning = [this](const std::string& message) { Warning(1, message); };
    if (FData) {
        DecodeLZW(stream, FData.get(), Width(), Height(), Interlaced(), fill, warning);
    } else {
        std::uint8_t none = 0;
        DecodeLZW(stream, &none, 0, 0, false, fill, warning);
    }
}

void TGIFSubImage::SaveToStream(TStream& stream)
{
    // Extensions are written even for an empty frame, which then writes no descriptor or pixels.
    FExtensions.SaveToStream(stream);
    if (Empty())
        return;
    std::array<std::uint8_t, 10> descriptor = FDescriptor;
    descriptor[0] = bsImageSeparator;
    if (FColorMap.Count() > 0) {
        // With a local table the packed byte is 0x80, plus 0x20 when optimized, plus bits minus
        // one: 8 bits give 0x87 or 0xA7. The interlace bit is dropped, which matches EncodePixels.
        descriptor[9] = static_cast<std::uint8_t>(0x80 | (FColorMap.Optimized() ? 0x20 : 0) |
                                                  ((FColorMap.BitsPerPixel() - 1) & 0x07));
    } else {
        // Without a local table 0x58 keeps the interlace bit and bits 3 and 4 and clears the table
        // flags and size.
        descriptor[9] &= 0x58;
    }
    stream.WriteBuffer(descriptor.data(), descriptor.size());
    FColorMap.SaveToStream(stream);
    EncodePixels(stream);
}

void TGIFSubImage::EncodePixels(TStream& stream)
{
    TGIFEncodeSource source;
    source.Pixels = FData.get();
    source.Width = Width();
    source.Height = Height();
    if (FColorMap.Count() > 0) {
        // Frames with their own table are always coded row by row.
        source.Interlaced = false;
        source.BitsPerPixel = FColorMap.BitsPerPixel();
        source.ColorCount = FColorMap.Count();
    } else {
        source.Interlaced = Interlaced();
        // Example: a global depth of 4 bits codes 16 colours.
        source.BitsPerPixel = FImage ? FImage->MaxBitsPerPixel() : 8;
        source.ColorCount = 1 << source.BitsPerPixel;
    }
    const TGIFEncoderKind kind = FImage && FImage->CodingMethod == gcRLE ? TGIFEncoderKind::RLE : TGIFEncoderKind::LZW;
    EncodeGIFImage(stream, source, kind);
}

// Self-assignment does nothing, and an empty source leaves this frame cleared.
void TGIFSubImage::Assign(const TGIFSubImage& source)
{
    if (&source == this)
        return;
    Clear();
    if (source.Empty())
        return;
    FDescriptor = source.FDescriptor;
    AllocatePixels();
    std::memcpy(FData.get(), source.FData.get(), static_cast<std::size_t>(FDataSize));
    FColorMap.Assign(source.FColorMap);
    // The extensions are copied through a memory stream, so the new ones are made for this frame.
    TMemoryStream extensions;
    source.FExtensions.SaveToStream(extensions);
    extensions.SetPosition(0);
    FExtensions.LoadFromStream(extensions);
    FTransparent = source.FTransparent;
    if (source.FBitmap) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(*source.FBitmap);
        std::unique_ptr<TBitmap> mask;
        if (source.FMask) {
            mask = std::make_unique<TBitmap>();
            mask->Assign(*source.FMask);
        }
        // KeepBitmap sets its flags from this frame's state, so the source's flags are copied over
        // them afterwards.
        KeepBitmap(std::move(bitmap), std::move(mask));
        // Made for what the source's was made for, stale or not.
        FMaskNeeded = source.FMaskNeeded;
        FBitmapDithered = source.FBitmapDithered;
        FBitmapMaskedIndex = source.FBitmapMaskedIndex;
    }
}

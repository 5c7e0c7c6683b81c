/*
 * Loads, saves, draws and copies a GIF picture built from a header, a list of frames and a
 * trailer, which are read and written in that order. Loading, saving and copying report
 * psStarting, psRunning and psEnding progress. On an exception, psEnding is still reported, with 0
 * percent, before the exception passes on. The picture keeps one shared bitmap at a time, either a
 * still of frame 0 or the animation's buffer, and routes that bitmap's change events to Changed
 * until it is dropped. A static registration object ties the class to ".gif" files and the "GIF
 * Image" clipboard format for the program's lifetime.
 */
#include "gif/GIFImage.h"

#include <algorithm>
#include <new>
#include <string>

#include "gif/GIFFrameBitmap.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPicture.h"

#include "platform/core/TStream.h"
#include "platform/graphics/Clipboard.h"

TGIFImageDefaults GIFImageDefaults;
// When true, LoadFromStream renders each frame's bitmap as soon as the frame is read.
bool RenderAtLoad = false;
// When true, WriteData optimizes the frames in place before streaming them, so writing changes the
// picture itself.
bool OptimizeAtWrite = false;

void CheckScreenSize(int width, int height)
{
    // The product is taken in 64 bits, so a screen such as 65535 x 65535 (about 4.3 billion
    // pixels) cannot overflow int before the comparison.
    if (std::int64_t(width) * height > MaxScreenPixels)
        GIFError("Image too large to draw: " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than " + std::to_string(MaxScreenPixels));
}

// ---- TGIFImageList

void TGIFImageList::LoadFromStream(TStream& stream)
{
    // Clamped to at least 1 so the progress percentage never divides by zero for an empty or
    // unsized stream.
    const std::int64_t size = std::max<std::int64_t>(1, stream.Size());
    for (;;) {
        int b;
        do
            b = ReadByte(stream);
        while (b == 0);
        // Reaching the end of the stream ends the list quietly; the trailer read that follows then
        // finds nothing.
        if (b < 0)
            return;
        // The trailer byte is pushed back for TGIFTrailer::LoadFromStream to read.
        if (b == bsTrailer) {
            Unread(stream);
            return;
        }
        if (b != bsExtensionIntroducer && b != bsImageSeparator) {
            Warning(1, "Unknown GIF block type");
            // The trailer check then reads the byte before this block.
            stream.Seek(-2, soCurrent);
            return;
        }
        // The introducer is pushed back because the frame reads its own block from the first byte.
        Unread(stream);
        auto frame = std::make_unique<TGIFSubImage>(FImage);
        frame->LoadFromStream(stream);
        // The reference is taken before the frame is moved into the list, which owns it
        // afterwards.
        TGIFSubImage& loaded = *frame;
        Add(std::move(frame));
        if (RenderAtLoad)
            loaded.Bitmap();
        // The percentage is capped at 100; for example, position 512 of a 2048-byte stream reports
        // 25.
        if (FImage)
            FImage->Progress(this, psRunning, static_cast<int>(std::min<std::int64_t>(100, stream.Position() * 100 / size)),
                             RenderAtLoad, TRect{}, "Loading...");
    }
}

void TGIFImageList::SaveToStream(TStream& stream)
{
    const int count = Count();
    // With 3 frames this reports 33, 66 and 100; with none the loop never divides.
    for (int i = 0; i < count; ++i) {
        Items(i)->SaveToStream(stream);
        if (FImage)
            FImage->Progress(this, psRunning, (i + 1) * 100 / count, false, TRect{}, "Saving...");
    }
}

// ---- TGIFTrailer

void TGIFTrailer::LoadFromStream(TStream& stream)
{
    const int b = ReadByte(stream);
    // End of stream is accepted silently, and any other byte only warns, so a missing trailer does
    // not fail the load.
    if (b >= 0 && b != bsTrailer)
        Warning(1, "Invalid Image trailer");
}

void TGIFTrailer::SaveToStream(TStream& stream)
{
    WriteByte(stream, bsTrailer);
}

// ---- TGIFImage

TGIFImage::TGIFImage() : FHeader(this), FImages(this)
{
    // Leaves the header at 0 x 0 with an empty map, so a new picture is Empty.
    ClearPicture();
}

TGIFImage::~TGIFImage()
{
    StopAllPainters();
    DetachPainters();
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const
{
    auto copy = std::make_unique<TGIFImage>();
    copy->AssignFrom(*this);
    return copy;
}

void TGIFImage::ClearPicture()
{
    // Painters are stopped before the frames they may be drawing are cleared.
    StopAllPainters();
    FImages.Clear();
    FHeader.ColorMap().Clear();
    FHeader.SetWidth(0);
    FHeader.SetHeight(0);
    FHeader.Prepare();
    FPalette.reset();
    // Marked unmade so the palette is built again when next asked for.
    FPaletteMade = false;
}

void TGIFImage::SetWidth(int width)
{
    // Every frame is checked before anything changes; a frame at Left 10 with Width 50 rejects any
    // width below 60.
    for (const auto& frame : FImages)
        if (frame->Left() + frame->Width() > width)
            GIFError("Image width too small for contained frames");
    // An unchanged width keeps the picture bitmap and raises no change.
    if (width != Width()) {
        FHeader.SetWidth(width);
        ReleasePictureBitmap();
        Changed();
    }
}

void TGIFImage::SetHeight(int height)
{
    for (const auto& frame : FImages)
        if (frame->Top() + frame->Height() > height)
            GIFError("Image height too small for contained frames");
    if (height != Height()) {
        FHeader.SetHeight(height);
        ReleasePictureBitmap();
        Changed();
    }
}

void TGIFImage::LoadFromStream(TStream& stream)
{
    Progress(this, psStarting, 0, false, TRect{}, "Loading...");
    
    try {
        ClearPicture();
        // Remembered so that on any failure the stream is rewound to where the GIF began.
        const std::int64_t start = stream.Position();
        try {
            FHeader.LoadFromStream(stream);
            FImages.LoadFromStream(stream);
            TGIFTrailer trailer(this);
            trailer.LoadFromStream(stream);
        } catch (const std::bad_alloc&) {
            stream.SetPosition(start);
            GIFError("Out of memory");
        } catch (...) {
            stream.SetPosition(start);
            throw;
        }
    } catch (...) {
        Progress(this, psEnding, 0, true, TRect{}, "Loading...");
        throw;
    }
    Progress(this, psEnding, 100, true, TRect{}, "Loading...");
    Changed();
}

void TGIFImage::SaveToStream(TStream& stream)
{
    Progress(this, psStarting, 0, false, TRect{}, "Saving...");
    try {
        FHeader.SaveToStream(stream);
        FImages.SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        Progress(this, psEnding, 0, true, TRect{}, "Saving...");
        throw;
    }
    Progress(this, psEnding, 100, true, TRect{}, "Saving...");
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect)
{
    // A frame drawn through a canvas that draws this picture again does nothing.
    if (FDrawing || Empty())
        return;
    // A single frame is always drawn still, even with pfAnimate set.
    if (FImages.Count() > 1 && (PaintFlags & pfAnimate)) {
        DrawAnimated(canvas, rect);
        return;
    }
    // Reset on both paths, so an exception does not block every later draw.
    FDrawing = true;
    try {
        DrawFrame(*FImages.Items(0), canvas, rect, PaintFlags & pfTransparent, PaintFlags & pfTile);
    } catch (...) {
        FDrawing = false;
        throw;
    }
    FDrawing = false;
}

void TGIFImage::WriteData(TStream& stream)
{
    if (OptimizeAtWrite)
        OptimizeFrames(ooCrop | ooMerge | ooCleanup | ooColorMap | ooReduceColors, 0);
    TGraphic::WriteData(stream);
}

std::shared_ptr<TBitmap> TGIFImage::GetPictureBitmap()
{
    if (Empty())
        return nullptr;
    if (FBitmap && !FBitmapIsBuffer)
        return FBitmap;
    // A copy of frame 0's kept bitmap, or made afresh without keeping one there.
    std::shared_ptr<TBitmap> still = PictureBitmap(*this);
    // The animation's buffer shows whichever frame is on; it stays.
    if (FBitmap)
        return still;
    KeepBitmap(std::move(still), false);
    return FBitmap;
}

void TGIFImage::KeepBitmap(std::shared_ptr<TBitmap> bitmap, bool isBuffer)
{
    // Unhooks and releases any earlier bitmap before the new one takes its place.
    DropBitmap();
    FBitmap = std::move(bitmap);
    FBitmapIsBuffer = isBuffer;
    FBitmap->OnChange = [this](TObject*) { Changed(); };
    // The painter draws on the buffer's canvas, which is what changes it.
    if (isBuffer)
        FBitmap->Canvas().OnChange = [this](TObject*) { Changed(); };
}

void TGIFImage::DropBitmap()
{
    if (!FBitmap)
        return;
    // Whoever still holds the bitmap no longer reaches the picture through it.
    FBitmap->OnChange = nullptr;
    // Only a buffer has its canvas hooked, so only a buffer's canvas is unhooked.
    if (FBitmapIsBuffer)
        FBitmap->Canvas().OnChange = nullptr;
    FBitmap.reset();
    FBitmapIsBuffer = false;
}

bool TGIFImage::AssignTo(TGraphic& dest) const
{
    auto* bitmap = dynamic_cast<TBitmap*>(&dest);
    // Any destination other than a bitmap returns false.
    if (!bitmap)
        return false;
    // The const_cast is needed because fetching the bitmap may create and keep the still.
    std::shared_ptr<TBitmap> picture = const_cast<TGIFImage&>(*this).GetPictureBitmap();
    if (picture)
        bitmap->Assign(*picture);
    else
        bitmap->SetSize(0, 0);
    return true;
}

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame)
{
    const int index = FImages.Add(std::move(frame));
    // Released because a still made before this frame was added may no longer match the picture.
    ReleasePictureBitmap();
    Changed();
    return index;
}

int TGIFImage::AddFrame(const TObject& source)
{
    auto frame = std::make_unique<TGIFSubImage>(this);
    // Graphics are converted, and another picture's frame is copied; any other object raises an
    // error.
    if (const auto* graphic = dynamic_cast<const TGraphic*>(&source))
        FrameFromGraphic(*frame, *graphic);
    else if (const auto* other = dynamic_cast<const TGIFSubImage*>(&source))
        frame->Assign(*other);
    else
        GIFError("Object type not supported for operation");
    return AddFrame(std::move(frame));
}

bool TGIFImage::QueryTransparent() const
{
    return std::any_of(FImages.begin(), FImages.end(), [](const auto& frame) {
        const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        // A frame without a graphic control extension counts as opaque.
        return gce && gce->Transparent();
    });
}

int TGIFImage::MaxVersion() const
{
    // A picture without frames reports 0, whatever the header says.
    if (FImages.Count() == 0)
        return 0;
    int version = FHeader.GetVersion();
    for (const auto& frame : FImages) {
        // Stops once version 2 is reached. For example, a header of 1 with frames 1, 2, 1 stops
        // before the third frame and returns 2.
        if (version >= 2)
            break;
        version = std::max(version, frame->GetVersion());
    }
    return version;
}

int TGIFImage::MaxColorResolution() const
{
    int resolution = FHeader.ColorResolution();
    for (const auto& frame : FImages)
        resolution = std::max(resolution, frame->ColorResolution());
    return resolution;
}

int TGIFImage::MaxBitsPerPixel() const
{
    int bits = FHeader.BitsPerPixel();
    for (const auto& frame : FImages)
        bits = std::max(bits, frame->BitsPerPixel());
    return bits;
}

void TGIFImage::Warning(TObject* sender, int severity, const std::string& message)
{
    // Warnings are dropped when no handler is set.
    if (OnGIFWarning)
        OnGIFWarning(sender, severity, message);
}

bool TGIFImage::AssignFrom(const TGraphic& source)
{
    const auto* gif = dynamic_cast<const TGIFImage*>(&source);
    if (!gif)
        return AssignFromGraphic(source);
    // Assigning a picture to itself is skipped, since CopyFrom first clears the destination and
    // would empty the source too.
    if (gif != this)
        CopyFrom(*gif);
    return true;
}

void TGIFImage::CopyFrom(const TGIFImage& source)
{
    ClearPicture();
    // The copy reports to whoever listens to the source; afterwards nobody
    // listens to it.
    OnProgress = source.OnProgress;
    OnGIFWarning = source.OnGIFWarning;
    // Its destructor runs on both normal and exceptional exit, so the borrowed handlers are
    // removed either way.
    struct TUnhook {
        TGIFImage& Picture;
        ~TUnhook()
        {
            Picture.OnProgress = nullptr;
            Picture.OnGIFWarning = nullptr;
        }
    } unhook{*this};
    Progress(this, psStarting, 0, false, TRect{}, "Copying...");
    try {
        FHeader.Assign(source.FHeader);
        PaintFlags = source.PaintFlags;
        ReductionMethod = source.ReductionMethod;
        PainterPriority = source.PainterPriority;
        BackdropColor = source.BackdropColor;
        DitherKind = source.DitherKind;
        const int count = source.FImages.Count();
        int done = 0;
        for (const auto& frame : source.FImages) {
            auto copy = std::make_unique<TGIFSubImage>(this);
            copy->Assign(*frame);
            // Each AddFrame releases the picture bitmap and raises Changed.
            AddFrame(std::move(copy));
            // With 4 frames this reports 25, 50, 75 and 100; with none the loop never divides.
            Progress(this, psRunning, ++done * 100 / count, false, TRect{}, "Copying...");
        }
    } catch (...) {
        Progress(this, psEnding, 0, false, TRect{}, "Copying...");
        throw;
    }
    Progress(this, psEnding, 100, false, TRect{}, "Copying...");
}

bool TGIFImage::AssignFromGraphic(const TGraphic& source)
{
    // An empty picture of any kind makes an empty frame, which is not added:
    // the picture is cleared.
    ClearPicture();
    auto frame = std::make_unique<TGIFSubImage>(this);
    FrameFromGraphic(*frame, source);
    if (!frame->Empty())
        AddFrame(std::move(frame));
    else
        Changed();
    return true;
}

// The registered clipboard format id; it is 0 until the registration object's constructor runs.
UINT CF_GIF = 0;

namespace {

// Every program that links the picture class loads ".gif" through TPicture
// and takes "GIF Image" from the clipboard; both end with the program.
struct TGIFRegistration {
    TGIFRegistration()
    {
        auto factory = [] { return std::make_unique<TGIFImage>(); };
        TPicture::RegisterFileFormat("gif", "GIF Image", factory);
        CF_GIF = RegisterClipboardFormat("GIF Image");
        TPicture::RegisterClipboardFormat(CF_GIF, factory);
        // A screen counts as palette-based when bits times planes is at most 8 (8 bits with 1
        // plane gives true, 32 bits gives false). If GetDC fails, the flag keeps its prior value.
        if (HDC screen = GetDC(0)) {
            ScreenHasPalette = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) <= 8;
            ReleaseDC(0, screen);
        }
        DitherOnPaletteScreen = ScreenHasPalette;
    }
    ~TGIFRegistration()
    {
        // Unregisters in the reverse order of registration.
        TPicture::UnregisterClipboardFormat(CF_GIF);
        TPicture::UnregisterFileFormat("gif");
    }
    TGIFRegistration(const TGIFRegistration&) = delete;
    TGIFRegistration& operator=(const TGIFRegistration&) = delete;
};

// A namespace-scope object whose constructor runs during static initialization and whose
// destructor runs at program exit.
const TGIFRegistration GIFRegistration;

}  // namespace

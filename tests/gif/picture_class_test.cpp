// The picture class around its frames: palettes and their guard, dithering
// through the web palette, tiled and placed drawing, the clipboard, frames
// made from metafiles, the kept bitmap, copying, adding frames, and the
// codec-wide settings.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "GifTestSupport.h"
#include "gif/GIFFrameBitmap.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TStream.h"
#include "platform/graphics/Clipboard.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TPicture.h"
#include "tests/platform/graphics/metafile_test_support.h"

namespace {

// A one-frame picture of the bitmap, through the default reduction (the cube).
std::unique_ptr<TGIFImage> GifOf(TBitmap& bitmap)
{
    // Assign turns the bitmap into the picture's single frame. Returning a unique_ptr lets callers
    // write *GifOf(...) inside one expression: the temporary lives until that full expression
    // ends, which is long enough for SaveGif or LoadGif to use it.
    auto gif = std::make_unique<TGIFImage>();
    gif->Assign(bitmap);
    return gif;
}

// Every row is the same and the colours repeat along x: width 4 with {clRed, clBlue} gives red,
// blue, red, blue, so column 1 is blue and column 2 red. The list must not be empty, because the
// column is taken modulo its size.
std::unique_ptr<TBitmap> Stripes(int width, int height, std::initializer_list<TColor> colours)
{
    auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
    const std::vector<TColor> c(colours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->SetPixel(x, y, c[std::size_t(x) % c.size()]);
    return bitmap;
}

// Dithering on, as on a screen with a palette, for one test.
struct TPaletteScreen {
    // The default member initialiser runs before the constructor body, so Saved holds the earlier
    // setting before it is forced on. The destructor puts it back even when a failed ASSERT leaves
    // the test early.
    bool Saved = DitherOnPaletteScreen;
    TPaletteScreen() { DitherOnPaletteScreen = true; }
    ~TPaletteScreen() { DitherOnPaletteScreen = Saved; }
};

TEST(GifPicturePalette, GlobalMapThenFrameZeroThenTheGuard)
{
    // From the global map, kept by the picture.
    TLoadResult loaded = LoadGif(SaveGif(*GifOf(*Stripes(4, 2, {clRed, clBlue}))));
    TGIFImage& image = *loaded.Image;
    // The colours may sit in the global map or in frame 0's local map, so the sum only checks that
    // one of them has entries.
    ASSERT_GT(image.GlobalColorMap().Count() + image.Images().Items(0)->ColorMap().Count(), 0);

    // Neither the picture nor frame 0 has colours: each would ask the other.
    TGIFImage bare;
    // The frame gets pixels through NeedImage but no colour map, and the picture has no global map
    // either, so there is no colour table anywhere.
    auto frame = std::make_unique<TGIFSubImage>(&bare);
    frame->SetBounds(0, 0, 2, 2);
    frame->NeedImage();
    bare.AddFrame(std::move(frame));
    // Asking twice checks that the second call also throws the same error, rather than failing on
    // the first call only.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            bare.Palette();
            FAIL() << "a palette out of nothing";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "No global or local color table defined");
        }
    }

    // A local map gives frame 0's palette; a given palette replaces it.
    TGIFImage local;
    local.Assign(*Stripes(4, 2, {clRed, clBlue}));
    // A picture made from a bitmap keeps its colours in frame 0's local map, so the palette below
    // can only come from that map.
    ASSERT_EQ(local.GlobalColorMap().Count(), 0);
    std::vector<PALETTEENTRY> entries = PaletteEntries(local.Palette());
    ASSERT_EQ(int(entries.size()), local.Images().Items(0)->ColorMap().Count());
    EXPECT_EQ(RGB(entries[0].peRed, entries[0].peGreen, entries[0].peBlue), local.Images().Items(0)->ColorMap().Colors(0));
    HPALETTE given = CreateGreyScalePalette();
    // Setting the same handle a second time must leave the picture using it unchanged.
    local.SetPalette(given);
    EXPECT_EQ(local.Palette(), given);
    local.SetPalette(given);
    EXPECT_EQ(local.Palette(), given) << "the same handle changes nothing";
    // Clearing the picture also drops the palette that was given to it.
    local.ClearPicture();
    EXPECT_EQ(local.Palette(), nullptr);

    // Dithering: the web palette, red outermost.
    TPaletteScreen screen;
    TGIFImage dithered;
    dithered.Assign(*Stripes(2, 2, {clRed}));
    // The web palette steps each channel by 51 in six levels, so the index is red*36 + green*6 +
    // blue. For example, index 1 is blue level 1 (51) and index 36 is red level 1 (51).
    entries = PaletteEntries(dithered.Palette());
    ASSERT_EQ(entries.size(), 216u);
    EXPECT_EQ(entries[1].peBlue, 51);
    EXPECT_EQ(entries[36].peRed, 51);
}

TEST(GifDitheredFrames, OnlyWhenTheScreenAsksAndThroughTheWebPalette)
{
    // A true-colour screen: the default flags never dither.
    EXPECT_FALSE(ScreenHasPalette);
    EXPECT_FALSE(DitherOnPaletteScreen);
    // An 8-bit bitmap with a single grey entry, so the frame has exactly one colour to reproduce.
    TBitmap grey(16, 8, pf8bit);
    grey.SetPalette({{0x60, 0x60, 0x60, 0}});
    grey.Fill(RGB(0x60, 0x60, 0x60));
    auto gif = GifOf(grey);
    EXPECT_FALSE(gif->NeedsDither());
    // With no palette screen the frame is rendered undithered and keeps the exact grey.
    EXPECT_EQ(RenderFrame(*gif->Images().Items(0)).Bitmap->Pixel(3, 3), RGB(0x60, 0x60, 0x60));

    TPaletteScreen screen;
    EXPECT_TRUE(gif->NeedsDither());
    TGIFFrameBitmap rendered = RenderFrame(*gif->Images().Items(0));
    ASSERT_TRUE(rendered.Bitmap);
    // No transparency was set, so dithering must not produce a mask.
    EXPECT_FALSE(rendered.Mask);
    // 0x60 lies between 0x33 and 0x66: a mix of both whose mean is the grey.
    long sum = 0;
    std::set<TColor> seen;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const TColor c = rendered.Bitmap->Pixel(x, y);
            seen.insert(c);
            sum += GetRValue(c);
        }
    EXPECT_EQ(seen, (std::set<TColor>{RGB(0x33, 0x33, 0x33), RGB(0x66, 0x66, 0x66)}));
    EXPECT_NEAR(double(sum) / 128, 0x60, 2);
    // Without pfAutoDither the screen does not matter.
    DitherOnPaletteScreen = false;
    EXPECT_FALSE(gif->NeedsDither());
    // Clearing pfAutoDither turns dithering on even though the screen setting is now off.
    gif->PaintFlags &= ~pfAutoDither;
    EXPECT_TRUE(gif->NeedsDither());
}

TEST(GifDitheredFrames, TransparentPixelsAreMaskedAlongTheSerpentineAndTakeTheFillIndex)
{
    TPaletteScreen screen;
    // Row 1 runs right to left: its transparent pixels must still land on their own columns.
    TBitmap source(10, 3, pf24bit);
    source.Fill(clRed);
    source.SetPixel(9, 1, clBlue);
    source.SetPixel(2, 1, clBlue);
    source.SetPixel(0, 0, clBlue);
    source.SetTransparent(true);
    source.SetTransparentColor(clBlue);
    auto gif = GifOf(source);
    TGIFSubImage& frame = *gif->Images().Items(0);
    TGIFFrameBitmap rendered = RenderFrame(frame);
    ASSERT_TRUE(rendered.Mask);
    // The fill colour is looked up through the frame's active map at the index the graphic control
    // extension names.
    const int transparentIndex = frame.GraphicControlExtension()->TransparentColorIndex();
    const TColor transparentColour = frame.ActiveColorMap().Colors(transparentIndex);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool masked = source.Pixel(x, y) == clBlue;
            EXPECT_EQ(rendered.Mask->Pixel(x, y), masked ? clWhite : clBlack) << x << "," << y;
            if (masked)
                EXPECT_EQ(rendered.Bitmap->ScanLine(y)[x], DitherFillIndex(transparentColour)) << x << "," << y;
            else
                EXPECT_EQ(rendered.Bitmap->Pixel(x, y), clRed) << x << "," << y;
        }
    // The fill index comes from the colour and may lie past the 216 entries.
    EXPECT_EQ(DitherFillIndex(clBlack), 1);
    EXPECT_EQ(DitherFillIndex(clWhite), 216);
    EXPECT_EQ(DitherFillIndex(RGB(0, 0, 51)), 2);
}

TEST(GifDitheredFrames, ATransparentIndexWithoutTheTransparentFlagIsAColour)
{
    TPaletteScreen screen;
    auto gif = GifOf(*Stripes(6, 2, {clRed, clBlue}));
    TGIFSubImage& frame = *gif->Images().Items(0);
    auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
    // The index points at the blue of column 1, but the transparent flag is cleared. Blue must
    // therefore still be drawn and no mask made.
    gce->SetTransparentColorIndex(frame.Pixels(1, 0));
    gce->SetTransparent(false);
    frame.Extensions().Add(std::move(gce));
    ASSERT_FALSE(frame.Transparent());
    TGIFFrameBitmap rendered = RenderFrame(frame);
    EXPECT_FALSE(rendered.Mask);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rendered.Bitmap->Pixel(x, y), x % 2 ? clBlue : clRed) << x << "," << y;
}

TEST(GifDrawing, TilesInCellsOfTheScreenAndAScreenWithoutSizeIsOneCell)
{
    // A 10 x 10 red frame. Each case below sets the screen size in the header, which decides the
    // cell size used for tiling.
    auto gif = GifOf(*Stripes(10, 10, {clRed}));
    gif->PaintFlags |= pfTile;
    TBitmap cell(10, 10, pf24bit);
    cell.Fill(clLime);
    struct Case {
        int screen;
        TRect rect;
        std::vector<TPoint> painted, clear;
    } cases[] = {
        // 25 x 25 takes 3 x 3 cells; the last ones reach beyond the rectangle.
        {10, {0, 0, 25, 25}, {{0, 0}, {24, 24}, {29, 29}}, {{30, 30}}},
        {10, {5, 5, 25, 25}, {{5, 5}, {24, 24}}, {{4, 4}, {25, 25}}},
        // A loaded screen of 0 x 0 must not tile forever.
        {0, {0, 0, 25, 25}, {{0, 0}, {9, 9}}, {{10, 10}, {20, 20}}},
    };
    for (const Case& c : cases) {
        // Case one: 25 / 10 rounds up to 3 cells, covering 0..29. Case two: the rectangle 5..25
        // holds two cells, 5..14 and 15..24. Case three: a zero screen draws a single 10 x 10
        // cell.
        SCOPED_TRACE(c.screen);
        gif->Header().SetWidth(c.screen);
        gif->Header().SetHeight(c.screen);
        // The picture's own Draw and DrawTiled with an outside cell must tile by the same rule;
        // only the colour they leave differs.
        for (bool picture : {false, true}) {
            TBitmap target(40, 40, pf24bit);
            target.Fill(clWhite);
            if (picture)
                gif->Draw(target.Canvas(), c.rect);
            else
                gif->DrawTiled(target.Canvas(), cell, c.rect);
            const TColor ink = picture ? clRed : clLime;
            for (TPoint p : c.painted)
                EXPECT_EQ(target.Pixel(p.X, p.Y), ink) << picture << " at " << p.X << "," << p.Y;
            for (TPoint p : c.clear)
                EXPECT_EQ(target.Pixel(p.X, p.Y), clWhite) << picture << " at " << p.X << "," << p.Y;
        }
    }
    // Without pfTile the bitmap is stretched into the rectangle.
    gif->PaintFlags &= ~pfTile;
    TBitmap target(40, 40, pf24bit);
    target.Fill(clWhite);
    // Unstretched, the 10 x 10 cell would end at 9; lime at (29,19) and white at (30,19) show it
    // filled exactly the 30 x 20 rectangle.
    gif->DrawTiled(target.Canvas(), cell, TRect{0, 0, 30, 20});
    EXPECT_EQ(target.Pixel(29, 19), clLime);
    EXPECT_EQ(target.Pixel(30, 19), clWhite);
}

TEST(GifDrawing, FramesArePlacedByMulDivWithHalvesAwayFromZero)
{
    // Screen 4 wide, the frame at 1..3: drawn 10 wide it spans 2.5..7.5, so 3..8.
    TGIFImage gif;
    gif.Assign(*Stripes(2, 1, {clRed}));
    TGIFSubImage& frame = *gif.Images().Items(0);
    // The bounds give the frame a left edge of 1 and a width of 2. The screen is then widened to 4
    // without moving the frame.
    frame.SetBounds(1, 0, 2, 1);
    gif.SetWidth(4);
    // The target is wider than the 10-pixel rectangle so that any spill past 8 would show up.
    TBitmap target(12, 1, pf24bit);
    target.Fill(clWhite);
    gif.Draw(target.Canvas(), TRect{0, 0, 10, 1});
    EXPECT_EQ(target.Pixel(2, 0), clWhite);
    EXPECT_EQ(target.Pixel(3, 0), clRed);
    EXPECT_EQ(target.Pixel(7, 0), clRed);
    EXPECT_EQ(target.Pixel(8, 0), clWhite);
}

TEST(GifDrawing, MaskAndColoursAreStretchedByOneRule)
{
    // Opaque red and blue alternate with transparent columns.
    TBitmap source(7, 2, pf24bit);
    // Yellow becomes transparent, so columns 2 and 4 are the transparent ones.
    const TColor row[] = {clRed, clBlue, clYellow, clRed, clYellow, clBlue, clRed};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            source.SetPixel(x, y, row[x]);
    source.SetTransparent(true);
    source.SetTransparentColor(clYellow);
    auto gif = GifOf(source);
    for (int width : {3, 5, 11, 16}) {
        SCOPED_TRACE(width);
        TBitmap opaque(width, 2, pf24bit);
        TBitmap masked(width, 2, pf24bit);
        masked.Fill(clLime);
        gif->PaintFlags &= ~pfTransparent;
        // Drawn with pfTransparent off, the test takes black as the transparent columns. Drawn
        // with it on over lime, those same columns must show lime. Because of this, mask and
        // colours must pick the same source column at every width, whether shrinking (3, 5) or
        // enlarging (11, 16).
        gif->Draw(opaque.Canvas(), TRect{0, 0, width, 2});
        gif->PaintFlags |= pfTransparent;
        gif->Draw(masked.Canvas(), TRect{0, 0, width, 2});
        for (int x = 0; x < width; ++x) {
            const TColor o = opaque.Pixel(x, 0);
            // Shrinking picks pixels; it never combines red and blue into black.
            EXPECT_TRUE(o == clRed || o == clBlue || o == clBlack) << x;
            EXPECT_EQ(masked.Pixel(x, 0), o == clBlack ? clLime : o) << x;
        }
    }
}

TEST(GifClipboard, GifBytesBesideTheBitmapAndBackAgain)
{
    // CF_GIF must be the format registered under this name, so other programs asking for the same
    // name share it.
    EXPECT_EQ(CF_GIF, RegisterClipboardFormat("gif image"));
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_GIF));
    auto gif = GifOf(*Stripes(6, 4, {clRed, clBlue, clLime}));

    // Putting the picture on the clipboard offers both GIF bytes and a plain bitmap. Column 2 of
    // the red, blue, lime stripes is lime.
    Clipboard().Assign(*gif);
    EXPECT_TRUE(Clipboard().HasFormat(CF_GIF));
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    TBitmap copied;
    ASSERT_TRUE(Clipboard().GetBitmap(copied));
    EXPECT_EQ(copied.Pixel(2, 3), clLime);

    // Loading reads from an open clipboard; it stays open until CloseClipboard below.
    ASSERT_TRUE(OpenClipboard());
    TPicture picture;
    picture.LoadFromClipboardFormat(CF_GIF, nullptr, nullptr);
    // For CF_GIF the generic picture must choose the GIF class, checked by name before the
    // static_cast relies on it.
    ASSERT_STREQ(picture.Graphic()->ClassName(), "TGIFImage");
    auto& back = static_cast<TGIFImage&>(*picture.Graphic());
    EXPECT_EQ(back.GetPictureBitmap()->Pixel(1, 0), clBlue);

    TGIFImage fromBitmap;
    // A picture can also be built from the bitmap format alone, taking its width and pixels.
    fromBitmap.LoadFromClipboardFormat(CF_BITMAP, nullptr, nullptr);
    EXPECT_EQ(fromBitmap.Width(), 6);
    EXPECT_EQ(fromBitmap.GetPictureBitmap()->Pixel(2, 0), clLime);
    try {
        fromBitmap.LoadFromClipboardFormat(CF_TEXT, nullptr, nullptr);
        FAIL() << "text taken as a picture";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Format der Zwischenablage wird nicht unterst\xFCtzt");
    }
    EXPECT_EQ(fromBitmap.Width(), 6) << "a refused format leaves the picture";
    CloseClipboard();

    // An empty picture gives nothing; a closed clipboard takes nothing.
    UINT format = 0;
    void* data = nullptr;
    HPALETTE palette = nullptr;
    TGIFImage empty;
    empty.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, 0u);
    try {
        // The clipboard was closed above, so storing a non-empty picture fails. The data pointer
        // must not be set by the failed call.
        gif->SaveToClipboardFormat(format, data, palette);
        FAIL() << "stored on a closed clipboard";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Failed to store GIF on clipboard");
    }
    EXPECT_EQ(data, nullptr);
    // Clearing the clipboard leaves nothing from this test behind for later tests.
    Clipboard().Clear();
}

TEST(GifFrameSources, AMetafileIsTransparentWhereItPaintsNothing)
{
    // 20 x 10 pixels; a red rectangle over the left half only.
    canvastest::WmfWriter wmf;
    wmf.Brush(0, clRed);
    wmf.Select(0);
    wmf.Pen(5, 0, 0);
    wmf.Select(1);
    wmf.Rectangle(0, 0, 10, 10);
    TMemoryStream stream;
    // The metafile is 20 units wide at 96 per inch, so it maps to 20 pixels. The stream is rewound
    // so that loading reads from its start.
    stream.WriteString(wmf.File(true, TRect{0, 0, 20, 10}, 96));
    stream.SetPosition(0);
    TMetafile metafile;
    metafile.LoadFromStream(stream);
    ASSERT_EQ(metafile.Width(), 20);

    TGIFImage gif;
    gif.Assign(metafile);
    ASSERT_EQ(gif.Images().Count(), 1);
    EXPECT_TRUE(gif.QueryTransparent());
    TGIFSubImage& frame = *gif.Images().Items(0);
    const int transparent = frame.GraphicControlExtension()->TransparentColorIndex();
    // Inside the red rectangle the pixel is opaque red; both points in the right half hold the
    // transparent index.
    EXPECT_NE(frame.Pixels(4, 5), transparent);
    EXPECT_EQ(frame.ActiveColorMap().Colors(frame.Pixels(4, 5)), clRed);
    EXPECT_EQ(frame.Pixels(15, 5), transparent);
    EXPECT_EQ(frame.Pixels(19, 0), transparent);
}

TEST(GifFrameSources, ATransparentBitmapOfAllTwoHundredFiftySixColoursLosesItsTransparency)
{
    // An 8-bit bitmap is taken as it is; the mask needs a free entry.
    for (int colours : {2, 255, 256}) {
        SCOPED_TRACE(colours);
        TBitmap bitmap(16, 16, pf8bit);
        std::vector<TRGBQuad> palette;
        for (int i = 0; i < colours; ++i)
            palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0});
        bitmap.SetPalette(palette);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bitmap.ScanLine(y)[x] = std::uint8_t((y * 16 + x) % colours);
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(QuadToColor(palette[1]));
        TGIFImage gif;
        gif.Assign(bitmap);
        // With 256 entries all used there is none to spare for the mask, so the frame keeps its
        // full map and loses transparency. With 255 or fewer, pixel (1,0) takes the transparent
        // index.
        EXPECT_EQ(gif.QueryTransparent(), colours < 256);
        TGIFSubImage& frame = *gif.Images().Items(0);
        if (colours < 256)
            EXPECT_EQ(frame.Pixels(1, 0), frame.GraphicControlExtension()->TransparentColorIndex());
        else
            EXPECT_EQ(frame.ColorMap().Count(), 256);
    }
}

// A codec-wide value set for one test.
template <typename T>
struct TSetFor {
    // Value is declared before Saved and so is bound first. Saved then copies the old value before
    // the constructor body overwrites it, and the destructor writes it back. T must be copyable.
    T& Value;
    T Saved;
    TSetFor(T& value, T set) : Value(value), Saved(value) { Value = set; }
    ~TSetFor() { Value = Saved; }
};

struct TProgressStep {
    TProgressStage Stage;
    int Percent;
    bool Redraw;
    std::string Text;
    // The defaulted comparison checks all four fields, so whole sequences of steps can be compared
    // with EXPECT_EQ.
    bool operator==(const TProgressStep&) const = default;
};

TProgressEvent RecordProgress(std::vector<TProgressStep>& steps)
{
    // The handler keeps a reference to steps, so the vector must outlive every call the picture
    // makes to it.
    return [&steps](TObject*, TProgressStage stage, int percent, bool redraw, const TRect&, const std::string& text) {
        steps.push_back({stage, percent, redraw, text});
    };
}

std::unique_ptr<TGIFImage> TwoFrames()
{
    // Frame 0 is red and blue stripes made through Assign; frame 1 is plain lime of the same 4 x 2
    // size, added through AddFrame.
    auto gif = GifOf(*Stripes(4, 2, {clRed, clBlue}));
    gif->AddFrame(*Stripes(4, 2, {clLime}));
    return gif;
}

TEST(GifPictureSettings, NewPicturesStartFromTheProgramsDefaults)
{
    TGIFImageDefaults changed;
    changed.PaintFlags = pfAsync | pfTile;
    changed.ReductionMethod = 2;
    changed.QuantizeBits = 5;
    changed.DitherKind = 3;
    changed.CodingMethod = gcRLE;
    changed.PainterPriority = tpLowest;
    changed.FramePace = 50;
    // A new picture takes every field from GIFImageDefaults when it is built; TSetFor restores the
    // program's defaults when the test ends.
    TSetFor<TGIFImageDefaults> defaults(GIFImageDefaults, changed);
    TGIFImage image;
    EXPECT_EQ(image.PaintFlags, pfAsync | pfTile);
    EXPECT_EQ(image.ReductionMethod, 2);
    EXPECT_EQ(image.QuantizeBits, 5);
    EXPECT_EQ(image.DitherKind, 3);
    EXPECT_EQ(image.CodingMethod, gcRLE);
    EXPECT_EQ(image.PainterPriority, tpLowest);
    EXPECT_EQ(image.FramePace, 50);
    EXPECT_EQ(image.BackdropColor, TColor(0x1FFFFFFF));
}

TEST(GifPictureSettings, RenderAtLoadRendersEachFrameAndAsksForRedraws)
{
    const std::string bytes = SaveGif(*TwoFrames());
    for (const bool render : {false, true}) {
        SCOPED_TRACE(render);
        TSetFor<bool> renderAtLoad(RenderAtLoad, render);
        TGIFImage image;
        std::vector<TProgressStep> steps;
        image.OnProgress = RecordProgress(steps);
        TMemoryStream stream(bytes);
        image.LoadFromStream(stream);
        int loading = 0, rendering = 0;
        for (const TProgressStep& step : steps) {
            if (step.Text == "Rendering...")
                ++rendering;
            // The two running "Loading..." steps match the two frames. Their redraw flag follows
            // RenderAtLoad, and "Rendering..." steps appear only when it is on.
            if (step.Text == "Loading..." && step.Stage == psRunning) {
                ++loading;
                EXPECT_EQ(step.Redraw, render);
            }
        }
        EXPECT_EQ(loading, 2);
        EXPECT_EQ(rendering > 0, render);
    }
}

TEST(GifPictureSettings, OptimizeAtWriteOptimisesOnlyTheComponentData)
{
    auto image = TwoFrames();
    auto comment = std::make_unique<TGIFCommentExtension>(image->Images().Items(1));
    comment->Comment().Add("made here");
    image->Images().Items(1)->Extensions().Add(std::move(comment));
    const std::string saved = SaveGif(*image);
    TMemoryStream plain;
    // With the setting off, WriteData writes the same bytes as a plain save.
    image->WriteData(plain);
    EXPECT_EQ(plain.Bytes(), saved) << "off: the picture's own bytes";

    TSetFor<bool> optimise(OptimizeAtWrite, true);
    // SaveGif does not optimise even with the setting on; only WriteData does.
    EXPECT_EQ(SaveGif(*image), saved) << "saving never optimises";
    std::vector<TProgressStep> steps;
    image->OnProgress = RecordProgress(steps);
    TMemoryStream written;
    image->WriteData(written);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), (TProgressStep{psStarting, 0, false, "Optimizing..."}));
    // Optimising drops the comment extension.
    EXPECT_EQ(written.Bytes().find("made here"), std::string::npos);
    // WriteData changed the picture itself and not just its output, so a later save gives the same
    // optimised bytes.
    EXPECT_EQ(written.Bytes(), SaveGif(*image));
}

TEST(GifPictureCopy, AnotherGifIsCopiedUnderTheSourcesEventsAndLeavesNone)
{
    auto source = TwoFrames();
    source->PainterPriority = tpLower;
    source->BackdropColor = clAqua;
    source->PaintFlags = pfTransparent;
    source->ReductionMethod = 3;
    source->DitherKind = 2;
    source->QuantizeBits = 4;
    source->FramePace = 30;
    TGIFImage copy;
    std::vector<TProgressStep> sourceSteps, copySteps;
    std::vector<std::string> sourceWarnings, copyWarnings;
    source->OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool redraw, const TRect&,
                             const std::string& text) {
        sourceSteps.push_back({stage, percent, redraw, text});
        // A warning of the copy while it runs goes where its progress goes.
        if (sender == &copy && stage == psRunning)
            copy.Warning(&copy, 1, "during the copy");
    };
    source->OnGIFWarning = [&](TObject*, int, const std::string& m) { sourceWarnings.push_back(m); };
    copy.OnProgress = RecordProgress(copySteps);
    copy.OnGIFWarning = [&](TObject*, int, const std::string& m) { copyWarnings.push_back(m); };

    copy.Assign(*source);
    // The copy's progress is reported through the source's handler: 50 and 100 percent for the two
    // frames.
    EXPECT_EQ(sourceSteps, (std::vector<TProgressStep>{{psStarting, 0, false, "Copying..."},
                                                       {psRunning, 50, false, "Copying..."},
                                                       {psRunning, 100, false, "Copying..."},
                                                       {psEnding, 100, false, "Copying..."}}));
    // One warning for each of the two running steps, both delivered to the source's handler.
    EXPECT_EQ(sourceWarnings, (std::vector<std::string>{"during the copy", "during the copy"}));
    EXPECT_TRUE(copySteps.empty());
    EXPECT_TRUE(copyWarnings.empty());
    // After the copy the target has no handlers of its own, so it reports to nobody.
    EXPECT_FALSE(copy.OnProgress);
    EXPECT_FALSE(copy.OnGIFWarning);
    EXPECT_EQ(SaveGif(copy), SaveGif(*source));
    // The settings that travel with the picture, and those that do not.
    EXPECT_EQ(copy.PainterPriority, tpLower);
    EXPECT_EQ(copy.BackdropColor, clAqua);
    EXPECT_EQ(copy.PaintFlags, pfTransparent);
    EXPECT_EQ(copy.ReductionMethod, 3);
    EXPECT_EQ(copy.DitherKind, 2);
    // QuantizeBits and FramePace do not travel with the picture; they keep the values the new copy
    // already had.
    EXPECT_EQ(copy.QuantizeBits, 8);
    EXPECT_EQ(copy.FramePace, 100);
}

// A picture that cannot give its pixels.
class TBrokenGraphic : public TGraphic {
public:
    const char* ClassName() const override { return "TBrokenGraphic"; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBrokenGraphic>(); }
    int Width() const override { return 2; }
    int Height() const override { return 2; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool Empty() const override { return false; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    // The graphic is non-empty, so a picture taking it must try to draw it, and that draw throws.
    void Draw(TCanvas&, const TRect&) override { throw EInvalidGraphic("no pixels"); }

protected:
    // Returning false refuses every direct conversion, so only drawing remains, and that fails.
    bool AssignFrom(const TGraphic&) override { return false; }
};

TEST(GifPictureFrames, AddFrameTakesPicturesAndFramesAndRefusesTheRest)
{
    TGIFImage image;
    int changes = 0;
    image.OnChange = [&](TObject*) { ++changes; };
    // A picture becomes a new frame; the screen grows to hold it.
    EXPECT_EQ(image.AddFrame(*Stripes(3, 2, {clRed, clLime})), 0);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.GetPictureBitmap()->Pixel(1, 1), clLime);
    // A frame is taken as it is, or copied when it stays the caller's.
    auto frame = std::make_unique<TGIFSubImage>(&image);
    TGIFSubImage* taken = frame.get();
    frame->Assign(*image.Images().Items(0));
    // A frame handed over by unique_ptr is stored as that very object.
    EXPECT_EQ(image.AddFrame(std::move(frame)), 1);
    EXPECT_EQ(image.Images().Items(1), taken);
    // Passed as a plain object, the frame stays the caller's, so a copy with the same pixels is
    // stored.
    EXPECT_EQ(image.AddFrame(static_cast<const TObject&>(*taken)), 2);
    EXPECT_NE(image.Images().Items(2), taken);
    EXPECT_EQ(image.Images().Items(2)->Pixels(1, 0), taken->Pixels(1, 0));
    // One change notice for each of the three successful adds.
    EXPECT_EQ(changes, 3);
    // Anything else, or a picture that fails to convert, adds nothing.
    struct TNotAPicture : TObject {};
    try {
        image.AddFrame(TNotAPicture{});
        FAIL() << "an object of no picture class became a frame";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Object type not supported for operation");
    }
    // The conversion error passes through unchanged. The frame count and change count show that
    // failed adds leave the picture and its observers untouched.
    EXPECT_THROW(image.AddFrame(TBrokenGraphic{}), EInvalidGraphic);
    EXPECT_EQ(image.Images().Count(), 3);
    EXPECT_EQ(changes, 3);
}

TEST(GifPictureFrames, AnEmptyPictureOfAnyKindClearsThePicture)
{
    std::vector<std::unique_ptr<TGraphic>> sources;
    sources.push_back(std::make_unique<TBitmap>());
    sources.push_back(std::make_unique<TJPEGImage>());
    sources.push_back(std::make_unique<TIcon>());
    sources.push_back(std::make_unique<TMetafile>());
    sources.push_back(std::make_unique<TGIFImage>());
    for (const auto& source : sources) {
        SCOPED_TRACE(source->ClassName());
        ASSERT_TRUE(source->Empty());
        TGIFImage image;
        image.AddFrame(*Stripes(3, 2, {clRed, clLime}));
        image.AddFrame(*Stripes(2, 2, {clBlue}));
        int changes = 0;
        image.OnChange = [&](TObject*) { ++changes; };
        // Each empty source must clear frames, size and global map without throwing, and notify at
        // least once.
        EXPECT_NO_THROW(image.Assign(*source));
        EXPECT_TRUE(image.Empty());
        EXPECT_EQ(image.Images().Count(), 0);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        EXPECT_EQ(image.GlobalColorMap().Count(), 0);
        EXPECT_GE(changes, 1);
    }
}

TEST(GifPictureBitmap, FrameZeroIsKeptUntilThePictureChanges)
{
    auto image = TwoFrames();
    int changes = 0;
    image->OnChange = [&](TObject*) { ++changes; };
    // The kept bitmap is shared: repeated calls, and assigning the picture to a bitmap, return the
    // same object until the picture changes.
    const std::shared_ptr<TBitmap> kept = image->GetPictureBitmap();
    ASSERT_TRUE(kept);
    EXPECT_EQ(image->GetPictureBitmap(), kept);
    TBitmap copy;
    copy.Assign(*image);
    EXPECT_EQ(image->GetPictureBitmap(), kept) << "assigning to a bitmap takes the kept one";
    EXPECT_EQ(copy.Pixel(1, 0), clBlue);
    // Its changes are the picture's.
    kept->Fill(clWhite);
    EXPECT_EQ(changes, 1);

    // Each change of the content lets it go; a released bitmap no longer
    // reaches the picture.
    const std::vector<std::pair<const char*, std::function<void(TGIFImage&)>>> releases = {
        {"release", [](TGIFImage& p) { p.ReleasePictureBitmap(); }},
        {"add a frame", [](TGIFImage& p) { p.AddFrame(*Stripes(4, 2, {clRed})); }},
        {"widen", [](TGIFImage& p) { p.SetWidth(p.Width() + 1); }},
        {"new palette", [](TGIFImage& p) { p.SetPalette(CreateGreyScalePalette()); }},
        {"clear", [](TGIFImage& p) { p.ClearPicture(); p.AddFrame(*Stripes(4, 2, {clRed})); }},
    };
    for (const auto& [name, release] : releases) {
        SCOPED_TRACE(name);
        const std::shared_ptr<TBitmap> before = image->GetPictureBitmap();
        release(*image);
        // The count is reset after the release, which may notify by itself; only the fill on the
        // released bitmap is measured.
        changes = 0;
        before->Fill(clBlack);
        EXPECT_EQ(changes, 0);
        EXPECT_NE(image->GetPictureBitmap(), before);
    }
    // One that outlives its picture is still a bitmap.
    const std::shared_ptr<TBitmap> orphan = image->GetPictureBitmap();
    // Shared ownership keeps the bitmap alive after its picture is destroyed.
    image.reset();
    orphan->Fill(clBlack);
    EXPECT_EQ(orphan->Pixel(0, 0), clBlack);
}

TEST(GifPictureBitmap, ANewPaletteIsMarkedAndNotified)
{
    auto image = TwoFrames();
    int changes = 0;
    image->OnChange = [&](TObject*) { ++changes; };
    HPALETTE grey = CreateGreyScalePalette();
    image->SetPalette(grey);
    // A new palette both sets the modified flag and sends one change notice.
    EXPECT_TRUE(image->PaletteModified());
    EXPECT_EQ(changes, 1);
    image->SetPaletteModified(false);
    // With the flag cleared, setting the same handle again neither sets the flag nor notifies.
    image->SetPalette(grey);
    EXPECT_FALSE(image->PaletteModified()) << "the same handle changes nothing";
    EXPECT_EQ(changes, 1);
}

}  // namespace

// Screens too large to draw: refused by their size before any bitmap of it
// is made, whichever way the picture is drawn or taken as a bitmap.

#include <gtest/gtest.h>

#include <string>

#include "GifTestSupport.h"
#include "animation_fixture.h"
#include "gif/GIFPainter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"

namespace {

TEST(GifScreenLimit, FoundScreensAreRefusedByTheirSizeBeforeTheirBitmaps)
{
    struct Case {
        const char* File;
        const char* Size;
    };
    for (const Case c : {Case{"restored-frames-on-a-huge-screen.gif", "12802 x 12334"},
                         Case{"screen-past-2-gb.gif", "9986 x 65273"},
                         Case{"kept-frames-on-a-huge-screen.gif", "8448 x 50425"}}) {
        SCOPED_TRACE(c.File);
        TLoadResult loaded = LoadGif(FuzzFinding(c.File));
        ASSERT_EQ(loaded.Error, "");
        TGIFImage& image = *loaded.Image;
        image.PainterClock = std::make_shared<FakeClock>();
        const std::int64_t before = ResidentBytes();
        for (const std::uint16_t flags : {image.PaintFlags, std::uint16_t(image.PaintFlags | pfTile),
                                          std::uint16_t(image.PaintFlags & ~pfAsync)}) {
            image.PaintFlags = flags;
            TBitmap target(48, 40, pf24bit);
            const std::string refusal = GIFErrorOf([&] { image.Draw(target.Canvas(), TRect{0, 0, 48, 40}); });
            EXPECT_NE(refusal.find(c.Size), std::string::npos) << refusal;
        }
        // Frame 0 as the picture's bitmap, for thumbnails.
        const std::string still = GIFErrorOf([&] { image.GetPictureBitmap(); });
        EXPECT_NE(still.find(c.Size), std::string::npos) << still;
        EXPECT_EQ(image.PainterCount(), 0);
        EXPECT_LT(ResidentBytes() - before, std::int64_t(64) << 20);
    }
}

TEST(GifScreenLimit, ThePaintersBuffersOfALargeRectangleAreRefused)
{
    // Drawn straight onto the caller's canvas: the painter's rectangle is
    // what its buffers would cover.
    auto image = MakeAnimation(8, 8, {{TRect{0, 0, 8, 8}, 2, 5, false}, {TRect{2, 2, 6, 6}, 3, 5, true}});
    image->PainterClock = std::make_shared<FakeClock>();
    image->PaintFlags = pfAnimate | pfTransparent | pfDirect;
    TBitmap target(48, 40, pf24bit);
    const std::int64_t before = ResidentBytes();
    EXPECT_NE(GIFErrorOf([&] { image->Draw(target.Canvas(), TRect{0, 0, 12000, 9000}); }).find("12000 x 9000"),
              std::string::npos);
    EXPECT_LT(ResidentBytes() - before, std::int64_t(64) << 20);
    EXPECT_EQ(image->CurrentPainter(), nullptr);
    EXPECT_EQ(image->PainterCount(), 0);
    // A rectangle within the limit still draws.
    EXPECT_EQ(GIFErrorOf([&] { image->Draw(target.Canvas(), TRect{0, 0, 48, 40}); }), "");
}

TEST(GifScreenLimit, EveryScreenUpToTheLimitIsDrawn)
{
    struct Case {
        int Width, Height;
        bool Refused;
    };
    for (const Case c : {Case{10000, 10000, false}, Case{10000, 10001, true}, Case{65535, 1525, false},
                         Case{65535, 1526, true}, Case{65535, 65535, true}, Case{0, 65535, false}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        const std::string refusal = GIFErrorOf([&] { CheckScreenSize(c.Width, c.Height); });
        EXPECT_EQ(!refusal.empty(), c.Refused) << refusal;
    }
    EXPECT_EQ(MaxScreenPixels, 100'000'000);
}

}  // namespace

// The painter's buffers: what it shows for every mix of disposals, held to
// checksums of the frames it showed when each buffer covered its whole
// rectangle, and what they cost on a large screen with small frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "animation_fixture.h"
#include "gif/CanvasAreas.h"
#include "gif/GIFPainter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/loop/Messages.h"

namespace {

// FNV-1a over the words fed to it.
struct Checksum {
    std::uint64_t Value = 0xcbf29ce484222325ull;
    void Add(std::uint32_t word)
    {
        for (int i = 0; i < 4; ++i) {
            Value ^= (word >> (8 * i)) & 0xFF;
            Value *= 0x100000001b3ull;
        }
    }
};

struct Variant {
    const char* Name;
    std::uint16_t Flags;
    // Direct: the painter's rectangle on a larger canvas, stretched.
    bool Direct;
};

// Every frame shown, with its wait, in every variant, folded into one sum.
std::uint64_t ShownFrames(const std::vector<FrameSpec>& specs)
{
    const std::uint16_t base = pfAnimate | pfLoop;
    std::vector<Variant> variants;
    for (const bool transparent : {false, true})
        for (const bool tile : {false, true})
            for (const bool clear : {false, true})
                for (const bool direct : {false, true}) {
                    std::uint16_t flags = base;
                    if (transparent)
                        flags |= pfTransparent;
                    if (tile)
                        flags |= pfTile;
                    if (clear)
                        flags |= pfClearOnRestart;
                    if (direct)
                        flags |= pfDirect;
                    variants.push_back({"", flags, direct});
                }
    Checksum sum;
    for (const Variant& v : variants) {
        // Two passes, so that the restart meets the last frame's disposal.
        auto image = MakeAnimation(24, 16, specs, 2);
        image->PainterClock = std::make_shared<FakeClock>();
        image->PaintFlags = v.Flags;
        TBitmap target(40, 30, pf24bit);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                target.SetPixel(x, y, RGB(x * 6, y * 8, 77));
        image->OnFrameDone = [&](TObject* s) {
            auto* painter = static_cast<TGIFPainter*>(s);
            TBitmap& shown = painter->Canvas()->Target();
            sum.Add(static_cast<std::uint32_t>(painter->ActiveFrame()));
            sum.Add(static_cast<std::uint32_t>(painter->LastWait()));
            for (int y = 0; y < shown.Height(); ++y)
                for (int x = 0; x < shown.Width(); ++x)
                    sum.Add(static_cast<std::uint32_t>(shown.Pixel(x, y)));
        };
        const TRect rect = v.Direct ? TRect{5, 3, 34, 24} : TRect{0, 0, 24, 16};
        image->Draw(target.Canvas(), rect);
        while (image->PainterCount() > 0)
            CheckSynchronize(5);
    }
    return sum.Value;
}

TEST(GifPainterBuffers, EveryDisposalMixShowsWhatItShowedWithWholeBuffers)
{
    struct Case {
        const char* Name;
        std::vector<int> Disposals;
        std::uint64_t Sum;
    };
    // Frames in turn: the whole screen, inside it, reaching past its corner.
    const std::vector<TRect> places = {TRect{0, 0, 24, 16},  TRect{4, 2, 14, 10}, TRect{16, 10, 30, 20},
                                       TRect{10, 6, 24, 16}, TRect{2, 6, 12, 16}, TRect{8, 4, 22, 14},
                                       TRect{0, 0, 6, 6}};
    const std::vector<Case> cases = {
        {"keep", {1, 0, 1}, 0x23e3222867c24705ull},
        {"restore background", {2, 2, 2}, 0x7f1c48b3911f8d85ull},
        {"restore previous", {3, 3, 3}, 0xa8e4843094c5dae5ull},
        {"keep and restore previous", {1, 3, 1, 3}, 0x3feebde7e41e46d9ull},
        {"background then previous", {2, 3, 3, 1}, 0x9e35e2bac65f3c8dull},
        {"previous and background in turn", {3, 2, 3, 2}, 0x6618cd76fe312331ull},
        {"every defined disposal twice", {1, 2, 3, 0, 2, 3}, 0x7daef0535e838afdull},
        {"undefined disposals", {4, 5, 2, 6, 3, 7}, 0xc45ef26de4628385ull},
        {"first frame restores previous", {3, 1, 2}, 0xa179701391bbe92dull},
        {"background after previous", {3, 3, 2, 1, 3}, 0x257090eef02034c7ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<FrameSpec> specs;
        for (std::size_t i = 0; i < c.Disposals.size(); ++i)
            specs.push_back({places[i % places.size()], c.Disposals[i], 5, i % 2 == 1 || i == 2});
        EXPECT_EQ(ShownFrames(specs), c.Sum) << std::hex << "0x" << ShownFrames(specs);
    }
}

TEST(GifPainterBuffers, SmallFramesOnALargeScreenCostThePictureBufferAndOneBackBuffer)
{
    // Restoring the background and the previous picture, a few pixels each.
    const std::vector<FrameSpec> specs = {{TRect{5, 7, 6, 8}, 2, 5, false},
                                          {TRect{3000, 300, 3002, 302}, 2, 5, true},
                                          {TRect{300, 2500, 301, 2501}, 3, 5, false},
                                          {TRect{3990, 2990, 3992, 2992}, 3, 5, true}};
    auto image = MakeAnimation(4000, 3000, specs);
    image->PainterClock = std::make_shared<FakeClock>();
    image->PaintFlags = pfAnimate | pfTransparent;
    // What one bitmap of the screen costs in this build (sanitizers add
    // their shadow to it).
    std::int64_t screen = ResidentBytes();
    {
        const TBitmap probe(4000, 3000, pf24bit);
        screen = ResidentBytes() - screen;
    }
    ASSERT_GT(screen, std::int64_t(4000) * 3 * 3000 * 9 / 10);
    const std::int64_t before = ResidentBytes();
    std::int64_t most = before;
    int frames = 0;
    image->OnFrameDone = [&](TObject*) {
        most = std::max(most, ResidentBytes());
        ++frames;
    };
    TBitmap target(48, 40, pf24bit);
    image->Draw(target.Canvas(), TRect{0, 0, 48, 40});
    EXPECT_EQ(frames, 4);
    // Whole-screen snapshot and save buffers would add two more screens.
    EXPECT_LT(most - before, screen * 5 / 2) << double(most - before) / double(screen) << " screens";
}

TEST(GifPainterBuffers, KeptAreasPutBackExactlyTheirPixels)
{
    TBitmap canvas(30, 20, pf24bit);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            canvas.SetPixel(x, y, RGB(x * 8, y * 12, (x * y) % 256));
    // Taken from the canvas's part at 4,3: overlapping areas, one reaching
    // past the bounds.
    const TRect bounds{4, 3, 24, 17};
    const std::vector<TRect> areas = {TRect{1, 1, 6, 5}, TRect{3, 2, 9, 8}, TRect{15, 10, 25, 20}};
    const TCanvasAreas kept(canvas.Canvas(), bounds, areas);
    TBitmap surface(20, 14, pf24bit);
    surface.Fill(clWhite);
    EXPECT_FALSE(kept.Restore(surface.Canvas(), TRect{0, 0, 20, 14}));
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inAreas = std::ranges::any_of(areas, [&](const TRect& r) { return r.Contains({x, y}); });
            EXPECT_EQ(surface.Pixel(x, y), inAreas ? canvas.Pixel(x + 4, y + 3) : clWhite) << x << "," << y;
        }
    EXPECT_TRUE(kept.Restore(surface.Canvas(), TRect{2, 2, 8, 5}));
    EXPECT_TRUE(kept.Restore(surface.Canvas(), TRect{15, 10, 40, 40}));
    EXPECT_FALSE(kept.Restore(surface.Canvas(), TRect{8, 2, 12, 7}));
}

}  // namespace

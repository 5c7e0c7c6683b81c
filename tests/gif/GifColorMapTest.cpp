// Colour maps and the extension objects: storage, lookups, optimising, the
// graphic control's rules and the registries' order.

#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "gif/GIFExtensionRegistry.h"
#include "platform/core/TStream.h"

namespace {

struct TFixture {
    TGIFImage Image;
    std::vector<std::string> Warnings;
    TFixture()
    {
        // The handler holds `this`, so a fixture must stay where it was built; warnings are kept
        // in order, so tests compare the exact sequence.
        Image.OnGIFWarning = [this](TObject*, int, const std::string& m) { Warnings.push_back(m); };
    }
    // Adds a frame at the origin of the given size and writes `pixels` into Data() from the start,
    // row by row; an empty list leaves the data as SetBounds left it.
    TGIFSubImage& AddFrame(int width, int height, std::initializer_list<int> pixels = {})
    {
        Image.AddFrame(std::make_unique<TGIFSubImage>(&Image));
        // The new frame is taken back as the last item, since the image now owns it.
        TGIFSubImage& frame = *Image.Images().Items(Image.Images().Count() - 1);
        frame.SetBounds(0, 0, width, height);
        int i = 0;
        for (int p : pixels)
            frame.Data()[i++] = static_cast<std::uint8_t>(p);
        return frame;
    }
};

TEST(GifColorMap, StorageGrowsInSteps)
{
    TFixture f;
    TGIFColorMap& map = f.Image.GlobalColorMap();
    // `added` carries over between steps, so colours accumulate: one colour takes 16 slots, 16
    // still 16, 17 take 32, 33 take 64, 200 take 224 and 256 take 256.
    const std::pair<int, int> steps[] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {200, 224}, {256, 256}};
    int added = 0;
    for (const auto& [count, capacity] : steps) {
        while (added < count)
            map.Add(RGB(added++, 0, 0));
        EXPECT_EQ(map.Capacity(), capacity) << count;
    }
    // A 257th colour raises instead of being added, and the count stays at 256.
    EXPECT_EQ(GIFErrorOf([&] { map.Add(0); }), "Color table overflow");
    EXPECT_EQ(map.Count(), 256);
    // Nine bytes read as three colours replace the storage, so capacity falls back from 256 to 16.
    TMemoryStream three(std::string(9, '\1'));
    map.LoadFromStream(three, 3);
    EXPECT_EQ(map.Capacity(), 16);
}

TEST(GifColorMap, LookupsAndErrors)
{
    TFixture f;
    TGIFColorMap& map = f.Image.GlobalColorMap();
    // Reading an empty table raises, while an index out of range in a filled table only warns.
    EXPECT_EQ(GIFErrorOf([&] { map.Colors(0); }), "Color table is empty");
    for (TColor c : {RGB(1, 1, 1), RGB(2, 2, 2), RGB(7, 8, 9), RGB(3, 3, 3), RGB(4, 4, 4), RGB(7, 8, 9)})
        map.Add(c | 0xFF000000);  // the high byte is ignored
    // Not flagged optimised, IndexOf answers the later of two equal entries (5); once flagged, it
    // answers the first (2).
    EXPECT_EQ(map.IndexOf(RGB(7, 8, 9)), 5);
    map.SetOptimized(true);
    EXPECT_EQ(map.IndexOf(RGB(7, 8, 9)), 2);
    EXPECT_EQ(map.IndexOf(RGB(0, 0, 0)), -1);
    // Six entries: index 300 warns and answers entry 0, while Delete(6) raises.
    EXPECT_EQ(map.Colors(300), RGB(1, 1, 1));
    EXPECT_EQ(f.Warnings, std::vector<std::string>{"Invalid color index"});
    EXPECT_EQ(GIFErrorOf([&] { map.Delete(6); }), "Invalid color index");
    // Deleting shifts the rest down and clears the optimised flag.
    map.Delete(0);
    EXPECT_EQ(map.Colors(0), RGB(2, 2, 2));
    EXPECT_FALSE(map.Optimized());
    // After the shift RGB(3, 3, 3) sits at 2, so AddUnique adds nothing and answers that index.
    EXPECT_EQ(map.AddUnique(RGB(3, 3, 3)), 2);
    EXPECT_EQ(BitsForColorCount(3), 2);
    EXPECT_EQ(BitsForColorCount(129), 8);
    // The caller owns the exported palette and must delete it.
    HPALETTE palette = map.ExportPalette();
    TFixture g;
    g.Image.GlobalColorMap().ImportPalette(palette);
    EXPECT_EQ(g.Image.GlobalColorMap().Count(), map.Count());
    DeleteObject(palette);
}

TEST(GifColorMap, OptimizeSortsByUseAndKeepsNamedEntries)
{
    TFixture f;
    TGIFColorMap& map = f.Image.GlobalColorMap();
    for (int i = 0; i < 5; ++i)
        map.Add(RGB(i * 10, 0, 0));
    // Without frames nothing changes.
    EXPECT_FALSE(map.Optimize());
    EXPECT_FALSE(map.Optimized());

    // Pixel 3 is used three times, 1 twice and 4 once; entries 0 and 2 no pixel uses.
    TGIFSubImage& frame = f.AddFrame(3, 2, {3, 3, 3, 1, 1, 4});
    auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(2);  // named, but no pixel uses it
    frame.Extensions().Add(std::move(gce));
    f.Image.Header().SetBackgroundColorIndex(0);  // named, unused

    EXPECT_TRUE(map.Optimize());
    EXPECT_TRUE(map.Optimized());
    // By use: 3 (three), 1 (two), 4 (one); then the named unused 0 and 2 in
    // their order; nothing else existed.
    EXPECT_EQ(map.Count(), 5);
    EXPECT_EQ(std::vector<int>(frame.Data(), frame.Data() + 6), (std::vector<int>{0, 0, 0, 1, 1, 2}));
    EXPECT_EQ(map.Colors(0), RGB(30, 0, 0));
    // Indices in the header and the graphic control are remapped with the pixels: background 0
    // becomes 3 and transparent 2 becomes 4, so they still name RGB(0, 0, 0) and RGB(20, 0, 0).
    EXPECT_EQ(map.Colors(f.Image.Header().BackgroundColorIndex()), RGB(0, 0, 0));
    EXPECT_EQ(map.Colors(frame.GraphicControlExtension()->TransparentColorIndex()), RGB(20, 0, 0));

    // An unused entry nobody names is dropped.
    TFixture g;
    for (int i = 0; i < 4; ++i)
        g.Image.GlobalColorMap().Add(RGB(i, 0, 0));
    g.Image.Header().SetBackgroundColorIndex(1);
    // Pixels use 2 and 1 and the background names 1, so entries 0 and 3 go; the background colour
    // still comes out as the old entry 1's.
    TGIFSubImage& only = g.AddFrame(2, 1, {2, 1});
    (void)only;
    g.Image.GlobalColorMap().Optimize();
    EXPECT_EQ(g.Image.GlobalColorMap().Count(), 2);
    EXPECT_EQ(g.Image.QueryBackgroundColour(), RGB(1, 0, 0));
}

TEST(GifColorMap, OptimizeInOrderChangesOnlyTheFlag)
{
    // Use already falls from the front, so the unused entries stay, also
    // where a background or transparent index names one behind another.
    struct Case {
        const char* Name;
        bool Global;
        std::vector<int> Pixels;
        int Background;
        int Transparent;  // -1: none
    };
    const Case cases[] = {
        {"local", false, {0, 0, 1}, 0, -1},
        {"global, background on an unused entry", true, {0, 0, 0}, 2, -1},
        {"local, transparent on an unused entry", false, {0, 0, 1}, 0, 3},
        {"global, both on unused entries", true, {0, 1, 0}, 3, 2},
    };
    const TColor colours[] = {clRed, clLime, clBlue, clBlack};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f;
        TGIFSubImage& frame = f.AddFrame(3, 1);
        std::copy(c.Pixels.begin(), c.Pixels.end(), frame.Data());
        // The cast gives both branches one type, so the same steps fill either a global or a local
        // table.
        TGIFColorMap& map = c.Global ? static_cast<TGIFColorMap&>(f.Image.GlobalColorMap()) : frame.ColorMap();
        for (const TColor colour : colours)
            map.Add(colour);
        f.Image.Header().SetBackgroundColorIndex(static_cast<std::uint8_t>(c.Background));
        if (c.Transparent >= 0) {
            auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
            gce->SetTransparent(true);
            gce->SetTransparentColorIndex(c.Transparent);
            frame.Extensions().Add(std::move(gce));
        }
        // Here Optimize answers true though no entry moves, unlike the frameless table above,
        // where it answers false.
        EXPECT_TRUE(map.Optimize());
        EXPECT_TRUE(map.Optimized());
        EXPECT_EQ(map.Count(), 4);
        // The bound keeps Colors within range even when the count check above has failed.
        for (int i = 0; i < std::min(map.Count(), 4); ++i)
            EXPECT_EQ(map.Colors(i), colours[i]) << i;
        EXPECT_EQ(std::vector<int>(frame.Data(), frame.Data() + 3), c.Pixels);
        EXPECT_EQ(f.Image.Header().BackgroundColorIndex(), c.Background);
        if (c.Transparent >= 0) {
            EXPECT_EQ(frame.GraphicControlExtension()->TransparentColorIndex(), c.Transparent);
        }
    }
}

TEST(GifExtensions, GraphicControlRules)
{
    TFixture f;
    for (int i = 0; i < 16; ++i)
        f.Image.GlobalColorMap().Add(RGB(i, 0, 0));
    TGIFSubImage& frame = f.AddFrame(1, 1);
    auto first = std::make_unique<TGIFGraphicControlExtension>(&frame);
    auto second = std::make_unique<TGIFGraphicControlExtension>(&frame);
    TGIFGraphicControlExtension* a = first.get();
    frame.Extensions().Add(std::move(first));
    frame.Extensions().Add(std::move(second));
    // With two graphic controls, the frame answers the first one added.
    EXPECT_EQ(frame.GraphicControlExtension(), a);

    // With 16 colours in the global table, index 200 is stored as 0 with a warning.
    a->SetTransparentColorIndex(200);
    EXPECT_EQ(a->TransparentColorIndex(), 0);
    EXPECT_EQ(f.Warnings, std::vector<std::string>{"Invalid color index"});
    // A disposal outside the accepted values is stored as 1.
    a->SetDisposal(9);
    EXPECT_EQ(a->Disposal(), 1);
    a->SetTransparent(true);
    EXPECT_TRUE(frame.Transparent());
    EXPECT_TRUE(f.Image.QueryTransparent());

    // After the first control is deleted one extension remains, yet the frame reports no graphic
    // control and no transparency.
    frame.Extensions().Delete(0);
    EXPECT_EQ(frame.GraphicControlExtension(), nullptr);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(frame.Extensions().Count(), 1);

    // With an empty active map any index is stored.
    TFixture g;
    TGIFSubImage& bare = g.AddFrame(1, 1);
    TGIFGraphicControlExtension gce(&bare);
    // The image has no colours, so the index is stored unchecked.
    gce.SetTransparentColorIndex(200);
    EXPECT_EQ(gce.TransparentColorIndex(), 200);
}

// A comment extension that reports its own class record, so lookups can tell it from the built-in
// one.
struct TMyComment : TGIFCommentExtension {
    using TGIFCommentExtension::TGIFCommentExtension;
    static const TGIFExtensionClass Class;
    const TGIFExtensionClass& ExtensionClass() const override { return Class; }
};
// Registered under label 0xFE, with a factory that builds a TMyComment for a given frame.
const TGIFExtensionClass TMyComment::Class{"TMyComment", 0xFE,
                                           [](TGIFSubImage* s) -> std::unique_ptr<TGIFExtension> { return std::make_unique<TMyComment>(s); },
                                           nullptr};

TEST(GifExtensions, RegistriesAnswerTheLastRegistrationFirst)
{
    EXPECT_EQ(FindExtension(0xFE), &TGIFCommentExtension::Class);
    // Registering stacks on top of the built-in class rather than replacing it; unregistering
    // brings the built-in back.
    RegisterExtension(TMyComment::Class);
    EXPECT_EQ(FindExtension(0xFE), &TMyComment::Class);
    UnregisterExtension(TMyComment::Class);
    EXPECT_EQ(FindExtension(0xFE), &TGIFCommentExtension::Class);

    TGIFApplicationIdentifier id;
    // Eleven characters are copied, without the terminating nul.
    std::copy_n("NETSCAPE2.0", 11, id.begin());
    EXPECT_EQ(FindAppExtension(id), &TGIFAppExtNSLoop::Class);
    RegisterAppExtension(id, TGIFUnknownAppExtension::Class);
    EXPECT_EQ(FindAppExtension(id), &TGIFUnknownAppExtension::Class);
    // Application classes are unregistered by class alone, without the identifier.
    UnregisterAppExtension(TGIFUnknownAppExtension::Class);
    EXPECT_EQ(FindAppExtension(id), &TGIFAppExtNSLoop::Class);

    // Finding a class looks ahead and puts the stream back.
    TMemoryStream stream(std::string("\xFF\x0B") + "ANIMEXTS1.0");
    // The stream holds the application label, a block size of 11 and the identifier ANIMEXTS1.0,
    // which also resolves to the loop class.
    EXPECT_EQ(FindExtensionClass(stream), &TGIFAppExtNSLoop::Class);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(GifPicture, SizeSettersAndFrameBounds)
{
    TFixture f;
    f.Image.SetWidth(10);
    f.Image.SetHeight(10);
    TGIFSubImage& frame = f.AddFrame(4, 4);
    // Right edge 6 + 4 = 10 and bottom 2 + 4 = 6 fit the 10 x 10 screen, so no warning.
    frame.SetBounds(6, 2, 4, 4);
    EXPECT_TRUE(f.Warnings.empty());
    f.Image.SetWidth(10);
    // Shrinking below the frames' extent raises and leaves the size unchanged.
    EXPECT_EQ(GIFErrorOf([&] { f.Image.SetWidth(9); }), "Image width too small for contained frames");
    EXPECT_EQ(GIFErrorOf([&] { f.Image.SetHeight(5); }), "Image height too small for contained frames");
    EXPECT_EQ(f.Image.Width(), 10);
    // Moving the frame to right edge 8 + 4 = 12 does not raise; it warns twice and widens the
    // image to 12.
    frame.SetBounds(8, 0, 4, 4);
    EXPECT_EQ(f.Warnings, (std::vector<std::string>{"Image width too small for contained frames",
                                                    "Image exceeds Logical Screen size"}));
    EXPECT_EQ(f.Image.Width(), 12);
    // Coordinates are checked against the frame's own 4 x 4 size, not the screen's.
    EXPECT_EQ(GIFErrorOf([&] { frame.Pixels(4, 0); }), "Invalid pixel coordinates");
    EXPECT_EQ(GIFErrorOf([&] { frame.Scanline(-1); }), "Invalid pixel coordinates");
    TGIFSubImage empty(&f.Image);
    // A frame that never got bounds raises when its image is needed.
    EXPECT_EQ(GIFErrorOf([&] { empty.NeedImage(); }), "Image is empty");
}

} // namespace

namespace {

TEST(GifPicture, CopyHasItsOwnFramesAndExtensions)
{
    TFixture f;
    f.Image.GlobalColorMap().Add(RGB(1, 2, 3));
    f.Image.GlobalColorMap().Add(RGB(4, 5, 6));
    TGIFSubImage& frame = f.AddFrame(2, 1, {1, 0});
    auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(1);
    frame.Extensions().Add(std::move(gce));
    f.Image.AddFrame(std::make_unique<TGIFSubImage>(&f.Image));  // empty: copies nothing

    // Clone answers the base type, hence the cast.
    auto copy = f.Image.Clone();
    auto& gif = dynamic_cast<TGIFImage&>(*copy);
    ASSERT_EQ(gif.Images().Count(), 2);
    TGIFSubImage& copied = *gif.Images().Items(0);
    EXPECT_EQ(std::vector<int>(copied.Data(), copied.Data() + 2), (std::vector<int>{1, 0}));
    ASSERT_NE(copied.GraphicControlExtension(), nullptr);
    // The copied control is a new object that points back at the copied frame.
    EXPECT_NE(copied.GraphicControlExtension(), frame.GraphicControlExtension());
    EXPECT_EQ(copied.GraphicControlExtension()->SubImage(), &copied);
    EXPECT_TRUE(gif.QueryTransparent());
    // No background index was set, so the background answers entry 0's colour.
    EXPECT_EQ(gif.QueryBackgroundColour(), RGB(1, 2, 3));
    EXPECT_TRUE(gif.Images().Items(1)->Empty());
    // Both save to the same bytes, so the copy keeps everything that saving writes.
    EXPECT_EQ(SaveGif(gif), SaveGif(f.Image));
}

} // namespace

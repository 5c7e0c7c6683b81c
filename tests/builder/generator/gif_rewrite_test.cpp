// Animations whose note cannot be drawn into their frames as they are, so
// that they are written again as the screens they show: every colour outside
// the note kept, in few bytes, with their frames' delays and extensions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "builder/generator/GifFrames.h"
#include "builder/generator/GifScreen.h"
#include "gif/GIFImage.h"
#include "tests/builder/generator/gif_note_check.h"
#include "tests/gif/animation_fixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempFolder.h"

using namespace giftest;

namespace {

bool PeersInstalled()
{
    return testsupport::RunShellCommand("command -v gifsicle && command -v convert && command -v identify").Status == 0;
}

std::uintmax_t Bytes(const std::string& path) { return std::filesystem::file_size(path); }

// Saves the animation as `folder`source.gif, draws the note into it and saves
// it again as `folder`noted.gif.
void PublishWithTheNote(TGIFImage& gif, const std::string& folder)
{
    gif.SaveToFile(folder + "source.gif");
    DrawCopyrightNoteIntoFrames(gif, Note);
    gif.SaveToFile(folder + "noted.gif");
}

// Colour levels of the photo: 8 of red, 8 of green, 4 of blue.
int PhotoIndex(int red, int green, int blue)
{
    auto level = [](int value, int levels) { return std::clamp(value, 0, 255) * levels / 256; };
    return level(red, 8) * 32 + level(green, 8) * 4 + level(blue, 4);
}

// 300 x 200, looping for ever: a photo of 256 colours, smooth gradients with
// grain, shown for 0.1 s; then 40 frames of a 24 x 24 sprite in three
// colours of the photo's table, each restored to the background after 0.05 s,
// going round the picture along its edges from the top left corner, where
// the note lies, and back to it. Each restore leaves a hole in the photo.
std::unique_ptr<TGIFImage> PhotoWithSprites()
{
    constexpr int Width = 300;
    constexpr int Height = 200;
    constexpr int Side = 24;
    std::vector<FrameSpec> specs{{TRect{0, 0, Width, Height}, 1, 10, false}};
    const int steps = 10;
    for (int k = 0; k < 4 * steps; ++k) {
        const int edge = k / steps;
        const int along = k % steps;
        const int x = edge == 0 ? along * (Width - Side) / steps
                      : edge == 1 ? Width - Side
                      : edge == 2 ? (steps - along) * (Width - Side) / steps
                                  : 0;
        const int y = edge == 0 ? 0
                      : edge == 1 ? along * (Height - Side) / steps
                      : edge == 2 ? Height - Side
                                  : (steps - along) * (Height - Side) / steps;
        specs.push_back({TRect{x, y, x + Side, y + Side}, 2, 5, false});
    }
    std::unique_ptr<TGIFImage> gif = MakeAnimation(Width, Height, specs, 0);
    TGIFColorMap& map = gif->GlobalColorMap();
    map.Clear();
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b)
                map.Add(RGB(r * 36 + 18, g * 36 + 18, b * 64 + 32));
    std::uint32_t grain = 12345;
    TGIFSubImage& photo = *gif->Images().Items(0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            auto noise = [&] {
                grain = grain * 1103515245 + 12345;
                return static_cast<int>(grain >> 16 & 31) - 16;
            };
            photo.Scanline(y)[x] = static_cast<std::uint8_t>(
                PhotoIndex(x * 255 / Width + noise(), y * 255 / Height + noise(), 128 + (x - y) / 3 + noise()));
        }
    const std::uint8_t sprite[3] = {static_cast<std::uint8_t>(PhotoIndex(255, 0, 0)),
                                    static_cast<std::uint8_t>(PhotoIndex(255, 255, 0)),
                                    static_cast<std::uint8_t>(PhotoIndex(0, 0, 255))};
    for (int n = 1; n < gif->Images().Count(); ++n) {
        TGIFSubImage& frame = *gif->Images().Items(n);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                frame.Scanline(y)[x] = sprite[(x / 8 + y / 8 + n) % 3];
    }
    return gif;
}

// 160 x 80, looping for ever, four frames each with a table of its own whose
// colours it all uses: the whole screen, kept; one in the middle and one over
// the top left corner, each restored to the background; one at the bottom
// right, restored too, whose table has room for one entry more, so that the
// frame could grow transparently over the note, and clear the picture beside
// it when restored. The screens show up to 767 colours at once.
std::unique_ptr<TGIFImage> OwnFullTables()
{
    std::unique_ptr<TGIFImage> gif = MakeAnimation(160, 80,
                                                   {{TRect{0, 0, 160, 80}, 1, 5, false},
                                                    {TRect{40, 20, 120, 60}, 2, 6, false},
                                                    {TRect{0, 0, 80, 40}, 2, 7, false},
                                                    {TRect{90, 30, 160, 80}, 2, 8, false}},
                                                   0);
    for (int n = 0; n < 4; ++n)
        GiveOwnColours(*gif->Images().Items(n), n < 3 ? 256 : 255, n * 64 + 1);
    return gif;
}

TEST(GifRewriteTest, APhotoWithSpritesRestoredToTheBackgroundStaysSmallAndExact)
{
    if (!PeersInstalled())
        GTEST_SKIP() << "gifsicle or ImageMagick is not installed";
    testsupport::TempFolder folder;
    PublishWithTheNote(*PhotoWithSprites(), folder.Path());

    ExpectPictureKeptAroundTheNote(folder.Path() + "source.gif", folder.Path() + "noted.gif", folder.Path());
    const std::string info = testsupport::CommandOutput("gifsicle --info '" + folder.Path() + "noted.gif'");
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 300x200"), std::string::npos) << info;
    const std::uintmax_t source = Bytes(folder.Path() + "source.gif");
    const std::uintmax_t published = Bytes(folder.Path() + "noted.gif");
    RecordProperty("source_bytes", std::to_string(source));
    RecordProperty("published_bytes", std::to_string(published));
    EXPECT_LE(published, 2 * source) << "source " << source << " bytes";
}

TEST(GifRewriteTest, ScreensOfMoreColoursThanATableKeepEveryColourOutsideTheNote)
{
    if (!PeersInstalled())
        GTEST_SKIP() << "gifsicle or ImageMagick is not installed";
    testsupport::TempFolder folder;
    PublishWithTheNote(*OwnFullTables(), folder.Path());

    const std::vector<TFrameKept> kept =
        CompareAroundTheNote(folder.Path() + "source.gif", folder.Path() + "noted.gif", folder.Path());
    ASSERT_EQ(kept.size(), 4u);
    for (std::size_t n = 0; n < kept.size(); ++n)
        EXPECT_EQ(kept[n].Differing, 0) << "frame " << n;
    EXPECT_NE(testsupport::CommandOutput("gifsicle --info '" + folder.Path() + "noted.gif'").find("loop forever"),
              std::string::npos);
    RecordProperty("source_bytes", std::to_string(Bytes(folder.Path() + "source.gif")));
    RecordProperty("published_bytes", std::to_string(Bytes(folder.Path() + "noted.gif")));
}

// The first frame lies away from the note and is restored to the
// background, and so is the next, which fills the left half: restored as one
// rectangle, the first screen would clear that half too. It is written as a
// frame that draws it and one that clears, which share its delay. The loop
// stays on the first frame of the file, where every pass starts; the comment
// stays on the frame that ends the screen.
TEST(GifRewriteTest, AScreenWrittenAsTwoFramesKeepsTheLoopFirstAndItsExtensions)
{
    if (!PeersInstalled())
        GTEST_SKIP() << "gifsicle or ImageMagick is not installed";
    const std::unique_ptr<TGIFImage> gif = MakeAnimation(200, 100,
                                                         {{TRect{100, 40, 200, 100}, 2, 9, true},
                                                          {TRect{0, 0, 100, 100}, 2, 6, false},
                                                          {TRect{150, 0, 160, 10}, 1, 7, false}},
                                                         0);
    TGIFSubImage& first = *gif->Images().Items(0);
    auto comment = std::make_unique<TGIFCommentExtension>(&first);
    comment->Comment().Add("kept");
    first.Extensions().Add(std::move(comment));
    testsupport::TempFolder folder;
    gif->SaveToFile(folder.Path() + "source.gif");
    WriteFramesAsShown(*gif, *NoteAlone(200, 100), clFuchsia);
    gif->SaveToFile(folder.Path() + "noted.gif");

    ExpectPictureKeptAroundTheNote(folder.Path() + "source.gif", folder.Path() + "noted.gif", folder.Path());
    TGIFImage published;
    published.LoadFromFile(folder.Path() + "noted.gif");
    ASSERT_EQ(published.Images().Count(), 4);
    auto holds = [&](int n, auto kind) {
        for (const auto& extension : published.Images().Items(n)->Extensions())
            if (dynamic_cast<decltype(kind)>(extension.get()))
                return true;
        return false;
    };
    EXPECT_TRUE(holds(0, static_cast<TGIFAppExtNSLoop*>(nullptr)));
    EXPECT_FALSE(holds(1, static_cast<TGIFAppExtNSLoop*>(nullptr)));
    EXPECT_FALSE(holds(0, static_cast<TGIFCommentExtension*>(nullptr)));
    EXPECT_TRUE(holds(1, static_cast<TGIFCommentExtension*>(nullptr)));
    EXPECT_EQ(published.Images().Items(0)->GraphicControlExtension()->Delay(), 4);
    EXPECT_EQ(published.Images().Items(1)->GraphicControlExtension()->Delay(), 5);
    EXPECT_NE(testsupport::CommandOutput("gifsicle --info '" + folder.Path() + "noted.gif'").find("loop forever"),
              std::string::npos);
}

}  // namespace

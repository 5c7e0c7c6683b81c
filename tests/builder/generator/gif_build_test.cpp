// GIF pictures through the build run: the copyright note in their full
// pictures, animations that keep every frame through the shrink and the note,
// and the compress-progress window of a GIF that is shrunk. The published
// animations are read back by gifsicle and ImageMagick.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/generator/BuildPicture.h"
#include "builder/generator/GifFrames.h"
#include "gif/GIFImage.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/loop/FdWatch.h"
#include "tests/builder/road_fixture.h"
#include "tests/builder/generator/gif_note_check.h"
#include "tests/gif/animation_fixture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/GifPictures.h"
#include "tests/support/Netpbm.h"
#include "tests/support/TempFolder.h"

using namespace buildertest;
using namespace giftest;

namespace {

// What a GIF shows over yellow: its transparent pixels are yellow.
std::unique_ptr<TBitmap> ShownOverYellow(TGIFImage& gif)
{
    auto shown = std::make_unique<TBitmap>(gif.Width(), gif.Height(), pf24bit);
    shown->Fill(clYellow);
    gif.Draw(shown->Canvas(), TRect{0, 0, gif.Width(), gif.Height()});
    return shown;
}

// 200 x 100, three frames: a whole opaque one, a transparent one at an offset
// that is cleared to the background, and a transparent one at the top left;
// looping for ever.
void WriteAnimation(const std::string& path)
{
    const std::unique_ptr<TGIFImage> gif = MakeAnimation(200, 100,
                                                         {{TRect{0, 0, 200, 100}, 1, 7, false},
                                                          {TRect{60, 40, 180, 90}, 2, 9, true},
                                                          {TRect{0, 0, 120, 60}, 1, 11, true}},
                                                         0);
    gif->SaveToFile(path);
}

// 200 x 100, looping for ever: a blue screen, kept; a red 60 x 30 frame at
// the top left and a green 40 x 40 one at (150, 50), each restored to the
// background; a yellow 10 x 10 one at (100, 0), kept.
void WriteRestoringAnimation(const std::string& path)
{
    const std::unique_ptr<TGIFImage> gif = MakeAnimation(200, 100,
                                                         {{TRect{0, 0, 200, 100}, 1, 7, false},
                                                          {TRect{0, 0, 60, 30}, 2, 9, false},
                                                          {TRect{150, 50, 190, 90}, 2, 11, false},
                                                          {TRect{100, 0, 110, 10}, 1, 13, false}},
                                                         0);
    TGIFColorMap& map = gif->GlobalColorMap();
    map.Clear();
    for (const TColor colour : {clBlue, clRed, clLime, clYellow})
        map.Add(colour);
    for (int n = 0; n < 4; ++n) {
        TGIFSubImage& frame = *gif->Images().Items(n);
        std::fill(frame.Data(), frame.Data() + frame.DataSize(), static_cast<std::uint8_t>(n));
    }
    gif->SaveToFile(path);
}

class GifBuildTest : public RoadTest {
protected:
    GifBuildTest() { CopyrightDialog->Edit1->SetText(Note); }

    // Limits of `height` x `width` pixels.
    void SetLimits(int height, int width)
    {
        Wizard->CheckBox9->SetChecked(true);
        LimitsDialog->Edit1->SetText(std::to_string(height));
        LimitsDialog->Edit2->SetText(std::to_string(width));
    }
};

TEST_F(GifBuildTest, TheNoteMarksStillGifFullPicturesKeepingTheirTransparency)
{
    testsupport::SaveOneColourGif(In.Path() + "plain.gif", 80, 50, clLime);
    // Transparent in the middle and along the bottom, under no part of the note.
    testsupport::SaveHoledGif(In.Path() + "holed.gif", 80, 50, clLime, TRect{30, 25, 60, 50});
    AddPictures({In.Path() + "plain.gif", In.Path() + "holed.gif"}, {"a", "b"});
    Script.AnswerModal("GalleryDoneDialog", mrCancel);
    RunBuild();

    const std::unique_ptr<TBitmap> note = NoteAlone(80, 50);
    for (const char* name : {"th_0_big.gif", "th_1_big.gif"}) {
        SCOPED_TRACE(name);
        TGIFImage full;
        full.LoadFromFile(Gallery + name);
        const std::unique_ptr<TBitmap> shown = ShownOverYellow(full);
        EXPECT_EQ(NoteMisses(*note, [&](int x, int y) { return shown->Pixel(x, y); }), 0);
        EXPECT_EQ(shown->Pixel(79, 0), clLime);
    }
    TGIFImage holed;
    holed.LoadFromFile(Gallery + "th_1_big.gif");
    const std::unique_ptr<TBitmap> shown = ShownOverYellow(holed);
    EXPECT_EQ(shown->Pixel(45, 40), clYellow);
    EXPECT_EQ(shown->Pixel(10, 40), clLime);
    // The thumbnails carry no note.
    TGIFImage thumbnail;
    thumbnail.LoadFromFile(Gallery + "th_0.gif");
    EXPECT_EQ(ShownOverYellow(thumbnail)->Pixel(2, 2), clLime);
}

TEST_F(GifBuildTest, TheNoteMarksTheGifsOfAPdfGallery)
{
    PutProgram("PDFIMAGES/plennix.exe");
    ChoosePdf();
    testsupport::SaveHoledGif(In.Path() + "holed.gif", 80, 50, clLime, TRect{30, 25, 60, 50});
    AddPictures({In.Path() + "holed.gif"}, {"a"});
    RunBuild();

    TGIFImage full;
    full.LoadFromFile(ProgramFolder() + "PDFIMAGES/0.gif");
    const std::unique_ptr<TBitmap> shown = ShownOverYellow(full);
    EXPECT_EQ(NoteMisses(*NoteAlone(80, 50), [&](int x, int y) { return shown->Pixel(x, y); }), 0);
    EXPECT_EQ(shown->Pixel(45, 40), clYellow);
}

TEST_F(GifBuildTest, AnAnimationKeepsEveryFrameThroughTheShrinkAndTheNote)
{
    if (testsupport::RunShellCommand("command -v gifsicle && command -v convert").Status != 0)
        GTEST_SKIP() << "gifsicle or ImageMagick is not installed";
    WriteAnimation(In.Path() + "anim.gif");
    AddPictures({In.Path() + "anim.gif"}, {"a"});
    SetLimits(100, 100);  // 200 x 100 shrinks to 100 x 50
    Script.AnswerModal("GalleryDoneDialog", mrCancel);
    RunBuild();

    // Each frame scaled with the screen (columns and rows 2, 4, 6, ... of the
    // source), with its delay, disposal and transparency; the loop kept.
    const std::string info = testsupport::CommandOutput("gifsicle --info '" + Gallery + "th_0_big.gif'");
    for (const char* part : {"3 images", "logical screen 100x50", "loop forever",
                             "+ image #0 100x50\n    disposal asis delay 0.07s",
                             "+ image #1 60x25 at 29,19 transparent 7\n    disposal background delay 0.09s",
                             "+ image #2 59x29 transparent 7\n    disposal asis delay 0.11s"})
        EXPECT_NE(info.find(part), std::string::npos) << part << " not in\n" << info;

    // Every shown frame holds the whole note at the top left.
    const std::string frames = Out.Path() + "frame-%d.ppm";
    ASSERT_EQ(testsupport::RunShellCommand("convert '" + Gallery + "th_0_big.gif' -coalesce '" + frames + "'").Status,
              0);
    const std::unique_ptr<TBitmap> note = NoteAlone(100, 50);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const testsupport::NetpbmPicture frame = testsupport::ReadNetpbm(Out.Path() + "frame-" + std::to_string(n) + ".ppm");
        ASSERT_EQ(frame.Width, 100);
        ASSERT_EQ(frame.Height, 50);
        EXPECT_EQ(NoteMisses(*note, [&](int x, int y) {
                      const unsigned char* p = frame.At(x, y);
                      return RGB(p[0], p[1], p[2]);
                  }),
                  0);
    }
    // The thumbnail stays one picture.
    EXPECT_NE(testsupport::CommandOutput("gifsicle --info '" + Gallery + "th_0.gif'").find("1 image"),
              std::string::npos);
}

TEST_F(GifBuildTest, AShrunkGifShowsTheCompressProgressWindow)
{
    WriteAnimation(In.Path() + "anim.gif");
    testsupport::SaveHoledGif(In.Path() + "holed.gif", 80, 50, clLime, TRect{30, 25, 60, 50});
    AddPictures({In.Path() + "anim.gif", In.Path() + "holed.gif"}, {"a", "b"});
    SetLimits(40, 40);
    std::vector<std::string> seen;
    const TLoopHookId hook = AddGatherHook([&] {
        const std::string state = std::to_string(Wizard->ProgressBar2->Position()) + " " +
                                  CompressProgressForm->Label2->Caption() +
                                  (CompressProgressForm->Visible() ? " shown" : " hidden");
        if (seen.empty() || seen.back() != state)
            seen.push_back(state);
    });
    Script.AnswerModal("GalleryDoneDialog", mrCancel);
    RunBuild();
    RemoveLoopHook(hook);

    for (const char* state : {"1 Please wait.. shown", "2 Please wait.. shown"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), state), seen.end()) << state;
    for (const std::string& state : seen)
        EXPECT_EQ(state.find("Compress"), std::string::npos) << state;
    EXPECT_FALSE(CompressProgressForm->Visible());
    // The window's picture is the last GIF, white where it is transparent.
    const auto* shown = dynamic_cast<const TBitmap*>(CompressProgressForm->Image1->Picture().Graphic());
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(shown->Empty());
    EXPECT_EQ(shown->Pixel(0, 0), clLime);
    EXPECT_EQ(shown->Pixel(shown->Width() * 45 / 80, shown->Height() * 45 / 50), clWhite);
}

// A GIF whose screen is too large to draw is skipped as a picture that cannot
// be read, before a bitmap of its screen is made, transparent or not; the
// pictures beside it are built.
TEST_F(GifBuildTest, AGifTooLargeToDrawIsSkipped)
{
    for (const bool transparent : {false, true}) {
        const std::unique_ptr<TGIFImage> gif = MakeAnimation(8, 8, {{TRect{0, 0, 8, 8}, 1, 5, transparent}});
        gif->Header().SetWidth(12000);
        gif->Header().SetHeight(10000);
        gif->SaveToFile(In.Path() + (transparent ? "holed.gif" : "plain.gif"));
    }
    testsupport::SaveOneColourGif(In.Path() + "small.gif", 80, 50, clLime);
    AddPictures({In.Path() + "plain.gif", In.Path() + "holed.gif", In.Path() + "small.gif"}, {"a", "b", "c"});
    Script.AnswerMessage(IDOK, "file format not found");
    Script.AnswerMessage(IDOK, "file format not found");
    Script.AnswerModal("GalleryDoneDialog", mrCancel);
    RunBuild();

    for (const char* name : {"th_0.gif", "th_0_big.gif", "th_1.gif", "th_1_big.gif"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("th_2_big.gif"));
}

// Shrunk to the limits or not.
class GifRestoreBuildTest : public GifBuildTest, public testing::WithParamInterface<bool> {};

// A frame restored to the background comes while the note is cleared and lies
// away from it: every published frame still shows what the source shows
// there, transparent where it is, and carries the note.
TEST_P(GifRestoreBuildTest, AnAnimationKeepsItsPictureAroundTheNote)
{
    if (testsupport::RunShellCommand("command -v gifsicle && command -v convert").Status != 0)
        GTEST_SKIP() << "gifsicle or ImageMagick is not installed";
    const bool shrunk = GetParam();
    WriteRestoringAnimation(In.Path() + "anim.gif");
    AddPictures({In.Path() + "anim.gif"}, {"a"});
    if (shrunk)
        SetLimits(100, 100);
    Script.AnswerModal("GalleryDoneDialog", mrCancel);
    RunBuild();

    TGIFImage source;
    source.LoadFromFile(In.Path() + "anim.gif");
    if (shrunk)
        ShrinkGifFrames(source, {100, 50});
    source.SaveToFile(Out.Path() + "source.gif");
    ExpectPictureKeptAroundTheNote(Out.Path() + "source.gif", Gallery + "th_0_big.gif", Out.Path());
    // The frames keep their delays, and the animation its loop.
    const std::string info = testsupport::CommandOutput("gifsicle --info '" + Gallery + "th_0_big.gif'");
    for (const char* part : {"4 images", "loop forever"})
        EXPECT_NE(info.find(part), std::string::npos) << part << " not in\n" << info;
    std::string::size_type at = 0;
    for (const char* delay : {"delay 0.07s", "delay 0.09s", "delay 0.11s", "delay 0.13s"}) {
        at = info.find(delay, at);
        EXPECT_NE(at, std::string::npos) << delay << " not in order in\n" << info;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, GifRestoreBuildTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Shrunk" : "Whole"; });

// A frame thinner than the shrink's step keeps one pixel, so the animation
// keeps its frames; the note takes the frame's own black, never its
// transparent entry, and adds white to a map that lacks it.
TEST(GifFramesTest, ThinFramesStayAndTheNoteTakesOpaqueEntries)
{
    const std::unique_ptr<TGIFImage> gif =
        MakeAnimation(200, 100, {{TRect{0, 0, 200, 100}, 1, 5, false}, {TRect{61, 10, 62, 90}, 1, 5, false}});
    ShrinkGifFrames(*gif, {100, 50});
    ASSERT_EQ(gif->Images().Count(), 2);
    EXPECT_EQ(gif->Images().Items(1)->BoundsRect(), (TRect{30, 4, 31, 44}));

    TGIFImage keyed;
    keyed.GlobalColorMap().Add(clBlack);  // the transparent entry
    keyed.GlobalColorMap().Add(clLime);
    for (int n = 0; n < 2; ++n) {
        auto frame = std::make_unique<TGIFSubImage>(&keyed);
        TGIFSubImage& f = *frame;
        keyed.AddFrame(std::move(frame));
        f.SetBounds(0, 0, 100, 40);
        std::fill(f.Data(), f.Data() + f.DataSize(), std::uint8_t(1));
        auto gce = std::make_unique<TGIFGraphicControlExtension>(&f);
        gce->SetTransparent(true);
        gce->SetTransparentColorIndex(0);
        f.Extensions().Add(std::move(gce));
    }
    DrawCopyrightNoteIntoFrames(keyed, Note);
    const TGIFColorMap& map = keyed.GlobalColorMap();
    ASSERT_EQ(map.Count(), 4);
    const std::unique_ptr<TBitmap> note = NoteAlone(100, 40);
    for (int n = 0; n < 2; ++n) {
        const TGIFSubImage& frame = *keyed.Images().Items(n);
        EXPECT_EQ(NoteMisses(*note,
                             [&](int x, int y) {
                                 const TGIFColor& c = map.Entry(frame.Pixels(x, y));
                                 return frame.Pixels(x, y) == 0 ? clNone : RGB(c.Red, c.Green, c.Blue);
                             }),
                  0)
            << n;
    }
}

// Frame 1 clears the top left to the background, and frame 2 does not reach
// it: frame 2 grows over the note, transparent where it grew, so that the
// note shows in every frame and nothing else changes.
TEST(GifFramesTest, AFrameThatWouldMissTheNoteGrowsOverItTransparently)
{
    if (testsupport::RunShellCommand("command -v convert").Status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::unique_ptr<TGIFImage> gif = MakeAnimation(200, 100,
                                                         {{TRect{0, 0, 200, 100}, 1, 5, false},
                                                          {TRect{0, 0, 120, 60}, 2, 5, true},
                                                          {TRect{60, 40, 180, 90}, 1, 5, false}},
                                                         0);
    DrawCopyrightNoteIntoFrames(*gif, Note);
    EXPECT_EQ(gif->Images().Items(2)->BoundsRect(), (TRect{1, 1, 180, 90}));
    testsupport::TempFolder folder;
    gif->SaveToFile(folder.Path() + "noted.gif");
    ASSERT_EQ(testsupport::RunShellCommand("convert '" + folder.Path() + "noted.gif' -coalesce '" + folder.Path() +
                                           "frame-%d.ppm'")
                  .Status,
              0);
    const std::unique_ptr<TBitmap> note = NoteAlone(200, 100);
    std::vector<testsupport::NetpbmPicture> frames;
    for (int n = 0; n < 3; ++n) {
        frames.push_back(testsupport::ReadNetpbm(folder.Path() + "frame-" + std::to_string(n) + ".ppm"));
        const testsupport::NetpbmPicture& frame = frames.back();
        ASSERT_EQ(frame.Width, 200) << n;
        EXPECT_EQ(NoteMisses(*note,
                             [&](int x, int y) {
                                 const unsigned char* p = frame.At(x, y);
                                 return RGB(p[0], p[1], p[2]);
                             }),
                  0)
            << n;
    }
    // Where frame 2 grew beyond frame 1's cleared rectangle, frame 0 still shows.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[2].At(150, 20)), 3),
              std::string(reinterpret_cast<const char*>(frames[0].At(150, 20)), 3));
}

// An animation of a table of cases: its frames, and what is changed in them.
struct NoteCase {
    const char* Name;
    std::vector<FrameSpec> Frames;
    std::function<void(TGIFImage&)> Change;
};

// The case's animation on a screen of `width` x `height`, looping, saved as
// "source.gif" in `folder`; then noted, and saved as "noted.gif".
std::unique_ptr<TGIFImage> NotedCase(const NoteCase& c, int width, int height, const std::string& folder)
{
    std::unique_ptr<TGIFImage> gif = MakeAnimation(width, height, c.Frames, 0);
    if (c.Change)
        c.Change(*gif);
    gif->SaveToFile(folder + "source.gif");
    DrawCopyrightNoteIntoFrames(*gif, Note);
    gif->SaveToFile(folder + "noted.gif");
    return gif;
}

// Animations in which a frame restored to the background lies away from the
// note while the screen does not show it: each keeps its picture around the
// note, with its holes, its restores to the previous screen, frames beyond
// the screen and colours beyond one map.
TEST(GifFramesTest, AnimationsKeepTheirPictureAroundTheNote)
{
    if (testsupport::RunShellCommand("command -v convert").Status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const FrameSpec screen{TRect{0, 0, 200, 100}, 1, 5, false};
    const std::vector<NoteCase> cases = {
        {"holes", {screen, {TRect{0, 0, 60, 30}, 2, 6, true}, {TRect{150, 50, 190, 90}, 2, 7, true},
                   {TRect{100, 0, 110, 10}, 1, 8, true}}, nullptr},
        {"previous", {screen, {TRect{0, 0, 120, 60}, 2, 6, true}, {TRect{150, 50, 190, 90}, 2, 7, true},
                      {TRect{20, 20, 80, 80}, 3, 8, false}, {TRect{100, 0, 110, 10}, 1, 9, true}}, nullptr},
        {"beyond the screen", {screen, {TRect{0, 0, 60, 30}, 2, 6, false}, {TRect{150, 50, 230, 120}, 2, 7, false},
                               {TRect{100, 0, 110, 10}, 1, 8, false}}, nullptr},
        {"a frame's own colours", {screen, {TRect{0, 0, 60, 30}, 2, 6, false}, {TRect{150, 50, 190, 90}, 2, 7, false},
                                   {TRect{100, 0, 110, 10}, 1, 8, false}},
         [](TGIFImage& gif) { GiveOwnColours(*gif.Images().Items(2), 200, 1); }},
        // The picture's colours are full, and the first frame's are others.
        {"a full map", {screen, {TRect{0, 0, 60, 30}, 2, 6, false}, {TRect{150, 50, 190, 90}, 2, 7, false},
                        {TRect{100, 0, 110, 10}, 1, 8, false}},
         [](TGIFImage& gif) {
             for (int i = gif.GlobalColorMap().Count(); i < 256; ++i)
                 gif.GlobalColorMap().Add(RGB(i, i / 2, 3));
             GiveOwnColours(*gif.Images().Items(0), 40, 2);
         }},
        // The last frame changes nothing outside the note: it stays a frame.
        {"a frame under the note", {screen, {TRect{0, 0, 60, 30}, 2, 6, false}, {TRect{150, 50, 190, 90}, 2, 7, false},
                                    {TRect{100, 0, 110, 10}, 1, 8, false}, {TRect{2, 2, 6, 6}, 1, 9, false}},
         nullptr},
        // A frame that must grow over the note has every entry of its
        // colours in use, so none is left to be transparent: the screen it
        // shows holds more colours than a map, and still every one shows.
        {"too many colours", {screen, {TRect{0, 0, 60, 30}, 2, 6, false}, {TRect{150, 50, 190, 90}, 2, 7, false},
                              {TRect{100, 0, 110, 10}, 1, 8, false}},
         [](TGIFImage& gif) { GiveOwnColours(*gif.Images().Items(2), 256, 1); }},
    };
    testsupport::TempFolder folder;
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NotedCase(c, 200, 100, folder.Path());
        ExpectPictureKeptAroundTheNote(folder.Path() + "source.gif", folder.Path() + "noted.gif", folder.Path());
    }
}

// Every frame lies where it lay, or grown over the note's rectangle `area`
// and cut to the screen.
void ExpectFramesGrownInPlace(const TGIFImage& source, const TGIFImage& noted, const TRect& area)
{
    ASSERT_EQ(noted.Images().Count(), source.Images().Count());
    for (int n = 0; n < source.Images().Count(); ++n) {
        const TRect was = source.Images().Items(n)->BoundsRect();
        const TRect grown{std::min(was.Left, area.Left), std::min(was.Top, area.Top),
                          std::min(std::max(was.Right, area.Right), source.Width()),
                          std::min(std::max(was.Bottom, area.Bottom), source.Height())};
        const TRect now = noted.Images().Items(n)->BoundsRect();
        EXPECT_TRUE(now == was || now == grown) << "frame " << n;
    }
}

// A frame that holds `sign` shows it in one colour and nothing else.
void KeepOnly(TGIFSubImage& frame, const TRect& sign)
{
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const int sx = x + frame.Left();
            const int sy = y + frame.Top();
            const bool inSign = sx >= sign.Left && sx < sign.Right && sy >= sign.Top && sy < sign.Bottom;
            frame.Scanline(y)[x] = static_cast<std::uint8_t>(inSign ? 1 : TransparentIndex);
        }
}

// A frame grown over the note and restored to the background clears picture
// beside the note, which a later frame draws again before it shows: growing
// keeps every shown frame as it was outside the note, so the frames only grow,
// as they do where nothing lies beside them.
TEST(GifFramesTest, AClearCoveredBeforeItShowsKeepsTheFrames)
{
    if (testsupport::RunShellCommand("command -v convert").Status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const FrameSpec screen{TRect{0, 0, 160, 80}, 1, 5, false};
    const FrameSpec overNote{TRect{0, 0, 60, 20}, 2, 6, false};
    const FrameSpec corner{TRect{120, 50, 150, 75}, 2, 7, false};
    const TRect sign{10, 30, 40, 45};
    const std::vector<NoteCase> cases = {
        {"a whole frame next", {screen, overNote, corner, {TRect{0, 0, 160, 80}, 1, 8, false}}, nullptr},
        {"the next frame covers what was cleared", {screen, overNote, corner, {TRect{0, 0, 150, 75}, 1, 8, false}},
         nullptr},
        // Transparent but for a sign, which the frame after the ball draws again.
        {"a sticker",
         {{TRect{0, 0, 160, 80}, 1, 5, true}, {TRect{0, 0, 60, 25}, 2, 6, true}, {TRect{100, 40, 120, 60}, 2, 7, true},
          {TRect{0, 25, 125, 65}, 1, 8, true}},
         [sign](TGIFImage& gif) {
             KeepOnly(*gif.Images().Items(0), sign);
             KeepOnly(*gif.Images().Items(3), sign);
         }},
    };
    testsupport::TempFolder folder;
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TGIFImage> gif = NotedCase(c, 160, 80, folder.Path());
        TGIFImage source;
        source.LoadFromFile(folder.Path() + "source.gif");
        ExpectPictureKeptAroundTheNote(folder.Path() + "source.gif", folder.Path() + "noted.gif", folder.Path());
        ExpectFramesGrownInPlace(source, *gif, NoteRectangle());
    }
}

// A frame that reaches past the logical screen and grows over the note is cut
// to the screen, which keeps its size; what it showed there stays.
TEST(GifFramesTest, AFrameGrownOverTheNoteStaysOnTheScreen)
{
    if (testsupport::RunShellCommand("command -v gifsicle && command -v convert").Status != 0)
        GTEST_SKIP() << "gifsicle or ImageMagick is not installed";
    const std::unique_ptr<TGIFImage> gif = MakeAnimation(160, 80,
                                                         {{TRect{0, 0, 160, 80}, 2, 5, false},
                                                          {TRect{100, 50, 210, 110}, 1, 6, false},
                                                          {TRect{0, 0, 160, 80}, 1, 7, false}},
                                                         0);
    testsupport::TempFolder folder;
    gif->SaveToFile(folder.Path() + "source.gif");
    DrawCopyrightNoteIntoFrames(*gif, Note);
    EXPECT_EQ(gif->Width(), 160);
    EXPECT_EQ(gif->Height(), 80);
    EXPECT_EQ(gif->Images().Items(1)->BoundsRect(), (TRect{1, 1, 160, 80}));
    gif->SaveToFile(folder.Path() + "noted.gif");
    EXPECT_NE(testsupport::CommandOutput("gifsicle --info '" + folder.Path() + "noted.gif'").find("logical screen 160x80"),
              std::string::npos);
    ExpectPictureKeptAroundTheNote(folder.Path() + "source.gif", folder.Path() + "noted.gif", folder.Path());
}

// Frames restored to the background on a screen that shows nothing beside
// them: growing them over the note clears no picture, so they grow as they
// always have, and the animation keeps its frames as they are.
TEST(GifFramesTest, FramesRestoredOnAnEmptyScreenGrowOverTheNote)
{
    const std::unique_ptr<TGIFImage> gif =
        MakeAnimation(200, 100, {{TRect{60, 40, 180, 90}, 2, 5, true}, {TRect{100, 10, 150, 60}, 2, 5, false}}, 0);
    DrawCopyrightNoteIntoFrames(*gif, Note);
    ASSERT_EQ(gif->Images().Count(), 2);
    EXPECT_EQ(gif->Images().Items(0)->BoundsRect(), (TRect{1, 1, 180, 90}));
    EXPECT_EQ(gif->Images().Items(1)->BoundsRect(), (TRect{1, 1, 150, 60}));
}

}  // namespace

/*
 * Checks the viewer's integer sizing helpers with worked numbers: half-to-even rounding of
 * quotients, per-cent sizes, placement offsets and fitting a picture into an area. It also checks
 * the names used for saving and which source pixels getMiniImage takes when it shrinks or grows a
 * picture. The expected values are exact, so a change to any rounding step shows up here.
 */
#include "viewer/ViewerSizing.h"

#include <gtest/gtest.h>

#include "platform/graphics/TBitmap.h"
#include "viewer/MiniImage.h"

namespace {

TEST(ViewerSizing, RoundQuotientIsHalfToEven)
{
    // Each row is dividend, divisor and result. 5/2 = 2.5 goes to 2 and 7/2 = 3.5 goes to 4, the
    // even neighbour; -5/2 goes to -2; 49/100 gives 0 and 51/100 gives 1.
    const long long cases[][3] = {{5, 2, 2}, {7, 2, 4}, {631, 2, 316}, {1166, 20, 58}, {250, 100, 2},
                                  {350, 100, 4}, {-5, 2, -2}, {-7, 2, -4}, {49, 100, 0}, {51, 100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundQuotient(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(ViewerSizing, PercentSizeRoundsTheHundredthFirst)
{
    const TViewerBox half = PercentSize(1000, 700, 50);
    EXPECT_EQ(half.Width, 500);
    EXPECT_EQ(half.Height, 350);
    // 1234 / 100 = 12.34 rounds to 12 before the per-cent is applied, so 12 × 50 = 600, not 617.
    EXPECT_EQ(PercentSize(1234, 100, 50).Width, 600);
    // 49 / 100 rounds to 0, so any per-cent gives 0.
    EXPECT_EQ(PercentSize(49, 49, 90).Width, 0);
}

TEST(ViewerSizing, PlacementCentresWhenTheAreaIsLarger)
{
    TViewerBox box{0, 0, 500, 350};
    PlacePicture(box, 834, 631);
    // For the first two boxes, each offset is half the picture minus half the box, each half
    // rounded. Across this gives 417 - 250 = 167. Down, 631 / 2 = 315.5 rounds to 316, and 316 -
    // 175 = 141.
    EXPECT_EQ(box.Left, 167);
    EXPECT_EQ(box.Top, 141);
    TViewerBox wide{0, 0, 1000, 300};
    PlacePicture(wide, 834, 631);
    EXPECT_EQ(wide.Left, 417 - 500);  // larger across: negative
    EXPECT_EQ(wide.Top, 166);
    TViewerBox large{7, 7, 900, 700};
    PlacePicture(large, 834, 631);
    EXPECT_EQ(large.Left, 1);
    EXPECT_EQ(large.Top, 1);
}

TEST(ViewerSizing, OptimumFitsTheArea)
{
    TViewerBox box;
    ASSERT_TRUE(OptimumSize(2000, 1000, 834, 631, box));
    EXPECT_EQ(box.Width, 830);
    EXPECT_EQ(box.Height, 410);
    EXPECT_EQ(box.Left, 5);
    EXPECT_EQ(box.Top, 5);
    PlacePicture(box, 834, 631);
    EXPECT_EQ(box.Left, 2);
    EXPECT_EQ(box.Top, 111);

    // The taller excess wins.
    ASSERT_TRUE(OptimumSize(1000, 2000, 834, 631, box));
    EXPECT_EQ(box.Height, 20 * (100 - 68) - 10);
    EXPECT_EQ(box.Width, 310);

    TViewerBox untouched{3, 4, 5, 6};
    // A false result leaves the box as it was.
    EXPECT_FALSE(OptimumSize(800, 600, 834, 631, untouched));
    EXPECT_EQ(untouched.Left, 3);
    // Sides under 51 pixels have no per-cent step: left alone instead of a division by 0.
    EXPECT_FALSE(OptimumSize(40, 40, 10, 10, untouched));
    // An overflow of more than 100 per cent still leaves a visible picture.
    ASSERT_TRUE(OptimumSize(149, 149, 2, 2, box));
    EXPECT_GE(box.Width, 1);
    EXPECT_GE(box.Height, 1);
}

TEST(ViewerSizing, SaveNames)
{
    const std::tuple<std::string, bool, std::string> cases[] = {
        {"holiday", false, "holiday.jpg"},
        {"holiday.jpg.old", false, "holiday.jpg.old"},
        {"holiday.JPG", false, "holiday.JPG.jpg"},
        {"holiday.jpg", true, "holiday.jpg.gif"},
        {"a.gif", true, "a.gif"},
    };
    for (const auto& [name, gif, saved] : cases)
        EXPECT_EQ(SavePictureFileName(name, gif), saved) << name;
}

TEST(MiniImage, SamplesOneStepInAndClampsAtTheEdge)
{
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            source.SetPixel(x, y, RGB(static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 0));
    // Step 2 across: columns 2 and 4 -> 3; step 1 down: rows 1 and 2 -> 1.
    auto mini = getMiniImage(source, 2, 2);
    ASSERT_EQ(mini->Width(), 2);
    EXPECT_EQ(mini->Pixel(0, 0), RGB(20, 10, 0));
    EXPECT_EQ(mini->Pixel(1, 0), RGB(30, 10, 0));
    EXPECT_EQ(mini->Pixel(1, 1), RGB(30, 10, 0));
    // Growing: 4 -> 8 samples round(k / 2): 0 (half to even), 1, 2 (1.5), 2, 2 (2.5), 3, 3 (clamped), 3.
    auto grown = getMiniImage(source, 8, 1);
    const int expected[] = {0, 1, 2, 2, 2, 3, 3, 3};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(grown->Pixel(x, 0), RGB(static_cast<std::uint8_t>(expected[x] * 10), 10, 0)) << x;
    // An empty source gives an empty image, whatever size is asked.
    EXPECT_TRUE(getMiniImage(TBitmap(), 90, 90)->Empty());
}

// Positions are summed step by step, as ResizeBitmap sums them: a multiplied
// position rounds the other way where the sum lands just off a half.
TEST(MiniImage, SamplesWhereTheSummedStepsLandAndRunToTheEdge)
{
    // Red holds the low 8 bits of the index and green holds the rest, so every index up to 1004
    // can be read back by decode.
    const auto code = [](int i) { return RGB(static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 0); };
    const auto decode = [](TColor c) { return static_cast<int>(GetRValue(c)) | static_cast<int>(GetGValue(c)) << 8; };
    TBitmap row;
    TBitmap column;
    row.SetPixelFormat(pf24bit);
    column.SetPixelFormat(pf24bit);
    row.SetSize(1005, 1);
    column.SetSize(1, 1005);
    for (int i = 0; i < 1005; ++i) {
        row.SetPixel(i, 0, code(i));
        column.SetPixel(0, i, code(i));
    }
    // The row and the column are sampled from the same 1005 values, so both directions must pick
    // the same sources.
    const auto across = getMiniImage(row, 90, 1);
    const auto down = getMiniImage(column, 1, 90);
    const std::pair<int, int> sampled[] = {{0, 11},   {8, 101},  {32, 369}, {44, 503},  {62, 703},
                                           {74, 837}, {86, 971}, {89, 1004}};
    for (const auto& [target, source] : sampled) {
        EXPECT_EQ(decode(across->Pixel(target, 0)), source) << "column " << target;
        EXPECT_EQ(decode(down->Pixel(0, target)), source) << "row " << target;
    }
}

}  // namespace

// Icon pictures: ICO images of every depth read pixel for pixel, drawn
// through their AND mask, chosen among several, loaded through TPicture, and
// ImageMagick reading the same files.

#include "platform/graphics/TIcon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "icon_fixtures.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TStream.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPicture.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Netpbm.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace icontest;

// Tests loading, drawing, choosing among and saving ICO files built by icon_fixtures. Each depth
// of the 5 x 3 pattern is read back pixel for pixel, then drawn onto a known background and
// compared with an AND-then-XOR model of the mask, or with the alpha channel at 32 bits. Other
// cases change directory bytes to check that the directory only chooses the entry and the bitmap
// header gives its size. The rest cover TPicture loading and saving, agreement with ImageMagick
// when its convert tool is present, and an icon that keeps its contents after a failed load.
void WriteBytes(const std::string& path, const Bytes& bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any test reads or loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<TIcon> LoadIcon(const Bytes& file)
{
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromBytes(std::string(file.begin(), file.end()));
    return icon;
}

// A background with mid-range channels makes a kept, cleared or inverted pixel each give a
// different colour.
constexpr TColor Background = RGB(0x55, 0x66, 0x77);

// What an icon pixel leaves on the background: AND with the mask, XOR with
// the colour; an alpha channel, where there is one, in their place.
TColor OnBackground(int x, int y, int bits)
{
    // Pattern sets alpha to 0 exactly where the mask is set and to 0xFF elsewhere, so each pixel
    // is either the background or its own colour.
    if (bits == 32) return PatternMasked(x, y) ? Background : PatternColor(x, y, bits);
    // Mask 1 keeps the background and mask 0 clears it to black, and the colour is XORed over
    // that. (0,0) has colour 0 and gives Background, (2,1) gives Background ^ RGB(200, 40, 10),
    // and an unmasked pixel gives its colour.
    const TColor under = PatternMasked(x, y) ? Background : 0;
    return under ^ PatternColor(x, y, bits);
}

void ExpectPattern(const TIcon& icon, int bits)
{
    ASSERT_EQ(icon.Width(), 5);
    ASSERT_EQ(icon.Height(), 3);
    // The image must keep the depth it was stored at, while the mask is always checked at 1 bit.
    EXPECT_EQ(icon.Image().BitCount(), bits);
    EXPECT_EQ(icon.Mask().BitCount(), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(icon.Image().Pixel(x, y), PatternColor(x, y, bits));
            // In the mask bitmap white marks transparent and black marks opaque, matching the 1 in
            // IconImage::mask.
            EXPECT_EQ(icon.Mask().Pixel(x, y), PatternMasked(x, y) ? clWhite : clBlack);
        }
}

class IconDepth : public ::testing::TestWithParam<int> {};

TEST_P(IconDepth, ReadsTheColoursAndTheMask)
{
    const int bits = GetParam();
    ExpectPattern(*LoadIcon(IcoFile({Pattern(bits)})), bits);
}

TEST_P(IconDepth, DrawsThroughItsMask)
{
    const int bits = GetParam();
    const auto icon = LoadIcon(IcoFile({Pattern(bits)}));
    // The icon is drawn at (2, 1) into 9 x 6, which leaves at least one row or column of untouched
    // background on every side.
    TBitmap target(9, 6, pf24bit);
    target.Fill(Background);
    target.Canvas().Draw(2, 1, *icon);
    // Drawing an icon must leave the canvas's copy mode as cmSrcCopy.
    EXPECT_EQ(target.Canvas().CopyMode(), cmSrcCopy);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
            EXPECT_EQ(target.Pixel(x, y), inside ? OnBackground(x - 2, y - 1, bits) : Background);
        }
}

// Test names come out as, for example, "8Bits".
INSTANTIATE_TEST_SUITE_P(Bits, IconDepth, ::testing::Values(1, 4, 8, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

TEST(Icon, AColourTableAheadOfTrueColourPixelsIsPassedOver)
{
    for (const int bits : {24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        IconImage image = Pattern(bits);
        // ImageBytes writes these 3 entries and puts the count 3 in the colours-used field, so 12
        // bytes sit between the header and the pixels. The pixels themselves stay the pattern's.
        image.palette = {ColorToQuad(clRed), ColorToQuad(clLime), ColorToQuad(clBlue)};
        const auto icon = LoadIcon(IcoFile({image}));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                EXPECT_EQ(icon->Image().Pixel(x, y), PatternColor(x, y, bits));
                EXPECT_EQ(icon->Mask().Pixel(x, y), PatternMasked(x, y) ? clWhite : clBlack);
            }
    }
}

// A single-colour image whose colour records how it was built, as RGB(bits, size, 0). Plain(32,
// 4), for example, fills 16 palette entries with RGB(4, 32, 0) and uses index 0, so reading one
// pixel identifies the entry that was loaded.
IconImage Plain(int size, int bits)
{
    IconImage image{size, size, bits, {}, {}, {}};
    if (bits <= 8) image.palette.assign(std::size_t(1) << bits, ColorToQuad(RGB(bits, size, 0)));
    const std::uint32_t pixel = bits <= 8 ? 0u : (std::uint32_t(bits) << 16) | (std::uint32_t(size) << 8);
    image.pixels.assign(std::size_t(size) * size, pixel);
    image.mask.assign(std::size_t(size) * size, 0);
    return image;
}

// The V4 and V5 headers put their palette and pixels after their own length.
TEST(Icon, ReadsTheLongerBitmapHeaders)
{
    // 108 adds the channel masks and sRGB fields, and 124 also adds the intent and profile fields.
    // The palette offset moves by that much.
    for (const std::uint32_t header : {108u, 124u})
        for (const int bits : {1, 4, 8, 24, 32}) {
            SCOPED_TRACE(testing::Message() << header << " bytes, " << bits << " bits");
            IconImage image = Pattern(bits);
            image.headerSize = header;
            ExpectPattern(*LoadIcon(IcoFile({image})), bits);
        }
}

// The directory chooses the entry; its bitmap header says what the entry holds.
TEST(Icon, TheBitmapHeaderGivesTheSizeWhereTheDirectoryDisagrees)
{
    struct Case {
        const char* name;
        int width, height;  // the directory's, 0 for 256
    };
    // These values overwrite only the directory's width and height bytes. The bitmap header still
    // says 5 x 6, so every case must read as the 5 x 3 pattern.
    const Case cases[] = {
        {"Taller", 5, 4},  {"TheColourAndMaskRows", 5, 6}, {"Wider", 6, 3},
        {"Smaller", 1, 1}, {"TwoHundredFiftySix", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = IcoFile({Pattern(8)});
        file.at(6) = static_cast<std::uint8_t>(c.width);
        file.at(7) = static_cast<std::uint8_t>(c.height);
        ExpectPattern(*LoadIcon(file), 8);
    }

    // A 2 x 2 bitmap listed as 2 x 4.
    IconImage small{2, 2, 24, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0, 0, 1, 0}};
    Bytes file = IcoFile({small});
    // Only the directory's height byte changes. The bitmap header still gives 2 x 4, that is 2
    // colour rows and 2 mask rows.
    file.at(7) = 4;
    const auto icon = LoadIcon(file);
    ASSERT_EQ(icon->Width(), 2);
    ASSERT_EQ(icon->Height(), 2);
    EXPECT_EQ(icon->Image().Pixel(0, 0), clRed);
    EXPECT_EQ(icon->Image().Pixel(1, 0), clLime);
    EXPECT_EQ(icon->Image().Pixel(0, 1), clBlue);
    EXPECT_EQ(icon->Mask().Pixel(0, 1), clWhite);
    EXPECT_EQ(icon->Mask().Pixel(1, 1), clBlack);

    // Listed as 32 x 32, the 16 x 16 image in 8 bits is chosen over the real
    // 32 x 32 one in 4 bits, and read at 16 x 16.
    Bytes two = IcoFile({Plain(16, 8), Plain(32, 4)});
    // Offsets 6 and 7 belong to the first entry, so both entries now list 32 x 32.
    two.at(6) = 32;
    two.at(7) = 32;
    const auto chosen = LoadIcon(two);
    EXPECT_EQ(chosen->Width(), 16);
    EXPECT_EQ(chosen->Height(), 16);
    // 8 bits beat 4 among equal listed sizes, so the directory picks this entry, but its header
    // gives its real size of 16 x 16.
    EXPECT_EQ(chosen->Image().BitCount(), 8);
}

TEST(Icon, StretchesIntoTheRectangle)
{
    const auto icon = LoadIcon(IcoFile({Pattern(24)}));
    TBitmap target(10, 6, pf24bit);
    target.Fill(Background);
    // Stretching 5 x 3 to 10 x 6 makes each source pixel a 2 x 2 block, so target (x, y) shows
    // source (x / 2, y / 2). (9, 5) maps to (4, 2), which is masked and black, so it shows
    // Background.
    target.Canvas().StretchDraw(Rect(0, 0, 10, 6), *icon);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(target.Pixel(x, y), OnBackground(x / 2, y / 2, 24)) << x << "," << y;
}

TEST(Icon, AnAlphaChannelBlendsInPlaceOfTheMask)
{
    // Half-opaque orange over an unmasked pixel, nothing over a masked one,
    // and an opaque pixel that the mask marks (the alpha wins).
    IconImage image{3, 1, 32, {}, {0x80C86400, 0x00000000, 0xFF0000FF}, {0, 1, 1}};
    const auto icon = LoadIcon(IcoFile({image}));
    TBitmap target(3, 1, pf24bit);
    target.Fill(clWhite);
    target.Canvas().Draw(0, 0, *icon);
    // 200 * 128/255 + 255 * 127/255, and so on, rounded.
    EXPECT_EQ(target.Pixel(0, 0), RGB(227, 177, 127));
    // An alpha of 0 leaves the white untouched.
    EXPECT_EQ(target.Pixel(1, 0), clWhite);
    // 0xFF0000FF is opaque blue, which is drawn even though the mask marks it.
    EXPECT_EQ(target.Pixel(2, 0), RGB(0, 0, 255));
}

TEST(Icon, ThirtyTwoBitsWithoutAlphaDrawThroughTheMask)
{
    IconImage image = Pattern(32);
    // With every alpha byte cleared, the expected result is the 24-bit mask drawing, so an
    // all-zero alpha channel counts as no alpha.
    for (std::uint32_t& p : image.pixels) p &= 0xFFFFFF;
    const auto icon = LoadIcon(IcoFile({image}));
    TBitmap target(5, 3, pf24bit);
    target.Fill(Background);
    target.Canvas().Draw(0, 0, *icon);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.Pixel(x, y), OnBackground(x, y, 24)) << x << "," << y;
}

TEST(Icon, TakesTheLargeIconSizeInTheMostColours)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> entries;  // size, bits
        int size, bits;
    };
    // The expectations show the choice rule: among 32 x 32 entries the most bits wins, the first
    // wins on a tie, and with no 32 x 32 entry the first entry is taken.
    const Case cases[] = {
        {"ThirtyTwoInTheMostBits", {{16, 8}, {32, 4}, {32, 24}, {32, 8}, {48, 32}}, 32, 24},
        {"FirstOfEqualThirtyTwos", {{32, 8}, {32, 8}}, 32, 8},
        {"NoThirtyTwoGivesTheFirst", {{48, 8}, {16, 32}}, 48, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IconImage> images;
        for (const auto& [size, bits] : c.entries) images.push_back(Plain(size, bits));
        const auto icon = LoadIcon(IcoFile(images));
        EXPECT_EQ(icon->Width(), c.size);
        EXPECT_EQ(icon->Height(), c.size);
        EXPECT_EQ(icon->Image().BitCount(), c.bits);
        EXPECT_EQ(icon->Image().Pixel(0, 0), RGB(c.bits, c.size, 0));
    }
}

TEST(Icon, ASizeByteOfZeroIsTwoHundredFiftySix)
{
    // IcoFile writes 256 as a 0 byte in the directory, while the bitmap header holds 256 x 512.
    const auto icon = LoadIcon(IcoFile({Plain(256, 1)}));
    EXPECT_EQ(icon->Width(), 256);
    EXPECT_EQ(icon->Height(), 256);
}

TEST(Icon, PictureLoadsAndSavesTheFileAsItIs)
{
    testsupport::TempFolder dir;
    // Neither entry is 32 x 32, so the first one, at 4 bits, is chosen.
    const Bytes file = IcoFile({Pattern(4), Pattern(8)});
    // The extension is upper case, yet TPicture must still pick the icon class for it.
    WriteBytes(dir / "app.ICO", file);
    EXPECT_NE(TPicture::GraphicFilter().find("|Icons (*.ico)|*.ico"), std::string::npos);

    TPicture picture;
    picture.LoadFromFile(dir / "app.ICO");
    auto* icon = dynamic_cast<TIcon*>(picture.Graphic());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(icon->Image().BitCount(), 4);

    picture.SaveToFile(dir / "copy.ico");
    std::ifstream in(dir / "copy.ico", std::ios::binary);
    const Bytes saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Saving writes back the file as loaded, both entries included, and not only the chosen image.
    EXPECT_EQ(saved, file);

    TPicture copy;
    copy.Assign(picture);
    const auto* copied = dynamic_cast<TIcon*>(copy.Graphic());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Mask().Pixel(2, 1), clWhite);
    // An icon's size is fixed by its image, so changing it raises an exception.
    EXPECT_THROW(icon->SetWidth(8), EInvalidGraphicOperation);

    // A bitmap takes the icon as it draws on white.
    TBitmap bitmap;
    bitmap.Assign(*icon);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    // (0,0) is masked with colour black: white AND'd and XOR'd with black stays white.
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
    // (2,1) is masked but holds colour 1, so it inverts the white.
    EXPECT_EQ(bitmap.Pixel(2, 1), clWhite ^ PatternColors[1]);
    EXPECT_EQ(bitmap.Pixel(1, 0), PatternColors[1]);
}

// ImageMagick shows an icon's AND mask as its alpha channel.
TEST(IconPeer, ImageMagickReadsTheSamePixelsAndMask)
{
    if (testsupport::RunShellCommand("convert -version 2>/dev/null").Output.find("ImageMagick") == std::string::npos)
        GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick)";
    for (const int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        testsupport::TempFolder dir;
        const Bytes file = IcoFile({Pattern(bits)});
        WriteBytes(dir / "in.ico", file);
        // -depth 8 to PAM gives 4 bytes per pixel as RGBA, which the Depth check below relies on.
        const std::string command = "convert '" + dir / "in.ico" + "' -depth 8 pam:'" + dir / "out.pam" + "' 2>&1";
        const testsupport::TCommandResult result = testsupport::RunShellCommand(command);
        ASSERT_EQ(result.Status, 0) << command << "\n" << result.Output;
        const testsupport::NetpbmPicture theirs = testsupport::ReadNetpbm(dir / "out.pam");
        ASSERT_EQ(theirs.Width, 5);
        ASSERT_EQ(theirs.Height, 3);
        ASSERT_EQ(theirs.Depth, 4);
        const auto ours = LoadIcon(file);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const unsigned char* p = theirs.At(x, y);
                // ImageMagick's alpha must be zero exactly where our mask is white. Colours are
                // compared only where the pixel is opaque.
                EXPECT_EQ(p[3] == 0, ours->Mask().Pixel(x, y) == clWhite);
                if (p[3] != 0) {
                    EXPECT_EQ(ours->Image().Pixel(x, y), RGB(p[0], p[1], p[2]));
                }
            }
    }
}

// ImageMagick's icon reader takes every bitmap header for 40 bytes, so the
// longer ones are held against its BMP reader: an entry's header, palette
// and colour rows, given a file header and their own height, are a BMP file.
TEST(IconPeer, ImageMagickReadsTheLongerHeadersAsTheirColourBitmap)
{
    if (testsupport::RunShellCommand("convert -version 2>/dev/null").Output.find("ImageMagick") == std::string::npos)
        GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick)";
    for (const std::uint32_t header : {108u, 124u})
        for (const int bits : {1, 4, 8, 24, 32}) {
            SCOPED_TRACE(testing::Message() << header << " bytes, " << bits << " bits");
            IconImage image = Pattern(bits);
            image.headerSize = header;
            const Bytes entry = ImageBytes(image);
            // The BMP file header takes 14 bytes, then the info header and 4 bytes per palette
            // entry. With 108 bytes and 8 bits that is 14 + 108 + 16 = 138, and end is 138 + 8 x 3
            // = 162.
            const std::size_t pixelsAt = 14 + header + 4 * image.palette.size();
            const std::size_t end = pixelsAt + RowBytes(5, bits) * 3;
            Bytes bmp{'B', 'M'};
            Put32(bmp, static_cast<std::uint32_t>(end));
            Put32(bmp, 0);
            Put32(bmp, static_cast<std::uint32_t>(pixelsAt));
            // Copying up to end takes the header, palette and colour rows and drops the mask rows.
            bmp.insert(bmp.end(), entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(end - 14));
            // Offset 8 in the info header is its height, which falls from 6 to 3 now that the mask
            // rows are gone.
            Poke32(bmp, 14 + 8, 3);

            testsupport::TempFolder dir;
            WriteBytes(dir / "in.bmp", bmp);
            // Turning alpha off compares only RGB, since the 32-bit pattern has alpha 0 under its
            // mask.
            const std::string command =
                "convert '" + dir / "in.bmp" + "' -alpha off -depth 8 ppm:'" + dir / "out.ppm" + "' 2>&1";
            const testsupport::TCommandResult result = testsupport::RunShellCommand(command);
            ASSERT_EQ(result.Status, 0) << command << "\n" << result.Output;
            const testsupport::NetpbmPicture theirs = testsupport::ReadNetpbm(dir / "out.ppm");
            ASSERT_EQ(theirs.Width, 5);
            ASSERT_EQ(theirs.Height, 3);
            const auto ours = LoadIcon(IcoFile({image}));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const unsigned char* p = theirs.At(x, y);
                    EXPECT_EQ(ours->Image().Pixel(x, y), RGB(p[0], p[1], p[2])) << x << "," << y;
                }
        }
}

TEST(Icon, FailedLoadKeepsTheIconAndNamesTheFile)
{
    testsupport::TempFolder dir;
    Bytes bad = IcoFile({Pattern(8)});
    // Cutting the file at 30 bytes ends it 8 bytes into the bitmap header at 22.
    bad.resize(30);
    WriteBytes(dir / "bad.ico", bad);
    // The loaded icon is the 1-bit pattern, so its bit count shows whether the failed load left it
    // unchanged.
    const auto icon = LoadIcon(IcoFile({Pattern(1)}));
    try {
        icon->LoadFromFile(dir / "bad.ico");
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        // A load from a file must start its message with the path, followed by the same text a
        // stream load gives.
        EXPECT_EQ(std::string(e.what()).rfind(dir / "bad.ico: Icon image is not valid: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(icon->Width(), 5);
    EXPECT_EQ(icon->Image().BitCount(), 1);
}

}  // namespace

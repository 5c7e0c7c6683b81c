#pragma once

// Animations with the copyright note, checked as readers show them: the note
// as DrawCopyrightNote draws it, frames composed by ImageMagick and matched
// with their source's, and pixels counted where they differ.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "builder/generator/BuildPicture.h"
#include "gif/GIFImage.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/Netpbm.h"

namespace giftest {

inline const std::string Note = "(c) Gif";

// The note as DrawCopyrightNote draws it, fuchsia where it draws nothing.
inline std::unique_ptr<TBitmap> NoteAlone(int width, int height)
{
    auto layer = std::make_unique<TBitmap>(width, height, pf24bit);
    layer->Fill(clFuchsia);
    DrawCopyrightNote(*layer, Note);
    return layer;
}

// Counts the pixels where `picture` differs from the note; `picture(x, y)`
// answers the colour shown there.
template <typename PixelAt>
int NoteMisses(const TBitmap& note, PixelAt picture)
{
    int misses = 0;
    for (int y = 0; y < note.Height(); ++y)
        for (int x = 0; x < note.Width(); ++x)
            if (note.Pixel(x, y) != clFuchsia && picture(x, y) != note.Pixel(x, y))
                ++misses;
    return misses;
}

// The note's own rectangle: its text cell at (1, 1).
inline TRect NoteRectangle()
{
    TBitmap probe(1, 1, pf24bit);
    const TPoint extent = probe.Canvas().TextExtent(" " + Note + " ");
    return {1, 1, 1 + extent.X, 1 + extent.Y};
}

// A GIF's frames as ImageMagick composes them, with their delays; a pixel is
// its colour, or clNone where the screen is transparent.
struct TComposed {
    int Width = 0;
    int Height = 0;
    std::vector<std::vector<TColor>> Frames;
    std::vector<int> Delays;
};

inline TComposed Composed(const std::string& gif, const std::string& folder)
{
    const std::string pattern = folder + "composed-%d.pam";
    testsupport::RunShellCommand("rm -f '" + folder + "'composed-*.pam");
    EXPECT_EQ(testsupport::RunShellCommand("convert '" + gif + "' -coalesce '" + pattern + "'").Status, 0);
    TComposed composed;
    std::istringstream delays(testsupport::CommandOutput("identify -format '%T\\n' '" + gif + "'"));
    for (int delay = 0; delays >> delay;)
        composed.Delays.push_back(delay);
    for (int n = 0;; ++n) {
        const testsupport::NetpbmPicture frame =
            testsupport::ReadNetpbm(folder + "composed-" + std::to_string(n) + ".pam");
        if (frame.Width == 0)
            return composed;
        composed.Width = frame.Width;
        composed.Height = frame.Height;
        std::vector<TColor>& pixels = composed.Frames.emplace_back();
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) {
                const unsigned char* p = frame.At(x, y);
                pixels.push_back(frame.Depth == 4 && p[3] == 0 ? clNone : RGB(p[0], p[1], p[2]));
            }
    }
}

// How one published frame compares with its source's.
struct TFrameKept {
    int Differing = 0;   // pixels outside the note's rectangle
    int NoteMisses = 0;  // pixels of the note not shown in its colours
};

// Composes `source` and `noted` and compares each frame of the source with
// the published frame that shows it, outside the note's rectangle. A screen
// written as more than one frame shows its parts first, each for no time, or
// shows the whole screen for part of its delay before a frame that only
// clears: those published frames are passed over, their delays counted with
// the frame that ends the screen. Fails the test when the frames, their
// delays or the screen's size do not match.
inline std::vector<TFrameKept> CompareAroundTheNote(const std::string& source, const std::string& noted,
                                                    const std::string& folder)
{
    const TComposed expected = Composed(source, folder);
    const TComposed published = Composed(noted, folder);
    EXPECT_FALSE(expected.Frames.empty());
    EXPECT_EQ(published.Width, expected.Width);
    EXPECT_EQ(published.Height, expected.Height);
    EXPECT_EQ(published.Delays.size(), published.Frames.size());
    if (expected.Frames.empty() || published.Width != expected.Width || published.Height != expected.Height ||
        published.Delays.size() != published.Frames.size())
        return {};
    const int width = published.Width;
    const int height = published.Height;
    const std::unique_ptr<TBitmap> note = NoteAlone(width, height);
    const TRect noteRect = NoteRectangle();
    std::vector<TFrameKept> kept;
    std::size_t q = 0;
    for (std::size_t n = 0; n < expected.Frames.size(); ++n, ++q) {
        int delay = 0;
        while (q + 1 < published.Frames.size() && published.Frames.size() - q > expected.Frames.size() - n &&
               (published.Delays[q] == 0 || published.Frames[q] == published.Frames[q + 1]))
            delay += published.Delays[q++];
        if (q >= published.Frames.size()) {
            ADD_FAILURE() << "no published frame shows frame " << n;
            return kept;
        }
        EXPECT_EQ(delay + published.Delays[q], expected.Delays[n]) << "frame " << n;
        const std::vector<TColor>& shown = published.Frames[q];
        TFrameKept& frame = kept.emplace_back();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inNote = x >= noteRect.Left && x < noteRect.Right && y >= noteRect.Top && y < noteRect.Bottom;
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (!inNote && shown[i] != expected.Frames[n][i])
                    ++frame.Differing;
            }
        frame.NoteMisses = NoteMisses(*note, [&](int x, int y) { return shown[static_cast<std::size_t>(y) * width + x]; });
    }
    EXPECT_EQ(q, published.Frames.size()) << "published frames left over";
    return kept;
}

// Every frame of `noted`, composed, carries the whole note and shows what the
// same frame of `source` shows everywhere outside the note's rectangle.
inline void ExpectPictureKeptAroundTheNote(const std::string& source, const std::string& noted,
                                           const std::string& folder)
{
    const std::vector<TFrameKept> kept = CompareAroundTheNote(source, noted, folder);
    for (std::size_t n = 0; n < kept.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        EXPECT_EQ(kept[n].Differing, 0);
        EXPECT_EQ(kept[n].NoteMisses, 0);
    }
}

// Gives the frame a colour map of its own with `count` colours, every one used.
inline void GiveOwnColours(TGIFSubImage& frame, int count, int seed)
{
    for (int i = 0; i < count; ++i)
        frame.ColorMap().Add(RGB((i * 7 + seed) % 256, 255 - i, (i * 13 + seed * 5) % 256));
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            frame.Scanline(y)[x] = static_cast<std::uint8_t>((x + y * 7) % count);
    if (frame.GraphicControlExtension())
        frame.GraphicControlExtension()->SetTransparent(false);
}

}  // namespace giftest

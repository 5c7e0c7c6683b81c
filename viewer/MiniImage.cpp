/*
 * Scales a bitmap to a 24-bit thumbnail by copying, for each target pixel, the source pixel at the
 * column and row indexes that ResizeSamples gives per target column and row.
 */
#include "viewer/MiniImage.h"

#include <vector>

#include "platform/graphics/TBitmap.h"
#include "shared/veskotools.h"

std::unique_ptr<TBitmap> getMiniImage(const TBitmap& source, int width, int height)
{
    auto target = std::make_unique<TBitmap>();
    target->SetPixelFormat(pf24bit);
    // Returning before SetSize leaves the bitmap at its default size.
    if (width < 1 || height < 1 || source.Width() < 1 || source.Height() < 1)
        return target;
    target->SetSize(width, height);
    const std::vector<int> xs = ResizeSamples(source.Width(), width, SampleWalk::RunsOn);
    const std::vector<int> ys = ResizeSamples(source.Height(), height, SampleWalk::RunsOn);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            target->SetPixel(x, y, source.Pixel(xs[static_cast<std::size_t>(x)], ys[static_cast<std::size_t>(y)]));
    return target;
}

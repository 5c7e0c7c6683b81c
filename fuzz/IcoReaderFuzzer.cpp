// libFuzzer entry: any bytes loaded as an icon end in an icon or an
// EInvalidGraphic, never in a crash, a hang or an allocation its bytes do
// not back. Whatever loads is drawn on a small canvas, stretched and
// mirrored, then saved and loaded again, and must come back as it was.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/TStream.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TIcon.h"

namespace {

bool SameBitmap(const TBitmap& a, const TBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat()
           && a.Palette() == b.Palette() && std::ranges::equal(a.Bits(), b.Bits());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TIcon icon;
    try {
        icon.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    for (const TRect rect : {TRect{0, 0, 48, 40}, TRect{47, 39, -1, -1}}) {
        TBitmap target(48, 40, pf24bit);
        icon.Draw(target.Canvas(), rect);
    }
    TMemoryStream saved;
    icon.SaveToStream(saved);
    saved.SetPosition(0);
    TIcon again;
    again.LoadFromStream(saved);
    if (!SameBitmap(again.Image(), icon.Image()) || !SameBitmap(again.Mask(), icon.Mask())) std::abort();
    return 0;
}

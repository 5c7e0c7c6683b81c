/*
 * Plays a GIF picture's frames onto a canvas rectangle as a TThread, either on its own thread
 * (pfAsync) or inside RunHere. Body drives the passes and frames: for each frame WaitBeforeFrame
 * renders it ahead and times the wait, DrawStep reads the frame's extensions and draws it, and the
 * frame events fire around it. Every touch of the picture, its frames or a canvas goes through
 * OnMainThread, so the run-state fields change only there. When a frame's disposal asks for it, a
 * back buffer holding the target's starting pixels, and optionally a snapshot of the target, let
 * frames be erased. Detach unlinks the painter from the picture and reports any failure that
 * Execute caught.
 */
#include "gif/GIFPainter.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <span>

#include "gif/GIFFrameBitmap.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/TCanvas.h"
#include "platform/loop/Messages.h"

namespace {

// Width and height straight from the edges; an inverted rectangle gives a negative size.
int RectWidth(const TRect& r) { return r.Right - r.Left; }
int RectHeight(const TRect& r) { return r.Bottom - r.Top; }

// Makes a 24-bit bitmap of the rectangle's size with a solid brush in `brush`. Later FillRect
// calls on its canvas use that brush; the pixels are not filled here.
std::unique_ptr<TBitmap> AreaBitmap(const TRect& rect, TColor brush)
{
    auto bitmap = std::make_unique<TBitmap>(RectWidth(rect), RectHeight(rect), pf24bit);
    bitmap->Canvas().Brush().SetColor(brush);
    bitmap->Canvas().Brush().SetStyle(bsSolid);
    return bitmap;
}

// Sets cmSrcCopy before copying, so the source replaces the destination pixels instead of being
// combined with them.
void CopyArea(TCanvas& dest, const TRect& destRect, TCanvas& source, const TRect& sourceRect)
{
    dest.SetCopyMode(cmSrcCopy);
    dest.CopyRect(destRect, source, sourceRect);
}

}  // namespace

// FPace comes from the picture's FramePace and the clock from its PainterClock, with a new default
// clock when the picture has none.
TGIFPainter::TGIFPainter(TGIFImage& picture, std::uint16_t flags, const TRect& rect, TCanvas& canvas,
                         TGIFPainter** owner)
    : FImage(&picture), FCanvas(&canvas), FRect(rect), FFlags(flags), FPace(picture.FramePace), FOwner(owner),
      FClock(picture.PainterClock ? picture.PainterClock : std::make_shared<TGIFPainterClock>())
{
    // The thread frees itself when it ends, so OnTerminate is the last point where it can still
    // unlink itself from the picture.
    SetFreeOnTerminate(true);
    OnTerminate = [this](TObject*) { Detach(); };
    // A wake event is made only for an asynchronous animation of more than one frame with a pace
    // of zero or more; every other painter waits without it.
    const int frames = picture.Images().Count();
    if ((flags & pfAsync) && (flags & pfAnimate) && frames > 1 && FPace >= 0)
        FWake = std::make_unique<TEvent>(false, false);

    // Background order: the picture's BackdropColor if set, then the window colour when there is
    // no global colour table, else the picture's own background query.
    if (picture.BackdropColor != clNone)
        FBackground = picture.BackdropColor;
    else if (picture.GlobalColorMap().Count() == 0)
        FBackground = ColorToRGB(clWindow);
    else
        FBackground = picture.QueryBackgroundColour();

    // Scans every frame's control for disposal 2 (restore background) or 3 (restore previous);
    // pfClearOnRestart counts as restoring the background.
    bool restoreBackground = flags & pfClearOnRestart;
    bool restorePrevious = false;
    for (const auto& frame : picture.Images())
        if (const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension()) {
            restoreBackground |= gce->Disposal() == 2;
            restorePrevious |= gce->Disposal() == 3;
        }
    // A back buffer is made only when some erase or restore can happen. It starts as a copy of
    // what the target shows under the rectangle.
    if (restoreBackground || restorePrevious) {
        CheckScreenSize(RectWidth(rect), RectHeight(rect));
        // The snapshot is needed only with pfTransparent, where an erased area must show the
        // target's original pixels rather than a flat colour.
        if (restoreBackground && (flags & pfTransparent))
            FSnapshot = TakeSnapshot(canvas);
        FBackBuffer = AreaBitmap(rect, FBackground);
        CopyArea(FBackBuffer->Canvas(), TRect{0, 0, RectWidth(rect), RectHeight(rect)}, canvas, rect);
    }
    // Named only once nothing can refuse it any more.
    if (FOwner)
        *FOwner = this;
}

// With pfClearOnRestart the whole area is kept; otherwise only the cells that a disposal-2 control
// can erase are kept.
TCanvasAreas TGIFPainter::TakeSnapshot(TCanvas& canvas) const
{
    std::vector<TRect> areas;
    if (FFlags & pfClearOnRestart) {
        areas.push_back(TRect{0, 0, RectWidth(FRect), RectHeight(FRect)});
    } else {
        // Frames with any control that restores the background: the drawing
        // reads a frame's last control.
        for (const auto& frame : FImage->Images()) {
            for (const auto& extension : frame->Extensions())
                if (auto* gce = dynamic_cast<const TGIFGraphicControlExtension*>(extension.get());
                    gce && gce->Disposal() == 2) {
                    std::ranges::copy(EraseCells(*frame), std::back_inserter(areas));
                    break;
                }
            // Collection stops after the first frame that pushes the count past
            // TCanvasAreas::MostAreas, so those cells are still included.
            if (areas.size() > TCanvasAreas::MostAreas)
                break;
        }
    }
    return TCanvasAreas(canvas, FRect, areas);
}

// An asynchronous painter is detached by OnTerminate on the main thread, so only the synchronous
// one detaches here.
TGIFPainter::~TGIFPainter()
{
    if (!Async())
        Detach();
}

// After Terminate, the wake event cuts an asynchronous wait short. A suspended thread is started
// so that it can reach its end and free itself.
void TGIFPainter::Stop()
{
    Terminate();
    if (!Async())
        return;
    if (FWake)
        FWake->SetEvent();
    SetPriority(tpNormal);
    if (Suspended())
        Start();
}

// A synchronous painter runs only through RunHere, so there is nothing to start.
void TGIFPainter::Resume()
{
    if (Async())
        Start();
}

// The owner pointer is cleared only while it still names this painter. Clearing FImage makes every
// later OnMainThread step a no-op.
void TGIFPainter::Detach()
{
    if (FImage) {
        TGIFImage& picture = *FImage;
        std::lock_guard lock(picture.FPainterLock);
        if (FOwner && *FOwner == this)
            *FOwner = nullptr;
        std::erase(picture.FPainters, this);
        FImage = nullptr;
        // A failure caught in Execute reaches the picture as a warning only here.
        if (!FFailure.empty())
            picture.Warning(&picture, 1, FFailure);
    }
    FBackBuffer.reset();
    FSnapshot.reset();
    FWake.reset();
}

// An exception ends the run: the painter is terminated and the message is kept for Detach to
// report.
void TGIFPainter::Execute()
{
    try {
        Body();
    } catch (const std::exception& e) {
        Terminate();
        FFailure = e.what();
    }
}

void TGIFPainter::RunHere()
{
    Execute();
}

// The Leave guard lowers FInStep even when `step` throws, so InStep never stays true afterwards.
bool TGIFPainter::OnMainThread(const std::function<void()>& step)
{
    if (Terminated())
        return false;
    if (!Async()) {
        if (!FImage)
            return false;
        ++FInStep;
        struct Leave { int& Depth; ~Leave() { --Depth; } } leave{FInStep};
        step();
        return true;
    }
    // `ran` is written only by the main thread inside the call, so it reports whether the step
    // actually ran after the checks there.
    bool ran = false;
    const bool served = RunOnThread(MainThreadId(), [&] {
        // A picture gone or a stop since the request: nothing of it is touched.
        if (!FImage || Terminated())
            return;
        ++FInStep;
        struct Leave { int& Depth; ~Leave() { --Depth; } } leave{FInStep};
        step();
        ran = true;
    });
    // A request that the main thread did not serve ends the painter.
    if (!served)
        Terminate();
    return ran;
}

// Null handlers are skipped. Handlers run on the main thread like every other step.
void TGIFPainter::Fire(const TNotifyEvent& event)
{
    if (!event)
        return;
    OnMainThread([&] { event(this); });
}

// With pfCheckCanvas the canvas handle is taken at the start, so that DrawBuffered can later find
// out whether it is still a GDI object.
void TGIFPainter::Body()
{
    if (FFlags & pfCheckCanvas)
        OnMainThread([&] { FDC = FCanvas->Handle(); });
    OnMainThread([&] { FActiveFrame = 0; });
    Fire(OnPaintBegin);
    OnMainThread([&] { FPainted = false; });
    FPassesLeft = 1;
    FLoopStart = 0;
    FLoopSeen = false;
    // An asynchronous first frame gets zero units and only yields. A synchronous one gets one
    // unit, so it renders ahead and pumps messages once.
    FWaitUnits = Async() ? 0 : 1;
    FPreviousDisposal = 1;
    FT0 = FClock->Now();
    FCarried = 0;

    // FPassesLeft of -1 never reaches zero, so such a painter loops until it is stopped.
    while ((FPassesLeft != 0 || (FFlags & pfLoopAlways)) && !Terminated()) {
        OnMainThread([&] { FActiveFrame = FLoopStart; });
        // FPainted was cleared at the start, so OnLoopRestart fires only for passes after one that
        // drew something.
        if (FPainted)
            Fire(OnLoopRestart);
        while (!Terminated()) {
            bool more = false;
            OnMainThread([&] {
                const TGIFImageList& frames = FImage->Images();
                // A frame index outside the list, or an empty frame, ends the pass.
                more = FActiveFrame >= 0 && FActiveFrame < frames.Count() && !frames.Items(FActiveFrame)->Empty();
            });
            if (!more)
                break;
            WaitBeforeFrame();
            if (Terminated())
                break;
            Fire(OnFrameDraw);
            if (Terminated())
                break;
            OnMainThread([&] { DrawStep(); });
            if (Terminated())
                break;
            // An OnFrameDone handler that calls SetActiveFrame picks the next frame; the index is
            // advanced only when the handler left it unchanged.
            int remembered = 0;
            OnMainThread([&] { remembered = FActiveFrame; });
            Fire(OnFrameDone);
            if (Terminated())
                break;
            OnMainThread([&] {
                if (FActiveFrame == remembered)
                    ++FActiveFrame;
            });
            // Without pfAnimate only the first frame of the pass is drawn.
            if (!(FFlags & pfAnimate))
                break;
        }
        // Example: a loop extension with 2 loops sets FPassesLeft to 2 during pass one, giving 1
        // after it and 0 after pass two, which ends the run.
        if (FPassesLeft > 0)
            --FPassesLeft;
        if (!((FFlags & pfAnimate) && (FFlags & pfLoop)))
            break;
    }
    OnMainThread([&] { FActiveFrame = -1; });
    Fire(OnPaintEnd);
}

void TGIFPainter::WaitBeforeFrame()
{
    // Units below one (the first asynchronous frame) give just a yield, with no rendering ahead
    // and no timing.
    if (FWaitUnits < 1) {
        FClock->Sleep(0);
        return;
    }
    // The frame is rendered before its wait, so that its rendering counts as
    // waiting time; on the main thread, which alone touches the frames.
    OnMainThread([&] { RenderAhead(); });
    const DWORD t1 = FClock->Now();
    int wait = 0;  // -1: endless
    // A pace of zero or less waits forever when asynchronous, or the longest delay (1000 × 12 =
    // 12000 ms) otherwise.
    if (FPace <= 0) {
        wait = Async() ? -1 : LongestDelay * DelayUnitMs;
    } else {
        // Elapsed is the time since the last computation minus the wait last chosen, which leaves
        // the time spent drawing and rendering; half of it is taken off the next wait.
        const std::int64_t elapsed = std::int64_t(std::int32_t(t1 - FT0)) - FCarried;
        // Example: 10 units make 120 ms; 40 ms elapsed makes number 100; a pace of 100 keeps 100
        // ms, and a pace of 200 gives 50 ms.
        const std::int64_t number = std::int64_t(FWaitUnits) * DelayUnitMs - elapsed / 2;
        const std::int64_t product = number * 100;
        // Values that do not fit an int fall back to the longest delay and drop the carried time.
        if (number < INT_MIN || number > INT_MAX || product / FPace < INT_MIN || product / FPace > INT_MAX) {
            wait = LongestDelay * DelayUnitMs;
            FCarried = 0;
        } else {
            wait = MulDiv(static_cast<int>(number), 100, FPace);
            FCarried = wait;
        }
    }
    FT0 = t1;
    FLastWait = wait;
    if (!Async()) {
        WaitHere(std::max(wait, 1));
        return;
    }
    // An asynchronous painter with a computed wait of zero or less goes straight on, unless the
    // pace is zero, where the wait of -1 is endless.
    if (wait <= 0 && FPace != 0)
        return;
    if (FWake) {
        // When Stop signals the event, the next wait is measured from now, with nothing carried
        // over.
        if (FClock->WaitWake(*FWake, wait < 0 ? INFINITE : static_cast<DWORD>(wait))) {
            FCarried = 0;
            FT0 = FClock->Now();
        }
        return;
    }
    // No wake event (a painter started directly): sleep in slices, watching the stop.
    for (int left = wait; left > 0 && !Terminated(); left -= 100)
        FClock->Sleep(static_cast<DWORD>(std::min(left, 100)));
}

// FRenderedAhead records the frame only when rendering succeeded, so that DrawStep frees only
// bitmaps made here.
void TGIFPainter::RenderAhead()
{
    const TGIFImageList& frames = FImage->Images();
    if (FActiveFrame < 0 || FActiveFrame >= frames.Count())
        return;
    TGIFSubImage& frame = *frames.Items(FActiveFrame);
    // Drawn into the back buffer's whole area, or straight onto the target.
    const bool rendered =
        FBackBuffer ? RenderFrameAhead(frame, FBackBuffer->Canvas(), TRect{0, 0, RectWidth(FRect), RectHeight(FRect)},
                                       FFlags & pfTile)
                    : RenderFrameAhead(frame, *FCanvas, FRect, FFlags & pfTile);
    FRenderedAhead = rendered ? &frame : nullptr;
}

// Sleeps in slices of at most 100 ms, subtracting the real time that passed, and dispatches queued
// messages after each slice so that the main thread keeps working.
void TGIFPainter::WaitHere(int ms)
{
    DWORD t2 = FClock->Now();
    std::int64_t left = ms;
    while (left > 0 && !Terminated()) {
        FClock->Sleep(static_cast<DWORD>(std::min<std::int64_t>(left, 100)));
        const DWORD now = FClock->Now();
        left -= std::int32_t(now - t2);
        t2 = now;
        MSG msg;
        while (!Terminated() && PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // WM_QUIT is posted again, so that the caller's own message loop also sees it, and
                // the painter ends.
                PostQuitMessage(static_cast<int>(msg.wParam));
                Terminate();
                break;
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
}

// Disposal defaults to 1 and the last control extension on the frame wins. Only the first loop
// extension met in the run sets the pass count and the frame that later passes restart from.
void TGIFPainter::DrawStep()
{
    TGIFSubImage& frame = *FImage->Images().Items(FActiveFrame);
    FDisposal = 1;
    for (const auto& extension : frame.Extensions()) {
        if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extension.get())) {
            if (!FLoopSeen) {
                FLoopSeen = true;
                // A count of 0, or pfLoopAlways, loops endlessly only when asynchronous; a
                // synchronous painter takes the count as it is and relies on pfLoopAlways in Body.
                FPassesLeft = ((loop->Loops() == 0 || (FFlags & pfLoopAlways)) && Async()) ? -1 : loop->Loops();
                FLoopStart = FActiveFrame;
            }
        } else if (auto* gce = dynamic_cast<const TGIFGraphicControlExtension*>(extension.get())) {
            FDisposal = gce->Disposal();
        }
    }
    if (FBackBuffer)
        DrawBuffered(frame);
    else
        DrawDirect(frame);
    // What was rendered only for this showing goes, so that a long animation
    // holds one frame's bitmap, not all of them.
    if (&frame == FRenderedAhead) {
        frame.FreeBitmap();
        frame.FreeMask();
    }
    FRenderedAhead = nullptr;
    FPreviousDisposal = FDisposal;
    if (Terminated())
        return;
    // Delay 0 gives StandardDelay (120 ms); a delay of 1 or 2 is raised to ShortestDelay 3 (36
    // ms); a synchronous painter is capped at LongestDelay units.
    FWaitUnits = StandardDelay;
    if (const TGIFGraphicControlExtension* gce = frame.GraphicControlExtension(); gce && gce->Delay() > 0) {
        FWaitUnits = std::max<int>(gce->Delay(), ShortestDelay);
        if (!Async())
            FWaitUnits = std::min(FWaitUnits, LongestDelay);
    }
}

void TGIFPainter::DrawDirect(TGIFSubImage& frame)
{
    DrawFrame(frame, *FCanvas, FRect, FFlags & pfTransparent, FFlags & pfTile);
    FCanvas->Changed();
    FPainted = true;
}

void TGIFPainter::DrawBuffered(TGIFSubImage& frame)
{
    // GetObjectType returns 0 for a handle that is no longer a GDI object, so the painter stops
    // rather than drawing on it.
    if ((FFlags & pfCheckCanvas) && GetObjectType(reinterpret_cast<HGDIOBJ>(FDC)) == 0) {
        Terminate();
        return;
    }
    if ((FFlags & pfClearOnRestart) && FActiveFrame == 0)
        EraseAll();
    // Disposals 4 to 7 are not defined: they keep the frame, as 1 does.
    const int d = FDisposal;
    const int p = FPreviousDisposal;
    const TRect area{0, 0, RectWidth(FRect), RectHeight(FRect)};
    const bool transparent = FFlags & pfTransparent;
    const bool tile = FFlags & pfTile;
    // Disposal 3 after a frame that kept its pixels draws straight onto the target, so the back
    // buffer keeps what was there before this frame.
    if (d == 3 && p != 2 && p != 3) {
        DrawFrame(frame, *FCanvas, FRect, transparent, tile);
        FCanvas->Changed();
    } else if (d == 3) {
        // Shown over the back buffer, which keeps what it had: only the part
        // the frame draws over is saved and put back.
        TCanvas& back = FBackBuffer->Canvas();
        const TRect under = FrameDrawArea(frame, back, area, tile);
        const TCanvasAreas saved(back, area, std::span(&under, 1));
        DrawFrame(frame, back, area, transparent, tile);
        CopyArea(*FCanvas, FRect, back, area);
        FCanvas->Changed();
        saved.Restore(back, under);
    } else {
        // Disposal 2 clears the frame's cells in the buffer only after the target shows it, so the
        // next frame draws over the cleared area.
        DrawFrame(frame, FBackBuffer->Canvas(), area, transparent, tile);
        CopyArea(*FCanvas, FRect, FBackBuffer->Canvas(), area);
        FCanvas->Changed();
        if (d == 2)
            EraseFrame(frame, FBackBuffer->Canvas());
    }
    FPainted = true;
}

// The fill uses the brush that AreaBitmap or EraseFrame set, which is always the background
// colour.
void TGIFPainter::EraseAll()
{
    const TRect area{0, 0, RectWidth(FRect), RectHeight(FRect)};
    if (FSnapshot)
        FSnapshot->Restore(FBackBuffer->Canvas(), area);
    else
        FBackBuffer->Canvas().FillRect(area);
}

// A cell that Restore does not report as restored is filled with the background, and the snapshot
// then gets a second Restore over the same cell.
void TGIFPainter::EraseFrame(TGIFSubImage& frame, TCanvas& surface)
{
    for (const TRect& cell : EraseCells(frame)) {
        if (FSnapshot && FSnapshot->Restore(surface, cell))
            continue;
        // Where the snapshot holds nothing (a frame moved since the start),
        // the background shows.
        surface.Brush().SetColor(FBackground);
        surface.Brush().SetStyle(bsSolid);
        surface.FillRect(cell);
        if (FSnapshot)
            FSnapshot->Restore(surface, cell);
    }
}

std::vector<TRect> TGIFPainter::EraseCells(const TGIFSubImage& frame) const
{
    // The erase is placed in the buffer's own area, which stands for the
    // painter's rectangle whether it draws into the picture's buffer or not.
    const int w = RectWidth(FRect);
    const int h = RectHeight(FRect);
    const int screenWidth = FImage->Width() > 0 ? FImage->Width() : frame.Width();
    const int screenHeight = FImage->Height() > 0 ? FImage->Height() : frame.Height();
    std::vector<TRect> cells;
    if (FFlags & pfTile) {
        // A screen without size is a single cell.
        const int stepX = screenWidth > 0 ? screenWidth : w;
        const int stepY = screenHeight > 0 ? screenHeight : h;
        // Example: a 200×100 rectangle with a 100×100 screen gives cells at x offsets 0 and 100,
        // each the frame's own size at its position.
        for (int x = 0; x < w && stepX > 0; x += stepX)
            for (int y = 0; y < h && stepY > 0; y += stepY)
                cells.push_back(Bounds(x + frame.Left(), y + frame.Top(), frame.Width(), frame.Height()));
    } else if (screenWidth > 0 && screenHeight > 0) {
        cells.push_back(TRect{MulDiv(frame.Left(), w, screenWidth), MulDiv(frame.Top(), h, screenHeight),
                              MulDiv(frame.Left() + frame.Width(), w, screenWidth),
                              MulDiv(frame.Top() + frame.Height(), h, screenHeight)});
    }
    return cells;
}

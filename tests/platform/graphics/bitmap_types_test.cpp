/*
 * Table-driven checks of colour resolution and rectangle arithmetic, plus a check that the
 * inactive selection fill stays visible on several backgrounds while its text stays readable. Each
 * test walks a local case array and checks every case in turn. The rectangle tests call each
 * operation with both argument orders, so each case also checks that the operation is symmetric.
 */
#include "platform/graphics/Colors.h"
#include "platform/graphics/Types.h"

#include <gtest/gtest.h>

namespace {

TEST(Colors, ColorToRGB)
{
    // Plain RGB values come back unchanged, system colours resolve to fixed RGB values, the
    // palette-relative flag is dropped, an undefined system index resolves to black, and clNone
    // and clDefault pass through as they are.
    struct Case { TColor in; TColor out; };
    const Case cases[] = {
        {clRed, clRed},
        {RGB(1, 2, 3), RGB(1, 2, 3)},
        {clBtnFace, RGB(240, 240, 240)},
        {clWindow, clWhite},
        {clWindowText, clBlack},
        {clBtnShadow, RGB(160, 160, 160)},
        {clBtnHighlight, clWhite},
        {clHighlight, RGB(0, 120, 215)},
        {clInfoBk, RGB(255, 255, 225)},
        {PaletteRelativeFlag | RGB(9, 8, 7), RGB(9, 8, 7)},
        {0x800000FF, clBlack},  // a system index nobody defines
        {clNone, clNone},
        {clDefault, clDefault},
    };
    for (const Case& c : cases) {
        // Tags any failure with the numeric input colour so the failing row can be found.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ColorToRGB(c.in), c.out);
    }
}

TEST(Types, IntersectRect)
{
    struct Case { TRect a, b, expected; };
    // Rectangles that share only an edge, or where one has zero width such as Rect(5, 5, 5, 9),
    // give a default TRect; overlapping ones keep the inner bounds, e.g. (0,0,10,10) with
    // (5,5,15,15) gives (5,5,10,10).
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), Rect(5, 5, 10, 10)},
        {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), Rect(2, 3, 4, 5)},
        {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), TRect{}},  // edges touch only
        {Rect(0, 0, 10, 10), Rect(-5, 20, 5, 30), TRect{}},
        {Rect(5, 5, 5, 9), Rect(0, 0, 10, 10), TRect{}},     // empty input
        {Rect(-10, -10, -2, -2), Rect(-5, -20, 0, -4), Rect(-5, -10, -2, -4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntersectRect(c.a, c.b), c.expected);
        EXPECT_EQ(IntersectRect(c.b, c.a), c.expected);
    }
}

TEST(Types, UnionRect)
{
    struct Case { TRect a, b, expected; };
    // An empty operand is ignored rather than stretching the result: Rect(50, 50, 50, 90) adds
    // nothing, and Rect(1, 1, 0, 3), whose right is left of its left, counts as empty too, so two
    // empties give TRect{}.
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), Rect(0, 0, 15, 15)},
        {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), Rect(0, 0, 10, 10)},
        {Rect(-5, 20, 5, 30), Rect(0, 0, 10, 10), Rect(-5, 0, 10, 30)},
        {Rect(50, 50, 50, 90), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},  // an empty one adds nothing
        {Rect(5, 5, 5, 9), Rect(1, 1, 0, 3), TRect{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnionRect(c.a, c.b), c.expected);
        EXPECT_EQ(UnionRect(c.b, c.a), c.expected);
    }
}

}  // namespace

TEST(SelectionColours, AnInactiveSelectionStandsOutOnEveryBackgroundAndItsTextReads)
{
    const struct {
        const char* name;
        TColor background;
        TColor text;
    } cases[] = {
        {"white", clWhite, clBlack},
        {"silver (the hover look)", clSilver, clBlack},
        {"button face", clBtnFace, clBtnText},
        {"gray", clGray, clWhite},
        {"black", clBlack, clWhite},
        {"navy", clNavy, clYellow},
        {"the highlight itself", clHighlight, clWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TColor fill = InactiveSelectionColor(c.background);
        // The fill must differ from its background by a contrast ratio of at least 1.6, and the
        // chosen text must reach 4.5 against the fill.
        EXPECT_GE(ContrastRatio(fill, c.background), 1.6);
        EXPECT_GE(ContrastRatio(SelectionTextColor(fill, c.text), fill), 4.5);
    }
    // Where the system's colour stands out, it is the one used, and text keeps its colour.
    EXPECT_EQ(InactiveSelectionColor(clGray), ColorToRGB(clBtnFace));
    EXPECT_EQ(SelectionTextColor(ColorToRGB(clBtnFace), clBlack), clBlack);
}

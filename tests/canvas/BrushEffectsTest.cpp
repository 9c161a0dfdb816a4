// The pixel work of the desaturate, smart-adjust and clone brushes and of the inner-contour
// sampling tool, without windows: exact values from their integer arithmetic on small
// rasters, what each leaves alone, and the edges of the picture.
#include "canvas/BrushEffects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Layer.h"

namespace {

CPixel Rgba(int r, int g, int b, int a = 255)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

void Fill(CLPChannel* c, int w, int h, BYTE v)
{
    ASSERT_EQ(0, c->Create(w, h));
    memset(c->m_pData, v, c->m_nSize);
}

void Fill(CLPImage* image, int w, int h, CPixel p)
{
    ASSERT_EQ(0, image->Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->PutPixel(x, y, p);
}

RECT Rect(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

void ExpectPixel(CPixel expected, CPixel got, const char* what)
{
    EXPECT_EQ(expected.red, got.red) << what;
    EXPECT_EQ(expected.green, got.green) << what;
    EXPECT_EQ(expected.blue, got.blue) << what;
    EXPECT_EQ(expected.alpha, got.alpha) << what;
}

// ---- desaturate ----

TEST(Desaturate, PixelMovesTowardItsGreyByTheStrength)
{
    const struct {
        const char* what;
        CPixel s;
        int f;
        CPixel expected;
    } cases[] = {
        {"pure red at full strength: grey 3 x 255 / 10", Rgba(255, 0, 0, 200), 255, Rgba(76, 76, 76, 200)},
        {"pure green", Rgba(0, 255, 0), 255, Rgba(153, 153, 153)},
        {"pure blue", Rgba(0, 0, 255, 9), 255, Rgba(25, 25, 25, 9)},
        // grey 76: red (128 x 76 + 127 x 255) / 255 = 165, green and blue 128 x 76 / 255 = 38
        {"red at half strength", Rgba(255, 0, 0), 128, Rgba(165, 38, 38)},
        {"no strength leaves it", Rgba(10, 200, 30, 77), 0, Rgba(10, 200, 30, 77)},
        {"a grey stays", Rgba(90, 90, 90), 255, Rgba(90, 90, 90)},
    };
    for (const auto& c : cases)
        ExpectPixel(c.expected, DesaturatePixel(c.s, c.f), c.what);
}

// A layer of 4 x 3 red pixels at canvas offset (-1, 1) under a 4 x 4 canvas, a full-strength
// stroke over the whole canvas but its first column.
struct DesatFixture {
    CLayer layer;
    CLPImage saved;
    CLPChannel stroke;

    DesatFixture()
    {
        layer.m_x = -1;
        layer.m_y = 1;
        Fill(&layer.m_Image, 4, 3, Rgba(255, 0, 0, 250));
        saved.DuplicateFrom(&layer.m_Image);
        Fill(&stroke, 4, 4, 255);
        for (int y = 0; y < 4; ++y)
            *stroke.GetPixelPtr(0, y) = 0;
    }
};

TEST(Desaturate, StrokeGreysOnlyTheLayerPixelsUnderItAndUnderTheSelection)
{
    DesatFixture f;
    // the selection: canvas column 2 (layer column 3) not selected
    CLPChannel sel;
    Fill(&sel, 4, 4, 255);
    for (int y = 0; y < 4; ++y)
        *sel.GetPixelPtr(2, y) = 0;
    DesaturateStroke(f.stroke, &sel, f.saved, &f.layer, Rect(0, 0, 4, 4));
    const CPixel red = Rgba(255, 0, 0, 250), grey = Rgba(76, 76, 76, 250), half = Rgba(165, 38, 38, 250);
    for (int ly = 0; ly < 3; ++ly) {
        SCOPED_TRACE(ly);
        // layer column 0 is off the canvas, column 1 under the stroke's empty column
        ExpectPixel(red, f.layer.m_Image.GetPixel2(0, ly), "off the canvas");
        ExpectPixel(red, f.layer.m_Image.GetPixel2(1, ly), "no stroke");
        ExpectPixel(grey, f.layer.m_Image.GetPixel2(2, ly), "full stroke, selected");
        ExpectPixel(red, f.layer.m_Image.GetPixel2(3, ly), "outside the selection");
    }
    // without a selection the whole stroke greys
    DesatFixture g;
    CLPChannel none;
    DesaturateStroke(g.stroke, &none, g.saved, &g.layer, Rect(0, 0, 4, 4));
    ExpectPixel(grey, g.layer.m_Image.GetPixel2(3, 2), "no selection");
    // half selected: strength 255 x 128 / 255 = 128
    DesatFixture h;
    Fill(&sel, 4, 4, 128);
    DesaturateStroke(h.stroke, &sel, h.saved, &h.layer, Rect(0, 0, 4, 4));
    ExpectPixel(half, h.layer.m_Image.GetPixel2(2, 0), "half selected");
}

TEST(Desaturate, RepeatedApplicationsWorkFromTheSavedCopyAndStayInTheArea)
{
    DesatFixture f;
    memset(f.stroke.m_pData, 128, f.stroke.m_nSize);
    DesaturateStroke(f.stroke, nullptr, f.saved, &f.layer, Rect(0, 0, 4, 4));
    DesaturateStroke(f.stroke, nullptr, f.saved, &f.layer, Rect(0, 0, 4, 4));
    ExpectPixel(Rgba(165, 38, 38, 250), f.layer.m_Image.GetPixel2(1, 0), "twice at half strength is still half");

    // only the area is walked: canvas row 2 is layer row 1
    DesatFixture g;
    DesaturateStroke(g.stroke, nullptr, g.saved, &g.layer, Rect(1, 2, 2, 3));
    ExpectPixel(Rgba(76, 76, 76, 250), g.layer.m_Image.GetPixel2(2, 1), "inside the area");
    ExpectPixel(Rgba(255, 0, 0, 250), g.layer.m_Image.GetPixel2(2, 0), "above the area");
    ExpectPixel(Rgba(255, 0, 0, 250), g.layer.m_Image.GetPixel2(3, 1), "right of the area");

    // an area reaching beyond the canvas and a saved copy of another size do nothing wrong
    DesatFixture h;
    DesaturateStroke(h.stroke, nullptr, h.saved, &h.layer, Rect(-50, -50, 500, 500));
    ExpectPixel(Rgba(76, 76, 76, 250), h.layer.m_Image.GetPixel2(3, 2), "clipped area");
    CLPImage small;
    Fill(&small, 2, 2, Rgba(0, 0, 0));
    DesatFixture k;
    DesaturateStroke(k.stroke, nullptr, small, &k.layer, Rect(0, 0, 4, 4));
    ExpectPixel(Rgba(255, 0, 0, 250), k.layer.m_Image.GetPixel2(2, 1), "saved copy of another size");
}

// ---- clone stamp ----

// A 6 x 4 source layer at canvas offset (1, 0) whose pixel (x, y) is red 10x, green 10y,
// alpha 200; a 6 x 4 canvas.
struct CloneFixture {
    CLayer source;
    CLPImage temp;
    CLPChannel stroke;

    CloneFixture()
    {
        source.m_x = 1;
        Fill(&source.m_Image, 6, 4, Rgba(0, 0, 0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                source.m_Image.PutPixel(x, y, Rgba(10 * x, 10 * y, 7, 200));
        Fill(&temp, 6, 4, Rgba(1, 2, 3, 4));  // what the walk must overwrite
        Fill(&stroke, 6, 4, 255);
    }
};

TEST(CloneStamp, CopiesTheDisplacedSourceWithItsAlphaScaledByTheStrength)
{
    CloneFixture f;
    *f.stroke.GetPixelPtr(3, 1) = 0;
    *f.stroke.GetPixelPtr(4, 1) = 51;
    CLPChannel sel;
    Fill(&sel, 6, 4, 255);
    *sel.GetPixelPtr(5, 1) = 128;
    // painting position minus source position: (2, 1)
    const POINT offset = {2, 1};
    CloneStroke(f.stroke, &sel, f.source, offset, &f.temp, Rect(0, 0, 6, 4));

    const CPixel clear = CPixel::FromValue(0);
    // canvas (x, 1): source row 0, source column x - 1 - 2
    ExpectPixel(clear, f.temp.GetPixel2(2, 1), "source column -1: transparent");
    ExpectPixel(Rgba(0, 10, 7, 200), f.temp.GetPixel2(3, 2), "source (0, 1)");
    ExpectPixel(clear, f.temp.GetPixel2(3, 1), "no strength: transparent");
    ExpectPixel(Rgba(10, 0, 7, 200 * 51 / 255), f.temp.GetPixel2(4, 1), "strength 51");
    ExpectPixel(Rgba(20, 0, 7, 200 * 128 / 255), f.temp.GetPixel2(5, 1), "half selected");
    ExpectPixel(Rgba(20, 20, 7, 200), f.temp.GetPixel2(5, 3), "full strength");
    // canvas row 0: source row -1, the whole row transparent, whatever the stroke
    for (int x = 0; x < 6; ++x)
        ExpectPixel(clear, f.temp.GetPixel2(x, 0), "source row outside");
}

TEST(CloneStamp, WalksOnlyItsAreaAndReadsNothingOutsideTheSource)
{
    const struct {
        const char* what;
        POINT offset;
        RECT area;
    } cases[] = {
        {"source far left", {100, 0}, {0, 0, 6, 4}},
        {"source far right", {-100, 0}, {0, 0, 6, 4}},
        {"source below", {0, -100}, {0, 0, 6, 4}},
        {"area beyond the canvas", {0, 0}, {-10, -10, 60, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloneFixture f;
        CloneStroke(f.stroke, nullptr, f.source, c.offset, &f.temp, c.area);
        if (c.offset.x == 0 && c.offset.y == 0) {
            ExpectPixel(Rgba(40, 30, 7, 200), f.temp.GetPixel2(5, 3), "in place");
            ExpectPixel(CPixel::FromValue(0), f.temp.GetPixel2(0, 3), "left of the source layer");
        } else {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    ExpectPixel(CPixel::FromValue(0), f.temp.GetPixel2(x, y), "transparent");
        }
    }
    CloneFixture g;
    const POINT none = {0, 0};
    CloneStroke(g.stroke, nullptr, g.source, none, &g.temp, Rect(2, 1, 4, 2));
    ExpectPixel(Rgba(10, 10, 7, 200), g.temp.GetPixel2(2, 1), "inside the area");
    ExpectPixel(Rgba(1, 2, 3, 4), g.temp.GetPixel2(4, 1), "right of the area untouched");
    ExpectPixel(Rgba(1, 2, 3, 4), g.temp.GetPixel2(2, 0), "above the area untouched");
}

// ---- smart adjust ----

TEST(SmartAdjust, LevelIsWhereThePixelLiesBetweenBackgroundAndForeground)
{
    const CPixel black = Rgba(0, 0, 0), white = Rgba(255, 255, 255), red = Rgba(200, 0, 0);
    const struct {
        const char* what;
        CPixel fore, back, p;
        int expected;
    } cases[] = {
        {"equal references, that colour", red, red, red, 255},
        {"equal references, another colour (dPB = dPF)", red, red, Rgba(0, 90, 40), 127},
        {"on the background", white, black, black, 0},
        {"on the foreground", white, black, white, 255},
        // dFB 254, dPB = dPF = 127: 254^2 x 255 / (2 x 254^2)
        {"halfway", Rgba(254, 0, 0), black, Rgba(127, 0, 0), 127},
        // distances truncated: dFB 441, dPB 219, dPF 221: (219^2 - 221^2 + 441^2) x 255 /
        // (2 x 441^2) = 126
        {"grey halfway", white, black, Rgba(127, 127, 127), 126},
        // beyond the foreground: capped
        {"beyond the foreground", Rgba(100, 100, 100), black, white, 255},
        // beyond the background: dPB 173, dPF 346, dFB 173: (173^2 - 346^2 + 173^2) x 255 /
        // (2 x 173^2) = -255, made positive
        {"beyond the background", Rgba(200, 200, 200), Rgba(100, 100, 100), black, 255},
        // close references (dFB 10 < 16): dPB x 255 / (dPF + dPB) = 3 x 255 / 10
        {"close references", Rgba(10, 0, 0), Rgba(0, 0, 0), Rgba(3, 0, 0), 76},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, SmartAdjustLevel(c.fore, c.back, c.p));
    }
}

TEST(SmartAdjust, RampCutsTheEndsAndIsLinearBetween)
{
    BYTE ramp[256];
    BuildSmartAdjustRamp(ramp);
    const int at[][2] = {{0, 0}, {32, 0}, {33, 1}, {127, 126}, {223, 253}, {224, 255}, {255, 255}};
    for (const auto& a : at)
        EXPECT_EQ(a[1], ramp[a[0]]) << a[0];
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(ramp[i], ramp[i - 1]) << i;
}

// A 4 x 1 strip inside the outer contour: source pixels at the background colour, halfway and
// the foreground colour, and one in the inner contour; matte and work alpha 100 everywhere.
struct SmartFixture {
    CLPChannel stroke, inner, outer, matte;
    CLPImage source, work;
    BYTE ramp[256];
    const CPixel fore = Rgba(254, 0, 0), back = Rgba(0, 0, 0);

    SmartFixture()
    {
        BuildSmartAdjustRamp(ramp);
        Fill(&stroke, 4, 1, 255);
        Fill(&inner, 4, 1, 0);
        Fill(&outer, 4, 1, 255);
        Fill(&matte, 4, 1, 100);
        Fill(&source, 4, 1, back);
        source.PutPixel(1, 0, Rgba(127, 0, 0));
        source.PutPixel(2, 0, fore);
        source.PutPixel(3, 0, fore);
        Fill(&work, 4, 1, Rgba(9, 9, 9, 100));
        *inner.GetPixelPtr(3, 0) = 255;
    }
    void Run(int mode) { SmartAdjustStroke(stroke, inner, outer, source, fore, back, mode, ramp, &matte, &work); }
    int M(int x) { return *matte.GetPixelPtr(x, 0); }
};

TEST(SmartAdjust, StrokeMovesTheMatteToTheRampedLevelInTheModesDirection)
{
    const struct {
        const char* what;
        int mode;
        int expected[4];
    } cases[] = {
        {"both ways", SMARTADJ_BOTH, {0, 126, 255, 100}},
        {"only raise", SMARTADJ_RAISE, {100, 126, 255, 100}},
        {"only lower", SMARTADJ_LOWER, {0, 100, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmartFixture f;
        f.Run(c.mode);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(c.expected[x], f.M(x)) << x;
            EXPECT_EQ(c.expected[x], f.work.GetPixel2(x, 0).alpha) << "work alpha follows, " << x;
            EXPECT_EQ(9, f.work.GetPixel2(x, 0).red) << "work colours stay, " << x;
        }
    }
}

TEST(SmartAdjust, PartialStrengthBlendsAndRepeatedPassesConverge)
{
    SmartFixture f;
    *f.stroke.GetPixelPtr(0, 0) = 0;    // not reached
    *f.stroke.GetPixelPtr(2, 0) = 128;  // half
    *f.outer.GetPixelPtr(1, 0) = 254;   // outside the outer contour, at its soft edge
    f.Run(SMARTADJ_BOTH);
    EXPECT_EQ(100, f.M(0));
    EXPECT_EQ(100, f.M(1)) << "outside the outer contour";
    // (127 x 100 + 128 x 255) / 255 = 177
    EXPECT_EQ(177, f.M(2));
    for (int i = 0; i < 40; ++i)
        f.Run(SMARTADJ_BOTH);
    EXPECT_GE(f.M(2), 253);
    EXPECT_EQ(f.M(2), f.work.GetPixel2(2, 0).alpha);
}

TEST(SmartAdjust, MeanOfNinePixelsReadsTheNearestEdgeNeverTheOppositeOne)
{
    // 4 x 3: column 0 red 90, the last column red 250 (a wrap would pull it in), green 9y.
    CLPImage image;
    Fill(&image, 4, 3, Rgba(0, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.PutPixel(x, y, Rgba(x == 0 ? 90 : x == 3 ? 250 : 30 * x, 9 * y, 18));
    const struct {
        const char* what;
        int x, y;
        CPixel expected;
    } cases[] = {
        // columns 0 0 1, rows 0 0 1: red (90+90+30) x 3 / 9 = 70, green (0+0+9) x 3 / 9 = 3
        {"top-left corner", 0, 0, Rgba(70, 3, 18)},
        // columns 0 1 2, rows 0 1 2: red (90+30+60) x 3 / 9 = 60, green 9
        {"inside", 1, 1, Rgba(60, 9, 18)},
        // columns 2 3 3, rows 1 2 2: red (60+250+250) x 3 / 9 = 186, green (9+18+18) x 3 / 9 = 15
        {"bottom-right corner", 3, 2, Rgba(186, 15, 18)},
        {"left of the picture: as at its left edge", -7, 1, Rgba(70, 9, 18)},
        {"above and right of it", 40, -3, Rgba(186, 3, 18)},
    };
    for (const auto& c : cases)
        ExpectPixel(c.expected, MeanAround3x3(image, c.x, c.y), c.what);
}

TEST(SmartAdjust, KnownAreasAreInsideTheInnerContourAndOutsideTheOuterOne)
{
    CLPChannel inner, outer, none;
    Fill(&inner, 3, 1, 0);
    *inner.GetPixelPtr(0, 0) = 1;
    Fill(&outer, 3, 1, 255);
    *outer.GetPixelPtr(2, 0) = 254;
    EXPECT_TRUE(InKnownContourArea(inner, outer, 0, 0)) << "inside the inner contour, at its soft edge";
    EXPECT_FALSE(InKnownContourArea(inner, outer, 1, 0)) << "the band between them";
    EXPECT_TRUE(InKnownContourArea(inner, outer, 2, 0)) << "outside the outer contour";
    EXPECT_TRUE(InKnownContourArea(inner, outer, 5, 0)) << "beyond the outer contour's raster";
    EXPECT_FALSE(InKnownContourArea(none, none, 1, 0)) << "no contours";
    EXPECT_FALSE(InKnownContourArea(inner, none, 2, 0)) << "no outer contour: nothing is known background";
}

TEST(SmartAdjust, KnownAreasShowTheUntouchedPictureOpaque)
{
    CLPImage source, display;
    Fill(&source, 3, 2, Rgba(0, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.PutPixel(x, y, Rgba(10 + x, 20 + y, 30, 7));
    CLPChannel inner, outer;
    Fill(&inner, 3, 2, 0);
    Fill(&outer, 3, 2, 255);
    *inner.GetPixelPtr(0, 0) = 3;
    *outer.GetPixelPtr(2, 1) = 0;
    // a 5 x 2 display at zoom 2 from image column -1 (left margin): columns -1 -1 0 0 1 ... and
    // rows 0 1
    Fill(&display, 5, 2, Rgba(1, 1, 1, 1));
    const int columns[5] = {-1, 0, 0, 1, 2};
    const int rows[2] = {0, 1};
    ShowContoursUnmatted(&display, columns, rows, inner, outer, source);
    ExpectPixel(Rgba(10, 20, 30, 255), display.GetPixel2(0, 0), "left of the picture: clamped to column 0");
    ExpectPixel(Rgba(10, 20, 30, 255), display.GetPixel2(2, 0), "inner contour");
    ExpectPixel(Rgba(1, 1, 1, 1), display.GetPixel2(3, 0), "between the contours");
    ExpectPixel(Rgba(12, 21, 30, 255), display.GetPixel2(4, 1), "outside the outer contour");
    ExpectPixel(Rgba(1, 1, 1, 1), display.GetPixel2(1, 1), "between the contours, second row");
}

// ---- inner-contour sampling ----

TEST(InnerContourSampling, PointsThatCanBeAdded)
{
    // inner 5 x 4 with (3, 2) already in it; outer 5 x 4 covering columns 1-3 fully, (2, 3) at
    // 254.
    CLPChannel inner, outer, none;
    Fill(&inner, 5, 4, 0);
    *inner.GetPixelPtr(3, 2) = 255;
    *inner.GetPixelPtr(2, 2) = 254;
    Fill(&outer, 5, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x <= 3; ++x)
            *outer.GetPixelPtr(x, y) = 255;
    *outer.GetPixelPtr(2, 3) = 254;
    const struct {
        const char* what;
        const CLPChannel* outer;
        int x, y;
        BOOL expected;
    } cases[] = {
        {"inside both", &outer, 1, 1, TRUE},
        {"already in the inner contour", &outer, 3, 2, FALSE},
        {"partly in the inner contour", &outer, 2, 2, TRUE},
        {"column 0", &none, 0, 2, FALSE},
        {"row 0", &none, 2, 0, FALSE},
        {"right of the mask", &none, 5, 2, FALSE},
        {"below the mask", &none, 2, 4, FALSE},
        {"negative", &none, -1, -1, FALSE},
        {"outside the outer contour", &outer, 4, 1, FALSE},
        {"outer contour below 255", &outer, 2, 3, FALSE},
        {"no outer contour: anywhere inside the bounds", &none, 4, 3, TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CanAddToInnerContour(inner, *c.outer, c.x, c.y)) << c.what;
    EXPECT_FALSE(CanAddToInnerContour(none, outer, 1, 1)) << "no inner contour";
}

}  // namespace

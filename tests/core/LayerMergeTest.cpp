/*
 * Checks layer blending and merging from the bottom up. The first tests fix the byte results of
 * the blend modes and of the three "over" roundings. The next compare whole composites with a slow
 * per-pixel reference, and the last merge or flatten documents and look at the layers that result.
 * Documents are built in memory from solid-colour layers, so an expected pixel can be worked out
 * by hand from the formulas in the tables. Layer 0 is the background throughout, and it composites
 * as opaque colour whatever its alpha or visibility.
 */
#include "tests/core/DocTestUtil.h"

#include "core/LayerDoc.h"
#include "core/LayerMerge.h"
#include "imaging/Cpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace doctest;

namespace {

// The alpha byte tells the two groups of modes apart. A computed mode writes three colour bytes
// and leaves the 99 already in the output, while the rest copy all four bytes of the upper pixel,
// so its 33 arrives. A caller therefore cannot take coverage from the blended pixel and has to
// read it from the source layer.
TEST(BlendPixel, ComputedModesExactOthersCopyUpper)
{
    // Blue and red hold the same pair in opposite order, so a mode that mixed up upper and lower
    // would show it in one of them. Green has equal values, where darken and lighten agree but
    // multiply, screen and difference do not.
    const BYTE lower[4] = {10, 128, 250, 77};
    const BYTE upper[4] = {250, 128, 10, 33};
    struct Case {
        int mode;
        BYTE b, g, r, a;
    } cases[] = {
        {1, 10, 128, 10, 99},   // darken
        {2, 250, 128, 250, 99}, // lighten
        // multiply (a*b + 127) / 255: 128 over 128 gives 64
        {5, 10, 64, 10, 99},
        // screen 255 - ((255-a)*(255-b) + 127) / 255: 128 over 128 gives 255 - 63
        {6, 250, 192, 250, 99},
        {10, 240, 0, 240, 99},  // difference
        {0, 250, 128, 10, 33},  {3, 250, 128, 10, 33}, {4, 250, 128, 10, 33}, {7, 250, 128, 10, 33},
        {8, 250, 128, 10, 33},  {9, 250, 128, 10, 33}, {11, 250, 128, 10, 33}, {255, 250, 128, 10, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        BYTE out[4] = {1, 2, 3, 99};
        BlendPixel(lower, upper, out, c.mode);
        EXPECT_EQ(c.b, out[0]);
        EXPECT_EQ(c.g, out[1]);
        EXPECT_EQ(c.r, out[2]);
        EXPECT_EQ(c.a, out[3]);
    }
    const BYTE twoFifty[4] = {250, 250, 250, 0}, ten[4] = {10, 10, 10, 0};
    BYTE out[4];
    BlendPixel(ten, twoFifty, out, BLEND_DIFFERENCE);
    EXPECT_EQ(240, out[0]);
    // The key is read as exactly four characters, so the table entry needs no terminating zero.
    EXPECT_STREQ("lum ", std::string(g_BlendKeys[4], 4).c_str());
}

// The three roundings of "over" onto an opaque pixel part at these values: the composite's
// rounds to nearest, the library's truncates, and the preview's shift never lets an opaque
// layer cover fully.
TEST(OverSteps, EachRoundingWhereTheyPart)
{
    // The row 1 x 128 separates rounding from the other two: (128 + 127) / 255 = 1, but 128 / 255
    // and 128 >> 8 are both 0. The first row singles out the preview, as 255 * 255 >> 8 = 254.
    struct Coverage {
        int alpha, opacity;
        int rounded, truncated, preview;
    } coverages[] = {
        {255, 255, 255, 255, 254},
        {1, 128, 1, 0, 0},
        {200, 128, 100, 100, 100},
        {0, 255, 0, 0, 0},
    };
    for (const Coverage& c : coverages) {
        SCOPED_TRACE(std::to_string(c.alpha) + " x " + std::to_string(c.opacity));
        EXPECT_EQ(c.rounded, CoverageRounded(c.alpha, c.opacity));
        EXPECT_EQ(c.truncated, CoverageTruncated(c.alpha, c.opacity));
        EXPECT_EQ(c.preview, CoveragePreview(c.alpha, c.opacity));
    }

    // For 100 under 200 at 128 the sum is 100*127 + 200*128 = 38300. Divided by 255 that is 150,
    // but shifted right by 8 it is 149. The last row shows that the preview step darkens a pixel
    // even at weight 0: 90*255 >> 8 = 89.
    struct Over {
        BYTE d, b;
        int weight;
        BYTE rounded, truncated, preview;
    } overs[] = {
        {0, 200, 200, 157, 156, 156},
        {0, 255, 255, 255, 255, 254},
        {100, 200, 128, 150, 150, 149},
        {90, 10, 0, 90, 90, 89},
    };
    for (const Over& o : overs) {
        SCOPED_TRACE(std::to_string(o.d) + " under " + std::to_string(o.b) + " at " + std::to_string(o.weight));
        // The weight comes in as an argument, so the 7 in the source alpha must have no effect,
        // and the 33 in each destination must survive.
        const BYTE b[4] = {o.b, o.b, o.b, 7};
        BYTE r[4] = {o.d, o.d, o.d, 33}, t[4] = {o.d, o.d, o.d, 33}, p[4] = {o.d, o.d, o.d, 33};
        OverOpaqueRounded(r, b, o.weight);
        OverOpaqueTruncated(t, b, o.weight);
        OverOpaquePreview(p, b, o.weight);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(o.rounded, r[k]);
            EXPECT_EQ(o.truncated, t[k]);
            EXPECT_EQ(o.preview, p[k]);
        }
        EXPECT_EQ(33, r[3]);
        EXPECT_EQ(33, t[3]);
        EXPECT_EQ(33, p[3]);
    }
}

// Over a partly transparent pixel: the coverages add up, and the colour leans to the upper
// one by its share of the result.
TEST(OverSteps, OverTransparentLower)
{
    // For 100 under 50 the coverage is 100 + 50 - 100*50/255, about 130. The upper colour's share
    // is then 50/130, which gives blue 10 + 190*50/130 = 83. Both alpha bytes are 0 because the
    // coverages are passed separately.
    const BYTE l[4] = {10, 20, 30, 0}, b[4] = {200, 100, 50, 0};
    struct Case {
        int lowerCov, upperCov;
        int cov;
        BYTE out[3];
    } cases[] = {
        {0, 128, 128, {200, 100, 50}},  // nothing below: the upper colour as it is
        {255, 128, 255, {105, 60, 40}},
        {100, 50, 130, {83, 51, 38}},
        {255, 255, 255, {200, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lowerCov) + " under " + std::to_string(c.upperCov));
        // The combined coverage is only returned. The 77 shows that the output's alpha byte is
        // left for the caller to fill in.
        BYTE out[4] = {0, 0, 0, 77};
        EXPECT_EQ(c.cov, OverTransparent(l, c.lowerCov, b, c.upperCov, out));
        EXPECT_EQ(c.out[0], out[0]);
        EXPECT_EQ(c.out[1], out[1]);
        EXPECT_EQ(c.out[2], out[2]);
        EXPECT_EQ(77, out[3]);
        // in place, as the library combines onto its own picture
        BYTE d[4] = {l[0], l[1], l[2], 0};
        OverTransparent(d, c.lowerCov, b, c.upperCov, d);
        EXPECT_EQ(0, memcmp(out, d, 3));
    }
}

TEST(BlendLayerOnto, OpacityAndAlphaWeights)
{
    struct Case {
        int alpha, opacity;
        BYTE b, g, r;
    } cases[] = {
        {255, 255, 200, 0, 50},  // replaced exactly
        {0, 255, 100, 100, 100}, {255, 0, 100, 100, 100},
        // g = (255*128 + 127) / 255 = 128; (100*127 + 200*128 + 127) / 255 = 150
        {255, 128, 150, 50, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("alpha " + std::to_string(c.alpha) + " opacity " + std::to_string(c.opacity));
        CLPImage dst;
        ASSERT_EQ(0, dst.Create(1, 1));
        // The destination counts as opaque: its alpha of 42 neither weighs in the result nor
        // changes.
        dst.m_pData[0] = CPixel::FromBGRA(100, 100, 100, 42);
        CLayer* layer = MakeLayer(0, 0, 1, 1, Bgra(200, 0, 50, c.alpha));
        layer->m_nOpacity = (BYTE)c.opacity;
        EXPECT_TRUE(BlendLayerOnto(&dst, layer));
        EXPECT_EQ(Bgra(c.b, c.g, c.r, 42), dst.GetPixel(0, 0));
        // The return value reports whether the layer was visible, not whether pixels changed. The
        // rows with alpha 0 or opacity 0 above still return true, and only hiding the layer gives
        // false.
        layer->m_bVisible = 0;
        EXPECT_FALSE(BlendLayerOnto(&dst, layer));
        delete layer;
    }
    // "over" composites exactly as normal
    for (int mode : {BLEND_NORMAL, BLEND_OVERLAY}) {
        CLPImage dst;
        ASSERT_EQ(0, dst.Create(1, 1));
        dst.m_pData[0] = CPixel::FromBGRA(100, 100, 100, 255);
        CLayer* layer = MakeLayer(0, 0, 1, 1, Bgra(200, 0, 50, 200));
        layer->m_nBlendMode = (BYTE)mode;
        BlendLayerOnto(&dst, layer);
        // At alpha 200 and full opacity, blue is (100*55 + 200*200 + 127) / 255 = 178.
        EXPECT_EQ(Bgra(178, 22, 61, 255), dst.GetPixel(0, 0)) << mode;
        delete layer;
    }
}

TEST(OverSteps, DivisionBy255WithoutDividing)
{
    // Every value is tried because a shortcut for division tends to go wrong only next to
    // multiples of 255. The two weights of an "over" add up to 255, so the largest rounded sum is
    // 255*255 + 127 = 65152, which lies inside this range.
    for (int x = 0; x <= 65534; x++)
        ASSERT_EQ(x / 255, Div255(x)) << x;
}

// The composite as it was first written, one pixel at a time: the blend, then the over step.
void ReferenceMerge(CLayerDoc& doc, CLPImage* out)
{
    // Only the size and colours of the background are used. Its visibility, opacity, mode and
    // offset are not read, and the loop over the layers starts at 1.
    const CLPImage& back = doc.GetLayer(0)->m_Image;
    ASSERT_EQ(0, out->Create(back.m_nWidth, back.m_nHeight));
    for (UINT i = 0; i < back.m_nWidth * back.m_nHeight; i++) {
        out->m_pData[i] = back.m_pData[i];
        out->m_pData[i].alpha = 255;
    }
    for (int i = 1; i < doc.GetLayerCount(); i++) {
        const CLayer* layer = doc.GetLayer(i);
        if (!layer->m_bVisible)
            continue;
        for (int y = 0; y < (int)out->m_nHeight; y++)
            for (int x = 0; x < (int)out->m_nWidth; x++) {
                const int lx = x - layer->m_x, ly = y - layer->m_y;
                if (lx < 0 || ly < 0 || lx >= (int)layer->m_Image.m_nWidth || ly >= (int)layer->m_Image.m_nHeight)
                    continue;
                BYTE* d = (BYTE*)out->GetBuffer(x, y);
                const BYTE* s = (const BYTE*)layer->m_Image.GetBuffer(lx, ly);
                BYTE b[4];
                // The blend goes to a separate pixel because the "over" step still needs the old
                // destination. Coverage comes from s[3], since b[3] stays unset in the computed
                // modes.
                BlendPixel(d, s, b, layer->m_nBlendMode);
                OverOpaqueRounded(d, b, CoverageRounded(s[3], layer->m_nOpacity));
            }
    }
}

// Every mode and opacity over random colours, with short and long runs of transparent,
// opaque and partly covered pixels, layers off every edge and widths that leave odd pixels
// at the row ends; by the SSE2 loops and, where the processor has them, the AVX2 ones.
TEST(MergeLayers, SameAsOnePixelAtATime)
{
    // A fixed seed gives the same sequence on each run. The low 8 bits are shifted out because in
    // a generator of this kind they repeat after short periods.
    uint32_t seed = 11;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return (int)((seed >> 8) % (uint32_t)range);
    };
    for (int round = 0; round < 4; round++) {
        CountingDoc doc;
        const int w = 37 + next(40), h = 5 + next(30);
        MakeBackground(doc, w, h, 0);
        for (UINT i = 0; i < (UINT)(w * h); i++)
            doc.GetLayer(0)->m_Image.m_pData[i] = CPixel::FromValue(((uint32_t)next(1 << 24) << 8) | (uint32_t)next(256));
        for (int mode = 0; mode <= 12; mode++) {
            const int lw = 1 + next(w + 10), lh = 1 + next(h + 10);
            CLayer* layer = MakeLayer(next(w) - 5, next(h) - 5, lw, lh, 0);
            // Modes 0 to 11 each get a layer, and the thirteenth layer gets 200, a number outside
            // that range, which has to act like the other modes that copy the upper colour.
            layer->m_nBlendMode = (BYTE)(mode == 12 ? 200 : mode);
            const int opacities[] = {255, 0, 1, 128, 254};
            layer->m_nOpacity = (BYTE)opacities[next(5)];
            layer->m_bVisible = next(8) != 0;
            CPixel* p = layer->m_Image.m_pData;
            for (int i = 0; i < lw * lh; i++) {
                // Runs are 7 pixels long in odd rounds and 23 in even ones, and the round number
                // shifts which kind comes first. In round 1, pixels 0 to 6 are opaque, the next 14
                // have random alpha, and 21 to 27 are transparent. The lengths are odd so that
                // runs start and end in the middle of a vector step.
                const int kind = (i / (round % 2 ? 7 : 23) + round) % 4;  // runs of one kind of alpha
                const int a = kind == 0 ? 0 : kind == 1 ? 255 : next(256);
                // C++ leaves the order of these calls open, so the picture may differ between
                // compilers. The test does not depend on it, as the reference and the merge read
                // the same document.
                p[i] = CPixel::FromBGRA((BYTE)next(256), (BYTE)next(256), (BYTE)next(256), (BYTE)a);
            }
            // The second argument is the index of the layer to insert above, so count - 1 puts the
            // new layer on top.
            doc.InsertLayer(layer, doc.GetLayerCount() - 1);
        }
        CLPImage want;
        ReferenceMerge(doc, &want);
        for (bool avx2 : {false, true}) {
            imaging::AllowAvx2(avx2);
            CLPImage got;
            ASSERT_TRUE(MergeLayers(&doc, &got, FALSE));
            // The switch outlives this call, so it is put back before the comparisons: a failing
            // ASSERT_EQ leaves the test at once.
            imaging::AllowAvx2(true);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    ASSERT_EQ(want.GetPixel(x, y), got.GetPixel(x, y))
                        << "round " << round << " at " << x << "," << y << (avx2 ? "" : ", SSE2");
        }
    }
}

// Background 4x3 (hidden, translucent: still drawn as opaque colour), a red layer hanging
// off the top-left, a multiply layer hanging off the bottom-right, and a hidden layer.
void MakeThreeLayerDoc(CLayerDoc& doc)
{
    MakeBackground(doc, 4, 3, Bgra(10, 10, 10, 0));
    doc.GetLayer(0)->m_bVisible = 0;
    doc.GetLayer(0)->m_x = 2;  // the background's own offset is ignored
    // Of this 2x2 layer only its last pixel lies on the canvas, at (0,0). The multiply layer below
    // likewise touches only (3,2), with its first pixel.
    doc.InsertLayer(MakeLayer(-1, -1, 2, 2, Bgra(0, 0, 200, 255)), 0);
    CLayer* mul = MakeLayer(3, 2, 3, 3, Bgra(200, 0, 0, 255));
    mul->m_nBlendMode = BLEND_MULTIPLY;
    doc.InsertLayer(mul, 1);
    // This layer covers the whole canvas, so drawing it by mistake would change all twelve pixels.
    CLayer* hidden = MakeLayer(0, 0, 4, 3, Bgra(99, 99, 99, 255));
    hidden->m_bVisible = 0;
    doc.InsertLayer(hidden, 2);
}

TEST(MergeLayers, OffsetsOverhangsHiddenLayersAndSelection)
{
    CountingDoc doc;
    MakeThreeLayerDoc(doc);
    CLPImage out;
    ASSERT_TRUE(MergeLayers(&doc, &out, FALSE));
    ASSERT_EQ(4u, out.m_nWidth);
    ASSERT_EQ(3u, out.m_nHeight);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) {
            DWORD want = Bgra(10, 10, 10, 255);
            if (x == 0 && y == 0)
                want = Bgra(0, 0, 200, 255);
            if (x == 3 && y == 2)
                want = Bgra(8, 0, 0, 255);  // (10*200 + 127) / 255
            EXPECT_EQ(want, out.GetPixel(x, y)) << x << "," << y;
        }

    ASSERT_TRUE(MergeLayers(&doc, &out, TRUE));  // no selection: alpha 0 everywhere
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(0, out.m_pData[i].alpha);
    ASSERT_EQ(0, doc.m_SelMask.Create(4, 3));
    // Steps of 20 give each pixel its own alpha, at most 220, so a mask read in the wrong order
    // would show.
    for (int i = 0; i < 12; i++)
        doc.m_SelMask.m_pData[i] = (BYTE)(i * 20);
    ASSERT_TRUE(MergeLayers(&doc, &out, TRUE));
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(i * 20, out.m_pData[i].alpha);
    // The selection goes into alpha alone; the colour stays even where the alpha is 0.
    EXPECT_EQ(Bgra(0, 0, 200, 0), out.GetPixel(0, 0));

    CountingDoc empty;
    EXPECT_FALSE(MergeLayers(&empty, &out, FALSE));
}

TEST(MergeRect, TooSmallRectFreesDestination)
{
    CountingDoc doc;
    MakeBackground(doc, 20, 20, Bgra(1, 2, 3, 255));
    CLPImage dst;
    ASSERT_EQ(0, dst.Create(2, 2));
    // The rectangle is 3 pixels wide and the step is 4, so not one sample fits. That counts as
    // success with an empty result: the call returns true and the old 2x2 image is freed, so
    // callers must check m_pData as well as the return value.
    RECT r = {5, 5, 8, 8};
    EXPECT_TRUE(MergeRect(&doc, &dst, &r, 4));
    EXPECT_EQ(nullptr, dst.m_pData);
    RECT off = {30, 30, 40, 40};  // clipped away entirely
    EXPECT_TRUE(MergeRect(&doc, &dst, &off, 2));
    EXPECT_EQ(nullptr, dst.m_pData);
    CountingDoc empty;
    EXPECT_FALSE(MergeRect(&empty, &dst, &r, 2));
}

TEST(MergeRect, SamplesAndStaysInsideGridAtPictureEdge)
{
    // An 11-pixel picture with step 2 gives a 5-sample grid; a layer starting on an odd
    // offset must not reach a sixth sample.
    CountingDoc doc;
    MakeBackground(doc, 11, 11, Bgra(0, 0, 0, 255));
    // Unlike the full composite, the preview takes the background's alpha into account. This pixel
    // is fully transparent and comes out white, as 254 because of the shift. Its neighbours are
    // black, so the result also shows that a sample is one pixel and not an average.
    doc.GetLayer(0)->m_Image.PutPixel(0, 0, CPixel::FromBGRA(100, 0, 255, 0));  // laid over white
    // The layer covers pixels 2 to 10. With step 2, sample n reads pixel 2n, so it fills samples 1
    // to 4 and leaves row 0 and column 0 to the background.
    doc.InsertLayer(MakeLayer(2, 2, 9, 9, Bgra(200, 100, 0, 255)), 0);
    CLayer* off = MakeLayer(3, 3, 20, 20, Bgra(0, 0, 0, 255));
    off->m_bVisible = 0;
    doc.InsertLayer(off, 1);
    CLPImage dst;
    RECT r = {11, 11, 0, 0};  // reversed: normalised
    ASSERT_TRUE(MergeRect(&doc, &dst, &r, 2));
    // The normalised rectangle is written back to the caller's variable.
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(11, r.right);
    ASSERT_EQ(5u, dst.m_nWidth);
    ASSERT_EQ(5u, dst.m_nHeight);
    EXPECT_EQ(Bgra(254, 254, 254, 255), dst.GetPixel(0, 0));
    // C = (255*255 + 127) >> 8 = 254; (200*254 + 0) >> 8 = 198
    EXPECT_EQ(Bgra(198, 99, 0, 255), dst.GetPixel(1, 1));
    EXPECT_EQ(Bgra(198, 99, 0, 255), dst.GetPixel(4, 4));
    EXPECT_EQ(Bgra(0, 0, 0, 255), dst.GetPixel(4, 0));
}

// The composite of a document, for before/after comparisons.
void Composite(CLayerDoc& doc, CLPImage* out)
{
    ASSERT_TRUE(MergeLayers(&doc, out, FALSE));
}

// Alpha is not compared. The byte differences are computed as int, so a negative one reaches abs
// intact.
void ExpectNear(const CLPImage& a, const CLPImage& b, int tolerance)
{
    ASSERT_EQ(a.m_nWidth, b.m_nWidth);
    ASSERT_EQ(a.m_nHeight, b.m_nHeight);
    for (UINT i = 0; i < a.m_nWidth * a.m_nHeight; i++) {
        const CPixel &p = a.m_pData[i], &q = b.m_pData[i];
        ASSERT_LE(abs(p.blue - q.blue), tolerance) << "pixel " << i;
        ASSERT_LE(abs(p.green - q.green), tolerance) << "pixel " << i;
        ASSERT_LE(abs(p.red - q.red), tolerance) << "pixel " << i;
    }
}

TEST(MergeDown, IndexOutsideChangesNothing)
{
    CountingDoc doc;
    MakeBackground(doc, 3, 3, 0);
    doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
    CLayer* bg = doc.GetLayer(0);
    // Index 0 has no layer beneath it, and 2 is one past the end. Such an index is not an error:
    // the call returns true, and the background is still the same object.
    for (int index : {0, 2, -1}) {
        EXPECT_TRUE(doc.MergeDown(index));
        EXPECT_EQ(2, doc.GetLayerCount());
        EXPECT_EQ(bg, doc.GetLayer(0));
    }
}

TEST(MergeDown, IntoBackgroundGivesBackgroundSizedLayer)
{
    CountingDoc doc;
    MakeBackground(doc, 4, 3, Bgra(10, 20, 30, 255));
    strcpy(doc.GetLayer(0)->m_szName, "base");
    doc.InsertLayer(MakeLayer(2, 1, 5, 5, Bgra(200, 100, 50, 255)), 0);
    doc.SetCurLayerIndex(1);
    ASSERT_TRUE(doc.MergeDown(1));
    ASSERT_EQ(1, doc.GetLayerCount());
    // The index now points past the only layer, so whoever calls MergeDown must set a valid one
    // before using the current layer.
    EXPECT_EQ(1, doc.GetCurLayerIndex());  // left for the caller
    CLayer* m = doc.GetLayer(0);
    EXPECT_EQ("base", Name(m));
    EXPECT_EQ(0, m->m_x);
    EXPECT_EQ(4u, m->m_Image.m_nWidth);
    EXPECT_EQ(3u, m->m_Image.m_nHeight);
    EXPECT_EQ(Bgra(10, 20, 30, 255), m->m_Image.GetPixel(1, 1));
    EXPECT_EQ(Bgra(200, 100, 50, 255), m->m_Image.GetPixel(2, 1));  // opaque upper wins
    EXPECT_EQ(Bgra(200, 100, 50, 255), m->m_Image.GetPixel(3, 2));
}

TEST(MergeDown, UnionOfContentAndTransparentOutside)
{
    CountingDoc doc;
    MakeBackground(doc, 10, 10, Bgra(0, 0, 0, 255));
    CLayer* lower = MakeLayer(1, 1, 3, 3, 0);  // only pixel (1,1) of it has alpha
    // The pixel lies at canvas (2,2), and the upper layer spans (6,4) to (7,5). The merged layer
    // is bounded by pixels that have alpha, not by the images, so it starts at (2,2) and not at
    // (1,1).
    lower->m_Image.PutPixel(1, 1, CPixel::FromBGRA(5, 6, 7, 255));
    lower->m_nBlendMode = BLEND_SCREEN;
    doc.InsertLayer(lower, 0);
    doc.InsertLayer(MakeLayer(6, 4, 2, 2, Bgra(50, 60, 70, 255)), 1);
    ASSERT_TRUE(doc.MergeDown(2));
    ASSERT_EQ(2, doc.GetLayerCount());
    CLayer* m = doc.GetLayer(1);
    EXPECT_EQ(2, m->m_x);
    EXPECT_EQ(2, m->m_y);
    EXPECT_EQ(6u, m->m_Image.m_nWidth);  // x 2..7
    EXPECT_EQ(4u, m->m_Image.m_nHeight); // y 2..5
    // The merged layer takes over the lower layer's blend mode.
    EXPECT_EQ(BLEND_SCREEN, m->m_nBlendMode);
    EXPECT_EQ(Bgra(5, 6, 7, 255), m->m_Image.GetPixel(0, 0));
    EXPECT_EQ(0u, m->m_Image.GetPixel(2, 0));  // outside both images
    EXPECT_EQ(Bgra(50, 60, 70, 255), m->m_Image.GetPixel(5, 3));
}

TEST(MergeDown, PictureLooksTheSameWithOpacityAndHiddenLayers)
{
    // Normal mode only: the merged layer has one mode, so an upper layer in another mode
    // cannot keep its look where it lies over the background alone.
    struct Case {
        int lowerAlpha, lowerOpacity, upperAlpha, upperOpacity;
        bool lowerVisible, upperVisible;
        int lowerMode;
        bool intoBackground;  // the lower layer is the background itself
    } cases[] = {
        {255, 128, 255, 255, true, true, 0, false},  // the overlap must not end at half strength
        {255, 255, 255, 100, true, true, 0, false},  // upper-only pixels keep their opacity
        {200, 128, 180, 100, true, true, 0, false},
        {255, 255, 255, 255, true, false, 0, false}, // a hidden upper layer adds nothing
        {255, 255, 255, 255, false, true, BLEND_MULTIPLY, false},  // nor does a hidden lower one
        // the background shows as opaque colour whatever its alpha, opacity or visibility
        {0, 255, 255, 64, true, true, 0, true},
        {255, 128, 200, 100, false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowerAlpha << "/" << c.lowerOpacity << " under " << c.upperAlpha << "/"
                                        << c.upperOpacity << " visible " << c.lowerVisible << c.upperVisible
                                        << (c.intoBackground ? " into the background" : ""));
        CountingDoc doc;
        MakeBackground(doc, 8, 6, Bgra(30, 90, 150, 255));
        CLayer* lower;
        if (c.intoBackground) {
            lower = doc.GetLayer(0);
            for (int i = 0; i < 48; i++)
                lower->m_Image.m_pData[i].alpha = (BYTE)c.lowerAlpha;
        } else {
            lower = MakeLayer(1, 1, 4, 3, Bgra(220, 40, 10, c.lowerAlpha));
            doc.InsertLayer(lower, 0);
        }
        lower->m_nOpacity = (BYTE)c.lowerOpacity;
        lower->m_bVisible = c.lowerVisible;
        // With a hidden multiply layer below, the merged layer must not keep that mode. The opaque
        // upper layer shows blue 20 before the merge, but multiplied onto the background's 30 it
        // would show (20*30 + 127) / 255 = 2, far outside the tolerance.
        lower->m_nBlendMode = (BYTE)c.lowerMode;
        // The layers overlap in x 3 to 4 and y 2 to 3, so the picture has places with both, with
        // either one alone, and with the background only.
        CLayer* upper = MakeLayer(3, 2, 4, 3, Bgra(20, 200, 120, c.upperAlpha));
        upper->m_nOpacity = (BYTE)c.upperOpacity;
        upper->m_bVisible = c.upperVisible;
        // The count before the insertion is the index the upper layer will get, and also the count
        // expected after the merge.
        int index = doc.GetLayerCount();
        doc.InsertLayer(upper, index - 1);
        CLPImage before, after;
        Composite(doc, &before);
        ASSERT_TRUE(doc.MergeDown(index));
        ASSERT_EQ(index, doc.GetLayerCount());
        if (!c.intoBackground) {
            EXPECT_EQ(1, doc.GetLayer(1)->m_bVisible);
        }
        Composite(doc, &after);
        // Colours are rounded to bytes once in the merge and again in the composite, so small
        // differences are allowed.
        ExpectNear(before, after, 2);
    }
}

// A hidden layer is left out of a merge only when the other one is visible. If both are hidden,
// both contribute their pixels and the result stays hidden, so nothing is lost.
TEST(MergeDown, TwoHiddenLayersStayHiddenWithTheirPixels)
{
    CountingDoc doc;
    MakeBackground(doc, 4, 4, Bgra(0, 0, 0, 255));
    CLayer* lower = MakeLayer(0, 0, 2, 2, Bgra(1, 2, 3, 255));
    CLayer* upper = MakeLayer(2, 2, 2, 2, Bgra(4, 5, 6, 255));
    lower->m_bVisible = upper->m_bVisible = 0;
    doc.InsertLayer(lower, 0);
    doc.InsertLayer(upper, 1);
    ASSERT_TRUE(doc.MergeDown(2));
    CLayer* m = doc.GetLayer(1);
    EXPECT_EQ(0, m->m_bVisible);
    EXPECT_EQ(Bgra(1, 2, 3, 255), m->m_Image.GetPixel(0, 0));
    EXPECT_EQ(Bgra(4, 5, 6, 255), m->m_Image.GetPixel(3, 3));
}

// With no alpha anywhere there are no content bounds to join. The result then falls back to the
// lower layer's position and still owns an allocated image, and its content rectangle is empty,
// with left not less than right.
TEST(MergeDown, TwoEmptyLayersGiveAnEmptyLayer)
{
    CountingDoc doc;
    MakeBackground(doc, 4, 4, Bgra(0, 0, 0, 255));
    doc.InsertLayer(MakeLayer(2, 3, 3, 3, 0), 0);
    doc.InsertLayer(MakeLayer(-5, 1, 2, 2, 0), 1);
    ASSERT_TRUE(doc.MergeDown(2));
    CLayer* m = doc.GetLayer(1);
    ASSERT_NE(nullptr, m->m_Image.m_pData);
    EXPECT_EQ(2, m->m_x);
    EXPECT_EQ(3, m->m_y);
    RECT c = m->GetContentRect();
    EXPECT_GE(c.left, c.right);
}

TEST(Flatten, OneLayerNamedByOldCountNoSelectionNoMasks)
{
    CountingDoc doc;
    MakeThreeLayerDoc(doc);
    ASSERT_EQ(0, doc.m_SelMask.Create(4, 3));
    // A mask attached to a layer must go away together with the layers, or the document would keep
    // a mask with no owner.
    doc.GetLayer(1)->m_pMask = doc.AddMask();
    CLPImage before;
    Composite(doc, &before);
    ASSERT_TRUE(doc.Flatten());
    ASSERT_EQ(1, doc.GetLayerCount());
    // The literal is split because a hex escape takes in every hex digit that follows, so an
    // adjoining 4 would become part of the last byte. The 4 is the layer count before flattening:
    // the background and three layers, hidden ones included.
    EXPECT_EQ("\xCD\xBC\xB2\xE3" "4", Name(doc.GetLayer(0)));
    EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
    EXPECT_EQ(0, doc.GetMaskCount());
    EXPECT_EQ(4, doc.m_nWidth);
    EXPECT_EQ(3, doc.m_nHeight);
    const CLPImage& flat = doc.GetLayer(0)->m_Image;
    // All four bytes of the twelve pixels are compared, so the flattened image must match the
    // earlier composite in alpha too, which is 255 although the background was created with 0.
    ASSERT_EQ(0, memcmp(before.m_pData, flat.m_pData, 12 * 4));
    EXPECT_EQ(255, flat.m_pData[5].alpha);

    CountingDoc empty;
    EXPECT_FALSE(empty.Flatten());
}

}  // namespace

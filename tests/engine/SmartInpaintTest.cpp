#include "engine/SmartInpaint.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <cstdlib>

using namespace enginetest;

namespace {

const CPixel kObject = Bgra(0, 0, 255, 255);  // what the hole hides: pure red

// A texture that repeats every 12 pixels across and 10 down, in colours that are not red.
CPixel Texture(int x, int y)
{
    const int u = x % 12, v = y % 10;
    return Bgra(40 + 15 * u, 60 + 17 * v, (u * v) % 7 * 10, 255);
}

void MakeTexture(CLPImage* img, int w, int h)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->PutPixel(x, y, Texture(x, y));
}

// A rectangular hole: the mask is 255 there and the picture shows the object.
void CutHole(CLPImage* img, CLPChannel* mask, int x0, int y0, int x1, int y1)
{
    FillChannel(mask, (int)img->m_nWidth, (int)img->m_nHeight, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            img->PutPixel(x, y, kObject);
            *mask->GetPixelPtr(x, y) = 255;
        }
}

HRESULT Inpaint(CSmartInpaint& p, CLPImage* src, CLPImage* dst, CLPChannel* mask, int patch, BOOL blur = FALSE)
{
    InpaintParams params = {mask, patch, 0, 1, blur};
    p.SetImages(src, dst);
    return p.Process(&params);
}

TEST(SmartInpaint, FillsAHoleInATextureFromTheTexture)
{
    // patch 8 searches at full size; 16 and 28 search shrunk copies first
    for (int patch : {8, 16, 28}) {
        CLPImage src, dst;
        CLPChannel mask;
        MakeTexture(&src, 200, 180);
        CutHole(&src, &mask, 85, 70, 113, 101);
        CSmartInpaint p;
        ProgressLog::Calls().clear();
        p.SetCallback(&ProgressLog::Record);
        p.SetProgressRange(0, 100);
        ASSERT_EQ(Inpaint(p, &src, &dst, &mask, patch), 0) << patch;
        ASSERT_EQ(dst.m_nWidth, 200u);
        ASSERT_EQ(dst.m_nHeight, 180u);
        int wrong = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 200; ++x)
                wrong += dst.GetPixel2(x, y) != Texture(x, y);
        EXPECT_EQ(wrong, 0) << "patch " << patch;
        const std::vector<int> v = ProgressLog::Values();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.front(), 1);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << patch;
    }
}

TEST(SmartInpaint, HolesAtTheBorderOrOnePixelWideAreFilledToo)
{
    // A uniform area comes back as exactly its colour, whichever way the hole is reached.
    // In a corner the black margin of the padded copy has no match anywhere and darkens the
    // fill; there only the object must be gone.
    const struct {
        const char* what;
        int x0, y0, x1, y1;
        bool exact;
    } cases[] = {
        {"inside", 40, 40, 60, 55, true},
        {"touching the left edge", 0, 30, 12, 50, true},
        {"in the bottom right corner", 88, 70, 100, 80, false},
        {"one pixel wide", 50, 20, 51, 60, true},
        {"one pixel high", 20, 50, 70, 51, true},
        {"a single pixel", 50, 50, 51, 51, true},
    };
    const CPixel sky = Bgra(200, 150, 90, 255);
    for (const auto& c : cases) {
        CLPImage src, dst;
        CLPChannel mask;
        FillImage(&src, 100, 80, sky);
        CutHole(&src, &mask, c.x0, c.y0, c.x1, c.y1);
        CSmartInpaint p;
        ASSERT_EQ(Inpaint(p, &src, &dst, &mask, 8), 0) << c.what;
        ASSERT_EQ(dst.m_nWidth, 100u) << c.what;
        ASSERT_EQ(dst.m_nHeight, 80u) << c.what;
        int wrong = 0;
        for (size_t i = 0; i < 100 * 80; ++i) {
            const CPixel q = dst.m_pData[i];
            wrong += c.exact ? q != sky || q.alpha != 255 : q.red > q.blue;
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(SmartInpaint, RefusesWhatItCannotFill)
{
    CLPImage src, dst;
    CLPChannel mask, small;
    FillImage(&src, 60, 50, Bgra(10, 20, 30, 255));
    FillChannel(&small, 59, 50, 0);

    CSmartInpaint p;
    // a fifth of 3000 pixels is 600
    CutHole(&src, &mask, 10, 10, 40, 30);
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 8), 0) << "600 pixels may be filled";
    CutHole(&src, &mask, 10, 10, 41, 30);
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 8), 13) << "620 pixels are too many";

    CutHole(&src, &mask, 20, 20, 30, 30);
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 8, TRUE), 0);
    EXPECT_EQ(Inpaint(p, &src, &dst, &small, 8), 13) << "mask of another size";
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 0), 13) << "no cell size";
    // a one-pixel cell has no clear window within reach: refused before any work is done
    CLPImage untouched;
    EXPECT_EQ(Inpaint(p, &src, &untouched, &mask, 1), 13) << "one-pixel cells";
    EXPECT_EQ(untouched.m_pData, nullptr) << "one-pixel cells";
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 2), 0) << "two pixels are enough";
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, -8), 13) << "negative cell size";
    EXPECT_EQ(Inpaint(p, &src, &dst, nullptr, 8), E_FAIL);
    p.SetImages(&src, &dst);
    EXPECT_EQ(p.Process(nullptr), E_FAIL);

    src.GetBuffer(59, 49)->alpha = 0;
    EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 8), 13) << "a fully transparent pixel";
}

TEST(SmartInpaint, LeavesTheCallersMaskAlone)
{
    // the mask is usually the document's selection: softening the hole's edge for the fill
    // must not feather the user's selection behind their back
    CLPImage src, dst;
    CLPChannel mask;
    MakeTexture(&src, 120, 120);
    CutHole(&src, &mask, 50, 50, 70, 66);
    CLPChannel before;
    ASSERT_TRUE(before.CopyFrom(&mask));
    CSmartInpaint p;
    ASSERT_EQ(Inpaint(p, &src, &dst, &mask, 8, TRUE), 0);
    EXPECT_TRUE(SameBytes(mask, before));
    // the fill happened with the softened edge: no red is left inside
    int red = 0;
    for (int y = 52; y < 64; ++y)
        for (int x = 52; x < 68; ++x)
            red += dst.GetPixel2(x, y).red > 200 && dst.GetPixel2(x, y).green < 40;
    EXPECT_EQ(red, 0);
}

TEST(SmartInpaint, AbortEndsTheRunAfterTheCellInHand)
{
    for (bool atBorder : {false, true}) {
        CLPImage src, dst;
        CLPChannel mask;
        MakeTexture(&src, 120, 100);
        if (atBorder)
            CutHole(&src, &mask, 0, 30, 30, 60);
        else
            CutHole(&src, &mask, 40, 30, 70, 60);
        CSmartInpaint p;
        p.Abort();
        EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 8), E_FAIL) << (atBorder ? "border" : "inside");
        // the flag is spent: the next run fills
        EXPECT_EQ(Inpaint(p, &src, &dst, &mask, 8), 0);
    }
}

TEST(SmartInpaint, PatchSizeFollowsTheHolesThickness)
{
    CSmartInpaint p;
    CLPChannel line, disc, wide;
    FillChannel(&line, 200, 200, 0);
    for (int y = 20; y < 180; ++y)
        *line.GetPixelPtr(100, y) = 255;
    EXPECT_EQ(p.EstimatePatchSize(&line), 8);
    EXPECT_EQ(p.EstimatePatchSize(nullptr), 8);

    auto makeDisc = [](CLPChannel* ch, int r) {
        FillChannel(ch, 300, 300, 0);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if ((x - 150) * (x - 150) + (y - 150) * (y - 150) <= r * r)
                    *ch->GetPixelPtr(x, y) = 255;
    };
    makeDisc(&disc, 40);
    makeDisc(&wide, 120);
    const int d = p.EstimatePatchSize(&disc), e = p.EstimatePatchSize(&wide);
    // radius 40: still bright at sigma 16, not at 32; the halving settles on 23
    EXPECT_EQ(d, 23);
    // radius 120: bright up to the last doubling; the halving from 32..64 climbs to 63
    EXPECT_EQ(e, 63);
}

}  // namespace

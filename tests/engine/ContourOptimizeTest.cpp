// Moving the contour marks onto the picture's regions, without a window: the region rule on
// labels given by the test, the one-pixel shrink and grow after it, a failing mask step, the
// whole optimisation on a picture, and its history step.
#include "engine/ContourOptimize.h"

#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "engine/MaskExpand.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Labels from rows of digits, one a pixel ('0' no region).
void Labels(CLPImage& img, const std::vector<std::string>& rows)
{
    ASSERT_EQ(0, img.Create((UINT)rows[0].size(), (UINT)rows.size()));
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[0].size(); x++)
            img.PutPixel((int)x, (int)y, CPixel::FromValue(0xAB000000u | (DWORD)(rows[y][x] - '0')));
}

// A mark from rows of '#' (255) and '.' (0).
void Mark(CLPChannel& ch, const std::vector<std::string>& rows)
{
    ASSERT_EQ(0, ch.Create((int)rows[0].size(), (int)rows.size()));
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[0].size(); x++)
            *ch.GetPixelPtr((int)x, (int)y) = rows[y][x] == '#' ? 255 : 0;
}

std::vector<std::string> Rows(const CLPChannel& ch)
{
    std::vector<std::string> out;
    for (UINT y = 0; y < ch.m_nHeight; y++) {
        std::string row;
        for (UINT x = 0; x < ch.m_nWidth; x++) {
            const BYTE b = *ch.GetPixelPtr((int)x, (int)y);
            row += b == 255 ? '#' : b == 0 ? '.' : '?';
        }
        out.push_back(row);
    }
    return out;
}

// Region 1 is touched by the inner mark and lies within the outer: it joins the inner mark.
// Regions 2 and 3 reach outside the outer mark untouched by the inner: they leave the outer
// mark. Region 4 is touched by the inner mark and reaches outside: both marks stay. Region 5
// touches neither: both stay. Pixels of no region (label 0) stay, an inner mark there too.
const std::vector<std::string> kLabels = {
    "11122255",
    "11122255",
    "33344455",
    "00044455",
};
const std::vector<std::string> kInner = {
    "#.......",
    "........",
    "....#...",
    "#.......",
};
const std::vector<std::string> kOuter = {
    "########",
    "###...##",
    "#..#####",
    "###...##",
};

TEST(ContourOptimize, RegionsMoveTheMarksByWhatTheyTouch)
{
    CLPImage labels;
    Labels(labels, kLabels);
    CLPChannel inner, outer;
    Mark(inner, kInner);
    Mark(outer, kOuter);
    ASSERT_TRUE(ApplyRegionsToMarks(labels, inner, outer));
    EXPECT_EQ((std::vector<std::string>{"###.....", "###.....", "....#...", "#......."}), Rows(inner));
    EXPECT_EQ((std::vector<std::string>{"###...##", "###...##", "...#####", "###...##"}), Rows(outer));

    // Marks of another size than the labels are refused untouched.
    CLPChannel small;
    Mark(small, {"#."});
    EXPECT_FALSE(ApplyRegionsToMarks(labels, small, outer));
    EXPECT_EQ((std::vector<std::string>{"#."}), Rows(small));
}

// A mask expand that fails on its n-th run, counting from 1.
class FailingExpand : public CMaskExpand {
public:
    explicit FailingExpand(int failAt) : m_nFailAt(failAt) {}
    HRESULT ProcessChannel(const void* params) override
    {
        if (++m_nRuns == m_nFailAt)
            return E_FAIL;
        return CMaskExpand::ProcessChannel(params);
    }
    int m_nFailAt, m_nRuns = 0;
};

TEST(ContourOptimize, InnerMarkShrinksAndOuterGrowsByAPixelOnlyWhenEveryStepSucceeds)
{
    // No regions: only the mask steps change the marks.
    const std::vector<std::string> none(7, "0000000");
    const std::vector<std::string> inner0 = {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."};
    const std::vector<std::string> outer0 = {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."};
    struct Row {
        const char* what;
        int failAt;  // 0: none fails
        bool changed;
    } rows[] = {
        {"both steps succeed", 0, true},
        {"the shrink of the inner mark fails", 1, false},
        {"the grow of the outer mark fails after the shrink succeeded", 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CLPImage labels;
        Labels(labels, none);
        CLPChannel inner, outer;
        Mark(inner, inner0);
        Mark(outer, outer0);
        FailingExpand expand(r.failAt);
        EXPECT_EQ(r.changed, RefineMarks(labels, inner, outer, expand) != FALSE);
        if (r.changed) {
            EXPECT_EQ((std::vector<std::string>{".......", ".......", "..###..", "..###..", "..###..", ".......", "......."}),
                      Rows(inner));
            EXPECT_EQ((std::vector<std::string>{".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."}),
                      Rows(outer));
        } else {
            EXPECT_EQ(inner0, Rows(inner));
            EXPECT_EQ(outer0, Rows(outer));
        }
    }

    // The region rule's changes are kept back as well when a step fails.
    CLPImage labels;
    Labels(labels, kLabels);
    CLPChannel inner, outer;
    Mark(inner, kInner);
    Mark(outer, kOuter);
    FailingExpand expand(2);
    EXPECT_FALSE(RefineMarks(labels, inner, outer, expand));
    EXPECT_EQ(kInner, Rows(inner));
    EXPECT_EQ(kOuter, Rows(outer));
}

// A 60 x 40 work image of two flat halves, dark left of x = 30 and light from there on; an
// inner mark inside the left half, an outer mark over the left 40 columns: the left half's
// region joins the inner mark and the right half's leaves the outer.
class ContourOptimizeDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, doc.m_WorkImage.Create(60, 40));
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 60; x++)
                doc.m_WorkImage.PutPixel(x, y, CPixel::FromValue(x < 30 ? 0xFF282828 : 0xFFDCD2C8));
        Box(doc.m_InnerMask, 10, 15, 14, 19);
        Box(doc.m_OuterMask, 0, 0, 40, 40);
    }
    static void Box(CLPChannel& ch, int x0, int y0, int x1, int y1)
    {
        ASSERT_EQ(0, ch.Create(60, 40));
        memset(ch.m_pData, 0, ch.m_nSize);
        for (int y = y0; y < y1; y++)
            memset(ch.GetPixelPtr(x0, y), 255, (size_t)(x1 - x0));
    }
    static std::vector<BYTE> Bytes(const CLPChannel& ch)
    {
        return ch.m_pData ? std::vector<BYTE>(ch.m_pData, ch.m_pData + ch.m_nSize) : std::vector<BYTE>();
    }
    CMatteDoc doc;
};

TEST_F(ContourOptimizeDoc, MarksFollowTheRegionsOfThePicture)
{
    ASSERT_TRUE(OptimizeContourMarks(&doc));
    const CLPChannel& in = doc.m_InnerMask;
    const CLPChannel& out = doc.m_OuterMask;
    // Well inside the left half: now in the inner mark; well inside the right half: no longer
    // in the outer mark, where it was up to x = 40.
    EXPECT_EQ(255, *in.GetPixelPtr(5, 5));
    EXPECT_EQ(255, *in.GetPixelPtr(24, 34));
    EXPECT_EQ(0, *in.GetPixelPtr(45, 20));
    EXPECT_EQ(0, *out.GetPixelPtr(35, 20));
    EXPECT_EQ(255, *out.GetPixelPtr(5, 5));
    // The inner mark shrunk by a pixel: its first column and row are 0.
    EXPECT_EQ(0, *in.GetPixelPtr(0, 20));
    EXPECT_EQ(0, *in.GetPixelPtr(10, 0));
}

TEST_F(ContourOptimizeDoc, WithOneMarkMissingNothingHappens)
{
    for (int missing = 0; missing < 2; missing++) {
        SetUp();
        (missing == 0 ? doc.m_InnerMask : doc.m_OuterMask).Free();
        const std::vector<BYTE> inner = Bytes(doc.m_InnerMask), outer = Bytes(doc.m_OuterMask);
        const int changes = doc.m_nChangeCount;
        EXPECT_FALSE(RunContourOptimisation(&doc, nullptr, "optimised"));
        EXPECT_EQ(inner, Bytes(doc.m_InnerMask));
        EXPECT_EQ(outer, Bytes(doc.m_OuterMask));
        EXPECT_EQ(changes, doc.m_nChangeCount);
    }
}

TEST_F(ContourOptimizeDoc, OneStepThatUndoAndRedoTakeBackAndBringBack)
{
    CCutoutHistory history;
    ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
    ASSERT_EQ(1, history.AddStep(&doc, 5, CUTOUT_INNER | CUTOUT_OUTER, "marks"));
    const std::vector<BYTE> inner0 = Bytes(doc.m_InnerMask), outer0 = Bytes(doc.m_OuterMask);
    const int changes = doc.m_nChangeCount;

    ASSERT_TRUE(RunContourOptimisation(&doc, &history, "optimised"));
    EXPECT_GT(doc.m_nChangeCount, changes) << "marked modified";
    ASSERT_EQ(2, history.GetStepCount());
    EXPECT_STREQ("optimised", history.GetStep(1).szName);
    const std::vector<BYTE> inner1 = Bytes(doc.m_InnerMask), outer1 = Bytes(doc.m_OuterMask);
    ASSERT_NE(inner0, inner1);
    ASSERT_NE(outer0, outer1);

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(inner0, Bytes(doc.m_InnerMask));
    EXPECT_EQ(outer0, Bytes(doc.m_OuterMask));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(inner1, Bytes(doc.m_InnerMask));
    EXPECT_EQ(outer1, Bytes(doc.m_OuterMask));
}

}  // namespace

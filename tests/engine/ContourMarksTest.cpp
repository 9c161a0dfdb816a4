#include "engine/ContourMarks.h"

#include "tests/engine/EngineTestUtil.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Labels of an 8 x 1 row, a region number per pixel (the alpha byte carries other data and
// must not matter).
void SetLabels(CLPImage* img, const std::vector<int>& labels)
{
    FillImage(img, (int)labels.size(), 1, Bgra(0, 0, 0, 0));
    for (size_t i = 0; i < labels.size(); ++i)
        img->m_pData[i] = CPixel::FromValue((DWORD)labels[i] | 0x7F000000u);
}

}  // namespace

// Four regions, one of each kind, and two pixels of no region:
//   region 1 touches neither rule (inside the outer mark, no inner mark): unchanged;
//   region 2 touches the inner mark and stays inside the outer one: joins the inner mark;
//   region 3 reaches outside the outer mark and has no inner mark: leaves the outer mark;
//   region 4 does both: unchanged.
TEST(ContourMarks, RegionsJoinOrLeaveTheMarksByWhatTheyTouch)
{
    CLPImage labels;
    SetLabels(&labels, {1, 1, 2, 2, 3, 3, 4, 4, 0, 0});
    CLPChannel inner, outer;
    SetChannel(&inner, 10, 1, {0, 0, 200, 0, 0, 0, 255, 0, 0, 0});
    SetChannel(&outer, 10, 1, {255, 255, 255, 255, 0, 255, 0, 255, 255, 0});
    ASSERT_TRUE(MoveMarksOntoRegions(&labels, 4, &inner, &outer));
    EXPECT_EQ(ChannelValues(inner), (std::vector<int>{0, 0, 255, 255, 0, 0, 255, 0, 0, 0}));
    EXPECT_EQ(ChannelValues(outer), (std::vector<int>{255, 255, 255, 255, 0, 0, 0, 255, 255, 0}));
}

TEST(ContourMarks, RefusesMissingOrMismatchedMarks)
{
    CLPImage labels;
    SetLabels(&labels, {1, 1, 1});
    CLPChannel inner, outer, wrong, none;
    SetChannel(&inner, 3, 1, {255, 0, 0});
    SetChannel(&outer, 3, 1, {255, 255, 255});
    SetChannel(&wrong, 2, 1, {0, 0});
    EXPECT_FALSE(MoveMarksOntoRegions(&labels, 1, &inner, &none));
    EXPECT_FALSE(MoveMarksOntoRegions(&labels, 1, &wrong, &outer));
    EXPECT_EQ(ChannelValues(inner), (std::vector<int>{255, 0, 0}));
    // A label beyond the region count is no region, not an index past the flags.
    SetLabels(&labels, {9, 9, 9});
    EXPECT_TRUE(MoveMarksOntoRegions(&labels, 1, &inner, &outer));
    EXPECT_EQ(ChannelValues(inner), (std::vector<int>{255, 0, 0}));
}

TEST(ContourMarks, InnerShrinksAndOuterGrowsByOnePixel)
{
    CLPChannel inner, outer;
    SetChannel(&inner, 7, 1, {0, 255, 255, 255, 255, 0, 0});
    SetChannel(&outer, 7, 1, {0, 0, 255, 255, 0, 0, 0});
    const BYTE* innerBuffer = inner.m_pData;
    ASSERT_EQ(LoosenMarksByOnePixel(&inner, &outer), 0);
    EXPECT_EQ(ChannelValues(inner), (std::vector<int>{0, 0, 255, 255, 0, 0, 0}));
    EXPECT_EQ(ChannelValues(outer), (std::vector<int>{0, 255, 255, 255, 255, 0, 0}));
    // The marks keep their buffers: the document's channels are changed in place.
    EXPECT_EQ(inner.m_pData, innerBuffer);
}

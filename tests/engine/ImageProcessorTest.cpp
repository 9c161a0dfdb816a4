/*
 * Checks the base image processor: progress scaling, the abort flag, the input checks and the
 * plain copy. Each test builds its own processors, while the progress log is shared and has to be
 * cleared before reports are counted.
 */
#include "engine/ImageProcessor.h"

#include "tests/engine/EngineTestUtil.h"

using namespace enginetest;

namespace {

TEST(ImageProcessor, ReportProgressMapsPercentOntoTheRange)
{
    // The result is lo + (hi - lo) * percent / 100, multiplied before dividing. The range may run
    // downwards, as in 100 to 0: 100 - 100 * 50 / 100 = 50.
    const struct {
        int lo, hi, percent, expected;
    } cases[] = {
        {0, 100, 50, 50}, {20, 80, 50, 50}, {100, 0, 50, 50}, {20, 80, 25, 35},
        {10, 100, 33, 39},   // 10 + 33 * 90 / 100 = 10 + 29
        {0, 80, 100, 80},    {0, -7, 50, -3},  // -350 / 100 truncates toward zero
    };
    for (const auto& c : cases) {
        CImageProcessor p;
        p.SetCallback(&ProgressLog::Record);
        p.SetProgressRange(c.lo, c.hi);
        ProgressLog::Calls().clear();
        p.ReportProgress(c.percent);
        ASSERT_EQ(ProgressLog::Calls().size(), 1u);
        EXPECT_EQ(ProgressLog::Calls()[0].first, 1) << "progress is kind 1";
        EXPECT_EQ(ProgressLog::Calls()[0].second, c.expected) << c.lo << ".." << c.hi << " at " << c.percent;
    }

    CImageProcessor silent;
    silent.SetProgressRange(0, 100);
    ProgressLog::Calls().clear();
    silent.ReportProgress(50);
    EXPECT_TRUE(ProgressLog::Calls().empty());
    EXPECT_EQ(silent.GetCallback(), nullptr);
}

TEST(ImageProcessor, AbortIsReadOnce)
{
    CImageProcessor p;
    EXPECT_EQ(p.TestAbort(), 0);
    // Two requests before a check still count as one, since the first TestAbort clears the flag.
    p.Abort();
    p.Abort();
    EXPECT_EQ(p.TestAbort(), 1);
    EXPECT_EQ(p.TestAbort(), 0);
}

TEST(ImageProcessor, BaseRunsOnlyCheckTheirInputs)
{
    CLPImage src, dst, empty;
    FillImage(&src, 2, 2, Bgra(1, 2, 3, 4));
    CLPChannel csrc, cdst;
    FillChannel(&csrc, 2, 2, 9);

    CImageProcessor p;
    EXPECT_EQ(p.Process(nullptr), E_FAIL);
    p.SetImages(&src, nullptr);
    EXPECT_EQ(p.Process(nullptr), E_FAIL) << "no destination";
    p.SetImages(&empty, &dst);
    EXPECT_EQ(p.Process(nullptr), E_FAIL) << "source without pixels";
    p.SetImages(&src, &dst);
    EXPECT_EQ(p.Process(nullptr), 0);
    EXPECT_EQ(dst.m_pData, nullptr) << "the base run does no work";

    // Channels are set apart from images: the valid images above do not help ProcessChannel.
    EXPECT_EQ(p.ProcessChannel(nullptr), E_FAIL);
    p.SetChannels(&csrc, nullptr);
    EXPECT_EQ(p.ProcessChannel(nullptr), E_FAIL);
    p.SetChannels(&csrc, &cdst);
    EXPECT_EQ(p.ProcessChannel(nullptr), 0);
}

TEST(ImageProcessor, CopySourceToDestCopiesEveryByte)
{
    CLPImage src, dst;
    NoiseImage(&src, 3, 2, 7);
    FillImage(&dst, 5, 5, Bgra(0, 0, 0, 0));
    CImageProcessor p;
    p.SetImages(&src, &dst);
    // Returns 1 for success and 0 for failure, the reverse of Process, where 0 is success.
    ASSERT_EQ(p.CopySourceToDest(), 1);
    EXPECT_TRUE(SameBytes(src, dst));

    CImageProcessor none;
    EXPECT_EQ(none.CopySourceToDest(), 0);
}

}  // namespace

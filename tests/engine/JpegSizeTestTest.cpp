/*
 * Checks that a picture is compressed to JPEG at a given quality, its size measured and, unless
 * reloading is off, the decoded result put into the destination. The tests list the matching files
 * in the temporary folder before and after the runs and expect the same list, so files that were
 * there earlier do no harm. Sizes and differences are compared between qualities, not with fixed
 * numbers.
 */
#include "engine/JpegSizeTest.h"

#include "imaging/TempFile.h"

#include "tests/engine/EngineTestUtil.h"

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#endif

using namespace enginetest;

namespace {

// Names of the files in the temporary folder that start with the test file's stem.
std::vector<std::string> LeftoverTestFiles()
{
    std::vector<std::string> names;
    // The Windows search pattern is joined straight to this path, so it has to end in a separator.
    const std::string folder = GetTempFolder();
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "JpegTest*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
#else
    if (DIR* d = opendir(folder.c_str())) {
        // rfind with start 0 can match at the front only, which makes it a prefix test.
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("JpegTest", 0) == 0)
                names.push_back(e->d_name);
        closedir(d);
    }
#endif
    return names;
}

// A smooth picture with some grain, as photographs have.
void MakePhoto(CLPImage* img, int w, int h)
{
    // The noise comes first because the loop reads its grain from the pixel it overwrites. The
    // gradient reaches at most 127 and the grain 255 / 8 = 31, so a level stays at or below 158
    // and fits a BYTE.
    NoiseImage(img, w, h, 11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            CPixel* p = img->GetBuffer(x, y);
            p->blue = (BYTE)(x * 255 / w / 2 + p->blue / 8);
            p->green = (BYTE)(y * 255 / h / 2 + p->green / 8);
            p->red = (BYTE)((x + y) * 255 / (w + h) / 2 + p->red / 8);
            p->alpha = 255;
        }
}

// Both images must have the same size and at least one pixel, as the sum is divided by the count.
int MeanDifference(const CLPImage& a, const CLPImage& b)
{
    int64_t sum = 0;
    const size_t n = (size_t)a.m_nWidth * a.m_nHeight;
    for (size_t i = 0; i < n; ++i)
        sum += a.m_pData[i] - b.m_pData[i];
    return (int)(sum / (int64_t)n);
}

TEST(JpegSizeTest, SizeGrowsWithQualityAndTheDecodedPictureComesBack)
{
    const std::vector<std::string> before = LeftoverTestFiles();
    CLPImage src, dst;
    MakePhoto(&src, 160, 120);
    CJpegSizeTest test;
    int last = 0, firstDifference = 0, lastDifference = 0;
    for (int quality : {10, 50, 90, 100}) {
        ProgressLog::Calls().clear();
        test.SetCallback(&ProgressLog::Record);
        test.SetProgressRange(0, 100);
        test.SetImages(&src, &dst);
        ASSERT_EQ(test.Process(&quality), 0) << quality;
        EXPECT_EQ(test.m_nQuality, quality);
        EXPECT_GT(test.GetCompressedSize(), last) << quality;
        last = test.GetCompressedSize();
        EXPECT_EQ(ProgressLog::Values(), (std::vector<int>{50, 100}));
        ASSERT_EQ(dst.m_nWidth, 160u);
        ASSERT_EQ(dst.m_nHeight, 120u);
        lastDifference = MeanDifference(src, dst);
        if (quality == 10)
            firstDifference = lastDifference;
    }
    // Were the source copied into the destination, both differences would be equal and this would
    // fail.
    EXPECT_LT(lastDifference, firstDifference) << "the decoded picture, not the source, is shown";
    EXPECT_EQ(LeftoverTestFiles(), before);
}

TEST(JpegSizeTest, WithoutReloadOnlyMeasures)
{
    CLPImage src, dst;
    MakePhoto(&src, 64, 48);
    FillImage(&dst, 3, 3, Bgra(1, 2, 3, 4));
    CJpegSizeTest test;
    test.m_bReload = 0;
    int quality = 75;
    test.SetImages(&src, &dst);
    ASSERT_EQ(test.Process(&quality), 0);
    EXPECT_GT(test.GetCompressedSize(), 100);
    // The destination still has its own 3 x 3 size, where a reload would have made it 64 x 48.
    ASSERT_EQ(dst.m_nWidth, 3u);
    EXPECT_EQ(dst.GetPixel(2, 2), Bgra(1, 2, 3, 4).Value());
}

TEST(JpegSizeTest, FailedSaveKeepsTheLastSizeAndLeavesNoFile)
{
    const std::vector<std::string> before = LeftoverTestFiles();
    CLPImage photo, wide, dst;
    MakePhoto(&photo, 64, 48);
    FillImage(&wide, 65501, 1, Bgra(9, 9, 9, 255));  // wider than a JPEG can be
    CJpegSizeTest test;
    int quality = 80;
    test.SetImages(&photo, &dst);
    ASSERT_EQ(test.Process(&quality), 0);
    // The good run gives a size to hold on to; the failing one must not reset it.
    const int size = test.GetCompressedSize();
    test.SetImages(&wide, &dst);
    EXPECT_EQ(test.Process(&quality), E_FAIL);
    EXPECT_EQ(test.GetCompressedSize(), size);
    EXPECT_EQ(LeftoverTestFiles(), before);

    EXPECT_EQ(test.Process(nullptr), E_FAIL);
    EXPECT_EQ(CJpegSizeTest::GetFileLength("no such folder/no such file.jpg"), 0);
}

}  // namespace

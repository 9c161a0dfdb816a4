// The batch review without a window: a host stands in for the pane (it records what the user
// would be told) and for the worker (it runs each keying job when the test says, and hands its
// end back as the pane's notice handler would).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/MatteDoc.h"
#include "engine/BatchReview.h"
#include "imaging/LPChannel.h"
#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"

namespace {

CPixel Rgb(int r, int g, int b)
{
    return CPixel::FromValue(0xFF000000u | (DWORD)r << 16 | (DWORD)g << 8 | (DWORD)b);
}

// A red square on a blue backdrop, 20 pixels clear of every edge.
void MakePhoto(CLPImage* pic, int w, int h)
{
    ASSERT_EQ(0, pic->Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 20 && x < w - 20 && y >= 20 && y < h - 20;
            pic->PutPixel(x, y, inside ? Rgb(220, 40, 30) : Rgb(20, 40, 230));
        }
}

class FakeHost : public IBatchReviewHost {
public:
    struct Job {
        CImageProcessor* job;
        const BlueMattingParams* params;
        int tag;
    };
    std::vector<std::pair<std::string, std::string>> reports;
    std::vector<Job> started;
    // The jobs the review asked to be stopped and waited for (null: only waited for).
    std::vector<CImageProcessor*> waits;
    int ended = 0;

    void ReportFile(const char* textKey, const char* path) override { reports.emplace_back(textKey, path); }
    BOOL WaitForIdleWorker(CImageProcessor* job) override
    {
        waits.push_back(job);
        return TRUE;
    }
    BOOL StartKeying(CImageProcessor* job, const BlueMattingParams* params, int tag) override
    {
        started.push_back({job, params, tag});
        return TRUE;
    }
    void BatchEnded() override { ++ended; }

    // The worker's run of the last job started, its result stored in the processor as the
    // worker stores it.
    int RunLast()
    {
        const Job& j = started.back();
        const int result = (int)j.job->Process(j.params);
        j.job->m_nRunResult = result;
        return j.tag;
    }
};

class BatchReviewTest : public ::testing::Test {
protected:
    CMatteDoc doc;
    FakeHost host;
    CBatchReview review{&doc};
    std::string dir;
    // the pane's defaults; the key is the photograph's own
    BlueMattingParams params = {CPixel(), 50, 32, 255, 1, 1, 1, 0};

    void SetUp() override
    {
        dir = testutil::ScratchDir() + "review/";
        std::error_code error;
        std::filesystem::create_directories(dir + "out", error);
        ASSERT_FALSE(error) << error.message();
        for (const char* n : {"a_cut.png", "b_cut.png", "bad_cut.png"})
            std::remove((dir + "out/" + n).c_str());
        review.SetHost(&host);
    }
    void WritePhoto(const char* name, int w, int h)
    {
        CLPImage pic;
        MakePhoto(&pic, w, h);
        ASSERT_NE(0, CLPImageCodec().SaveFileWithAlpha((dir + name).c_str(), &pic));
    }
    void Start(std::vector<const char*> names)
    {
        std::vector<BatchFileEntry> entries;
        for (const char* n : names) {
            BatchFileEntry e = {};
            snprintf(e.szPath, sizeof e.szPath, "%s%s", dir.c_str(), n);
            snprintf(e.szDisplayName, sizeof e.szDisplayName, "%s", n);
            entries.push_back(e);
        }
        BatchSettings s;
        s.strOutDir = dir + "out/";
        s.strRename = "_cut";
        review.Take(entries, s);
        review.KeyCurrent(params);
    }
    // The worker runs the job and its notice comes.
    void Finish() { ASSERT_TRUE(review.OnKeyed(host.RunLast())); }
    bool Exists(const char* name) { return testutil::FileExists(dir + "out/" + name); }
};

TEST_F(BatchReviewTest, KeysEachPhotoIntoTheMatteDocumentAndWritesItAsCorrected)
{
    WritePhoto("a.png", 64, 48);
    testutil::WriteFileBytes(dir + "bad.jpg", {'n', 'o', 't'});
    WritePhoto("b.png", 50, 56);
    Start({"a.png", "bad.jpg", "b.png"});
    ASSERT_EQ(1u, host.started.size());
    EXPECT_EQ(Rgb(20, 40, 230).Value(), host.started[0].params->crKey.Value()) << "the backdrop's own colour";
    EXPECT_EQ(50, host.started[0].params->nTolerance) << "the host's parameters";
    EXPECT_FALSE(review.ResultShown()) << "nothing to write while the job runs";
    Finish();
    ASSERT_TRUE(review.ResultShown());

    // the work image is the job's result, the matte its alpha squared, the photo the source
    CLPChannel* matte = doc.GetMatte();
    ASSERT_EQ(64u, matte->m_nWidth);
    EXPECT_EQ(0, *matte->GetPixelPtr(0, 0));
    EXPECT_EQ(255, *matte->GetPixelPtr(32, 24));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int a = doc.GetWorkImage()->GetPixel2(x, y).alpha;
            ASSERT_EQ(a * a / 255, *matte->GetPixelPtr(x, y)) << x << "," << y;
        }
    EXPECT_EQ(review.GetPhoto(), doc.GetSourceImage());

    // the user's correction is what is written
    for (int x = 0; x < 64; ++x)
        *matte->GetPixelPtr(x, 24) = 77;
    std::vector<BYTE> seen(matte->m_pData, matte->m_pData + matte->m_nSize);
    review.Next(params);
    CLPImage written;
    ASSERT_NE(0, CLPImageCodec().LoadFile((dir + "out/a_cut.png").c_str(), &written));
    ASSERT_EQ(48u, written.m_nHeight);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(seen[(size_t)y * 64 + x], written.GetPixel2(x, y).alpha) << x << "," << y;

    // bad.jpg is reported by name and passed over; b.png is keyed next
    ASSERT_EQ(1u, host.reports.size());
    EXPECT_EQ("can't open", host.reports[0].first);
    EXPECT_EQ(dir + "bad.jpg", host.reports[0].second);
    EXPECT_EQ(2, review.GetIndex());
    ASSERT_EQ(2u, host.started.size());
    EXPECT_FALSE(review.ResultShown()) << "the matte still holds a.png's result";
    Finish();
    EXPECT_EQ(50u, doc.GetMatte()->m_nWidth);

    // the last one: written, and the batch ends with the photograph gone from the document
    review.Next(params);
    EXPECT_TRUE(Exists("b_cut.png"));
    EXPECT_FALSE(Exists("bad_cut.png"));
    EXPECT_EQ(1, host.ended);
    EXPECT_FALSE(review.IsActive());
    EXPECT_EQ(nullptr, doc.GetSourceImage());
    EXPECT_EQ(nullptr, review.GetPhoto()->m_pData);
    EXPECT_EQ(nullptr, review.GetMatting()) << "the matting's work pictures go with the batch";
}

// The job's result travels with its own processor: what the worker answered for any other job
// since does not decide, and a notice of an earlier job of the review is not this one's.
TEST_F(BatchReviewTest, TheJobsOwnResultDecides)
{
    WritePhoto("a.png", 50, 50);
    WritePhoto("b.png", 52, 52);
    Start({"a.png", "b.png"});
    Finish();
    ASSERT_TRUE(review.ResultShown());
    CLPChannel* matte = doc.GetMatte();
    memset(matte->m_pData, 77, matte->m_nSize);

    // Apply: the same photograph keyed again; the first job's late notice is ignored
    const int firstTag = host.started.back().tag;
    ASSERT_TRUE(review.KeyCurrent(params));
    EXPECT_EQ(host.started[0].job, host.waits.back()) << "its own earlier job is stopped before the photo changes";
    EXPECT_FALSE(review.OnKeyed(firstTag));
    EXPECT_EQ(77, *matte->GetPixelPtr(20, 20));

    // the run fails (or was stopped): reported, the matte kept, the batch goes on
    const int tag = host.RunLast();
    const_cast<CBlueMatting*>(review.GetMatting())->m_nRunResult = E_FAIL;
    ASSERT_TRUE(review.OnKeyed(tag));
    ASSERT_EQ(1u, host.reports.size());
    EXPECT_EQ("except", host.reports[0].first);
    EXPECT_EQ(dir + "a.png", host.reports[0].second);
    EXPECT_EQ(77, *matte->GetPixelPtr(20, 20));
    EXPECT_EQ(1, review.GetIndex());
    EXPECT_FALSE(review.ResultShown());
    Finish();
    EXPECT_EQ(52u, matte->m_nWidth) << "the next photo's own result";
    EXPECT_FALSE(Exists("a_cut.png"));
}

// The matte document never keeps pointing at a photograph the review has let go: not after
// Clear (a normal cut-out starts), not after the review itself is gone.
TEST_F(BatchReviewTest, LettingGoOfTheBatchLeavesNoPointerToItsPhotograph)
{
    WritePhoto("a.png", 50, 50);
    Start({"a.png"});
    Finish();
    ASSERT_EQ(review.GetPhoto(), doc.GetSourceImage());
    const size_t waitsBefore = host.waits.size();
    review.Clear();
    EXPECT_EQ(waitsBefore + 1, host.waits.size());
    EXPECT_EQ(nullptr, doc.GetSourceImage());
    EXPECT_EQ(nullptr, review.GetPhoto()->m_pData);
    EXPECT_EQ(nullptr, review.GetMatting());
    EXPECT_FALSE(review.IsActive());
    EXPECT_EQ(0, host.ended) << "a dropped batch is not a finished one";
    EXPECT_FALSE(doc.GetMatte()->IsEmpty()) << "the matte itself stays, for the cut-out that follows";

    // another source is not the review's to reset
    CLPImage other;
    doc.SetSourceImage(&other);
    review.Clear();
    EXPECT_EQ(&other, doc.GetSourceImage());

    {
        CBatchReview gone(&doc);
        gone.SetHost(&host);
        std::vector<BatchFileEntry> entries(1);
        snprintf(entries[0].szPath, sizeof entries[0].szPath, "%sa.png", dir.c_str());
        gone.Take(entries, BatchSettings());
        ASSERT_TRUE(gone.KeyCurrent(params));
        ASSERT_TRUE(gone.OnKeyed(host.RunLast()));
        ASSERT_EQ(gone.GetPhoto(), doc.GetSourceImage());
    }
    EXPECT_EQ(nullptr, doc.GetSourceImage());
}

TEST_F(BatchReviewTest, WritesNothingWithoutTheShownPhotosResultAndReportsAFailedSave)
{
    WritePhoto("a.png", 50, 50);
    WritePhoto("b.png", 52, 52);
    Start({"a.png", "b.png"});
    // Next before the result came: nothing written, the next photo keyed
    review.Next(params);
    EXPECT_FALSE(Exists("a_cut.png"));
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(1, review.GetIndex());
    Finish();
    // a folder that is not there: reported by the output name
    review.Settings().strOutDir = dir + "missing/deeper/";
    review.Next(params);
    ASSERT_EQ(1u, host.reports.size());
    EXPECT_EQ("saveerr", host.reports[0].first);
    EXPECT_NE(std::string::npos, host.reports[0].second.find("b_cut.png"));
    EXPECT_EQ(1, host.ended);
}

}  // namespace

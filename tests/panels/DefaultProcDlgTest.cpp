// The job dialog base with a small dialog of the test's own: progress and completion from the
// worker turned into calls, a start asked for while a job runs (its own or another window's),
// and the backup put back when the job fails.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "JobDlgTestResource.h"
#include "PanelTestUtil.h"
#include "core/Layer.h"
#include "foundation/ProcessThread.h"
#include "foundation/ProgressStatusBar.h"
#include "panels/DefaultProcDlg.h"

using namespace dlgscript;

namespace {

// A job that holds the worker while told to (until it is released or aborted), notes its runs
// and the aborts it was told of, and may scramble what it was given and fail, as a job that
// went wrong half way would.
class CGateJob : public CImageProcessor {
public:
    HRESULT Process(const void*) override
    {
        ++runs;
        // a stubborn job looks at its abort flag only once it is released
        while (hold && (stubborn || !m_bAbort) && !release)
            ::Sleep(2);
        if (scramble && m_pDstImage && m_pDstImage->m_pData)
            memset(m_pDstImage->m_pData, 0x5A, (size_t)m_pDstImage->m_nWidth * m_pDstImage->m_nHeight * 4);
        if (scramble && m_pDstChannel && m_pDstChannel->m_pData)
            memset(m_pDstChannel->m_pData, 0x5A, (size_t)m_pDstChannel->m_nWidth * m_pDstChannel->m_nHeight);
        return m_bAbort || fail ? E_FAIL : 0;
    }
    HRESULT ProcessChannel(const void* params) override { return Process(params); }
    void Abort() override
    {
        ++aborts;
        CImageProcessor::Abort();
    }
    std::atomic<int> runs{0}, aborts{0}, hold{0}, release{0}, scramble{0}, fail{0}, stubborn{0};
};

// A dialog on the base as the inpaint and expand dialogs use it: a backup taken before the
// base's initialisation, the job on the worker, a failure put back.
class CTestJobDlg : public CDefaultProcDlg {
public:
    explicit CTestJobDlg(BOOL bMask) : CDefaultProcDlg(IDD_JOBDLG_TEST, &MainWnd()), m_bMask(bMask) {}

    BOOL OnInitDialog() override
    {
        m_bBackedUp = m_bMask ? BackupMask() : BackupLayer();
        return CDefaultProcDlg::OnInitDialog();
    }
    void OnOK() override { Apply(); }
    void OnCancel() override { CancelAndRestore(m_bMask); }
    int StartProcessing() override
    {
        ++starts;
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        if (m_bMask) {
            m_Job.SetChannels(&doc.m_SelMask, &doc.m_SelMask);
            return StartJob(&m_Job, nullptr, 7, TRUE);
        }
        CLayer* layer = doc.GetCurLayer();
        m_Job.SetImages(&layer->m_Image, &layer->m_Image);
        return StartJob(&m_Job, nullptr, 7, FALSE);
    }
    void OnJobDone(int value, int result) override
    {
        done.push_back({value, result});
        if (result != 0 && m_bRestoreOnFailure) {
            CancelAndRestore(m_bMask);
            return;
        }
        CDefaultProcDlg::OnJobDone(value, result);
    }
    void OnJobProgress(int percent) override { progress.push_back(percent); }

    CGateJob m_Job;
    BOOL m_bMask;
    BOOL m_bBackedUp = FALSE;
    bool m_bRestoreOnFailure = false;
    int starts = 0;
    std::vector<std::pair<int, int>> done;  // (tag, result)
    std::vector<int> progress;
};

class DefaultProcDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureWorker();
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        doc.m_SelMask.Free();
        ASSERT_TRUE(doc.CreateFilled(16, 12, 0xFF204060));
        CLayer* layer = doc.GetCurLayer();
        ASSERT_NE(nullptr, layer);
        for (UINT i = 0; i < layer->m_Image.m_nWidth * layer->m_Image.m_nHeight; ++i)
            layer->m_Image.m_pData[i] = CPixel::FromValue(0xFF000000u | (i * 2654435761u >> 8));
        ASSERT_EQ(0, doc.m_SelMask.Create(16, 12));
        for (UINT i = 0; i < doc.m_SelMask.m_nSize; ++i)
            doc.m_SelMask.m_pData[i] = (BYTE)(i * 37);
    }
    void TearDown() override
    {
        PumpUntil([] { return !g_ProcessThread.IsBusy(); });
        PumpPending();
    }
};

// The current layer's pixels, every byte.
std::vector<BYTE> LayerBytes()
{
    const CLPImage& image = g_AppContext.m_CompositeDoc.GetCurLayer()->m_Image;
    const BYTE* p = (const BYTE*)image.m_pData;
    return std::vector<BYTE>(p, p + (size_t)image.m_nWidth * image.m_nHeight * 4);
}

// Waits (pumping, so that the worker's posted notes arrive) until done holds.
void Await(const std::function<bool()>& done)
{
    EXPECT_TRUE(PumpUntil(done));
}

TEST_F(DefaultProcDlgTest, ProgressIsPassedOnBelow100AndAs0From100)
{
    CTestJobDlg dlg(TRUE);
    DialogScript script({[&](CDialog* d) {
        for (int value : {0, 37, 99, 100, 150})
            d->SendMessage(WM_JOB_NOTIFY, 0, value);
        d->SendMessage(WM_JOB_NOTIFY, 5, 3);  // a kind the base does not know
        d->EndDialog(IDCANCEL);
    }});
    dlg.DoModal();
    EXPECT_EQ((std::vector<int>{0, 37, 99, 0, 0}), dlg.progress);
    EXPECT_TRUE(dlg.done.empty());
}

// Asked again while its own job runs: that job is told to stop once, nothing starts at once,
// and the job starts anew exactly once after the stopped one has ended.
TEST_F(DefaultProcDlgTest, ApplyDuringItsOwnJobRestartsOnceAfterTheEnd)
{
    CTestJobDlg dlg(TRUE);
    int startsRightAfter = -1;
    DialogScript script({
        [&](CDialog* d) {
            dlg.m_Job.hold = 1;
            Click(d, IDOK);
            ASSERT_EQ(1, dlg.starts);
            ASSERT_TRUE(g_ProcessThread.IsBusy());
            Click(d, IDOK);
            startsRightAfter = dlg.starts;
            dlg.m_Job.hold = 0;  // the restarted run goes through
        },
        [&](CDialog*) { Await([&] { return dlg.done.size() >= 2 && !g_ProcessThread.IsBusy(); }); },
        [&](CDialog* d) { d->EndDialog(IDCANCEL); },
    });
    dlg.DoModal();
    EXPECT_EQ(3u, script.m_nDone);
    EXPECT_EQ(1, startsRightAfter);
    EXPECT_EQ(1, dlg.m_Job.aborts);
    EXPECT_EQ(2, dlg.starts);
    EXPECT_EQ(2, dlg.m_Job.runs);
    ASSERT_EQ(2u, dlg.done.size());
    EXPECT_EQ(7, dlg.done[0].first);
    EXPECT_NE(0, dlg.done[0].second);  // the stopped run
    EXPECT_EQ(0, dlg.done[1].second);
    EXPECT_EQ(0, dlg.m_bRestartPending);
}

// Asked while another window's job runs: that job is told to stop, and this dialog starts
// nothing; a later request starts its job once, and that job's end starts nothing more.
TEST_F(DefaultProcDlgTest, ApplyDuringAnotherWindowsJobCancelsItAndStartsNothing)
{
    CGateJob other;
    other.hold = 1;
    CTestJobDlg dlg(TRUE);
    int startsAfterFirst = -1, startsAfterOther = -1;
    DialogScript script({
        [&](CDialog* d) {
            g_ProcessThread.StartJob(MainWnd().m_hWnd, &other, nullptr, 3, 0, 100, 1);
            Click(d, IDOK);
            startsAfterFirst = dlg.starts;
        },
        [&](CDialog*) {
            Await([&] { return !g_ProcessThread.IsBusy(); });
            PumpPending();
            startsAfterOther = dlg.starts;
        },
        [&](CDialog* d) { Click(d, IDOK); },
        [&](CDialog*) { Await([&] { return !dlg.done.empty() && !g_ProcessThread.IsBusy(); }); },
        [&](CDialog* d) { d->EndDialog(IDCANCEL); },
    });
    dlg.DoModal();
    EXPECT_EQ(5u, script.m_nDone);
    EXPECT_EQ(1, other.aborts);
    EXPECT_EQ(1, other.runs);
    EXPECT_EQ(0, startsAfterFirst);
    EXPECT_EQ(0, startsAfterOther);
    EXPECT_EQ(1, dlg.starts);
    EXPECT_EQ(1, dlg.m_Job.runs);
    EXPECT_EQ(1u, dlg.done.size());
}

// A job that wrote over the mask or the layer and failed: the backup comes back byte for
// byte, the status bar's gauge goes to 0 and the dialog ends with IDCANCEL.
TEST_F(DefaultProcDlgTest, AFailedJobPutsTheBackupBackExactly)
{
    for (BOOL bMask : {TRUE, FALSE}) {
        SCOPED_TRACE(bMask ? "mask" : "layer");
        SetUp();
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        const std::vector<BYTE> mask(doc.m_SelMask.m_pData, doc.m_SelMask.m_pData + doc.m_SelMask.m_nSize);
        const std::vector<BYTE> layer = LayerBytes();
        CProgressStatusBar bar;
        bar.SetProgress(40);

        CTestJobDlg dlg(bMask);
        dlg.m_Job.scramble = 1;
        dlg.m_Job.fail = 1;
        dlg.m_bRestoreOnFailure = true;
        DialogScript script({[&](CDialog* d) { Click(d, IDOK); }});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_TRUE(dlg.m_bBackedUp);
        EXPECT_EQ(1u, script.m_nDone);
        EXPECT_EQ(1, dlg.m_Job.runs);
        EXPECT_EQ(0, bar.GetPercent());
        EXPECT_EQ(mask, std::vector<BYTE>(doc.m_SelMask.m_pData, doc.m_SelMask.m_pData + doc.m_SelMask.m_nSize));
        EXPECT_EQ(layer, LayerBytes());
    }
}

// Cancel while the dialog's own job runs: the job is told to stop and the dialog keeps
// answering until the job's end, which puts the backup back over what the job wrote and ends
// the dialog with IDCANCEL.
TEST_F(DefaultProcDlgTest, CancelDuringItsJobKeepsTheDialogAnsweringAndRestoresAtTheEnd)
{
    const std::vector<BYTE> layer = LayerBytes();
    CProgressStatusBar bar;
    bar.SetProgress(40);
    CTestJobDlg dlg(FALSE);
    dlg.m_Job.hold = 1;
    dlg.m_Job.stubborn = 1;
    dlg.m_Job.scramble = 1;
    bool answered = false;
    DialogScript script({
        [&](CDialog* d) {
            Click(d, IDOK);
            ASSERT_TRUE(g_ProcessThread.IsBusy());
            paneltest::AnswerProbe probe(d->m_hWnd, [&] { dlg.m_Job.release = 1; });
            Click(d, IDCANCEL);
            PumpUntil([&] { return probe.Done(); });
            answered = probe.Answered();
            // the dialog's end comes with the job's notice
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(answered) << "the dialog did not answer within 200 ms while its job ended";
    EXPECT_EQ(1, dlg.m_Job.aborts);
    EXPECT_EQ(1, dlg.m_Job.runs);
    EXPECT_FALSE(g_ProcessThread.IsBusy());
    EXPECT_TRUE(dlg.done.empty()) << "a cancelled job's end is not reported as done";
    EXPECT_EQ(layer, LayerBytes()) << "what the job wrote is put back";
    EXPECT_EQ(0, bar.GetPercent());
}

// The notice is handled after another job has failed on the worker: the dialog's job's own
// result is what it is told.
TEST_F(DefaultProcDlgTest, TheJobsOwnResultIsReportedWhateverRanSince)
{
    CGateJob other;
    other.fail = 1;
    CTestJobDlg dlg(TRUE);
    DialogScript script({
        [&](CDialog* d) {
            Click(d, IDOK);
            ASSERT_TRUE(paneltest::IdleWithoutMessages());
            // the dialog's notice is still queued when the other job runs and fails
            g_ProcessThread.StartJob(MainWnd().m_hWnd, &other, nullptr, 3, 0, 100, 1);
            ASSERT_TRUE(paneltest::IdleWithoutMessages());
            ASSERT_NE(0, g_ProcessThread.GetResult());
        },
        [&](CDialog*) { Await([&] { return !dlg.done.empty(); }); },
        [&](CDialog* d) { d->EndDialog(IDOK); },
    });
    dlg.DoModal();
    ASSERT_EQ(1u, dlg.done.size());
    EXPECT_EQ(0, dlg.done[0].second);
}

}  // namespace

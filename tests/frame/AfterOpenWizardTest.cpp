// The after-open wizard in the main frame: shown after a picture of one layer is opened while
// its setting is on, its "don't ask" check written at once, the background answer that opens the
// subject's picture as a new layer (or leaves the wizard open when none is given), and the
// foreground answer that begins a cut-out.
#include <gtest/gtest.h>

#include <string>

#include "FrameTestUtil.h"
#include "core/LayerHistory.h"
#include "frame/MainFrame.h"
#include "panels/AfterOpenWizardDlg.h"
#include "panels/FileChooser.h"
#include "panels/MattingMethodDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"
#include "tests/panels/DialogScript.h"

using namespace frametest;
using namespace dlgscript;

namespace {

std::string g_answer;
int g_nAsked = 0;

BOOL AnswerFileDialog(BOOL, LPCSTR, CWnd*, CString* pPath, LPCSTR)
{
    ++g_nAsked;
    if (g_answer.empty())
        return FALSE;
    *pPath = g_answer.c_str();
    return TRUE;
}

class AfterOpenWizardTest : public ::testing::Test {
protected:
    CMainFrame* frame = nullptr;
    PFN_CHOOSE_FILE oldChooser = nullptr;

    void SetUp() override
    {
        EnsureContext();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        frame = new CMainFrame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            frame = nullptr;
            FAIL() << "the main frame was not made";
        }
        frame->KillTimer(CMainFrame::TIMER_START);
        frame->SetWindowPos(nullptr, 0, 0, 900, 640, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        PumpPending();
        oldChooser = g_pfnChooseFile;
        g_pfnChooseFile = AnswerFileDialog;
        g_answer.clear();
        g_nAsked = 0;
        g_AppContext.WriteInt("AfterOpenWizard", 1);
    }
    void TearDown() override
    {
        g_pfnChooseFile = oldChooser;
        // as the other tests of the frame have it
        g_AppContext.WriteInt("AfterOpenWizard", 0);
        if (frame) {
            if (frame->IsCutoutMode())
                frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
            g_AppContext.m_pLayerHistory->Reset();
            frame->DestroyWindow();
        }
        PumpPending();
    }

    std::string Picture(const char* name)
    {
        return WritePictureFile(name, 8, 6,
                                [](int x, int y) { return 0xFF000000u | (DWORD)(x * 20) << 8 | (DWORD)y * 30; });
    }
};

// Ticked and unticked again leaves the setting on; ticked and closed by any button leaves it
// off, and the next picture of one layer opens without the wizard.
TEST_F(AfterOpenWizardTest, TheDontAskCheckIsWrittenAtOnce)
{
    {
        DialogScript script({[](CDialog* d) {
            Click(d, IDC_AFTEROPEN_DONT_ASK);
            EXPECT_EQ(0, g_AppContext.GetInt("AfterOpenWizard", -1));
            Click(d, IDC_AFTEROPEN_DONT_ASK);
            Click(d, IDCANCEL);
        }});
        frame->OpenDroppedFile(Picture("after-open-1.bmp").c_str());
        EXPECT_EQ(1u, script.m_nDone);
    }
    EXPECT_EQ(1, g_AppContext.GetInt("AfterOpenWizard", -1));
    {
        DialogScript script({[](CDialog* d) {
            Click(d, IDC_AFTEROPEN_DONT_ASK);
            Click(d, IDCANCEL);
        }});
        frame->OpenDroppedFile(Picture("after-open-2.bmp").c_str());
        EXPECT_EQ(1u, script.m_nDone);
    }
    EXPECT_EQ(0, g_AppContext.GetInt("AfterOpenWizard", -1));
    DialogScript none({[](CDialog* d) { Click(d, IDCANCEL); }});
    frame->OpenDroppedFile(Picture("after-open-3.bmp").c_str());
    EXPECT_EQ(1, g_AppContext.m_CompositeDoc.GetLayerCount());
    EXPECT_EQ(0u, none.m_nDone);
}

// "这是背景": the subject's picture becomes a new layer and the user is told what comes next;
// with no picture given the wizard stays open, without a message.
TEST_F(AfterOpenWizardTest, TheBackgroundAnswerOpensTheSubjectAsANewLayer)
{
    MessageBoxAnswerer boxes;
    bool stayed = false;
    DialogScript script({[](CDialog* d) { Click(d, IDC_AFTEROPEN_BACKGROUND); },
                         [&](CDialog* d) {
                             stayed = dynamic_cast<CAfterOpenWizardDlg*>(d) != nullptr;
                             EXPECT_TRUE(boxes.boxes.empty());
                             g_answer = Picture("after-open-subject.bmp");
                             Click(d, IDC_AFTEROPEN_BACKGROUND);
                         }});
    frame->OpenDroppedFile(Picture("after-open-bk.bmp").c_str());
    EXPECT_EQ(2u, script.m_nDone);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(2, g_nAsked);
    EXPECT_EQ(2, g_AppContext.m_CompositeDoc.GetLayerCount());
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(std::string(g_AppContext.GetText("isbktip")), boxes.boxes[0].text);
}

// "这是前景": the user is told and cut-out mode begins with the method chooser.
TEST_F(AfterOpenWizardTest, TheForegroundAnswerBeginsACutout)
{
    MessageBoxAnswerer boxes;
    bool chooser = false;
    DialogScript script({[](CDialog* d) { Click(d, IDC_AFTEROPEN_FOREGROUND); },
                         [&](CDialog* d) {
                             CMattingMethodDlg* m = dynamic_cast<CMattingMethodDlg*>(d);
                             chooser = m != nullptr;
                             if (m) {
                                 m->m_nResult = 1;
                                 m->EndDialog(IDOK);
                             }
                         }});
    frame->OpenDroppedFile(Picture("after-open-fore.bmp").c_str());
    EXPECT_EQ(2u, script.m_nDone);
    EXPECT_TRUE(chooser);
    ASSERT_GE(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(g_AppContext.GetText("isforetip")), boxes.boxes[0].text);
    EXPECT_TRUE(frame->IsCutoutMode());
}

}  // namespace

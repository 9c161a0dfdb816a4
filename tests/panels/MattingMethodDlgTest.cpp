// The cut-out method chooser driven as a user drives it: the ways out and their result codes,
// the help page after the single-colour choice, the batch dialog that either ends the choice
// or leaves it open, and the difference against a background shot, aligned on the worker and
// kept for cut-out mode or refused with a message that says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/Layer.h"
#include "foundation/ImgButtonST.h"
#include "foundation/ProcessThread.h"
#include "foundation/ProgressStatusBar.h"
#include "lpimg/LPImageCodec.h"
#include "panels/FileChooser.h"
#include "panels/HtmlTipDlg.h"
#include "panels/MattingMethodDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/ContextTestUtil.h"

using namespace dlgscript;

namespace {

// The file dialog's answers: a path, or "" for a cancelled dialog.
std::deque<std::string> g_answers;
int g_nAsked = 0;

BOOL AnswerFileDialog(BOOL bOpen, LPCSTR, CWnd*, CString* pPath, LPCSTR)
{
    EXPECT_TRUE(bOpen);
    ++g_nAsked;
    if (g_answers.empty())
        return FALSE;
    const std::string answer = g_answers.front();
    g_answers.pop_front();
    if (answer.empty())
        return FALSE;
    *pPath = answer.c_str();
    return TRUE;
}

// The dialog of that class this thread shows, if any.
template <class T>
BOOL CALLBACK FindShownProc(HWND h, LPARAM l)
{
    T* dlg = dynamic_cast<T*>(CWnd::FromHandlePermanent(h));
    if (dlg && ::IsWindowVisible(h)) {
        *(T**)l = dlg;
        return FALSE;
    }
    return TRUE;
}

template <class T>
T* FindShown()
{
    T* found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShownProc<T>, (LPARAM)&found);
    return found;
}

// A click handled from the dialog's own loop after the step, for buttons that open a modal
// dialog which a later step plays.
void PostClick(CDialog* dlg, int id)
{
    ::PostMessageA(Item(dlg, id), BM_CLICK, 0, 0);
}

// A textured scene without repeats: a grid of random colours every 8 pixels, blended between
// its points, each channel within 70..180 so that a saturated subject stands out from it.
CPixel Scene(int x, int y)
{
    auto at = [](int gx, int gy, int c) {
        unsigned h = (unsigned)gx * 73856093u ^ (unsigned)gy * 19349663u ^ (unsigned)c * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return 70.0 + (h % 111);
    };
    const int gx = x >> 3, gy = y >> 3;
    const double fx = (x & 7) / 8.0, fy = (y & 7) / 8.0;
    BYTE v[3];
    for (int c = 0; c < 3; ++c) {
        const double top = at(gx, gy, c) * (1 - fx) + at(gx + 1, gy, c) * fx;
        const double bottom = at(gx, gy + 1, c) * (1 - fx) + at(gx + 1, gy + 1, c) * fx;
        v[c] = (BYTE)(top * (1 - fy) + bottom * fy);
    }
    CPixel p;
    p.blue = v[0];
    p.green = v[1];
    p.red = v[2];
    p.alpha = 255;
    return p;
}

const int kSide = 512;
// The subject, in the subject shot: a magenta square in the middle, away from the blocks the
// alignment looks for.
const RECT kSubject = {220, 220, 300, 300};
// The subject shot is the scene moved by this much (what lies at x in the background shot lies
// at x - kShiftX in the subject shot).
const int kShiftX = 2, kShiftY = 1;

class MattingMethodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        AfxEnableControlContainer();
        contexttest::FreshProfile("chooser.ini");
        paneltest::EnsureWorker();
        m_pOldChooser = g_pfnChooseFile;
        g_pfnChooseFile = AnswerFileDialog;
        g_answers.clear();
        g_nAsked = 0;
        MakeSubjectShot();
    }
    void TearDown() override
    {
        g_pfnChooseFile = m_pOldChooser;
        PumpPending();
    }

    // The document: one layer, the scene moved and the subject on it.
    void MakeSubjectShot()
    {
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        doc.m_SelMask.Free();
        ASSERT_TRUE(doc.CreateFilled(kSide, kSide, 0xFF000000));
        CLPImage& image = doc.GetCurLayer()->m_Image;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool subject = x >= kSubject.left && x < kSubject.right && y >= kSubject.top &&
                                     y < kSubject.bottom;
                image.PutPixel(x, y, subject ? CPixel::FromValue(0xFFFF00FF) : Scene(x + kShiftX, y + kShiftY));
            }
    }

    // The background shot of w x h written where the file dialog's answer points.
    static std::string WriteBackgroundShot(const char* name, int w, int h)
    {
        CLPImage shot;
        EXPECT_EQ(0, shot.Create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                shot.PutPixel(x, y, Scene(x, y));
        const std::string path = testutil::ScratchDir() + name;
        CLPImageCodec codec;
        EXPECT_NE(0, codec.SaveFile(path.c_str(), &shot));
        return path;
    }

    PFN_CHOOSE_FILE m_pOldChooser = nullptr;
};

TEST_F(MattingMethodTest, ShowsTheFourMethodsWithTheirFacesLabelsAndTips)
{
    CMattingMethodDlg dlg(&MainWnd());
    std::string caption;
    DialogScript script({[&](CDialog* d) {
        caption = TextOf(d->m_hWnd);
        struct Button {
            int id;
            const char* tip;
        } buttons[] = {{IDC_METHOD_MONOCOLOR, "puresel"},
                       {IDC_METHOD_INOUT, "inoutsel"},
                       {IDC_METHOD_DIFFERENCE, "diffsel"},
                       {IDC_METHOD_BATCH, "batchpure"}};
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.tip);
            CImgButtonST* button = dynamic_cast<CImgButtonST*>(CWnd::FromHandlePermanent(Item(d, b.id)));
            ASSERT_NE(nullptr, button);
            EXPECT_TRUE(::IsWindowVisible(button->m_hWnd));
            EXPECT_EQ(48u, button->m_IconImage.m_nWidth);
            EXPECT_EQ(std::string(g_AppContext.GetText(b.tip)), button->m_szTip);
            EXPECT_EQ(&g_AppContext.m_Skin, button->m_pPainter);
        }
        EXPECT_TRUE(::IsWindowEnabled(Item(d, IDC_METHOD_INOUT)));
        EXPECT_TRUE(::IsWindowEnabled(Item(d, IDC_METHOD_MONOCOLOR)));
        EXPECT_EQ("批量单色幕", TextOf(Item(d, IDC_METHOD_BATCH_LABEL)));
        EXPECT_NE(nullptr, Item(d, IDC_METHOD_FRAME));
        EXPECT_EQ("取消", TextOf(Item(d, IDCANCEL)));
        EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "matting_method"));
        d->EndDialog(IDCANCEL);
    }});
    dlg.DoModal();
    EXPECT_EQ(1u, script.m_nDone);
    EXPECT_EQ("选择创建选区(抠图)的方法", caption);
}

TEST_F(MattingMethodTest, WaysOutWithoutAMethod)
{
    struct Case {
        const char* what;
        std::function<void(CDialog*)> act;
        INT_PTR result;
    } cases[] = {
        {"Esc",
         [](CDialog* d) {
             ::SetFocus(Item(d, IDC_METHOD_MONOCOLOR));
             PressEscape();
         },
         IDCANCEL},
        {"cancel button", [](CDialog* d) { Click(d, IDCANCEL); }, IDCANCEL},
        {"Enter",
         [](CDialog* d) {
             ::SetFocus(Item(d, IDC_METHOD_MONOCOLOR));
             HWND h = ::GetFocus();
             ::PostMessageA(h, WM_KEYDOWN, VK_RETURN, 0x001C0001);
             ::PostMessageA(h, WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001);
         },
         IDOK},
        {"command 1005", [](CDialog* d) { d->SendMessage(WM_COMMAND, IDC_METHOD_NONE, 0); }, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMattingMethodDlg dlg(&MainWnd());
        bool shownAfter = false;
        DialogScript script({c.act, [&](CDialog*) { shownAfter = true; }});
        EXPECT_EQ(c.result, dlg.DoModal());
        EXPECT_EQ(0, dlg.m_nResult);
        EXPECT_FALSE(shownAfter);
        EXPECT_EQ(0, g_nAsked);
    }
}

// The single-colour and the contour methods end the chooser and then show their help page,
// unless its setting has switched it off.
TEST_F(MattingMethodTest, SingleColourAndContoursShowTheirHelpPageUnlessSwitchedOff)
{
    struct Case {
        int id;
        const char* key;
        int setting;  // -1: the default
        int result;
        const char* page;  // "" none
    } cases[] = {
        {IDC_METHOD_MONOCOLOR, "PureBk", 0, 1, ""},
        {IDC_METHOD_MONOCOLOR, "PureBk", -1, 1, "PureBk.htm"},
        {IDC_METHOD_INOUT, "DbSel", 0, 2, ""},
        {IDC_METHOD_INOUT, "DbSel", -1, 2, "DoubleSel.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.setting));
        contexttest::FreshProfile("chooser.ini");
        if (c.setting >= 0) {
            ASSERT_TRUE(g_AppContext.WriteInt(c.key, c.setting));
        }
        CMattingMethodDlg dlg(&MainWnd());
        std::string page, key;
        DialogScript script({
            [&](CDialog* d) { PostClick(d, c.id); },
            [&](CDialog*) {
                CHtmlTipDlg* tip = FindShown<CHtmlTipDlg>();
                if (!tip)
                    return;
                page = tip->m_szPath;
                key = tip->m_szKey;
                // shown while the chooser is still on screen behind it
                EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
                tip->EndDialog(IDCANCEL);
            },
        });
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(c.result, dlg.m_nResult);
        if (*c.page) {
            EXPECT_EQ(contexttest::ExeFolder() + "help\\" + c.page, page);
            EXPECT_EQ(c.key, key);
        } else {
            EXPECT_EQ("", page);
        }
    }
}

TEST_F(MattingMethodTest, ABatchCancelledLeavesTheChoiceOpenAndOneForReviewEndsItWithItsSettings)
{
    CMattingMethodDlg dlg(&MainWnd());
    BatchFileEntry entry = {};
    strcpy(entry.szPath, "C:\\shots\\a.jpg");
    dlg.m_BatchDlg.m_Entries.Add(entry);
    // A folder that exists: the batch dialog refuses to go on with one that does not.
    dlg.m_BatchDlg.m_strOutDir = "C:\\windows\\";
    bool batchShown[2] = {false, false}, chooserAfterCancel = false;
    DialogScript script({
        [&](CDialog* d) { PostClick(d, IDC_METHOD_BATCH); },
        [&](CDialog*) {
            batchShown[0] = ::IsWindowVisible(dlg.m_BatchDlg.m_hWnd) != 0;
            Click(&dlg.m_BatchDlg, IDCANCEL);
        },
        [&](CDialog* d) {
            chooserAfterCancel = ::IsWindowVisible(dlg.m_hWnd) && !dlg.m_BatchDlg.m_hWnd;
            PostClick(d, IDC_METHOD_BATCH);
        },
        [&](CDialog*) {
            batchShown[1] = ::IsWindowVisible(dlg.m_BatchDlg.m_hWnd) != 0;
            Click(&dlg.m_BatchDlg, IDOK);
        },
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(4u, script.m_nDone);
    EXPECT_TRUE(batchShown[0]);
    EXPECT_TRUE(chooserAfterCancel);
    EXPECT_TRUE(batchShown[1]);
    EXPECT_EQ(3, dlg.m_nResult);
    EXPECT_TRUE(dlg.m_BatchDlg.m_bReview);
    ASSERT_EQ(1, dlg.m_BatchDlg.m_Entries.GetSize());
    EXPECT_STREQ("C:\\shots\\a.jpg", dlg.m_BatchDlg.m_Entries[0].szPath);
    EXPECT_STREQ("C:\\windows\\", dlg.m_BatchDlg.m_strOutDir);
}

// Every way the difference method can go: the chooser ends with 4 each time; only a good pair
// leaves a result, and every failure but a cancelled file dialog says why.
TEST_F(MattingMethodTest, TheDifferenceIsAlignedOnTheWorkerOrRefusedWithAReason)
{
    const std::string good = WriteBackgroundShot("diff-good.bmp", kSide, kSide);
    const std::string other = WriteBackgroundShot("diff-other.bmp", 400, 300);
    const std::string small = WriteBackgroundShot("diff-small.bmp", 300, 200);
    const std::string unreadable = testutil::ScratchDir() + "diff-none.bmp";
    ::DeleteFileA(unreadable.c_str());
    struct Case {
        const char* what;
        std::string answer;
        bool small;  // the document made as small as the shot
        int code;
        std::string message;  // "" none
    } cases[] = {
        {"cancelled", "", false, -1, ""},
        {"unreadable", unreadable, false, -1, std::string(g_AppContext.GetText("can't open"))},
        {"another size", other, false, 1, "背景图片和当前图片的尺寸不同，无法进行差异对比。"},
        {"too small", small, true, 2, "图片太小，差异对比法要求图片的宽或高至少为512像素。"},
        {"good pair", good, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSubjectShot();
        if (c.small) {
            CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
            CDocLockScope lock(&doc);
            CLPImage& image = doc.GetCurLayer()->m_Image;
            ASSERT_EQ(0, image.Create(300, 200));
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    image.PutPixel(x, y, Scene(x, y));
        }
        const std::vector<BYTE> before = [] {
            const CLPImage& image = g_AppContext.m_CompositeDoc.GetCurLayer()->m_Image;
            const BYTE* p = (const BYTE*)image.m_pData;
            return std::vector<BYTE>(p, p + (size_t)image.m_nWidth * image.m_nHeight * 4);
        }();
        g_answers = {c.answer};
        g_nAsked = 0;
        g_ProcessThread.m_nResult = 12345;
        CMattingMethodDlg dlg(&MainWnd());
        MessageBoxAnswerer boxes;
        DialogScript script({[&](CDialog* d) { Click(d, IDC_METHOD_DIFFERENCE); }});
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(1u, script.m_nDone);
        EXPECT_EQ(1, g_nAsked);
        EXPECT_EQ(4, dlg.m_nResult);
        EXPECT_EQ(c.code, dlg.m_nDiffCode);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(c.message, boxes.boxes[0].text);
        }
        // the alignment ran as a job of the worker whenever a shot could be read
        if (c.code >= 0)
            EXPECT_EQ(c.code, g_ProcessThread.GetResult());
        else
            EXPECT_EQ(12345, g_ProcessThread.GetResult());
        // the document is only read
        const CLPImage& image = g_AppContext.m_CompositeDoc.GetCurLayer()->m_Image;
        const BYTE* p = (const BYTE*)image.m_pData;
        EXPECT_TRUE(before == std::vector<BYTE>(p, p + (size_t)image.m_nWidth * image.m_nHeight * 4));
        if (c.code != 0) {
            EXPECT_EQ(nullptr, dlg.m_DiffResult.m_pData);
            continue;
        }
        // the subject moved back onto the background shot's geometry stands out; the
        // background, aligned, does not
        const CLPImage& diff = dlg.m_DiffResult;
        ASSERT_NE(nullptr, diff.m_pData);
        ASSERT_EQ((UINT)kSide, diff.m_nWidth);
        ASSERT_EQ((UINT)kSide, diff.m_nHeight);
        double subjectSum = 0, backSum = 0;
        int subjectMin = 255, subjectCount = 0, backCount = 0;
        for (int y = 8; y < kSide - 8; ++y)
            for (int x = 8; x < kSide - 8; ++x) {
                const int a = diff.GetPixel2(x, y).alpha;
                const int sx = x - kShiftX, sy = y - kShiftY;  // where it lies in the subject shot
                if (sx >= kSubject.left + 3 && sx < kSubject.right - 3 && sy >= kSubject.top + 3 &&
                    sy < kSubject.bottom - 3) {
                    subjectSum += a;
                    subjectMin = std::min(subjectMin, a);
                    ++subjectCount;
                } else if (sx < kSubject.left - 8 || sx >= kSubject.right + 8 || sy < kSubject.top - 8 ||
                           sy >= kSubject.bottom + 8) {
                    backSum += a;
                    ++backCount;
                }
            }
        EXPECT_LT(200, subjectMin);
        EXPECT_LT(230.0, subjectSum / subjectCount);
        EXPECT_GT(8.0, backSum / backCount);
    }
}

// Holds the worker at the job's first progress report until the job has been told to stop, so
// that the progress dialog is certainly up, with the job running, when the user presses Esc.
class CHoldingStatusBar : public CProgressStatusBar {
public:
    void SetProgress(int) override
    {
        if (::GetCurrentThreadId() == m_nOwnThread)
            return;
        CImageProcessor* job = g_ProcessThread.m_pImageJob;
        for (int i = 0; i < 2500 && job && !job->m_bAbort; ++i)
            ::Sleep(2);
    }
    DWORD m_nOwnThread = ::GetCurrentThreadId();
};

// Esc in the progress dialog: the alignment runs to its end (it does not look for a stop),
// but the user has said its result is not wanted: nothing is kept and nothing is said.
TEST_F(MattingMethodTest, EscInTheProgressDialogKeepsNothingAndSaysNothing)
{
    g_answers = {WriteBackgroundShot("diff-esc.bmp", kSide, kSide)};
    CHoldingStatusBar bar;
    CMattingMethodDlg dlg(&MainWnd());
    MessageBoxAnswerer boxes;
    bool progressShown = false;
    DialogScript script({
        [&](CDialog* d) { PostClick(d, IDC_METHOD_DIFFERENCE); },
        [&](CDialog*) {
            CProcessProgressDlg* progress = FindShown<CProcessProgressDlg>();
            ASSERT_NE(nullptr, progress);
            progressShown = true;
            ::SetFocus(progress->m_hWnd);
            PressEscape();
        },
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(4, dlg.m_nResult);
    EXPECT_EQ(-1, dlg.m_nDiffCode);
    EXPECT_EQ(nullptr, dlg.m_DiffResult.m_pData);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(g_ProcessThread.IsBusy());
}

}  // namespace

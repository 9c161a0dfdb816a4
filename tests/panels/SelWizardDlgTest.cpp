// The selection wizard driven as a user drives it: each way of applying a cut-out and what it
// leaves in the layer document, taken back exactly by one undo and given again by redo, the
// ways out that apply nothing, and the cut-outs it refuses to apply.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/Layer.h"
#include "core/LayerHistory.h"
#include "core/MatteDoc.h"
#include "panels/FileChooser.h"
#include "panels/LensBlurDlg.h"
#include "panels/SelWizardDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using namespace dlgscript;

namespace {

std::deque<std::string> g_answers;

BOOL AnswerFileDialog(BOOL, LPCSTR, CWnd*, CString* pPath, LPCSTR)
{
    if (g_answers.empty())
        return FALSE;
    const std::string answer = g_answers.front();
    g_answers.pop_front();
    if (answer.empty())
        return FALSE;
    *pPath = answer.c_str();
    return TRUE;
}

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

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

// The whole document as the layer-document stream writes it: layers with their places, names
// and pixels, channels, selection, current layer and canvas size.
std::vector<BYTE> DocBytes()
{
    const std::string path = testutil::ScratchPath("wizard-doc.bin");
    FILE* fp = fopen(path.c_str(), "w+b");
    EXPECT_NE(nullptr, fp);
    if (!fp)
        return {};
    EXPECT_TRUE(Doc().Write(fp));
    std::vector<BYTE> bytes((size_t)ftell(fp));
    fseek(fp, 0, SEEK_SET);
    EXPECT_EQ(bytes.size(), fread(bytes.data(), 1, bytes.size(), fp));
    fclose(fp);
    return bytes;
}

// The canvas is 40 x 30: a grey background and, at (3, 2), a 16 x 12 layer of colours that
// differ from pixel to pixel. The matte is 255 in a block in the middle of that layer, 128 on
// the block's border and 0 around it; the work image (the cut-out's copy) has colours of its own
// so that whose colours a layer carries can be told.
const int kCanvasW = 40, kCanvasH = 30, kLayerX = 3, kLayerY = 2, kLayerW = 16, kLayerH = 12;

BYTE MatteAt(int x, int y)
{
    if (x >= 5 && x < 11 && y >= 4 && y < 8)
        return 255;
    if (x >= 4 && x < 12 && y >= 3 && y < 9)
        return 128;
    return 0;
}

CPixel LayerColour(int x, int y)
{
    return CPixel::FromValue(0xFF000000u | (DWORD)(x * 11) << 16 | (DWORD)(y * 13) << 8 | 0x40);
}

CPixel WorkColour(int x, int y)
{
    return CPixel::FromValue(0xFF000000u | (DWORD)(200 - x) << 16 | 0x3000u | (DWORD)(y * 7));
}

class SelWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        paneltest::EnsureWorker();
        paneltest::EnsureLayerHistory();
        m_pOldChooser = g_pfnChooseFile;
        g_pfnChooseFile = AnswerFileDialog;
        g_answers.clear();
    }
    void TearDown() override
    {
        g_pfnChooseFile = m_pOldChooser;
        g_AppContext.m_MatteDoc.Reset();
        PumpPending();
    }

    // The document above, the cut-out begun on layer `cutout` (0 or 1) and its first history
    // step recorded.
    void MakeDocument(int cutout)
    {
        CCompositeDoc& doc = Doc();
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            doc.m_SelMask.Free();
            while (doc.GetMaskCount())
                doc.RemoveMask(doc.GetMask(0));
            ASSERT_TRUE(doc.CreateFilled(kCanvasW, kCanvasH, 0xFF808080));
            CLayer* layer = doc.InsertNewLayer(0, 0);
            ASSERT_NE(nullptr, layer);
            ASSERT_EQ(0, layer->m_Image.Create(kLayerW, kLayerH));
            layer->m_x = kLayerX;
            layer->m_y = kLayerY;
            for (int y = 0; y < kLayerH; ++y)
                for (int x = 0; x < kLayerW; ++x)
                    layer->m_Image.PutPixel(x, y, LayerColour(x, y));
            doc.SetCurLayerIndex(cutout);
        }
        CMatteDoc& matte = g_AppContext.m_MatteDoc;
        ASSERT_TRUE(matte.BeginLayer(&doc));
        CLPImage* work = matte.GetWorkImage();
        const int w = (int)work->m_nWidth, h = (int)work->m_nHeight;
        ASSERT_EQ(0, matte.GetMatte()->Create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                work->PutPixel(x, y, WorkColour(x, y));
                *matte.GetMatte()->GetPixelPtr(x, y) = MatteAt(x, y);
            }
        CLayerHistory* history = g_AppContext.m_pLayerHistory;
        ASSERT_TRUE(history->Reset());
        ASSERT_GT(history->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"), 0);
    }

    // Runs the wizard with the steps.
    int RunWizard(std::vector<DialogScript::Step> steps, CSelWizardDlg* pDlg = nullptr)
    {
        CSelWizardDlg own(&MainWnd());
        CSelWizardDlg& dlg = pDlg ? *pDlg : own;
        DialogScript script(std::move(steps));
        return (int)dlg.DoModal();
    }

    // The step its caller records after the wizard ended with IDOK (a snapshot, which stores
    // layers trimmed to what they show); then one undo gives the document as it was before the
    // wizard, one redo as the wizard left it.
    void ExpectUndoRedoExact(const std::vector<BYTE>& before)
    {
        CLayerHistory* history = g_AppContext.m_pLayerHistory;
        ASSERT_GT(history->AddStep(&Doc(), HIS_FULL_SNAPSHOT, 0, g_AppContext.GetTextBuf("His_selandproc")), 0);
        const std::vector<BYTE> after = DocBytes();
        EXPECT_FALSE(before == after);
        ASSERT_EQ(2, history->GetStepCount());
        ASSERT_TRUE(history->Undo());
        EXPECT_TRUE(before == DocBytes()) << "undo";
        ASSERT_TRUE(history->Redo());
        EXPECT_TRUE(after == DocBytes()) << "redo";
    }

    PFN_CHOOSE_FILE m_pOldChooser = nullptr;
};

TEST(SelectionPartial, OnlyAMatteWithAByteBelow255IsACutout)
{
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    struct Row {
        int bytes;  // -1: no matte
        int value;
        int lowered;  // index of a byte set to 254, or -1
        BOOL partial;
    } rows[] = {{-1, 0, -1, FALSE}, {64, 255, -1, FALSE}, {64, 255, 63, TRUE}, {64, 0, -1, TRUE}};
    for (const Row& r : rows) {
        matte.Reset();
        if (r.bytes > 0) {
            ASSERT_EQ(0, matte.GetMatte()->Create(8, r.bytes / 8));
            memset(matte.GetMatte()->m_pData, r.value, r.bytes);
            if (r.lowered >= 0)
                matte.GetMatte()->m_pData[r.lowered] = 254;
        }
        EXPECT_EQ(r.partial, IsSelectionPartial()) << r.bytes << " " << r.value << " " << r.lowered;
    }
    matte.Reset();
}

// Each way on the layer at (3, 2): what it leaves in the document, and the one step that the
// caller records takes all of it back and gives it again, byte for byte.
TEST_F(SelWizardTest, EachWayChangesTheDocumentAsOneStepThatUndoAndRedoGiveBackExactly)
{
    struct Case {
        const char* name;
        int button;
        bool keepSel;
        std::function<void()> check;
    };
    auto expectCopyAt = [](int index, int dx, int dy) {
        const CLayer* copy = Doc().GetLayer(index);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(kLayerX + dx, copy->m_x);
        EXPECT_EQ(kLayerY + dy, copy->m_y);
        for (int y = 0; y < kLayerH; ++y)
            for (int x = 0; x < kLayerW; ++x) {
                CPixel want = WorkColour(x, y);
                want.alpha = MatteAt(x, y);
                ASSERT_EQ(want.Value(), copy->m_Image.GetPixel(x, y)) << x << "," << y;
            }
    };
    auto expectOwnColoursWithMatte = [](int index) {
        const CLayer* layer = Doc().GetLayer(index);
        for (int y = 0; y < kLayerH; ++y)
            for (int x = 0; x < kLayerW; ++x) {
                CPixel want = LayerColour(x, y);
                want.alpha = MatteAt(x, y);
                ASSERT_EQ(want.Value(), layer->m_Image.GetPixel(x, y)) << x << "," << y;
            }
    };
    auto expectUntouched = [](int index) {
        const CLayer* layer = Doc().GetLayer(index);
        for (int y = 0; y < kLayerH; ++y)
            for (int x = 0; x < kLayerW; ++x)
                ASSERT_EQ(LayerColour(x, y).Value(), layer->m_Image.GetPixel(x, y));
    };
    auto expectSelectionFromMatte = [] {
        const CLPChannel& sel = Doc().m_SelMask;
        ASSERT_NE(nullptr, sel.m_pData);
        ASSERT_EQ((UINT)kCanvasW, sel.m_nWidth);
        for (int y = 0; y < kCanvasH; ++y)
            for (int x = 0; x < kCanvasW; ++x) {
                const int mx = x - kLayerX, my = y - kLayerY;
                const BYTE want = mx >= 0 && mx < kLayerW && my >= 0 && my < kLayerH ? MatteAt(mx, my) : 0;
                ASSERT_EQ(want, *sel.GetPixelPtr(x, y)) << x << "," << y;
            }
    };
    const Case cases[] = {
        {"delete", IDC_SELWIZ_DELETE_BK, false,
         [&] {
             EXPECT_EQ(2, Doc().GetLayerCount());
             expectOwnColoursWithMatte(1);
             EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
         }},
        {"delete, selection kept", IDC_SELWIZ_DELETE_BK, true,
         [&] {
             expectOwnColoursWithMatte(1);
             expectSelectionFromMatte();
         }},
        {"separate", IDC_SELWIZ_SEPARATE, false,
         [&] {
             ASSERT_EQ(3, Doc().GetLayerCount());
             expectOwnColoursWithMatte(1);
             expectCopyAt(2, 0, 0);
             EXPECT_EQ(2, Doc().GetCurLayerIndex());
         }},
        {"copy", IDC_SELWIZ_COPY, false,
         [&] {
             ASSERT_EQ(3, Doc().GetLayerCount());
             expectUntouched(1);
             expectCopyAt(2, 10, 10);
             EXPECT_EQ(2, Doc().GetCurLayerIndex());
         }},
        {"channel", IDC_SELWIZ_TO_CHANNEL, false,
         [&] {
             EXPECT_EQ(2, Doc().GetLayerCount());
             expectUntouched(1);
             ASSERT_EQ(1, Doc().GetMaskCount());
             const CLPChannel* channel = Doc().GetMask(0);
             ASSERT_EQ((UINT)kLayerW, channel->m_nWidth);
             for (int y = 0; y < kLayerH; ++y)
                 for (int x = 0; x < kLayerW; ++x)
                     ASSERT_EQ(MatteAt(x, y), *channel->GetPixelPtr(x, y));
         }},
        {"selection only", IDC_SELWIZ_SEL_ONLY, false,
         [&] {
             EXPECT_EQ(2, Doc().GetLayerCount());
             expectUntouched(1);
             expectSelectionFromMatte();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument(1);
        const std::vector<BYTE> before = DocBytes();
        CSelWizardDlg dlg(&MainWnd());
        const int answer = RunWizard({[&](CDialog* d) {
                                          if (c.keepSel)
                                              Click(d, IDC_SELWIZ_KEEP_SEL);
                                          Click(d, c.button);
                                      }},
                                     &dlg);
        ASSERT_EQ(IDOK, answer);
        EXPECT_EQ(0, dlg.m_bBkChanged);
        c.check();
        ExpectUndoRedoExact(before);
    }
}

// The background replaced by a picture of another size: the canvas takes its size with the old
// content centred, the subject on its own layer 10 pixels right and down from its place.
TEST_F(SelWizardTest, ChangeBackgroundTakesThePicturesSizeAndKeepsTheSubjectAbove)
{
    MakeDocument(1);
    const std::vector<BYTE> before = DocBytes();
    CLPImage picture;
    ASSERT_EQ(0, picture.Create(60, 50));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            picture.PutPixel(x, y, CPixel::FromValue(0xFF000000u | (DWORD)(x * 4) << 8 | (DWORD)(y * 5)));
    const std::string path = testutil::ScratchPath("newbk.bmp");
    ASSERT_EQ(0, picture.SaveToFile(path.c_str()));
    g_answers = {path};
    CSelWizardDlg dlg(&MainWnd());
    ASSERT_EQ(IDOK, RunWizard({[](CDialog* d) { Click(d, IDC_SELWIZ_CHANGE_BK); }}, &dlg));
    EXPECT_EQ(1, dlg.m_bBkChanged);
    CCompositeDoc& doc = Doc();
    EXPECT_EQ(60, doc.m_nWidth);
    EXPECT_EQ(50, doc.m_nHeight);
    ASSERT_EQ(3, doc.GetLayerCount());
    const CLPImage& bg = doc.GetLayer(0)->m_Image;
    ASSERT_EQ(60u, bg.m_nWidth);
    EXPECT_EQ(0, memcmp(bg.m_pData, picture.m_pData, picture.m_nSize));
    // centred: (60 - 40) / 2 and (50 - 30) / 2 added to every layer above the background
    EXPECT_EQ(kLayerX + 10, doc.GetLayer(1)->m_x);
    EXPECT_EQ(kLayerY + 10, doc.GetLayer(1)->m_y);
    EXPECT_EQ(kLayerX + 10 + 10, doc.GetLayer(2)->m_x);
    EXPECT_EQ(kLayerY + 10 + 10, doc.GetLayer(2)->m_y);
    EXPECT_EQ(2, doc.GetCurLayerIndex());
    ExpectUndoRedoExact(before);
}

// A change of background that fails half way (a picture wider than any canvas) says so and
// leaves the document as it was: the subject's new layer does not stay behind, so the discard
// that follows really discards.
TEST_F(SelWizardTest, AFailedChangeOfBackgroundLeavesTheDocumentAsItWas)
{
    MakeDocument(1);
    const std::vector<BYTE> before = DocBytes();
    CLPImage picture;
    ASSERT_EQ(0, picture.Create(20001, 1));
    memset(picture.m_pData, 0x7F, picture.m_nSize);
    const std::string path = testutil::ScratchPath("widebk.bmp");
    ASSERT_EQ(0, picture.SaveToFile(path.c_str()));
    g_answers = {path};
    MessageBoxAnswerer boxes;
    const int answer = RunWizard({[](CDialog* d) { Click(d, IDC_SELWIZ_CHANGE_BK); },
                                  [](CDialog* d) { Click(d, IDCANCEL); }});
    EXPECT_EQ(IDCANCEL, answer);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(std::string(g_AppContext.GetText("except")), boxes.boxes[0].text);
    EXPECT_TRUE(before == DocBytes());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStepCount());
}

// On the background layer, delete and separate would leave it transparent: the user is warned
// and gets a copy of the subject instead, the background untouched.
TEST_F(SelWizardTest, DeleteOrSeparateOnTheBackgroundWarnsAndCopies)
{
    for (int button : {IDC_SELWIZ_DELETE_BK, IDC_SELWIZ_SEPARATE}) {
        MakeDocument(0);
        const std::vector<BYTE> bgBefore = [] {
            const CLPImage& bg = Doc().GetLayer(0)->m_Image;
            return std::vector<BYTE>((BYTE*)bg.m_pData, (BYTE*)bg.m_pData + bg.m_nSize);
        }();
        MessageBoxAnswerer boxes;
        ASSERT_EQ(IDOK, RunWizard({[=](CDialog* d) { Click(d, button); }}));
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ("Warning", boxes.boxes[0].caption);
        EXPECT_EQ(std::string(g_AppContext.GetText("isbkwarning")), boxes.boxes[0].text);
        ASSERT_EQ(3, Doc().GetLayerCount());
        const CLPImage& bg = Doc().GetLayer(0)->m_Image;
        EXPECT_TRUE(bgBefore == std::vector<BYTE>((BYTE*)bg.m_pData, (BYTE*)bg.m_pData + bg.m_nSize));
        EXPECT_EQ(10, Doc().GetLayer(1)->m_x);
        EXPECT_EQ(10, Doc().GetLayer(1)->m_y);
    }
}

// The ways out that apply nothing: the discard button and Esc end with IDCANCEL, Enter with IDOK;
// a matte that keeps everything, or none, never shows the wizard.
TEST_F(SelWizardTest, TheWaysOutApplyNothing)
{
    MakeDocument(1);
    const std::vector<BYTE> before = DocBytes();
    EXPECT_EQ(IDCANCEL, RunWizard({[](CDialog* d) { Click(d, IDCANCEL); }}));
    EXPECT_EQ(IDCANCEL, RunWizard({[](CDialog*) { PressEscape(); }}));
    EXPECT_TRUE(before == DocBytes());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStepCount());
    EXPECT_EQ(IDOK, RunWizard({[](CDialog* d) { d->PostMessage(WM_COMMAND, IDOK, 0); }}));
    EXPECT_TRUE(before == DocBytes());

    memset(g_AppContext.m_MatteDoc.GetMatte()->m_pData, 255, g_AppContext.m_MatteDoc.GetMatte()->m_nSize);
    DialogScript none({[](CDialog* d) { Click(d, IDCANCEL); }});
    CSelWizardDlg dlg(&MainWnd());
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(0u, none.m_nDone);
}

// A cut-out of a picture that is no layer of the document (a photograph of a batch under
// review): delete, separate and blur have no layer to work on and leave the wizard open.
TEST_F(SelWizardTest, ACutoutOfNoLayerIsNotAppliedToAnotherLayer)
{
    MakeDocument(1);
    CLPImage batchPhoto;
    ASSERT_TRUE(batchPhoto.DuplicateFrom(g_AppContext.m_MatteDoc.GetWorkImage()));
    g_AppContext.m_MatteDoc.SetSourceImage(&batchPhoto);
    const std::vector<BYTE> before = DocBytes();
    const int answer = RunWizard({[](CDialog* d) { Click(d, IDC_SELWIZ_DELETE_BK); },
                                  [](CDialog* d) { Click(d, IDC_SELWIZ_SEPARATE); },
                                  [](CDialog* d) { Click(d, IDC_SELWIZ_BLUR_BK); },
                                  [](CDialog* d) { Click(d, IDCANCEL); }});
    EXPECT_EQ(IDCANCEL, answer);
    EXPECT_TRUE(before == DocBytes());
    g_AppContext.m_MatteDoc.SetSourceImage(nullptr);
}

// Blur background: the subject goes onto a layer of its own, the layer it came from is blurred
// through the lens blur dialog around the subject, and the whole is one step: the blur records
// none of its own and no selection is left behind.
TEST_F(SelWizardTest, BlurBackgroundBlursTheLayerBelowTheSubjectInOneStep)
{
    MakeDocument(1);
    const std::vector<BYTE> before = DocBytes();
    auto lensReady = [] {
        CLensBlurDlg* d = FindShown<CLensBlurDlg>();
        return d && d->IsWindowEnabled() && d->m_PreviewResult.m_pData && !g_ProcessThread.IsBusy() ? d : nullptr;
    };
    // The blur dialog's OK once its first preview is shown; until then each tick looks again.
    int clicks = 0;
    std::vector<DialogScript::Step> steps = {[](CDialog* d) { PostClick(d, IDC_SELWIZ_BLUR_BK); }};
    for (int i = 0; i < 600; ++i)
        steps.push_back([&](CDialog*) {
            CLensBlurDlg* blur = clicks ? nullptr : lensReady();
            if (!blur)
                return;
            ++clicks;
            EXPECT_EQ(1, blur->m_bProtectSel);
            EXPECT_EQ(0, blur->m_bRecordHistory);
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(blur), "lens_blur_from_wizard"));
            PostClick(blur, IDOK);
        });
    const int answer = RunWizard(steps);
    ASSERT_EQ(1, clicks);
    ASSERT_EQ(IDOK, answer);
    CCompositeDoc& doc = Doc();
    ASSERT_EQ(3, doc.GetLayerCount());
    EXPECT_EQ(2, doc.GetCurLayerIndex());
    EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
    // the subject's layer over the cut-out layer, not moved
    const CLayer* subject = doc.GetLayer(2);
    EXPECT_EQ(kLayerX, subject->m_x);
    EXPECT_EQ(kLayerY, subject->m_y);
    // the cut-out layer itself was blurred: its colours are no longer its own
    const CLayer* blurred = doc.GetLayer(1);
    int changed = 0;
    for (int y = 0; y < kLayerH; ++y)
        for (int x = 0; x < kLayerW; ++x) {
            const CPixel p = blurred->m_Image.GetPixel2(x, y), o = LayerColour(x, y);
            changed += p.red != o.red || p.green != o.green || p.blue != o.blue;
        }
    EXPECT_GT(changed, 0);
    ExpectUndoRedoExact(before);
}

// What the wizard looks like, for a person to check.
TEST_F(SelWizardTest, Picture)
{
    MakeDocument(1);
    RunWizard({[](CDialog* d) {
        EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "selection_wizard"));
        Click(d, IDCANCEL);
    }});
}

}  // namespace

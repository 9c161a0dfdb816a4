// The lens blur dialog: the preview's size, the depth map's rule, the scaled copy of the document
// the preview runs on, the protect mask where the blurred layer lies, and the dialog run as a
// user runs it: a blur applied as one history step (or none, for the selection wizard), and a
// run that fails told as a failure with the layer left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/Layer.h"
#include "core/LayerHistory.h"
#include "lpimg/LPImageCodec.h"
#include "panels/LensBlurDlg.h"
#include "panels/PromptSettingsDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/ContextTestUtil.h"

using namespace dlgscript;

namespace {

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

TEST(LensBlurPreview, IsTheCanvasOrItsCopyWithTheLongerSideAt512)
{
    struct Row {
        int w, h, pw, ph;
        double scale;
    } rows[] = {
        {400, 300, 400, 300, 1.0},  {511, 511, 511, 511, 1.0},     {512, 100, 512, 100, 1.0},
        {2000, 1000, 512, 256, 0.256}, {300, 2048, 75, 512, 0.25},
    };
    for (const Row& r : rows) {
        int pw = 0, ph = 0;
        double scale = 0;
        LensPreviewSize(r.w, r.h, &pw, &ph, &scale);
        EXPECT_EQ(r.pw, pw) << r.w << "x" << r.h;
        EXPECT_EQ(r.ph, ph) << r.w << "x" << r.h;
        EXPECT_DOUBLE_EQ(r.scale, scale) << r.w << "x" << r.h;
    }
}

TEST(LensBlurDepth, FollowsTheFocusAndIsFlatWhateverTheFocus)
{
    struct Row {
        int mode, raw, maximum, focus, value;
    } rows[] = {
        // flat: everything blurred alike, also with the focus left at its far end
        {0, 0, 255, 0, 255},
        {0, 0, 255, 100, 255},
        {0, 0, 255, -10, 255},
        // near points (raw 0) and far ones (raw = maximum) with the focus near, ahead of, at
        // the middle and far
        {1, 0, 200, -10, 255},
        {1, 200, 200, -10, 25},
        {2, 0, 100, 0, 255},
        {2, 100, 100, 0, 0},
        {2, 50, 100, 0, 128},
        {1, 0, 200, 50, 255},
        {1, 200, 200, 50, 196},
        {2, 50, 100, 50, 1},
        {2, 0, 100, 100, 0},
        {2, 100, 100, 100, 196},
        // a maximum of nothing (a horizon on the last row) divides by one
        {2, 0, 0, 0, 255},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.value, LensDepthValue(r.mode, r.raw, r.maximum, r.focus))
            << r.mode << " " << r.raw << "/" << r.maximum << " focus " << r.focus;
}

// A document of a 100 x 50 background, a 30 x 10 layer at (10, 20), a text layer and a selection.
void MakeDocument(CCompositeDoc& doc)
{
    CDocLockScope lock(&doc);
    doc.RemoveAll();
    doc.m_SelMask.Free();
    ASSERT_TRUE(doc.CreateFilled(100, 50, 0xFF336699));
    CLayer* layer = doc.InsertNewLayer(0, 0);
    ASSERT_EQ(0, layer->m_Image.Create(30, 10));
    for (UINT i = 0; i < 300; ++i)
        layer->m_Image.m_pData[i] = CPixel::FromValue(0xFF000000u | i * 2654435761u >> 8);
    layer->m_x = 10;
    layer->m_y = 20;
    layer->SetName("subject");
    layer->m_nOpacity = 200;
    layer->m_nBlendMode = 5;
    CLayer* text = doc.InsertNewLayer(1, 1);
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(0, text->m_Image.Create(20, 8));
    memset(text->m_Image.m_pData, 0x80, text->m_Image.m_nSize);
    text->m_x = 31;
    text->m_y = 3;
    text->m_bVisible = FALSE;
    ASSERT_EQ(0, doc.m_SelMask.Create(100, 50));
    memset(doc.m_SelMask.m_pData, 0, doc.m_SelMask.m_nSize);
    for (int y = 10; y < 40; ++y)
        memset(doc.m_SelMask.GetPixelPtr(20, y), 255, 60);
    doc.SetCurLayerIndex(1);
}

TEST(LensBlurCopy, ScalesEveryLayerAndItsPlaceAndTheSelection)
{
    CCompositeDoc src(FALSE), dst(FALSE);
    MakeDocument(src);
    ASSERT_TRUE(CopyDocumentScaled(&src, &dst, 50, 25, 1));
    ASSERT_EQ(3, dst.GetLayerCount());
    EXPECT_EQ(1, dst.GetCurLayerIndex());
    const CLayer* bg = dst.GetLayer(0);
    EXPECT_EQ(50u, bg->m_Image.m_nWidth);
    EXPECT_EQ(25u, bg->m_Image.m_nHeight);
    const CLayer* subject = dst.GetLayer(1);
    EXPECT_EQ(15u, subject->m_Image.m_nWidth);
    EXPECT_EQ(5u, subject->m_Image.m_nHeight);
    EXPECT_EQ(5, subject->m_x);
    EXPECT_EQ(10, subject->m_y);
    EXPECT_STREQ("subject", subject->m_szName);
    EXPECT_EQ(200, subject->m_nOpacity);
    EXPECT_EQ(5, subject->m_nBlendMode);
    const CLayer* text = dst.GetLayer(2);
    EXPECT_EQ(0, text->m_nKind);
    EXPECT_FALSE(text->m_bVisible);
    EXPECT_EQ(15, text->m_x);  // 31 x 0.5, truncated
    EXPECT_EQ(1, text->m_y);
    EXPECT_EQ(10u, text->m_Image.m_nWidth);
    ASSERT_NE(nullptr, dst.m_SelMask.m_pData);
    EXPECT_EQ(50u, dst.m_SelMask.m_nWidth);
    EXPECT_GT(*dst.m_SelMask.GetPixelPtr(25, 12), 250);
    EXPECT_EQ(0, *dst.m_SelMask.GetPixelPtr(2, 2));
    EXPECT_NE(nullptr, dst.GetComposite()->m_pData);
}

// The processor wants the protect mask at the size of the picture it blurs: the selection is
// cut where the layer lies, 0 where the layer reaches beyond the canvas.
TEST(LensBlurProtect, IsTheSelectionWhereTheLayerLies)
{
    CLayerDoc doc;
    ASSERT_TRUE(doc.CreateFilled(8, 8, 0xFFFFFFFF));
    CLayer* layer = doc.InsertNewLayer(0, 0);
    ASSERT_EQ(0, layer->m_Image.Create(4, 4));
    layer->m_x = 3;
    layer->m_y = 6;
    CLPChannel mask;
    EXPECT_FALSE(SelectionOverLayer(&doc, layer, &mask));
    ASSERT_EQ(0, doc.m_SelMask.Create(8, 8));
    for (int i = 0; i < 64; ++i)
        doc.m_SelMask.m_pData[i] = (BYTE)(i * 3);
    ASSERT_TRUE(SelectionOverLayer(&doc, layer, &mask));
    ASSERT_EQ(4u, mask.m_nWidth);
    ASSERT_EQ(4u, mask.m_nHeight);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int cy = y + 6, cx = x + 3;
            EXPECT_EQ(cy < 8 ? (BYTE)((cy * 8 + cx) * 3) : 0, *mask.GetPixelPtr(x, y)) << x << "," << y;
        }
}

// A horizon clicked at or below the last row still gives a depth map.
TEST(LensBlurDepth, AHorizonBelowThePictureStaysOnItsLastRow)
{
    CLensBlurDlg dlg;
    CCompositeDoc src(FALSE);
    MakeDocument(src);
    ASSERT_TRUE(CopyDocumentScaled(&src, &dlg.m_PreviewDoc, 100, 50, 1));
    dlg.m_nDepthMode = 2;
    dlg.m_nHorizon = 5000;
    ASSERT_TRUE(dlg.BuildDepthMap());
    EXPECT_EQ(9, dlg.m_nHorizon);  // the current layer is 10 rows high
    EXPECT_EQ(255, *dlg.m_Depth.GetPixelPtr(0, 9));
}

class LensBlurDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        paneltest::EnsureWorker();
        paneltest::EnsureLayerHistory();
        CCompositeDoc& doc = Doc();
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            doc.m_SelMask.Free();
            ASSERT_TRUE(doc.CreateFilled(64, 48, 0xFF000000));
            CLPImage& image = doc.GetLayer(0)->m_Image;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    image.PutPixel(x, y, CPixel::FromValue(((x / 4 + y / 4) & 1) ? 0xFFFFFFFF : 0xFF102030));
            doc.SetCurLayerIndex(0);
        }
        ASSERT_TRUE(g_AppContext.m_pLayerHistory->Reset());
        ASSERT_GT(g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"), 0);
    }
    void TearDown() override { PumpPending(); }

    static std::vector<BYTE> LayerBytes()
    {
        const CLPImage& image = Doc().GetLayer(0)->m_Image;
        return std::vector<BYTE>((const BYTE*)image.m_pData, (const BYTE*)image.m_pData + image.m_nSize);
    }

    static BOOL CALLBACK FindShown(HWND h, LPARAM l)
    {
        CLensBlurDlg* d = dynamic_cast<CLensBlurDlg*>(CWnd::FromHandlePermanent(h));
        if (d && ::IsWindowVisible(h)) {
            *(CLensBlurDlg**)l = d;
            return FALSE;
        }
        return TRUE;
    }

    // The dialog on the screen with no job of its own running (its first preview has come back:
    // the preview is started by a posted message, which comes before any timer tick).
    static CLensBlurDlg* Ready()
    {
        CLensBlurDlg* found = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindShown, (LPARAM)&found);
        return found && found->IsWindowEnabled() && !g_ProcessThread.IsBusy() ? found : nullptr;
    }

    // The actions, each on a later tick at which the dialog is ready.
    static std::vector<DialogScript::Step> WhenReady(std::vector<std::function<void(CLensBlurDlg*)>> actions)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<std::function<void(CLensBlurDlg*)>>>(std::move(actions));
        std::vector<DialogScript::Step> steps;
        for (int i = 0; i < 600; ++i)
            steps.push_back([=](CDialog*) {
                CLensBlurDlg* blur = *next < all->size() ? Ready() : nullptr;
                if (blur)
                    (*all)[(*next)++](blur);
            });
        return steps;
    }
};

TEST_F(LensBlurDlgTest, OkBlursTheCurrentLayerAsOneStepOrNoneWhenAskedSo)
{
    for (int record : {1, 0}) {
        SetUp();
        const std::vector<BYTE> before = LayerBytes();
        const int stepsBefore = g_AppContext.m_pLayerHistory->GetStepCount();
        int clicks = 0;
        DialogScript script(WhenReady({[&](CLensBlurDlg* d) {
            ++clicks;
            if (record) {
                EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "lens_blur"));
            }
            ::PostMessageA(Item(d, IDOK), BM_CLICK, 0, 0);
        }}));
        CLensBlurDlg dlg(&MainWnd());
        dlg.m_bRecordHistory = record;
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(1, clicks);
        EXPECT_FALSE(before == LayerBytes());
        EXPECT_EQ(stepsBefore + record, g_AppContext.m_pLayerHistory->GetStepCount());
        if (record) {
            ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
            EXPECT_TRUE(before == LayerBytes());
        }
    }
}

// Flat depth greys the focus slider; the other two modes let it be used.
TEST_F(LensBlurDlgTest, TheFocusSliderServesTheTunnelAndTheHorizonOnly)
{
    bool seen[3] = {};
    std::vector<std::function<void(CLensBlurDlg*)>> actions;
    for (int mode : {1, 2, 0}) {
        // the choice as the drop-down list reports it, then, once its preview is back, the slider
        actions.push_back([mode](CLensBlurDlg* d) {
            ::SendMessageA(Item(d, IDC_LENS_DEPTH_MODE), CB_SETCURSEL, mode, 0);
            ::PostMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_LENS_DEPTH_MODE, CBN_SELCHANGE),
                           (LPARAM)Item(d, IDC_LENS_DEPTH_MODE));
        });
        actions.push_back([&seen, mode](CLensBlurDlg* d) {
            seen[mode] = ::IsWindowEnabled(Item(d, IDC_LENS_FOCUS)) != FALSE;
            if (mode == 1) {
                EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "lens_blur_tunnel"));
            }
        });
    }
    actions.push_back([](CLensBlurDlg* d) { Click(d, IDCANCEL); });
    DialogScript script(WhenReady(actions));
    CLensBlurDlg dlg(&MainWnd());
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_FALSE(seen[0]);
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[2]);
}

// A run that fails (here an iris picture of the wrong size, which the processor refuses) is told
// as a failure: the layer stays as it was, no step is recorded and the dialog stays open. Without
// the iris picture at all the dialog ends at once.
TEST_F(LensBlurDlgTest, AFailedRunLeavesTheLayerAndSaysSo)
{
    const std::string iris = std::string(g_AppContext.GetText("WorkDir")) + "skin\\lenblur.png";
    const std::string kept = iris + ".kept";
    ASSERT_TRUE(::MoveFileA(iris.c_str(), kept.c_str()));
    {
        DialogScript none({[](CDialog* d) { Click(d, IDCANCEL); }});
        CLensBlurDlg dlg(&MainWnd());
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(0u, none.m_nDone);
    }
    CLPImage small;
    ASSERT_EQ(0, small.Create(32, 32));
    memset(small.m_pData, 0xFF, small.m_nSize);
    // read by its bytes, whatever its name says
    ASSERT_EQ(0, small.SaveToFile(iris.c_str()));
    const std::vector<BYTE> before = LayerBytes();
    const int stepsBefore = g_AppContext.m_pLayerHistory->GetStepCount();
    MessageBoxAnswerer boxes;
    bool openAfter = false;
    DialogScript script(WhenReady({[](CLensBlurDlg* d) { ::PostMessageA(Item(d, IDOK), BM_CLICK, 0, 0); },
                                   [&](CLensBlurDlg* d) {
                                       openAfter = true;
                                       Click(d, IDCANCEL);
                                   }}));
    CLensBlurDlg dlg(&MainWnd());
    const int answer = (int)dlg.DoModal();
    ::DeleteFileA(iris.c_str());
    ASSERT_TRUE(::MoveFileA(kept.c_str(), iris.c_str()));
    EXPECT_EQ(IDCANCEL, answer);
    EXPECT_TRUE(openAfter);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(std::string(g_AppContext.GetText("except")), boxes.boxes[0].text);
    EXPECT_TRUE(before == LayerBytes());
    EXPECT_EQ(stepsBefore, g_AppContext.m_pLayerHistory->GetStepCount());
}

// Esc in the progress dialog of the final run: the blur cannot stop half way, but its result is
// not used: the layer stays as it was, no step is recorded, nothing is reported as a failure, and
// the dialog stays open for another try or Cancel.
TEST_F(LensBlurDlgTest, ARunCancelledFromItsProgressLeavesTheLayer)
{
    {
        // a picture large enough, and a radius wide enough, for the run to last
        CCompositeDoc& doc = Doc();
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(2000, 1500, 0xFF000000));
        CLPImage& image = doc.GetLayer(0)->m_Image;
        for (int y = 0; y < 1500; ++y)
            for (int x = 0; x < 2000; ++x)
                image.PutPixel(x, y, CPixel::FromValue(((x / 16 + y / 16) & 1) ? 0xFFFFFFFF : 0xFF102030));
    }
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Reset());
    ASSERT_GT(g_AppContext.m_pLayerHistory->AddStep(&Doc(), HIS_FULL_SNAPSHOT, 0, "open"), 0);
    const std::vector<BYTE> before = LayerBytes();
    int phase = 0;
    bool escaped = false, stillOpen = false;
    std::vector<DialogScript::Step> steps;
    for (int i = 0; i < 1500; ++i)
        steps.push_back([&](CDialog* d) {
            if (phase == 1 && !escaped && dynamic_cast<CProcessProgressDlg*>(d)) {
                escaped = true;
                PressEscape();
                return;
            }
            CLensBlurDlg* blur = Ready();
            if (!blur)
                return;
            if (phase == 0) {
                phase = 1;
                blur->m_sliderRadius.SetPos(64);
                ::PostMessageA(Item(blur, IDOK), BM_CLICK, 0, 0);
            } else if (phase == 1 && escaped) {
                phase = 2;
                stillOpen = true;
                Click(blur, IDCANCEL);
            }
        });
    MessageBoxAnswerer boxes;
    DialogScript script(steps);
    CLensBlurDlg dlg(&MainWnd());
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(before == LayerBytes());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStepCount());
}

// The prompt settings: every switch on where the settings file has none, OK writes all four,
// Cancel writes nothing whatever was changed.
TEST(PromptSettingsDlgTest, ShowsTheSwitchesOnByDefaultAndWritesThemOnlyOnOk)
{
    paneltest::EnsureSkin();
    const std::string ini = contexttest::FreshProfile("prompts.ini");
    const char* keys[] = {"AfterOpenWizard", "PureBk", "DbSel", "Check Result"};
    const int boxes[] = {IDC_PROMPT_AFTER_OPEN, IDC_PROMPT_PURE_BK, IDC_PROMPT_DBSEL, IDC_PROMPT_CHECK_RESULT};
    {
        bool allChecked = false;
        DialogScript script({[&](CDialog* d) {
            allChecked = true;
            for (int id : boxes)
                allChecked = allChecked && ::SendMessageA(Item(d, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
            Click(d, IDC_PROMPT_PURE_BK);
            Click(d, IDCANCEL);
        }});
        CPromptSettingsDlg dlg(&MainWnd());
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_TRUE(allChecked);
        for (const char* key : keys)
            EXPECT_EQ(-1, (int)::GetPrivateProfileIntA("Int", key, -1, ini.c_str())) << key;
    }
    {
        DialogScript script({[](CDialog* d) {
            Click(d, IDC_PROMPT_DBSEL);
            Click(d, IDOK);
        }});
        CPromptSettingsDlg dlg(&MainWnd());
        EXPECT_EQ(IDOK, dlg.DoModal());
        for (const char* key : keys)
            EXPECT_EQ(strcmp(key, "DbSel") ? 1 : 0, (int)::GetPrivateProfileIntA("Int", key, -1, ini.c_str())) << key;
    }
    // what was written is what the dialog shows next time
    {
        bool dbSelOff = false;
        DialogScript script({[&](CDialog* d) {
            dbSelOff = ::SendMessageA(Item(d, IDC_PROMPT_DBSEL), BM_GETCHECK, 0, 0) == BST_UNCHECKED;
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "prompt_settings"));
            Click(d, IDCANCEL);
        }});
        CPromptSettingsDlg dlg(&MainWnd());
        dlg.DoModal();
        EXPECT_TRUE(dbSelOff);
    }
}

}  // namespace

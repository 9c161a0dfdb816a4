// The selection and retouch dialogs driven by a user's keys and clicks: what each does to the
// document and its history, and what it refuses. The jobs run on the worker as in the editor.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "core/SelectionEdit.h"
#include "engine/GaussBlur.h"
#include "engine/MaskExpand.h"
#include "engine/MaskFeather.h"
#include "panels/CutoutFeatherDlg.h"
#include "panels/ExpandDlg.h"
#include "panels/FeatherDlg.h"
#include "panels/FillDlg.h"
#include "panels/InpaintDlg.h"
#include "panels/StrokeDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using namespace dlgscript;

namespace {

const DWORD kGrey = 0xFF808080;

class RetouchDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureWorker();
        paneltest::EnsureLayerHistory();
        m_nForeColor = g_AppContext.m_ForeColor;
    }
    void TearDown() override
    {
        g_AppContext.m_ForeColor = m_nForeColor;
        PumpUntil([] { return !g_ProcessThread.IsBusy(); });
        PumpPending();
    }

    static CCompositeDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    static CLayerHistory& History() { return *g_AppContext.m_pLayerHistory; }
    static std::string LastStep() { return History().GetStep(History().GetStepCount() - 1).szName; }

    // A w x h grey picture with a hard square selection of side `side` at (at, at), and a fresh
    // history whose one step holds it.
    static void ResetDocument(int w, int h, int at, int side)
    {
        CCompositeDoc& doc = Doc();
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            ASSERT_TRUE(doc.CreateFilled(w, h, kGrey));
            ASSERT_EQ(0, doc.m_SelMask.Create(w, h));
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    *doc.m_SelMask.GetPixelPtr(x, y) = x >= at && x < at + side && y >= at && y < at + side ? 255 : 0;
        }
        ASSERT_TRUE(History().Reset());
        ASSERT_EQ(1, History().AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"));
        doc.OnLayersChanged();
    }

    static std::vector<BYTE> Selection()
    {
        const CLPChannel& sel = Doc().m_SelMask;
        return sel.m_pData ? std::vector<BYTE>(sel.m_pData, sel.m_pData + sel.m_nSize) : std::vector<BYTE>();
    }

    static std::vector<BYTE> LayerBytes(int index)
    {
        const CLPImage& image = Doc().GetLayer(index)->m_Image;
        const BYTE* p = (const BYTE*)image.m_pData;
        return std::vector<BYTE>(p, p + (size_t)image.m_nWidth * image.m_nHeight * 4);
    }

    static void Shoot(CDialog* d, const char* name) { EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), name)); }

    int m_nForeColor = 0;
};

TEST(RetouchSpins, KeepTheirValuesWithinRange)
{
    struct Row {
        int value, delta, lo, hi, want;
    } rows[] = {
        {1, -1, 1, 32, 1}, {32, 1, 1, 32, 32}, {5, 3, 1, 32, 8}, {1, -1, 1, 16, 1},
        {16, 1, 1, 16, 16}, {1, -5, 1, 100, 1}, {100, 1, 1, 100, 100}, {50, -1, 1, 100, 49},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.want, CStrokeDlg::SpinValue(r.value, r.delta, r.lo, r.hi)) << r.value << "+" << r.delta;
        if (r.hi == 32) {
            EXPECT_EQ(r.want, CExpandDlg::SpinRadius(r.value, r.delta)) << r.value << "+" << r.delta;
        }
    }
    EXPECT_EQ(32, CExpandDlg::SpinRadius(2147483647, 1)) << "no overflow";
}

// Expanding and shrinking give the engine's mask and name their step by the dialog's title; a
// shrink that leaves nothing drops the selection and names the step so.
TEST_F(RetouchDialogsTest, ExpandAndShrinkTheSelection)
{
    struct Case {
        int expand;
        const char* typed;
        int radius;  // what the engine is given
        const char* step;
        bool emptied;
    } cases[] = {
        {1, "3", 3, "扩展选区", false},
        {0, "1", -1, "缩小选区", false},
        {0, "5", -5, "取消选区", true},
    };
    for (const Case& c : cases) {
        ResetDocument(24, 20, 8, 8);
        CLPChannel source, want;
        ASSERT_TRUE(source.CopyFrom(&Doc().m_SelMask));
        CMaskExpand engine;
        engine.SetChannels(&source, &want);
        int radius = c.radius;
        ASSERT_EQ(0, engine.ProcessChannel(&radius));

        CExpandDlg dlg(&MainWnd());
        dlg.m_bExpand = c.expand;
        std::string title;
        DialogScript script({[&](CDialog* d) {
            title = TextOf(d->m_hWnd);
            Type(d, IDC_EXPAND_RADIUS, c.typed);
            Shoot(d, c.expand ? "retouch-expand" : "retouch-shrink");
            Click(d, IDOK);
        }});
        EXPECT_EQ(IDOK, dlg.DoModal()) << c.typed;
        EXPECT_EQ(c.expand ? "扩展选区" : "缩小选区", title);
        EXPECT_EQ(2, History().GetStepCount());
        EXPECT_EQ(c.step, LastStep());
        if (c.emptied)
            EXPECT_TRUE(Selection().empty()) << "an empty selection is no selection";
        else
            EXPECT_EQ(std::vector<BYTE>(want.m_pData, want.m_pData + want.m_nSize), Selection()) << c.typed;
    }
}

// What OK refuses: the class library's message, the dialog stays open, and the document and its
// history stay as they were.
TEST_F(RetouchDialogsTest, OutOfRangeNumbersAreRefused)
{
    struct Case {
        const char* what;
        std::function<CDialog*()> make;
        int edit;
        const char* typed;
        const char* message;
    } cases[] = {
        {"expand 0", [] { return new CExpandDlg(&MainWnd()); }, IDC_EXPAND_RADIUS, "0", "请输入 1 到 32 之间的整数。"},
        {"expand 33", [] { return new CExpandDlg(&MainWnd()); }, IDC_EXPAND_RADIUS, "33", "请输入 1 到 32 之间的整数。"},
        {"feather 0", [] { return new CFeatherDlg(&MainWnd()); }, IDC_FEATHER_RADIUS, "0", "请输入 1 到 1000 之间的整数。"},
        {"cut-out feather 9", [] { return new CCutoutFeatherDlg(&MainWnd()); }, IDC_FEATHER_RADIUS, "9",
         "请输入 0 到 8 之间的整数。"},
        {"stroke width 17", [] { return new CStrokeDlg(&MainWnd()); }, IDC_STROKE_WIDTH, "17", "请输入 1 到 16 之间的整数。"},
        {"stroke opacity 0", [] { return new CStrokeDlg(&MainWnd()); }, IDC_STROKE_OPACITY, "0",
         "请输入 1 到 100 之间的整数。"},
        {"stroke width empty", [] { return new CStrokeDlg(&MainWnd()); }, IDC_STROKE_WIDTH, "", "请输入一个整数。"},
    };
    for (const Case& c : cases) {
        ResetDocument(24, 20, 8, 8);
        const std::vector<BYTE> sel = Selection(), pixels = LayerBytes(0);
        std::unique_ptr<CDialog> dlg(c.make());
        MessageBoxAnswerer boxes;
        DialogScript script({
            [&](CDialog* d) {
                Type(d, c.edit, c.typed);
                Click(d, IDOK);
            },
            [&](CDialog* d) { Click(d, IDCANCEL); },
        });
        EXPECT_EQ(IDCANCEL, dlg->DoModal()) << c.what;
        EXPECT_EQ(2u, script.m_nDone) << c.what << ": the dialog stayed open";
        ASSERT_EQ(1u, boxes.boxes.size()) << c.what;
        EXPECT_EQ(c.message, boxes.boxes[0].text) << c.what;
        EXPECT_EQ(sel, Selection()) << c.what;
        EXPECT_EQ(pixels, LayerBytes(0)) << c.what;
        EXPECT_EQ(1, History().GetStepCount()) << c.what;
    }
}

// Feathering by radius 8 blurs the selection with sigma 4; the slider follows what is typed up
// to its end, and an emptied field brings no message while typing.
TEST_F(RetouchDialogsTest, FeatherBlursTheSelectionByHalfTheRadius)
{
    ResetDocument(40, 30, 10, 12);
    CLPChannel source, want;
    ASSERT_TRUE(source.CopyFrom(&Doc().m_SelMask));
    CGaussBlur engine;
    engine.SetChannels(&source, &want);
    double sigma = 4.0;
    ASSERT_EQ(0, engine.ProcessChannel(&sigma));

    CFeatherDlg dlg(&MainWnd());
    MessageBoxAnswerer boxes;
    int sliderAt300 = -1, sliderAt8 = -1;
    DialogScript script({[&](CDialog* d) {
        Type(d, IDC_FEATHER_RADIUS, "");
        Type(d, IDC_FEATHER_RADIUS, "300");
        sliderAt300 = (int)::SendMessageA(Item(d, IDC_FEATHER_SLIDER), TBM_GETPOS, 0, 0);
        Type(d, IDC_FEATHER_RADIUS, "8");
        sliderAt8 = (int)::SendMessageA(Item(d, IDC_FEATHER_SLIDER), TBM_GETPOS, 0, 0);
        Shoot(d, "retouch-feather");
        Click(d, IDOK);
    }});
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(256, sliderAt300);
    EXPECT_EQ(8, sliderAt8);
    EXPECT_DOUBLE_EQ(4.0, dlg.m_dSigma);
    EXPECT_EQ(std::vector<BYTE>(want.m_pData, want.m_pData + want.m_nSize), Selection());
    EXPECT_EQ("羽化选区", LastStep());
}

// A job that fails after scrambling what it writes, as one that went wrong half way would.
class CScramblingJob : public CImageProcessor {
public:
    HRESULT ProcessChannel(const void*) override
    {
        if (m_pDstChannel && m_pDstChannel->m_pData)
            memset(m_pDstChannel->m_pData, 0x5A, m_pDstChannel->m_nSize);
        return E_FAIL;
    }
};

// The feather dialog whose blur goes wrong in the selection it writes.
class CFailingFeatherDlg : public CFeatherDlg {
public:
    CFailingFeatherDlg() : CFeatherDlg(&MainWnd()) {}
    int StartProcessing() override
    {
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        EXPECT_TRUE(m_MaskCopy.CopyFrom(&doc.m_SelMask));
        m_Job.SetChannels(&m_MaskCopy, &doc.m_SelMask);
        return StartJobWithProgress(this, &m_Job, nullptr, TRUE);
    }
    CScramblingJob m_Job;
};

// A feather that fails gives the selection back as it was, says so, and leaves the dialog open.
TEST_F(RetouchDialogsTest, AFailedFeatherGivesTheSelectionBack)
{
    ResetDocument(24, 20, 8, 8);
    const std::vector<BYTE> before = Selection();
    CFailingFeatherDlg dlg;
    MessageBoxAnswerer boxes;
    DialogScript script({
        [&](CDialog* d) { Click(d, IDOK); },
        [&](CDialog* d) { Click(d, IDCANCEL); },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(2u, script.m_nDone) << "the dialog stayed open";
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("发生异常，操作失败", boxes.boxes[0].text);
    EXPECT_EQ(before, Selection());
    EXPECT_EQ(1, History().GetStepCount());
}

// The opacity text follows the slider only when it is let go; OK fills the selection on the
// current layer at that opacity, as one step.
TEST_F(RetouchDialogsTest, FillUsesTheColourAndTheReleasedOpacity)
{
    ResetDocument(24, 20, 8, 8);
    g_AppContext.m_ForeColor = (int)CPixel::FromBGRA(0, 0, 200, 255).Value();
    CFillDlg dlg(&MainWnd());
    std::string beforeRelease, afterRelease;
    DialogScript script({[&](CDialog* d) {
        const HWND slider = Item(d, IDC_FILL_OPACITY);
        ::SendMessageA(slider, TBM_SETPOS, TRUE, 50);
        beforeRelease = TextOf(Item(d, IDC_FILL_OPACITY_TEXT));
        NMHDR hdr = {slider, (UINT_PTR)IDC_FILL_OPACITY, (UINT)NM_RELEASEDCAPTURE};
        d->SendMessage(WM_NOTIFY, IDC_FILL_OPACITY, (LPARAM)&hdr);
        afterRelease = TextOf(Item(d, IDC_FILL_OPACITY_TEXT));
        Shoot(d, "retouch-fill");
        Click(d, IDOK);
    }});
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("100%", beforeRelease);
    EXPECT_EQ("50%", afterRelease);
    const CLPImage& bk = Doc().GetLayer(0)->m_Image;
    // half of 200 red over grey 128: (128 * (255 - 127) + 200 * 127) / 255 per channel, about
    EXPECT_NEAR(164, bk.GetPixel2(10, 10).red, 2);
    EXPECT_NEAR(64, bk.GetPixel2(10, 10).green, 2);
    EXPECT_EQ(kGrey, bk.GetPixel(2, 2)) << "outside the selection";
    EXPECT_EQ("填充选区", LastStep());
    EXPECT_EQ(1, Doc().GetLayerCount());
}

// A stroke of width 3 at full opacity paints the band just outside the edge and nothing inside.
TEST_F(RetouchDialogsTest, StrokePaintsABandOutsideTheSelection)
{
    ResetDocument(24, 20, 8, 8);
    g_AppContext.m_ForeColor = (int)CPixel::FromBGRA(0, 0, 255, 255).Value();
    CStrokeDlg dlg(&MainWnd());
    DialogScript script({[&](CDialog* d) {
        Type(d, IDC_STROKE_WIDTH, "3");
        Shoot(d, "retouch-stroke");
        Click(d, IDOK);
    }});
    EXPECT_EQ(IDOK, dlg.DoModal());
    const CLPImage& bk = Doc().GetLayer(0)->m_Image;
    const DWORD red = 0xFFFF0000;
    EXPECT_EQ(red, bk.GetPixel(5, 5)) << "three pixels outside the corner";
    EXPECT_EQ(red, bk.GetPixel(7, 10));
    EXPECT_EQ(kGrey, bk.GetPixel(4, 10)) << "four pixels out";
    EXPECT_EQ(kGrey, bk.GetPixel(8, 10)) << "inside";
    EXPECT_EQ("选区描边", LastStep());
}

// A smart inpaint fills the hole from around it as one step; on an upper layer it is refused
// with a message before anything happens; a run that cannot fill gives the layer back.
TEST_F(RetouchDialogsTest, InpaintFillsTheBackgroundOnly)
{
    // a smooth picture with a dark blemish in the middle of the selection
    ResetDocument(64, 48, 24, 12);
    CLPImage& image = Doc().GetLayer(0)->m_Image;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++)
            image.PutPixel(x, y, CPixel::FromBGRA((BYTE)(60 + x), (BYTE)(90 + y), 120, 255));
    for (int y = 27; y < 33; y++)
        for (int x = 27; x < 33; x++)
            image.PutPixel(x, y, CPixel::FromBGRA(0, 0, 0, 255));
    {
        CInpaintDlg dlg(&MainWnd());
        DialogScript script({[&](CDialog* d) {
            Shoot(d, "retouch-inpaint");
            Click(d, IDOK);
        }});
        EXPECT_EQ(IDOK, dlg.DoModal());
    }
    EXPECT_EQ("智能修补", LastStep());
    EXPECT_EQ(2, History().GetStepCount());
    const CPixel mid = image.GetPixel2(30, 30);
    EXPECT_GT(mid.blue, 40) << "the blemish is gone";
    EXPECT_GT(mid.green, 70);

    // an upper layer current: the message, and nothing changes
    Doc().InsertNewLayer(0, LAYER_KIND_IMAGE);
    Doc().SetCurLayerIndex(1);
    const std::vector<BYTE> before = LayerBytes(0);
    {
        MessageBoxAnswerer boxes;
        CInpaintDlg dlg(&MainWnd());
        DialogScript script({});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ("此工具只能用于背景图层", boxes.boxes[0].text);
    }
    EXPECT_EQ(before, LayerBytes(0));
    EXPECT_EQ(2, History().GetStepCount());

    // everything selected: nothing to fill from, and the layer comes back as it was
    ResetDocument(32, 24, 0, 32);
    const std::vector<BYTE> whole = LayerBytes(0);
    {
        MessageBoxAnswerer boxes;
        CInpaintDlg dlg(&MainWnd());
        DialogScript script({[&](CDialog* d) { Click(d, IDOK); }});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(g_AppContext.GetText("inpainterr"), boxes.boxes[0].text.c_str());
    }
    EXPECT_EQ(whole, LayerBytes(0));
    EXPECT_EQ(1, History().GetStepCount());
}

// The cut-out feather gives the engine's matte, and a step of the cut-out history; with radius 0
// and the shrink checked it only shrinks the matte by a pixel.
TEST_F(RetouchDialogsTest, CutoutFeatherFeathersTheMatte)
{
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;
    CLPChannel* matte = matteDoc.GetMatte();
    ASSERT_EQ(0, matte->Create(30, 20));
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++)
            *matte->GetPixelPtr(x, y) = x >= 8 && x < 22 && y >= 5 && y < 15 ? 255 : 0;
    CLPChannel source, want;
    ASSERT_TRUE(source.CopyFrom(matte));
    CMaskFeather engine;
    engine.SetChannels(&source, &want);
    FeatherParams params = {0, FALSE, TRUE};
    ASSERT_EQ(0, engine.ProcessChannel(&params));

    CCutoutFeatherDlg dlg(&MainWnd());
    DialogScript script({[&](CDialog* d) {
        Type(d, IDC_FEATHER_RADIUS, "0");
        Click(d, IDC_CUTOUT_SHRINK);
        Shoot(d, "retouch-cutout-feather");
        Click(d, IDOK);
    }});
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(std::vector<BYTE>(want.m_pData, want.m_pData + want.m_nSize),
              std::vector<BYTE>(matte->m_pData, matte->m_pData + matte->m_nSize));
    EXPECT_EQ(0, *matte->GetPixelPtr(8, 10)) << "the edge pixel went";
    EXPECT_EQ(255, *matte->GetPixelPtr(9, 10));
    matte->Free();
}

}  // namespace

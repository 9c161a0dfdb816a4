// The single-colour-backdrop pane: its parameters, the hue strip and the level histogram with
// its markers, the Next button, and the batch review that keys one photograph after another on
// the worker thread and writes each corrected cut-out.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "PanelTestUtil.h"
#include "canvas/BkPickerTool.h"
#include "core/CutoutHistory.h"
#include "core/LayerDoc.h"
#include "foundation/ProcessThread.h"
#include "imaging/LPChannel.h"
#include "lpimg/LPImageCodec.h"
#include "panels/BatchPureDlg.h"
#include "panels/TabBlueMatting.h"
#include "res/resource.h"

namespace {

using testutil::Pixels;

// ---- pure parts ----

// A colour whose HSB form has this saturation and brightness.
bool FindColour(int sat, int bright, CPixel* out)
{
    for (int r = 0; r < 256; ++r) {
        CPixel row[512];
        for (int g = 0; g < 256; ++g) {
            row[g] = CPixel::FromValue(0xFF000000u | (DWORD)r << 16 | (DWORD)g << 8 | (DWORD)g);
            row[256 + g] = CPixel::FromValue(0xFF000000u | (DWORD)r << 16 | (DWORD)g << 8);
        }
        CPixel hsb[512];
        memcpy(hsb, row, sizeof row);
        CLPImageCodec::RGB2HSB(hsb, 512);
        for (int i = 0; i < 512; ++i)
            if (hsb[i].green == sat && hsb[i].blue == bright) {
                *out = row[i];
                return true;
            }
    }
    return false;
}

struct HueCase {
    int sat, bright;
    bool shown;
};
const HueCase kHueCases[] = {
    {11, 128, false}, {12, 128, true}, {40, 31, false}, {40, 32, true}, {40, 220, true}, {40, 221, false},
};

TEST(HueStrip, OnlyAColouredKeyShowsIt)
{
    for (const HueCase& c : kHueCases) {
        CPixel key;
        ASSERT_TRUE(FindColour(c.sat, c.bright, &key)) << c.sat << " " << c.bright;
        EXPECT_EQ(c.shown, !!HueStripShows(key)) << "saturation " << c.sat << ", brightness " << c.bright;
    }
}

CPixel Rgb(int r, int g, int b)
{
    return CPixel::FromValue(0xFF000000u | (DWORD)r << 16 | (DWORD)g << 8 | (DWORD)b);
}

TEST(LevelsPicture, NoBarsForAMatteOfTransparentPixelsButTheBand)
{
    CLPChannel alpha;
    ASSERT_EQ(0, alpha.Create(30, 20));
    memset(alpha.m_pData, 0, alpha.m_nSize);
    CLPImage pic;
    ASSERT_TRUE(BuildLevelsPicture(&alpha, 32, 255, &pic, 256, 57));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(0xFF000000u, pic.GetPixel(x, y)) << x << "," << y;
    // the band: level f = x over a checkerboard, the black row, the mapped level
    struct Case {
        int x, row;
        CPixel want;
    } band[] = {
        {4, 0, Rgb(251, 255, 251)},  // level 4 on a white cell (cell 1)
        {8, 0, Rgb(0, 8, 0)},        // level 8 on a black cell (cell 2)
        {8, 4, Rgb(247, 255, 247)},  // the next row of cells (cell 3)
        {100, 8, Rgb(0, 0, 0)},      // the black row
        {20, 9, Rgb(255, 255, 255)}, // below the low level: 0, on a white cell (cell 5 + 2)
        {24, 9, Rgb(0, 0, 0)},       // 0 on a black cell (cell 6 + 2)
        {255, 9, Rgb(0, 255, 0)},    // 255 stays 255, white cell (63 + 2)
        {255, 16, Rgb(0, 255, 0)},   // 255 on a black cell (63 + 3)
    };
    for (const Case& c : band)
        EXPECT_EQ(c.want.Value(), pic.GetPixel(c.x, 40 + c.row)) << c.x << "," << c.row;
    // too small for the band
    EXPECT_FALSE(BuildLevelsPicture(&alpha, 32, 255, &pic, 256, 16));
    CLPChannel none;
    EXPECT_FALSE(BuildLevelsPicture(&none, 32, 255, &pic, 256, 57));
}

TEST(LevelsPicture, BarsFollowTheSmoothedHistogramOnASquareRootScale)
{
    // 400 pixels at 100 and at 200, 100 at 50, the rest transparent
    CLPChannel alpha;
    ASSERT_EQ(0, alpha.Create(100, 10));
    memset(alpha.m_pData, 0, alpha.m_nSize);
    memset(alpha.m_pData, 100, 400);
    memset(alpha.m_pData + 400, 200, 400);
    memset(alpha.m_pData + 800, 50, 100);
    const int F = 40;
    CLPImage pic;
    ASSERT_TRUE(BuildLevelsPicture(&alpha, 32, 150, &pic, 256, F + 17));
    auto barHeight = [&](int x) {
        int h = 0;
        for (int y = F - 1; y >= 0 && pic.GetPixel(x, y) != 0xFF000000u; --y)
            ++h;
        return h;
    };
    struct Case {
        int column, height;
        DWORD colour;
    } cases[] = {
        {97, 0, 0}, {98, F, 0xFFFFFFFF}, {102, F, 0xFFFFFFFF}, {103, 0, 0},
        {198, F, 0xFFA0A0A0}, {202, F, 0xFFA0A0A0},  // above the high level: grey
        {50, F / 2, 0xFFFFFFFF},                     // a quarter of the largest bin: half the height
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.height, barHeight(c.column)) << c.column;
        if (c.height) {
            EXPECT_EQ(c.colour, pic.GetPixel(c.column, F - 1)) << c.column;
        }
    }
    // the mapped row: (100 - 32) * 255 / 118 = 146 on a white cell
    EXPECT_EQ(Rgb(255 - 146, 255, 255 - 146).Value(), pic.GetPixel(100, F + 9));
}

// ---- the pane ----

const int kPaneW = 278;  // the histogram's inside is then 256 wide: one column a level
const int kPaneH = 180;

void EnsureWorker()
{
    if (!g_AppContext.m_pCutoutHistory) {
        CCutoutHistory* history = new (std::nothrow) CCutoutHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        history->SetDocument(&g_AppContext.m_MatteDoc);
        g_AppContext.m_pCutoutHistory = history;
    }
    paneltest::EnsureWorker();
}

// A picture of a red square on a blue backdrop, at least 20 pixels from every edge so that the
// border estimate sees only the backdrop.
void MakePhoto(CLPImage* pic, int w, int h)
{
    ASSERT_EQ(0, pic->Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = x >= 20 && x < w - 20 && y >= 20 && y < h - 20;
            pic->PutPixel(x, y, inside ? Rgb(220, 40, 30) : Rgb(20, 40, 230));
        }
}

class TabBlueMattingTest : public ::testing::Test {
protected:
    CWnd host;
    CTabBlueMatting pane;
    CBkPickerTool picker;

    void SetUp() override
    {
        paneltest::EnsureSkin();
        EnsureWorker();
        g_AppContext.m_MatteDoc.Reset();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "pane", WS_POPUP | WS_VISIBLE, 20, 20, kPaneW, kPaneH,
                                  MainWnd().m_hWnd, nullptr));
        ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kPaneW, kPaneH), &host, 20490));
        pane.SendMessage(WM_INITIALUPDATE);
        pane.SetPickerTool(&picker);
        picker.SetPane(&pane);
    }
    void TearDown() override
    {
        while (g_ProcessThread.IsBusy())
            ::Sleep(20);
        PumpPending();
        if (pane.m_hWnd)
            pane.DestroyWindow();
        host.DestroyWindow();
        g_AppContext.m_MatteDoc.Reset();
        g_AppContext.m_MatteDoc.SetSourceImage(nullptr);
        PumpPending();
    }

    CWnd* Item(int id) { return pane.GetDlgItem(id); }
    void Click(int id) { pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)->m_hWnd); }
    std::string ItemText(int id)
    {
        char buf[256] = "";
        ::GetWindowTextA(Item(id)->m_hWnd, buf, sizeof buf);
        return buf;
    }
    // Selects a page as a click on its tab does.
    void SelectPage(int page)
    {
        CRect rc;
        pane.m_Tabs.GetItemRect(page, &rc);
        CPoint c = rc.CenterPoint();
        pane.m_Tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        pane.m_Tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        PumpPending();
        ASSERT_EQ(page, pane.m_Tabs.GetCurSel());
    }
    Pixels Shot() { return paneltest::Shot(&pane); }
    // A matte and an alpha to show in the histogram (the picker's, as after a keying).
    void GiveMatte()
    {
        CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
        ASSERT_EQ(0, matte->Create(40, 30));
        memset(matte->m_pData, 200, matte->m_nSize);
        CLPChannel& alpha = picker.m_Matting.m_alpha;
        ASSERT_EQ(0, alpha.Create(40, 30));
        for (UINT i = 0; i < alpha.m_nSize; ++i)
            alpha.m_pData[i] = (BYTE)(i % 256);
    }
};

TEST_F(TabBlueMattingTest, GetParamsReadsTheControlsAndResetRestoresToleranceAndFeather)
{
    struct Case {
        int feather, tolerance, shadow, backCalc, jpeg;
    } cases[] = {{0, 50, 1, 1, 1}, {1, 80, 0, 1, 0}, {1, 0, 1, 0, 0}, {0, 100, 0, 0, 1}};
    for (const Case& c : cases) {
        pane.CheckDlgButton(IDC_BLUE_FEATHER, c.feather);
        pane.CheckDlgButton(IDC_BLUE_SHADOW, c.shadow);
        pane.CheckDlgButton(IDC_BLUE_BACKCALC, c.backCalc);
        pane.CheckDlgButton(IDC_BLUE_JPEG, c.jpeg);
        pane.m_ToleranceSlider.SetPos(c.tolerance);
        pane.m_params.crKey = Rgb(1, 2, 3);
        BlueMattingParams* p = pane.GetParams();
        ASSERT_EQ(&pane.m_params, p);
        EXPECT_EQ(c.feather, p->bFeather);
        EXPECT_EQ(c.tolerance, p->nTolerance);
        EXPECT_EQ(c.shadow, p->bIncludeShadow);
        EXPECT_EQ(c.backCalc, p->bBackCalc);
        EXPECT_EQ(c.jpeg, p->bJpegOptimize);
        EXPECT_EQ(32, p->nLevelLow);
        EXPECT_EQ(255, p->nLevelHigh);
        EXPECT_EQ(Rgb(1, 2, 3).Value(), p->crKey.Value()) << "the key is the caller's";
    }
    // the last case: feather off, tolerance 100, shadow off, back-calculation off
    pane.CheckDlgButton(IDC_BLUE_FEATHER, 1);
    pane.ResetParams();
    EXPECT_EQ(0u, pane.IsDlgButtonChecked(IDC_BLUE_FEATHER));
    EXPECT_EQ(50, pane.m_ToleranceSlider.GetPos());
    EXPECT_EQ(0u, pane.IsDlgButtonChecked(IDC_BLUE_SHADOW)) << "the other switches keep their values";
    EXPECT_EQ(1u, pane.IsDlgButtonChecked(IDC_BLUE_JPEG));
}

// Apply keys the layer afresh with the picked colours; without one it does nothing at all, and
// in particular leaves the matte the user has (a keying cancelled or failed must not lose it).
TEST_F(TabBlueMattingTest, ApplyKeysTheLayerAfreshOnceAColourIsPickedAndElseKeepsTheMatte)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(6, 4, 0xFF336699));
    }
    CWnd* apply = Item(IDC_BLUE_APPLY);
    EXPECT_FALSE(apply->IsWindowEnabled());
    pane.EnableApply();
    EXPECT_FALSE(apply->IsWindowEnabled()) << "nothing to apply without a picked colour";
    picker.m_Colors.push_back(Rgb(20, 40, 230));
    pane.EnableApply();
    ASSERT_TRUE(apply->IsWindowEnabled());
    picker.m_Colors.clear();
    pane.EnableApply();
    EXPECT_TRUE(apply->IsWindowEnabled()) << "it never disables";

    // no colour: the matte and Apply stay as they are (the layer begun as cut-out mode does)
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;
    ASSERT_TRUE(matteDoc.BeginLayer(&doc));
    ASSERT_EQ(0, matteDoc.GetMatte()->Create(6, 4));
    memset(matteDoc.GetMatte()->m_pData, 77, matteDoc.GetMatte()->m_nSize);
    Click(IDC_BLUE_APPLY);
    EXPECT_TRUE(apply->IsWindowEnabled());
    ASSERT_FALSE(matteDoc.GetMatte()->IsEmpty()) << "the user's matte is kept";
    EXPECT_EQ(77, *matteDoc.GetMatte()->GetPixelPtr(5, 3));

    // a colour: the layer is keyed again, and Apply waits for the next change
    picker.m_Colors.push_back(Rgb(20, 40, 230));
    Click(IDC_BLUE_APPLY);
    EXPECT_FALSE(apply->IsWindowEnabled());
    ASSERT_TRUE(PumpUntil([&] { return !g_ProcessThread.IsBusy(); }));
    PumpPending();
    EXPECT_EQ(6u, matteDoc.GetWorkImage()->m_nWidth);
    EXPECT_EQ(4u, matteDoc.GetWorkImage()->m_nHeight);

    // without a layer nothing starts, and Apply stays
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }
    matteDoc.Reset();
    matteDoc.SetSourceImage(nullptr);
    apply->EnableWindow(TRUE);
    Click(IDC_BLUE_APPLY);
    EXPECT_TRUE(apply->IsWindowEnabled());
    picker.m_Colors.clear();
}

TEST_F(TabBlueMattingTest, ReleasingTheSliderOrClickingASwitchTakesTheValueAndEnablesApply)
{
    picker.m_Colors.push_back(Rgb(20, 40, 230));
    CWnd* apply = Item(IDC_BLUE_APPLY);
    struct Case {
        const char* what;
        int page;
        std::function<void()> act;
        std::function<bool()> taken;
    } cases[] = {
        {"the slider's thumb dragged to the right and released", 0,
         [&] {
             CRect thumb, rc;
             pane.m_ToleranceSlider.SendMessage(TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
             pane.m_ToleranceSlider.GetClientRect(&rc);
             const CPoint c = thumb.CenterPoint();
             pane.m_ToleranceSlider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
             pane.m_ToleranceSlider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x + rc.Width() / 4, c.y));
             pane.m_ToleranceSlider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x + rc.Width() / 4, c.y));
         },
         [&] { return pane.m_nTolerance > 50 && pane.m_nTolerance == pane.m_ToleranceSlider.GetPos(); }},
        {"the feather switch clicked", 2, [&] { Item(IDC_BLUE_FEATHER)->SendMessage(BM_CLICK); },
         [&] { return pane.m_bFeather == 1; }},
        {"the shadow switch clicked", 2, [&] { Item(IDC_BLUE_SHADOW)->SendMessage(BM_CLICK); },
         [&] { return pane.m_bIncludeShadow == 0; }},
    };
    for (const Case& c : cases) {
        SelectPage(c.page);
        apply->EnableWindow(FALSE);
        c.act();
        PumpPending();
        EXPECT_TRUE(c.taken()) << c.what;
        EXPECT_TRUE(apply->IsWindowEnabled()) << c.what;
    }
}

TEST_F(TabBlueMattingTest, EachPageShowsOnlyItsOwnControls)
{
    const int page0[] = {IDC_BLUE_TOLERANCE};
    const int page1[] = {IDC_BLUE_CLEANUP_TEXT};
    const int page2[] = {IDC_BLUE_FEATHER, IDC_BLUE_SHADOW, IDC_BLUE_BACKCALC, IDC_BLUE_JPEG};
    struct Page {
        std::vector<int> ids;
        const char* gallery;
    } pages[] = {{{std::begin(page0), std::end(page0)}, "bluematting-page-strength"},
                 {{std::begin(page1), std::end(page1)}, "bluematting-page-cleanup"},
                 {{std::begin(page2), std::end(page2)}, "bluematting-page-switches"}};
    // a key colour for the strip and a matte for the histogram, so that each page shows its all
    picker.m_Colors.push_back(Rgb(20, 40, 230));
    pane.UpdatePreview();
    GiveMatte();
    for (int p : {2, 1, 0, 1, 2}) {
        SelectPage(p);
        for (int q = 0; q < 3; ++q)
            for (int id : pages[q].ids)
                EXPECT_EQ(p == q, !!Item(id)->IsWindowVisible()) << "page " << p << ", control " << id;
    }
    for (int p = 0; p < 3; ++p) {
        SelectPage(p);
        testutil::SaveGallery(Shot(), pages[p].gallery);
    }
    EXPECT_FALSE(Item(IDC_BLUE_NEXT)->IsWindowVisible()) << "no Next outside a batch";
}

TEST_F(TabBlueMattingTest, TheHueStripIsDrawnOnlyForAColouredKey)
{
    SelectPage(0);
    const CRect strip = pane.HueStripRect();
    ASSERT_GT(strip.Width(), 0);
    const Pixels none = Shot();
    for (const HueCase& c : kHueCases) {
        CPixel key;
        ASSERT_TRUE(FindColour(c.sat, c.bright, &key));
        picker.m_Colors.assign(1, key);
        pane.UpdatePreview();
        const Pixels shot = Shot();
        int changed = 0;
        for (int x = strip.left; x < strip.right; ++x)
            changed += shot.At(x, strip.top + 10) != none.At(x, strip.top + 10);
        EXPECT_EQ(c.shown, changed > strip.Width() / 2) << "saturation " << c.sat << ", brightness " << c.bright;
    }
    // a blue key keys out the blues: the strip shows the checkerboard there, the reds stay
    picker.m_Colors.assign(1, Rgb(20, 40, 230));
    pane.UpdatePreview();
    const CPixel red = pane.m_HuePreview.GetPixel2(0, 0);
    EXPECT_EQ(pane.m_HueStrip.GetPixel2(0, 0).Value(), red.Value());
    const CPixel blue = pane.m_HuePreview.GetPixel2(170, 0);
    EXPECT_NE(pane.m_HueStrip.GetPixel2(170, 0).Value(), blue.Value());
}

TEST_F(TabBlueMattingTest, MarkerDragsStopAtTheOtherMarkerAndAt255)
{
    GiveMatte();
    SelectPage(1);
    struct Case {
        const char* what;
        int low, high;
        bool dragLow;
        int toLevel;  // where the mouse goes, as a level (may lie outside 0..255)
        int wantLow, wantHigh;
    } cases[] = {
        {"low to the middle", 32, 255, true, 100, 100, 255},
        {"low onto the high marker", 32, 150, true, 200, 149, 150},
        {"low beyond the left", 32, 255, true, -40, 0, 255},
        {"high onto the low marker", 32, 255, false, 10, 32, 33},
        {"high beyond the right", 32, 200, false, 300, 32, 255},
        {"high to the middle", 32, 255, false, 180, 32, 180},
    };
    for (const Case& c : cases) {
        pane.m_nLevelLow = c.low;
        pane.m_nLevelHigh = c.high;
        Shot();
        const CRect& hot = c.dragLow ? pane.m_rcLowMarker : pane.m_rcHighMarker;
        ASSERT_EQ(14, hot.Width()) << c.what;
        const CPoint press = hot.CenterPoint();
        const int left = pane.m_rcLevels.left + 1;  // level v lies at left + v
        pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(pane.m_hWnd, ::GetCapture()) << c.what;
        pane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left + c.toLevel, press.y));
        pane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(left + c.toLevel, press.y));
        EXPECT_EQ(nullptr, ::GetCapture()) << c.what;
        EXPECT_EQ(c.wantLow, pane.m_nLevelLow) << c.what;
        EXPECT_EQ(c.wantHigh, pane.m_nLevelHigh) << c.what;
        EXPECT_EQ(c.wantLow, pane.GetParams()->nLevelLow) << c.what;
        // without a drag the mouse changes nothing
        pane.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(left + 5, press.y));
        EXPECT_EQ(c.wantLow, pane.m_nLevelLow) << c.what;
        EXPECT_EQ(c.wantHigh, pane.m_nLevelHigh) << c.what;
    }
    // a press elsewhere starts no drag
    pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(nullptr, ::GetCapture());
    pane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    testutil::SaveGallery(Shot(), "bluematting-levels-dragged");
}

TEST_F(TabBlueMattingTest, TakeBatchCopiesTheListAndSettingsIntoItsBuffers)
{
    CBatchPureDlg dlg;
    BatchFileEntry a = {}, b = {};
    strcpy(a.szPath, "C:\\photos\\a.jpg");
    strcpy(a.szDisplayName, "a.jpg");
    strcpy(b.szPath, "C:\\photos\\b.jpg");
    strcpy(b.szDisplayName, "b.jpg");
    dlg.m_Entries.Add(a);
    dlg.m_Entries.Add(b);
    dlg.m_nChosenKeySource = 1;
    dlg.m_nPickX = 30;
    dlg.m_nPickY = 70;
    dlg.m_KeyColor = Rgb(1, 2, 3);
    dlg.m_strOutDir = "C:\\out";
    dlg.m_strRename = "_cut";
    dlg.m_bPrefix = FALSE;
    pane.TakeBatch(dlg);
    const std::vector<BatchFileEntry>& entries = pane.m_Review.GetEntries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_STREQ("C:\\photos\\b.jpg", entries[1].szPath);
    EXPECT_STREQ("a.jpg", entries[0].szDisplayName);
    const BatchSettings& settings = pane.m_Review.GetSettings();
    EXPECT_EQ(1, settings.nKeySource);
    EXPECT_EQ(30, settings.nPickX);
    EXPECT_EQ(70, settings.nPickY);
    EXPECT_EQ(Rgb(1, 2, 3).Value(), settings.fixedKey.Value());
    EXPECT_EQ("C:\\out", settings.strOutDir);
    EXPECT_EQ("_cut", settings.strRename);
    EXPECT_FALSE(settings.bPrefix);
    EXPECT_EQ(0, pane.m_Review.GetIndex());
    EXPECT_TRUE(pane.IsBatchMode());

    // texts longer than the batch's buffers are cut
    dlg.m_strOutDir = CString(std::string(700, 'd').c_str());
    dlg.m_strRename = CString(std::string(300, 'r').c_str());
    pane.TakeBatch(dlg);
    EXPECT_EQ(511u, pane.m_Review.GetSettings().strOutDir.size());
    EXPECT_EQ(255u, pane.m_Review.GetSettings().strRename.size());
}

// ---- the batch review ----

class BatchReviewTest : public TabBlueMattingTest {
protected:
    std::string dir;

    void SetUp() override
    {
        TabBlueMattingTest::SetUp();
        dir = testutil::ScratchDir() + "batch\\";
        ::CreateDirectoryA(dir.c_str(), nullptr);
        ::CreateDirectoryA((dir + "out").c_str(), nullptr);
        for (const char* name : {"a_cut.png", "b_cut.png", "bad_cut.png"})
            ::DeleteFileA((dir + "out\\" + name).c_str());
    }

    void WritePhoto(const char* name, int w, int h)
    {
        CLPImage pic;
        MakePhoto(&pic, w, h);
        ASSERT_NE(0, CLPImageCodec().SaveFileWithAlpha((dir + name).c_str(), &pic));
    }
    void WriteJunk(const char* name)
    {
        FILE* f = fopen((dir + name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs("not a picture at all", f);
        fclose(f);
    }
    void StartBatch(std::vector<const char*> names)
    {
        CBatchPureDlg dlg;
        for (const char* n : names) {
            BatchFileEntry e = {};
            snprintf(e.szPath, sizeof e.szPath, "%s%s", dir.c_str(), n);
            snprintf(e.szDisplayName, sizeof e.szDisplayName, "%s", n);
            dlg.m_Entries.Add(e);
        }
        dlg.m_nChosenKeySource = BATCH_KEY_ESTIMATED;
        dlg.m_strOutDir = (dir + "out").c_str();
        dlg.m_strRename = "_cut";
        dlg.m_bPrefix = FALSE;
        pane.TakeBatch(dlg);
        pane.ProcessBatchImage();
    }
    // Pumps until the current photograph's keyed result is in the matte document.
    bool WaitForResult()
    {
        return PumpUntil([&] {
            return !g_ProcessThread.IsBusy() && !g_AppContext.m_MatteDoc.GetMatte()->IsEmpty() &&
                   Item(IDC_BLUE_NEXT)->IsWindowEnabled();
        });
    }
    bool Exists(const char* name) { return ::GetFileAttributesA((dir + "out\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// The commands the test's main window is sent, as the frame would get them.
std::vector<WPARAM> g_MainCommands;
LRESULT CALLBACK RecordMainCommands(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* p = (const CWPSTRUCT*)lParam;
    if (nCode == HC_ACTION && p->message == WM_COMMAND && p->hwnd == MainWnd().m_hWnd)
        g_MainCommands.push_back(p->wParam);
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

bool Mentions(const MessageBoxAnswerer& boxes, size_t i, const std::string& what)
{
    return i < boxes.boxes.size() && boxes.boxes[i].text.find(what) != std::string::npos;
}

TEST_F(BatchReviewTest, WritesTheMatteAsTheUserCorrectedItAndPassesOverAnUnreadablePhoto)
{
    WritePhoto("a.png", 64, 48);
    WriteJunk("bad.jpg");
    WritePhoto("b.png", 50, 56);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png", "bad.jpg", "b.png"});
    EXPECT_FALSE(Item(IDC_BLUE_NEXT)->IsWindowEnabled()) << "nothing to write while the job runs";
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ("(1/3)下一张 >", ItemText(IDC_BLUE_NEXT));

    // the work image is the job's result, the matte its alpha squared, the photo the source
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    CLPChannel* matte = doc.GetMatte();
    ASSERT_EQ(64u, matte->m_nWidth);
    ASSERT_EQ(48u, matte->m_nHeight);
    EXPECT_EQ(Rgb(20, 40, 230).Value(), pane.m_BatchKeyColors[0].Value()) << "the backdrop's colour";
    EXPECT_EQ(0, *matte->GetPixelPtr(0, 0)) << "the backdrop is keyed out";
    EXPECT_EQ(255, *matte->GetPixelPtr(32, 24)) << "the subject stays";
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int a = doc.GetWorkImage()->GetPixel2(x, y).alpha;
            ASSERT_EQ(a * a / 255, *matte->GetPixelPtr(x, y)) << x << "," << y;
        }
    EXPECT_EQ(pane.m_Review.GetPhoto(), doc.GetSourceImage());
    EXPECT_EQ(1u, pane.m_BatchKeyColors.size());
    ASSERT_EQ(1u, picker.m_Colors.size()) << "the picker's colours are this photo's key";
    EXPECT_EQ(pane.m_BatchKeyColors[0].Value(), picker.m_Colors[0].Value());

    // the user corrects the matte: a band of 77 and the corner cleared
    for (int x = 0; x < 64; ++x)
        *matte->GetPixelPtr(x, 24) = 77;
    *matte->GetPixelPtr(0, 0) = 0;
    std::vector<BYTE> seen(matte->m_pData, matte->m_pData + matte->m_nSize);
    ASSERT_LT(0, g_AppContext.m_pCutoutHistory->AddStep(&doc, 255, 0, "x"));

    Click(IDC_BLUE_NEXT);
    // a.png was written with the corrected matte as its alpha, the history was reset
    CLPImage written;
    ASSERT_NE(0, CLPImageCodec().LoadFile((dir + "out\\a_cut.png").c_str(), &written));
    ASSERT_EQ(64u, written.m_nWidth);
    ASSERT_EQ(48u, written.m_nHeight);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(seen[(size_t)y * 64 + x], written.GetPixel2(x, y).alpha) << x << "," << y;
    EXPECT_EQ(0, g_AppContext.m_pCutoutHistory->GetStepCount());

    // bad.jpg is reported by name and passed over; b.png is keyed next
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_TRUE(Mentions(boxes, 0, "bad.jpg")) << boxes.boxes[0].text;
    EXPECT_EQ(2, pane.m_Review.GetIndex());
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(50u, doc.GetMatte()->m_nWidth);
    EXPECT_EQ("完成批处理", ItemText(IDC_BLUE_NEXT));

    g_MainCommands.clear();
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordMainCommands, nullptr, ::GetCurrentThreadId());
    Click(IDC_BLUE_NEXT);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(std::vector<WPARAM>{ID_CANCEL_RETURN}, g_MainCommands) << "cut-out mode ends with the batch";
    EXPECT_TRUE(Exists("b_cut.png"));
    EXPECT_FALSE(Exists("bad_cut.png")) << "nothing is written under an unreadable photo's name";
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_TRUE(Mentions(boxes, 1, "批处理结束")) << boxes.boxes[1].text;
}

TEST_F(BatchReviewTest, ApplyKeysTheSamePhotoAgainWithTheNewParameters)
{
    WritePhoto("a.png", 50, 50);
    WritePhoto("b.png", 50, 50);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png", "b.png"});
    ASSERT_TRUE(WaitForResult());
    CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
    memset(matte->m_pData, 77, matte->m_nSize);  // an edit that a new keying replaces
    pane.EnableApply();
    ASSERT_TRUE(Item(IDC_BLUE_APPLY)->IsWindowEnabled());
    pane.CheckDlgButton(IDC_BLUE_BACKCALC, 0);
    Click(IDC_BLUE_APPLY);
    ASSERT_TRUE(PumpUntil([&] { return !g_ProcessThread.IsBusy() && *matte->GetPixelPtr(0, 0) != 77; }));
    PumpPending();
    EXPECT_EQ(0, pane.m_Review.GetIndex());
    EXPECT_EQ(0, pane.m_Review.GetMatting()->m_params.bBackCalc) << "the run took the changed switch";
    EXPECT_EQ(0, *matte->GetPixelPtr(0, 0)) << "the backdrop is keyed out again";
    EXPECT_EQ("(1/2)下一张 >", ItemText(IDC_BLUE_NEXT));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BatchReviewTest, AFailedJobLeavesTheMatteAndPassesOverThePhoto)
{
    WritePhoto("a.png", 50, 50);
    WritePhoto("b.png", 52, 52);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png", "b.png"});
    ASSERT_TRUE(WaitForResult());
    CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
    memset(matte->m_pData, 77, matte->m_nSize);

    // a finish notice of an earlier job (Apply or Next pressed before it came) is not this one's
    const_cast<CBlueMatting*>(pane.m_Review.GetMatting())->m_nRunResult = E_FAIL;
    pane.SendMessage(WM_JOB_NOTIFY, 1, pane.m_Review.GetJobTag() - 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(0, pane.m_Review.GetIndex());

    // the worker reports that the job failed: the matte stays as it was
    pane.SendMessage(WM_JOB_NOTIFY, 1, pane.m_Review.GetJobTag());
    EXPECT_EQ(50u, matte->m_nWidth);
    EXPECT_EQ(77, *matte->GetPixelPtr(20, 20));
    EXPECT_FALSE(Item(IDC_BLUE_NEXT)->IsWindowEnabled()) << "no result of the next photo yet";
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_TRUE(Mentions(boxes, 0, "a.png")) << boxes.boxes[0].text;
    EXPECT_EQ(1, pane.m_Review.GetIndex()) << "the batch goes on with the next photo";
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(52u, matte->m_nWidth) << "the next photo's own result";
    EXPECT_FALSE(Exists("a_cut.png"));
}

TEST_F(BatchReviewTest, ASaveThatFailsIsReportedAndTheBatchGoesOn)
{
    WritePhoto("a.png", 50, 50);
    WritePhoto("b.png", 52, 52);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png", "b.png"});
    ASSERT_TRUE(WaitForResult());
    // the output folder is not there
    pane.m_Review.Settings().strOutDir = dir + "missing\\deeper";
    Click(IDC_BLUE_NEXT);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_TRUE(Mentions(boxes, 0, "a_cut.png")) << boxes.boxes[0].text;
    EXPECT_EQ(1, pane.m_Review.GetIndex());
    ASSERT_TRUE(WaitForResult());

    // a path too long for the batch's buffers is reported and not written
    pane.m_Review.Settings().strOutDir = std::string(505, 'd');
    Click(IDC_BLUE_NEXT);
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_TRUE(Mentions(boxes, 1, "b.png")) << boxes.boxes[1].text;
    EXPECT_TRUE(Mentions(boxes, 2, "批处理结束"));
}

TEST_F(BatchReviewTest, NextButtonCountsThePhotosAndNamesTheLast)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        WritePhoto(name, 50, 50);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png", "b.png", "c.png"});
    for (const char* text : {"(1/3)下一张 >", "(2/3)下一张 >", "完成批处理"}) {
        pane.UpdateNextButton();
        EXPECT_EQ(text, ItemText(IDC_BLUE_NEXT));
        EXPECT_TRUE(Item(IDC_BLUE_NEXT)->IsWindowVisible());
        EXPECT_FALSE(Item(IDC_BLUE_NEXT)->IsWindowEnabled()) << "no result of the photo shown yet";
        ASSERT_TRUE(WaitForResult()) << text;
        if (strcmp(text, "完成批处理") != 0)
            Click(IDC_BLUE_NEXT);
    }
    pane.ClearBatch();
    pane.UpdateNextButton();
    EXPECT_FALSE(Item(IDC_BLUE_NEXT)->IsWindowVisible());
    EXPECT_TRUE(boxes.boxes.empty());
}

// A job that fails after the batch photograph's job, before the pane has handled that job's
// notice (the worker's last result is then the failure): the photograph's own result counts.
TEST_F(BatchReviewTest, AnotherJobThatFailedMeanwhileDoesNotFailThePhoto)
{
    struct CFailingJob : CImageProcessor {
        HRESULT Process(const void*) override { return E_FAIL; }
    } failing;
    WritePhoto("a.png", 50, 50);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png"});
    // no messages handled meanwhile: the pane's notice stays in its queue
    ASSERT_TRUE(paneltest::IdleWithoutMessages());
    ASSERT_EQ(1, g_ProcessThread.StartJob(host.m_hWnd, &failing, nullptr, 0, 0, 100, 1));
    ASSERT_TRUE(paneltest::IdleWithoutMessages());
    ASSERT_NE(0, g_ProcessThread.GetResult());

    ASSERT_TRUE(WaitForResult());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    EXPECT_EQ(0, pane.m_Review.GetIndex());
    EXPECT_EQ(50u, g_AppContext.m_MatteDoc.GetMatte()->m_nWidth);
}

// Apply while another window's job holds the worker: the pane waits for it to end with its
// window answering, and then keys the photograph.
TEST_F(BatchReviewTest, WaitingForTheWorkerKeepsThePaneAnswering)
{
    struct CHeldJob : CImageProcessor {
        HRESULT Process(const void*) override
        {
            started = 1;
            for (int i = 0; i < 10000 && !release; ++i)
                ::Sleep(1);
            return 0;
        }
        std::atomic<int> started{0}, release{0};
    } held;
    WritePhoto("a.png", 50, 50);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png"});
    ASSERT_TRUE(WaitForResult());
    ASSERT_EQ(1, g_ProcessThread.StartJob(host.m_hWnd, &held, nullptr, 0, 0, 100, 1));
    ASSERT_TRUE(PumpUntil([&] { return held.started.load() == 1; }));

    const int tagBefore = pane.m_Review.GetJobTag();
    paneltest::AnswerProbe probe(pane.m_hWnd, [&] { held.release = 1; });
    Click(IDC_BLUE_APPLY);
    EXPECT_TRUE(probe.Answered()) << "the pane did not answer within 200 ms while it waited";
    EXPECT_EQ(tagBefore + 1, pane.m_Review.GetJobTag()) << "the photograph is keyed once the worker is free";
    ASSERT_TRUE(WaitForResult());
    EXPECT_TRUE(boxes.boxes.empty());
}

// When the batch goes (a normal cut-out starts, or the pane itself goes) the matte document no
// longer points at the batch's photograph, which is freed with the keying's work pictures.
TEST_F(BatchReviewTest, DroppingTheBatchLeavesNoPointerToItsPhotograph)
{
    WritePhoto("a.png", 50, 50);
    MessageBoxAnswerer boxes;
    StartBatch({"a.png"});
    ASSERT_TRUE(WaitForResult());
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    ASSERT_EQ(pane.m_Review.GetPhoto(), doc.GetSourceImage());
    pane.ClearBatch();
    EXPECT_EQ(nullptr, doc.GetSourceImage());
    EXPECT_EQ(nullptr, pane.m_Review.GetPhoto()->m_pData);
    EXPECT_EQ(nullptr, pane.m_Review.GetMatting());

    CTabBlueMatting* other = new CTabBlueMatting;
    ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, kPaneW, kPaneH), &host, 20491));
    other->SendMessage(WM_INITIALUPDATE);
    CBatchPureDlg dlg;
    BatchFileEntry e = {};
    snprintf(e.szPath, sizeof e.szPath, "%sa.png", dir.c_str());
    dlg.m_Entries.Add(e);
    dlg.m_strOutDir = (dir + "out").c_str();
    other->TakeBatch(dlg);
    other->ProcessBatchImage();
    ASSERT_TRUE(PumpUntil([&] { return !g_ProcessThread.IsBusy() && doc.GetSourceImage() == other->m_Review.GetPhoto(); }));
    other->DestroyWindow();
    delete other;
    EXPECT_EQ(nullptr, doc.GetSourceImage());
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace

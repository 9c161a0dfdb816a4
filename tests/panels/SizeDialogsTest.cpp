// The canvas size, image size and new image dialogs driven by a user's keys and clicks (the
// scaling behind the image size command is tested natively, with the engine).
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DialogAnswerer.h"
#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/LayerHistory.h"
#include "foundation/ProgressStatusBar.h"
#include "panels/CanvasSizeDlg.h"
#include "panels/ImageSizeDlg.h"
#include "panels/NewImageDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using namespace dlgscript;

namespace {

// ---- the dialogs ----

// Notes every value the status bar is given; it has no window.
class CRecordingStatusBar : public CProgressStatusBar {
public:
    void SetProgress(int nPercent) override
    {
        values.push_back(nPercent);
        CProgressStatusBar::SetProgress(nPercent);
    }
    std::vector<int> values;
};

const DWORD kFill = 0xFF406080;
const DWORD kMarker = 0xFF0000FF;
const int kMarkerAt = 20;

class SizeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureLayerHistory();
        m_nForeColor = g_AppContext.m_ForeColor;
    }
    void TearDown() override
    {
        g_AppContext.m_ForeColor = m_nForeColor;
        PumpPending();
    }

    static CCompositeDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    static CLayerHistory& History() { return *g_AppContext.m_pLayerHistory; }

    // The editor's document made w x h of kFill with a kMarker pixel at (20, 20), a selection,
    // and a fresh history whose one step holds it.
    static void ResetDocument(int w, int h)
    {
        CCompositeDoc& doc = Doc();
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            ASSERT_TRUE(doc.CreateFilled(w, h, kFill));
            if (w > kMarkerAt && h > kMarkerAt)
                doc.GetLayer(0)->m_Image.PutPixel(kMarkerAt, kMarkerAt, CPixel::FromValue(kMarker));
            ASSERT_EQ(0, doc.m_SelMask.Create(w, h));
        }
        ASSERT_TRUE(History().Reset());
        ASSERT_EQ(1, History().AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"));
        doc.OnLayersChanged();
    }

    static DWORD BackgroundAt(int x, int y) { return Doc().GetLayer(0)->m_Image.GetPixel(x, y); }

    int m_nForeColor = 0;
};

// Each side takes what is typed, negative numbers too, without a message while typing; with
// "symmetric" (the default) the right and bottom follow the left and top and cannot be typed
// in. The canvas after OK is clamped to at least 1.
TEST_F(SizeDialogsTest, CanvasSizeExtendsAndCropsEachSide)
{
    struct Case {
        const char* what;
        bool symmetric;
        std::vector<std::pair<int, const char*>> typed;
        const char* rightShown;
        const char* bottomShown;
        int width, height;
        int markerX, markerY;  // where the marker went; -1: cropped away
    } cases[] = {
        {"crop past the left edge", false, {{IDC_EXTEND_LEFT, "-900"}}, "0", "0", 1, 600, -1, -1},
        {"symmetric top", true, {{IDC_EXTEND_TOP, "10"}}, "0", "10", 800, 620, 20, 30},
        {"symmetric negative", true, {{IDC_EXTEND_TOP, "-5"}, {IDC_EXTEND_LEFT, "-3"}}, "-3", "-5", 794, 590, 17, 15},
        {"each side its own", false,
         {{IDC_EXTEND_TOP, "1"}, {IDC_EXTEND_LEFT, "-2"}, {IDC_EXTEND_RIGHT, "30"}, {IDC_EXTEND_BOTTOM, "-4"}},
         "30", "-4", 828, 597, 18, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocument(800, 600);
        CCanvasSizeDlg dlg(&MainWnd());
        MessageBoxAnswerer boxes;
        std::string right, bottom, caption;
        BOOL rightEnabled = !c.symmetric, bottomEnabled = !c.symmetric;
        DialogScript script({
            [&](CDialog* d) {
                caption = TextOf(d->m_hWnd);
                if (!c.symmetric)
                    Click(d, IDC_SYMMETRIC);
                for (const auto& t : c.typed)
                    Type(d, t.first, t.second);
                right = TextOf(Item(d, IDC_EXTEND_RIGHT));
                bottom = TextOf(Item(d, IDC_EXTEND_BOTTOM));
                rightEnabled = ::IsWindowEnabled(Item(d, IDC_EXTEND_RIGHT));
                bottomEnabled = ::IsWindowEnabled(Item(d, IDC_EXTEND_BOTTOM));
                Click(d, IDOK);
            },
        });
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ("画布尺寸", caption);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
        EXPECT_EQ(c.rightShown, right);
        EXPECT_EQ(c.bottomShown, bottom);
        EXPECT_EQ(!c.symmetric, !!rightEnabled);
        EXPECT_EQ(!c.symmetric, !!bottomEnabled);
        EXPECT_EQ(c.width, Doc().m_nWidth);
        EXPECT_EQ(c.height, Doc().m_nHeight);
        if (c.markerX >= 0) {
            EXPECT_EQ(kMarker, BackgroundAt(c.markerX, c.markerY));
        }
    }
}

// Typing in the left or top edit in symmetric mode goes on where the caret is: the number that
// edit shows is never rewritten under the user's hands, only its follower is.
TEST_F(SizeDialogsTest, CanvasSizeSymmetricTypingStaysWhereTheCaretIs)
{
    struct Case {
        const char* what;
        int edit, follower;
        int caret;  // in the "0" the edit starts with
        const char* keys;
        const char* shown;
        const char* followerShown;
        int width, height;
    } cases[] = {
        {"digits after the 0", IDC_EXTEND_LEFT, IDC_EXTEND_RIGHT, 1, "10", "010", "10", 820, 600},
        {"a minus before the 0", IDC_EXTEND_TOP, IDC_EXTEND_BOTTOM, 0, "-3", "-30", "-30", 800, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocument(800, 600);
        CCanvasSizeDlg dlg(&MainWnd());
        MessageBoxAnswerer boxes;
        std::string shown, follower;
        DialogScript script({
            [&](CDialog* d) {
                TypeAt(d, c.edit, c.caret, c.keys);
                shown = TextOf(Item(d, c.edit));
                follower = TextOf(Item(d, c.follower));
                Click(d, IDOK);
            },
        });
        EXPECT_EQ(IDOK, dlg.DoModal());
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(c.shown, shown);
        EXPECT_EQ(c.followerShown, follower);
        EXPECT_EQ(c.width, Doc().m_nWidth);
        EXPECT_EQ(c.height, Doc().m_nHeight);
    }
}

// Keys from the keyboard pass the edits' filter: digits and "-" reach the edit, anything else
// is dropped before it.
TEST_F(SizeDialogsTest, CanvasSizeEditsTakeDigitsAndMinusOnly)
{
    ResetDocument(100, 100);
    CCanvasSizeDlg dlg(&MainWnd());
    std::string shown;
    DialogScript script({
        [&](CDialog* d) {
            HWND h = Item(d, IDC_EXTEND_TOP);
            ::SetFocus(h);
            ::SendMessageA(h, EM_SETSEL, 0, -1);
            PostChars("-a2x.5");
        },
        [&](CDialog* d) {
            shown = TextOf(Item(d, IDC_EXTEND_TOP));
            Click(d, IDCANCEL);
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ("-25", shown);
}

// New area takes the current colour; the change is one full-snapshot step under the canvas
// size's name, and undoing it gives the old canvas back.
TEST_F(SizeDialogsTest, CanvasSizeFillsWithTheCurrentColourAndIsOneStep)
{
    ResetDocument(800, 600);
    g_AppContext.m_ForeColor = (int)0xFF123456;
    CCanvasSizeDlg dlg(&MainWnd());
    EXPECT_EQ(0xFFFFFFFFu, dlg.m_Color.Value());
    COLORREF button = 0;
    DialogScript script({
        [&](CDialog* d) {
            Type(d, IDC_EXTEND_TOP, "10");
            Type(d, IDC_EXTEND_LEFT, "10");
            button = dlg.m_ColorButton.GetNormalBkColor();
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "canvas_size"));
            Click(d, IDOK);
        },
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), button);
    EXPECT_EQ(820, Doc().m_nWidth);
    EXPECT_EQ(620, Doc().m_nHeight);
    for (const POINT& p : {POINT{0, 0}, POINT{819, 619}, POINT{9, 300}, POINT{400, 615}})
        EXPECT_EQ(0xFF123456u, BackgroundAt(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(kFill, BackgroundAt(10, 10));
    EXPECT_EQ(kMarker, BackgroundAt(30, 30));
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);

    ASSERT_EQ(2, History().GetStepCount());
    EXPECT_STREQ("画布尺寸", History().GetStep(1).szName);
    EXPECT_EQ((uint32_t)HIS_FULL_SNAPSHOT, History().GetStep(1).nType);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(800, Doc().m_nWidth);
    EXPECT_EQ(600, Doc().m_nHeight);
    EXPECT_EQ(kMarker, BackgroundAt(20, 20));
}

// The colour button opens the colour dialog; its choice, opaque, fills the new area.
class ColorAnswer : public DialogAnswerer {
public:
    ColorAnswer() : DialogAnswerer(IDOK) {}

protected:
    void Fill(HWND hDlg) override
    {
        // the red, green and blue fields of the colour dialog's opened part
        ::SetDlgItemTextA(hDlg, 706, "10");
        ::SetDlgItemTextA(hDlg, 707, "20");
        ::SetDlgItemTextA(hDlg, 708, "30");
    }
};

TEST_F(SizeDialogsTest, CanvasSizeFillsWithTheChosenColour)
{
    ResetDocument(100, 100);
    g_AppContext.m_ForeColor = (int)0x00FFFFFF;
    CCanvasSizeDlg dlg(&MainWnd());
    ColorAnswer answer;
    COLORREF button = 0;
    DialogScript script({
        [&](CDialog* d) {
            Type(d, IDC_EXTEND_TOP, "2");
            Click(d, IDC_FILL_COLOR);
        },
        [&](CDialog* d) {
            button = dlg.m_ColorButton.GetNormalBkColor();
            Click(d, IDOK);
        },
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1, answer.m_nDialogs);
    EXPECT_EQ(RGB(10, 20, 30), button);
    EXPECT_EQ(104, Doc().m_nHeight);
    EXPECT_EQ(0xFF0A141Eu, BackgroundAt(50, 0));
}

// The numbers OK refuses: the class library's message, and the dialog stays open.
TEST_F(SizeDialogsTest, CanvasSizeRefusesExtensionsOutOfRange)
{
    ResetDocument(100, 100);
    CCanvasSizeDlg dlg(&MainWnd());
    MessageBoxAnswerer boxes;
    DialogScript script({
        [&](CDialog* d) {
            Type(d, IDC_EXTEND_TOP, "10001");
            Click(d, IDOK);
        },
        [&](CDialog* d) {
            Type(d, IDC_EXTEND_TOP, "-");
            Click(d, IDOK);
        },
        [&](CDialog* d) { Click(d, IDCANCEL); },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(3u, script.m_nDone);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ("请输入 -10000 到 10000 之间的整数。", boxes.boxes[0].text);
    EXPECT_EQ("请输入一个整数。", boxes.boxes[1].text);
    EXPECT_EQ(100, Doc().m_nHeight);
    EXPECT_EQ(1, History().GetStepCount());
}

// With "keep ratio" the other side follows what is typed, by the canvas's ratio, clamped to
// 1 .. 20000; the typed side stays as typed, and an emptied edit brings no message.
TEST_F(SizeDialogsTest, ImageSizeKeepsTheRatioWhileTyping)
{
    struct Case {
        int canvasW, canvasH;
        int edit;
        const char* typed;
        const char* width;
        const char* height;
    } cases[] = {
        {800, 600, IDC_SIZE_WIDTH, "400", "400", "300"},
        {800, 600, IDC_SIZE_WIDTH, "1", "1", "1"},
        {800, 600, IDC_SIZE_WIDTH, "401", "401", "300"},
        {800, 600, IDC_SIZE_HEIGHT, "301", "401", "301"},
        {800, 600, IDC_SIZE_WIDTH, "", "", "600"},
        // 214749 x 20000 passes 2^32, and would wrap to 12704
        {1, 214749, IDC_SIZE_WIDTH, "20000", "20000", "20000"},
        {214749, 1, IDC_SIZE_HEIGHT, "20000", "20000", "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.canvasW) + "x" + std::to_string(c.canvasH) + " " + c.typed);
        ResetDocument(c.canvasW, c.canvasH);
        CImageSizeDlg dlg(&MainWnd());
        MessageBoxAnswerer boxes;
        std::string width, height;
        DialogScript script({
            [&](CDialog* d) {
                Type(d, c.edit, c.typed);
                width = TextOf(Item(d, IDC_SIZE_WIDTH));
                height = TextOf(Item(d, IDC_SIZE_HEIGHT));
                Click(d, IDCANCEL);
            },
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(c.canvasW, Doc().m_nWidth);
    }
}

// Without "keep ratio" the sides are free; OK scales the document with the method chosen, the
// status bar following it, and records one full-snapshot step under the image size's name.
TEST_F(SizeDialogsTest, ImageSizeScalesTheDocumentAndIsOneStep)
{
    ResetDocument(800, 600);
    CRecordingStatusBar bar;
    CImageSizeDlg dlg(&MainWnd());
    std::string caption, width, height, items;
    LRESULT selected = -1;
    BOOL keep = FALSE;
    DialogScript script({
        [&](CDialog* d) {
            caption = TextOf(d->m_hWnd);
            width = TextOf(Item(d, IDC_SIZE_WIDTH));
            height = TextOf(Item(d, IDC_SIZE_HEIGHT));
            keep = ::IsDlgButtonChecked(d->m_hWnd, IDC_KEEP_RATIO) == BST_CHECKED;
            HWND combo = Item(d, IDC_RESAMPLE_METHOD);
            selected = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
            for (int i = 0; i < (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
                char text[64] = "";
                ::SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
                items += std::string(text) + "|";
            }
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "image_size"));
            Click(d, IDC_KEEP_RATIO);
            Type(d, IDC_SIZE_WIDTH, "400");
            Type(d, IDC_SIZE_HEIGHT, "30");
            ::SendMessageA(combo, CB_SETCURSEL, RESAMPLE_NEAREST, 0);
            Click(d, IDOK);
        },
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("图象尺寸", caption);
    EXPECT_EQ("800", width);
    EXPECT_EQ("600", height);
    EXPECT_TRUE(keep);
    EXPECT_EQ(RESAMPLE_BICUBIC, selected);
    EXPECT_EQ("最小临近法|二次线性|二次立方|", items);
    EXPECT_EQ(RESAMPLE_NEAREST, dlg.m_nMethod);
    EXPECT_EQ(400, Doc().m_nWidth);
    EXPECT_EQ(30, Doc().m_nHeight);
    // nearest neighbour: the marker at (20, 20) lands on (10, 1) exactly
    EXPECT_EQ(kMarker, BackgroundAt(10, 1));
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
    EXPECT_EQ((std::vector<int>{100, 0}), bar.values);

    ASSERT_EQ(2, History().GetStepCount());
    EXPECT_STREQ("图像尺寸", History().GetStep(1).szName);
    EXPECT_EQ((uint32_t)HIS_FULL_SNAPSHOT, History().GetStep(1).nType);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(800, Doc().m_nWidth);
    EXPECT_EQ(600, Doc().m_nHeight);
}

// A resize that fails is reported with the "except" text under the program's name; the dialog
// still closes with OK and records its step, so that the history holds what the attempt left.
TEST_F(SizeDialogsTest, FailedResizeIsReportedAndStillOneStep)
{
    struct Case {
        const char* what;
        bool imageSize;
        const char* stepName;
        int canvasWidth;  // afterwards
    } cases[] = {
        {"canvas of a document without layers", false, "画布尺寸", 4},
        {"image with a layer too long to scale", true, "图像尺寸", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocument(4, 1);
        {
            CDocLockScope lock(&Doc());
            if (c.imageSize) {
                CLayer* layer = Doc().InsertNewLayer(0, LAYER_KIND_IMAGE);
                ASSERT_NE(nullptr, layer);
                ASSERT_EQ(0, layer->m_Image.Create(200000, 1));
                memset(layer->m_Image.m_pData, 0x80, layer->m_Image.m_nSize);
            } else {
                Doc().RemoveAll();
            }
        }
        MessageBoxAnswerer boxes;
        INT_PTR result = 0;
        if (c.imageSize) {
            CImageSizeDlg dlg(&MainWnd());
            DialogScript script({
                [&](CDialog* d) {
                    Click(d, IDC_KEEP_RATIO);
                    Type(d, IDC_SIZE_WIDTH, "20000");
                    Click(d, IDOK);
                },
            });
            result = dlg.DoModal();
        } else {
            CCanvasSizeDlg dlg(&MainWnd());
            DialogScript script({
                [&](CDialog* d) {
                    Type(d, IDC_EXTEND_TOP, "1");
                    Click(d, IDOK);
                },
            });
            result = dlg.DoModal();
        }
        EXPECT_EQ(IDOK, result);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ("发生异常，操作失败", boxes.boxes[0].text);
        EXPECT_EQ(std::string(AfxGetAppName()), boxes.boxes[0].caption);
        EXPECT_EQ(c.canvasWidth, Doc().m_nWidth);
        ASSERT_EQ(2, History().GetStepCount());
        EXPECT_STREQ(c.stepName, History().GetStep(1).szName);
    }
}

// 800 x 600 unless changed; sizes outside 1 .. 20000 and what is no number are refused with the
// class library's message, the focus on the wrong one, and the dialog stays open.
TEST_F(SizeDialogsTest, NewImageTakesSizesWithinRangeOnly)
{
    struct Case {
        const char* width;  // nullptr: nothing typed
        const char* height;
        const char* message;  // nullptr: accepted
        int focus;
        int wantW, wantH;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0, 800, 600},
        {"1", "20000", nullptr, 0, 1, 20000},
        {"0", "600", "请输入 1 到 20000 之间的整数。", IDC_SIZE_WIDTH, 0, 0},
        {"800", "20001", "请输入 1 到 20000 之间的整数。", IDC_SIZE_HEIGHT, 0, 0},
        {"abc", "600", "请输入一个整数。", IDC_SIZE_WIDTH, 0, 0},
        {"800", "", "请输入一个整数。", IDC_SIZE_HEIGHT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width ? std::string(c.width) + "x" + c.height : "defaults");
        CNewImageDlg dlg(&MainWnd());
        MessageBoxAnswerer boxes;
        std::string caption, width, height;
        HWND focus = nullptr, wantFocus = nullptr;
        std::vector<DialogScript::Step> steps = {
            [&](CDialog* d) {
                caption = TextOf(d->m_hWnd);
                width = TextOf(Item(d, IDC_SIZE_WIDTH));
                height = TextOf(Item(d, IDC_SIZE_HEIGHT));
                if (!c.width)
                    EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "new_image"));
                else {
                    Type(d, IDC_SIZE_WIDTH, c.width);
                    Type(d, IDC_SIZE_HEIGHT, c.height);
                }
                Click(d, IDOK);
            },
        };
        if (c.message)
            steps.push_back([&](CDialog* d) {
                focus = ::GetFocus();
                wantFocus = Item(d, c.focus);
                Click(d, IDCANCEL);
            });
        DialogScript script(steps);
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(steps.size(), script.m_nDone);
        EXPECT_EQ("新建图片", caption);
        EXPECT_EQ("800", width);
        EXPECT_EQ("600", height);
        if (!c.message) {
            EXPECT_EQ(IDOK, result);
            EXPECT_EQ(c.wantW, dlg.m_nWidth);
            EXPECT_EQ(c.wantH, dlg.m_nHeight);
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            EXPECT_EQ(IDCANCEL, result);
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(c.message, boxes.boxes[0].text);
            EXPECT_EQ(wantFocus, focus);
        }
    }
}

}  // namespace

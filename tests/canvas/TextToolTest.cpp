// The text tool under Wine against the stand-in canvas, with its dialog as a real window: a
// click on empty canvas starts a text layer, a click on text layers edits the lowest, the
// dialog's fields re-render the layer, the box drags by image pixels, a text finishes as one
// step that undo and redo give back exactly, cancel drops a new text and keeps (and records)
// what was done to an existing one, and the tool lets go of a layer that the layer pane or an
// undo took away while its dialog was open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "TestApp.h"
#include "ToolHarness.h"
#include "canvas/TextTool.h"
#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const DWORD kGrey = 0xFF646464;

void EnsureContext()
{
    g_AppContext.InitWorkDir();
    g_AppContext.LoadDefaultTexts();
    if (!g_AppContext.m_pLayerHistory) {
        CLayerHistory* history = new (std::nothrow) CLayerHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pLayerHistory = history;
    }
}

// Everything a text layer keeps, to compare a layer after undo and redo with itself before.
struct TextLayerState {
    int x, y;
    std::string name, text;
    std::vector<BYTE> style;
    UINT width, height;
    std::vector<BYTE> pixels;

    static TextLayerState Of(const CLayer* layer)
    {
        TextLayerState s;
        const CTextLayer* t = dynamic_cast<const CTextLayer*>(layer);
        s.x = layer->m_x;
        s.y = layer->m_y;
        s.name = layer->m_szName;
        s.text = t ? t->m_szText : "";
        if (t) {
            s.style.resize(TEXT_STYLE_BYTES);
            TextStyleToBytes(t->m_Style, s.style.data());
        }
        s.width = layer->m_Image.m_nWidth;
        s.height = layer->m_Image.m_nHeight;
        const BYTE* p = (const BYTE*)layer->m_Image.m_pData;
        if (p)
            s.pixels.assign(p, p + (size_t)s.width * s.height * 4);
        return s;
    }
    bool operator==(const TextLayerState& o) const
    {
        return x == o.x && y == o.y && name == o.name && text == o.text && style == o.style && width == o.width &&
               height == o.height && pixels == o.pixels;
    }
};

long Coverage(const CLayer* layer)
{
    long sum = 0;
    const CLPImage& img = layer->m_Image;
    for (size_t i = 0; img.m_pData && i < (size_t)img.m_nWidth * img.m_nHeight; ++i)
        sum += img.m_pData[i].alpha;
    return sum;
}

bool IsWhiteBlock(const CLayer* layer)
{
    const CLPImage& img = layer->m_Image;
    if (img.m_nWidth != 10 || img.m_nHeight != 10 || !img.m_pData)
        return false;
    for (int i = 0; i < 100; ++i)
        if (img.m_pData[i].Value() != 0xFFFFFFFFu)
            return false;
    return true;
}

// A 120 x 90 grey picture on a canvas at zoom 1 whose image rectangle starts at client (1, 1):
// image point (x, y) is client point (x + 1, y + 1). The tool is selected and its dialog made.
class TextToolTest : public ::testing::Test {
public:
    FakeToolPlatform platform;
    FakeToolView view;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayerHistory* history = nullptr;
    CTextTool tool;

    void SetUp() override
    {
        MainWnd();
        EnsureContext();
        history = g_AppContext.m_pLayerHistory;
        g_AppContext.m_ForeColor = 0x102030;
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            doc.m_SelMask.Free();
            ASSERT_TRUE(doc.CreateFilled(120, 90, kGrey));
        }
        view.SetSource(&doc);
        ASSERT_TRUE(history->Reset());
        history->SetDocument(&doc);
        ASSERT_EQ(1, history->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "start"));
        view.SetTool(&tool);
        view.SetOverlay(&tool);
        ASSERT_TRUE(tool.Activate());
        ASSERT_TRUE(tool.m_Dlg.m_hWnd != nullptr);
    }
    void TearDown() override
    {
        tool.Deactivate();
        view.SetSource(nullptr);
        doc.m_pView = nullptr;
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }

    void Click(int x, int y)
    {
        tool.OnLButtonDown(MK_LBUTTON, x, y);
        tool.OnLButtonUp(0, x, y);
    }
    // A field's text replaced as typing over all of it would (a multi-line field tells no
    // change of a text set as a whole).
    void SetField(int id, const char* text)
    {
        HWND h = ::GetDlgItem(tool.m_Dlg.m_hWnd, id);
        ::SendMessageA(h, EM_SETSEL, 0, -1);
        ::SendMessageA(h, EM_REPLACESEL, TRUE, (LPARAM)text);
    }
    void Press(int id) { ::SendMessageA(::GetDlgItem(tool.m_Dlg.m_hWnd, id), BM_CLICK, 0, 0); }
    void TypeChars(int id, const char* chars)
    {
        HWND h = ::GetDlgItem(tool.m_Dlg.m_hWnd, id);
        for (const char* c = chars; *c; ++c)
            ::SendMessageA(h, WM_CHAR, (WPARAM)(BYTE)*c, 1);
    }
    bool DialogShown() const { return ::IsWindowVisible(tool.m_Dlg.m_hWnd) != 0; }
    // A text layer made as the tool would have left it, above the top layer.
    CTextLayer* AddText(int x, int y, const char* text)
    {
        doc.SetCurLayerIndex(doc.GetLayerCount() - 1);
        EXPECT_TRUE(tool.BeginEdit(nullptr, x + 1, y + 1));
        SetField(IDC_TEXT_EDIT, text);
        tool.OnDialogOK();
        CLayer* top = doc.GetLayer(doc.GetLayerCount() - 1);
        return dynamic_cast<CTextLayer*>(top);
    }
    void Undo()
    {
        ASSERT_TRUE(history->Undo());
        doc.OnLayersChanged();
    }
    void Redo()
    {
        ASSERT_TRUE(history->Redo());
        doc.OnLayersChanged();
    }
};

TEST_F(TextToolTest, AClickOnEmptyCanvasStartsATextThatFinishesAsOneStep)
{
    Click(31, 21);
    ASSERT_EQ(2, doc.GetLayerCount());
    CTextLayer* layer = dynamic_cast<CTextLayer*>(doc.GetLayer(1));
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(tool.m_bEditing);
    EXPECT_TRUE(DialogShown());
    EXPECT_EQ(30, layer->m_x);
    EXPECT_EQ(20, layer->m_y);
    EXPECT_TRUE(IsWhiteBlock(layer)) << "an empty text shows as the white block";

    SetField(IDC_TEXT_EDIT, "Fenn light");
    EXPECT_STREQ("Fenn light", layer->m_szText);
    EXPECT_FALSE(IsWhiteBlock(layer));
    EXPECT_GT(Coverage(layer), 0);
    // The colour is the current one, the alpha the coverage.
    const CPixel p = layer->m_Image.m_pData[0];
    EXPECT_EQ(0x30, p.blue);
    EXPECT_EQ(0x20, p.green);
    EXPECT_EQ(0x10, p.red);

    const int steps = history->GetStepCount();
    Press(IDOK);
    EXPECT_FALSE(tool.m_bEditing);
    EXPECT_FALSE(DialogShown());
    ASSERT_EQ(steps + 1, history->GetStepCount());
    const HISTORY_ENTRY& step = history->GetStep(steps);
    EXPECT_EQ((uint32_t)HIS_LAYER_INSERTED, step.nType);
    EXPECT_EQ((uint32_t)(1 | (LAYER_KIND_TEXT << 16)), step.nParam);
    EXPECT_STREQ(g_AppContext.GetTextBuf("texttip"), step.szName);
    EXPECT_STREQ("Fenn light", layer->m_szName);

    const TextLayerState done = TextLayerState::Of(layer);
    Undo();
    EXPECT_EQ(1, doc.GetLayerCount());
    Redo();
    ASSERT_EQ(2, doc.GetLayerCount());
    EXPECT_TRUE(done == TextLayerState::Of(doc.GetLayer(1))) << "redo gives the text back exactly";
    EXPECT_EQ(LAYER_KIND_TEXT, doc.GetLayer(1)->m_nKind);
}

TEST_F(TextToolTest, EditingAnExistingTextIsOneStepOfBothHalves)
{
    CTextLayer* layer = AddText(10, 10, "first");
    ASSERT_NE(nullptr, layer);
    const TextLayerState first = TextLayerState::Of(layer);
    Click(12, 12);  // on the text
    ASSERT_TRUE(tool.m_bEditing);
    EXPECT_EQ(layer, tool.m_pLayer);
    EXPECT_TRUE(tool.m_bExisting);
    char shown[64] = "";
    ::GetDlgItemTextA(tool.m_Dlg.m_hWnd, IDC_TEXT_EDIT, shown, sizeof shown);
    EXPECT_STREQ("first", shown);
    SetField(IDC_TEXT_EDIT, "second text");
    Press(IDC_TEXT_BOLD);
    const int steps = history->GetStepCount();
    Click(110, 85);  // outside the box: finishes
    EXPECT_FALSE(tool.m_bEditing);
    ASSERT_EQ(steps + 1, history->GetStepCount());
    EXPECT_EQ((uint32_t)HIS_LAYER_BOTH, history->GetStep(steps).nType);
    EXPECT_EQ((uint32_t)(1 | (LAYER_KIND_TEXT << 16)), history->GetStep(steps).nParam);
    EXPECT_EQ(1, layer->m_Style.bold);
    EXPECT_STREQ("second text", layer->m_szName);
    const TextLayerState second = TextLayerState::Of(layer);

    Undo();
    EXPECT_TRUE(first == TextLayerState::Of(doc.GetLayer(1))) << "undo gives the first text back exactly";
    Redo();
    EXPECT_TRUE(second == TextLayerState::Of(doc.GetLayer(1)));
}

TEST_F(TextToolTest, AClickWhereTextsOverlapEditsTheLowestVisibleOne)
{
    CTextLayer* lower = AddText(10, 10, "lower");
    CTextLayer* upper = AddText(12, 12, "upper");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(1, tool.TextLayerAt(15, 15));
    lower->m_bVisible = 0;
    EXPECT_EQ(2, tool.TextLayerAt(15, 15)) << "a hidden text is passed over";
    lower->m_bVisible = 1;
    EXPECT_EQ(-1, tool.TextLayerAt(110, 85));

    Click(15, 15);
    EXPECT_EQ(lower, tool.m_pLayer);
    tool.CancelEdit();

    // Image layers above do not count, however many layers there are: with more than 32 a
    // layer 32 places higher must not make a text look hit.
    {
        CDocLockScope lock(&doc);
        while (doc.GetLayerCount() < 40) {
            CLayer* image = doc.InsertNewLayer(doc.GetLayerCount() - 1, LAYER_KIND_IMAGE);
            ASSERT_NE(nullptr, image);
        }
    }
    lower->m_x = 100;  // away from the point now
    lower->m_y = 80;
    const int text = doc.FindLayer(lower);
    ASSERT_EQ(1, text);
    // Layer 33 is an image layer covering the whole canvas; 33 mod 32 is the text's index.
    EXPECT_EQ(2, tool.TextLayerAt(15, 15)) << "the upper text, not the moved-away lower one";
    upper->m_x = 100;
    EXPECT_EQ(-1, tool.TextLayerAt(15, 15));
}

TEST_F(TextToolTest, SizesBelowTwoRenderAtTwoAndTheFieldTakesThreeDigits)
{
    Click(11, 11);
    SetField(IDC_TEXT_EDIT, "Ab");
    for (const char* size : {"0", "1"}) {
        SetField(IDC_TEXT_SIZE, size);
        EXPECT_EQ(2, tool.m_Dlg.m_Style.size) << size;
        EXPECT_EQ(2, tool.m_pLayer->m_Style.size) << size;
    }
    SetField(IDC_TEXT_SIZE, "");
    TypeChars(IDC_TEXT_SIZE, "1234");
    char shown[16] = "";
    ::GetDlgItemTextA(tool.m_Dlg.m_hWnd, IDC_TEXT_SIZE, shown, sizeof shown);
    EXPECT_STREQ("123", shown);
    EXPECT_EQ(123, tool.m_pLayer->m_Style.size);
    EXPECT_EQ(2, CTextToolDlg::SizeFromText("x"));
    EXPECT_EQ(40, CTextToolDlg::SizeFromText("40"));
}

TEST_F(TextToolTest, CommittingNoTextLeavesTheWhiteBlockWithAnEmptyName)
{
    Click(41, 31);
    Press(IDOK);
    ASSERT_EQ(2, doc.GetLayerCount());
    EXPECT_TRUE(IsWhiteBlock(doc.GetLayer(1)));
    EXPECT_STREQ("", doc.GetLayer(1)->m_szName);
    EXPECT_EQ(40, doc.GetLayer(1)->m_x);
}

TEST_F(TextToolTest, TheBoxDragsByImagePixelsAtZoomTwo)
{
    CTextLayer* layer = AddText(10, 10, "drag me");
    ASSERT_NE(nullptr, layer);
    view.zoom = 2.0;
    const POINT at = view.ImageToClient(12, 12);
    Click(at.x, at.y);
    ASSERT_TRUE(tool.m_bEditing);
    tool.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    EXPECT_TRUE(tool.m_bDragging);
    EXPECT_EQ(view.GetHwnd(), platform.capture);
    tool.OnMouseMove(MK_LBUTTON, at.x + 20, at.y + 10);
    EXPECT_EQ(20, layer->m_x) << "half the pointer's 20 screen pixels";
    EXPECT_EQ(15, layer->m_y);
    const int changes = doc.m_nChangeCount;
    tool.OnLButtonUp(0, at.x + 20, at.y + 10);
    EXPECT_FALSE(tool.m_bDragging);
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_EQ(changes + 1, doc.m_nChangeCount);
    EXPECT_TRUE(tool.m_bEditing) << "the text stays open after a drag";
    tool.OnDialogOK();
    Undo();
    EXPECT_EQ(10, doc.GetLayer(1)->m_x);
    Redo();
    EXPECT_EQ(20, doc.GetLayer(1)->m_x);
    EXPECT_EQ(15, doc.GetLayer(1)->m_y);
}

TEST_F(TextToolTest, CancelDropsANewTextAndKeepsAndRecordsAnEdit)
{
    Click(21, 21);
    SetField(IDC_TEXT_EDIT, "gone");
    const int steps = history->GetStepCount();
    Press(IDCANCEL);
    EXPECT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(steps, history->GetStepCount());
    EXPECT_FALSE(DialogShown());

    CTextLayer* layer = AddText(10, 10, "kept");
    const TextLayerState before = TextLayerState::Of(layer);
    Click(12, 12);
    SetField(IDC_TEXT_EDIT, "changed");
    const TextLayerState changed = TextLayerState::Of(layer);
    const int editSteps = history->GetStepCount();
    Press(IDCANCEL);
    EXPECT_STREQ("changed", layer->m_szText) << "what was rendered stays";
    EXPECT_STREQ("kept", layer->m_szName);
    // ... and is a step, so that undo and redo agree with what shows.
    EXPECT_EQ(editSteps + 1, history->GetStepCount());
    Undo();
    EXPECT_TRUE(before == TextLayerState::Of(doc.GetLayer(1)));
    Redo();
    EXPECT_STREQ("changed", dynamic_cast<CTextLayer*>(doc.GetLayer(1))->m_szText);
    EXPECT_TRUE(changed.pixels == TextLayerState::Of(doc.GetLayer(1)).pixels);

    // Opening and cancelling without a change records nothing.
    Click(12, 12);
    const int idle = history->GetStepCount();
    Press(IDCANCEL);
    EXPECT_EQ(idle, history->GetStepCount());
}

// Another command is about to record a step while the dialog is open: the text is finished as
// OK finishes it, one step before the command's, and the tool stays ready for the next text.
TEST_F(TextToolTest, FinishingPendingWorkRecordsAnOpenTextAsOneStep)
{
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an edited text" : "a new text");
        SetUp();
        if (existing) {
            ASSERT_NE(nullptr, AddText(10, 10, "before"));
        }
        Click(12, 12);
        SetField(IDC_TEXT_EDIT, "Hello");
        ASSERT_TRUE(DialogShown());
        const int steps = history->GetStepCount();
        tool.FinishPendingWork();
        EXPECT_FALSE(tool.m_bEditing);
        EXPECT_EQ(nullptr, tool.m_pLayer);
        EXPECT_FALSE(DialogShown());
        ASSERT_EQ(steps + 1, history->GetStepCount());
        EXPECT_EQ((uint32_t)(existing ? HIS_LAYER_BOTH : HIS_LAYER_INSERTED), history->GetStep(steps).nType);
        EXPECT_EQ((uint32_t)(1 | (LAYER_KIND_TEXT << 16)), history->GetStep(steps).nParam);
        ASSERT_EQ(2, doc.GetLayerCount());
        EXPECT_STREQ("Hello", doc.GetLayer(1)->m_szName);

        tool.FinishPendingWork();
        EXPECT_EQ(steps + 1, history->GetStepCount()) << "nothing open, nothing recorded";
        const TextLayerState done = TextLayerState::Of(doc.GetLayer(1));
        Undo();
        Redo();
        EXPECT_TRUE(done == TextLayerState::Of(doc.GetLayer(1)));
    }
}

// Leaving the tool puts the dialog away whatever was open in it.
TEST_F(TextToolTest, LeavingTheToolHidesTheDialog)
{
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an edited text" : "a new text");
        SetUp();
        if (existing) {
            ASSERT_NE(nullptr, AddText(10, 10, "before"));
        }
        Click(12, 12);
        ASSERT_TRUE(DialogShown());
        ASSERT_TRUE(tool.Deactivate());
        EXPECT_FALSE(DialogShown());
        EXPECT_FALSE(tool.m_bEditing);
    }
}

// The layer pane's delete and merge and an undo (with the tool left selected) take the open
// layer away: the dialog's next change must not reach it, and the tool lets it go.
TEST_F(TextToolTest, ALayerTakenAwayWhileTheDialogIsOpenIsLetGo)
{
    const struct {
        const char* what;
        bool existing;
        std::function<void(TextToolTest*)> takeAway;
    } cases[] = {
        {"delete of a new text", false,
         [](TextToolTest* t) {
             t->doc.DeleteLayer(t->doc.FindLayer(t->tool.m_pLayer));
             t->doc.OnLayersChanged();
         }},
        {"merge down of an edited text", true,
         [](TextToolTest* t) {
             ASSERT_TRUE(t->doc.MergeDown(t->doc.FindLayer(t->tool.m_pLayer)));
             t->doc.OnLayersChanged();
         }},
        {"undo during an edit", true, [](TextToolTest* t) { t->Undo(); }},
        {"delete of an edited text", true,
         [](TextToolTest* t) {
             t->doc.DeleteLayer(t->doc.FindLayer(t->tool.m_pLayer));
             t->doc.OnLayersChanged();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.existing) {
            ASSERT_NE(nullptr, AddText(10, 10, "before"));
            Click(12, 12);
        } else {
            Click(12, 12);
            SetField(IDC_TEXT_EDIT, "typed");
        }
        ASSERT_TRUE(tool.m_bEditing);
        c.takeAway(this);
        std::vector<TextLayerState> layers;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            layers.push_back(TextLayerState::Of(doc.GetLayer(i)));
        const int steps = history->GetStepCount();

        SetField(IDC_TEXT_EDIT, "after");
        Press(IDC_TEXT_BOLD);
        EXPECT_FALSE(tool.m_bEditing);
        EXPECT_EQ(nullptr, tool.m_pLayer);
        EXPECT_FALSE(DialogShown());
        Click(110, 85);  // a new text now, not a finish of the old one
        EXPECT_EQ(steps, history->GetStepCount());
        tool.CancelEdit();
        ASSERT_EQ(layers.size(), (size_t)doc.GetLayerCount());
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            EXPECT_TRUE(layers[i] == TextLayerState::Of(doc.GetLayer(i))) << "layer " << i;
        Press(IDOK);
        EXPECT_EQ(steps, history->GetStepCount());
    }
}

TEST(TextToolNameTest, TheNameIsTheFirstLineCutAfterWholeCharacters)
{
    const std::string a24(24, 'a'), a25(25, 'a'), a30(30, 'a');
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"first\r\nsecond", "first"},
        {"line\nnext", "line"},
        {"cr\rnext", "cr"},
        {"", ""},
        {"\r\nonly the second", ""},
        {a30, a25},
        // a double-byte character across the limit comes whole: 26 bytes
        {a24 + "\xD6\xD0\xCE\xC4", a24 + "\xD6\xD0"},
        {a25 + "\xD6\xD0", a25},
        {"\xD6\xD0\xCE\xC4\xCE\xC4\xD7\xD6", "\xD6\xD0\xCE\xC4\xCE\xC4\xD7\xD6"},
        // a lead byte before the end or a line break stands alone
        {"ab\xD6", "ab\xD6"},
        {"ab\xD6\r\ncd", "ab\xD6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text sits in a buffer whose bytes after its end are not zero, as after a longer
        // text was shortened: nothing past the end may come into the name.
        char buffer[1024];
        memset(buffer, 'Z', sizeof buffer);
        memcpy(buffer, c.text.c_str(), c.text.size() + 1);
        char name[32];
        memset(name, 'Q', sizeof name);
        CTextTool::MakeLayerName(buffer, name);
        EXPECT_EQ(c.name, std::string(name));
        for (size_t i = c.name.size(); i < sizeof name; ++i)
            EXPECT_EQ(0, name[i]);
    }
}

TEST_F(TextToolTest, TheDialogsButtonsSetTheStyleAndShowIt)
{
    Click(11, 11);
    SetField(IDC_TEXT_EDIT, "ABCDEFGH");
    const UINT flatWidth = tool.m_pLayer->m_Image.m_nWidth, flatHeight = tool.m_pLayer->m_Image.m_nHeight;
    ASSERT_GT(flatWidth, flatHeight);
    const struct {
        int id;
        int TextStyle::*field;
        int value;
    } cases[] = {
        {IDC_TEXT_CENTRE, &TextStyle::align, 0},    {IDC_TEXT_RIGHT, &TextStyle::align, 1},
        {IDC_TEXT_LEFT, &TextStyle::align, -1},     {IDC_TEXT_BOLD, &TextStyle::bold, 1},
        {IDC_TEXT_ITALIC, &TextStyle::italic, 1},   {IDC_TEXT_UNDERLINE, &TextStyle::underline, 1},
        {IDC_TEXT_ANTIALIAS, &TextStyle::antialias, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Press(c.id);
        EXPECT_EQ(c.value, tool.m_Dlg.m_Style.*c.field);
        EXPECT_EQ(c.value, tool.m_pLayer->m_Style.*c.field) << "rendered with the change";
    }
    EXPECT_TRUE(tool.m_Dlg.m_btnLeft.m_bPressed);
    EXPECT_FALSE(tool.m_Dlg.m_btnRight.m_bPressed);
    EXPECT_TRUE(tool.m_Dlg.m_btnBold.m_bPressed);
    EXPECT_FALSE(tool.m_Dlg.m_btnAntialias.m_bPressed);

    Press(IDC_TEXT_VERTICAL);
    EXPECT_EQ(1, tool.m_pLayer->m_Style.vertical);
    EXPECT_GT(tool.m_pLayer->m_Image.m_nHeight, tool.m_pLayer->m_Image.m_nWidth) << "standing upright";
    Press(IDC_TEXT_VERTICAL);
    EXPECT_EQ(0, tool.m_pLayer->m_Style.vertical);

    // The next text starts from the style last used.
    tool.OnDialogOK();
    Click(80, 60);
    EXPECT_EQ(1, tool.m_pLayer->m_Style.bold);
    EXPECT_EQ(0, tool.m_pLayer->m_Style.antialias);
}

TEST_F(TextToolTest, ChineseTextRendersWithTheChosenFace)
{
    Click(11, 11);
    HWND combo = ::GetDlgItem(tool.m_Dlg.m_hWnd, IDC_TEXT_FONT);
    const int at = (int)::SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "WenQuanYi Zen Hei");
    if (at >= 0) {
        ::SendMessageA(combo, CB_SETCURSEL, (WPARAM)at, 0);
        ::SendMessageA(tool.m_Dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEXT_FONT, CBN_SELCHANGE), (LPARAM)combo);
        EXPECT_STREQ("WenQuanYi Zen Hei", tool.m_pLayer->m_Style.face);
    }
    SetField(IDC_TEXT_EDIT, "中文字");
    EXPECT_FALSE(IsWhiteBlock(tool.m_pLayer));
    EXPECT_GT(Coverage(tool.m_pLayer), 0);
    tool.OnDialogOK();
    EXPECT_STREQ("中文字", doc.GetLayer(1)->m_szName);
}

TEST_F(TextToolTest, TheDialogOpensBelowThePanelsLeftEdgeInsideTheDesktop)
{
    RECT desk, dlg;
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    tool.m_Dlg.m_rcAnchor = RECT{100, 40, 101, 70};
    tool.m_Dlg.PlaceWindow();
    ::GetWindowRect(tool.m_Dlg.m_hWnd, &dlg);
    EXPECT_EQ(101, dlg.left);
    EXPECT_EQ(70, dlg.top);
    tool.m_Dlg.m_rcAnchor = RECT{desk.right - 10, 40, desk.right - 9, 70};
    tool.m_Dlg.PlaceWindow();
    ::GetWindowRect(tool.m_Dlg.m_hWnd, &dlg);
    EXPECT_EQ(desk.right, dlg.right);
}

TEST_F(TextToolTest, CursorsFollowWhereThePointerIs)
{
    ASSERT_NE(nullptr, AddText(10, 10, "Ab"));
    const RECT rc = view.viewArea;
    tool.OnSetCursor(rc, 12, 12);
    EXPECT_EQ(FakeToolPlatform::StandardCursor(IDC_IBEAM), platform.cursor);
    tool.OnSetCursor(rc, 100, 80);
    EXPECT_EQ(FakeToolPlatform::StandardCursor(IDC_CROSS), platform.cursor);
    Click(12, 12);
    tool.OnSetCursor(rc, 12, 12);
    EXPECT_EQ(FakeToolPlatform::StandardCursor(IDC_SIZEALL), platform.cursor);
    tool.OnSetCursor(rc, 100, 80);
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_TEXT_COMMIT_CURSOR), platform.cursor);
}

}  // namespace

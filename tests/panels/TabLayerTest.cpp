// The layer pane and the history pane in real windows: what the mouse, the buttons, the rename
// box and the opacity popup send as commands, what a refused command leaves, and what the
// panes look like (saved to the gallery).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PanelTestUtil.h"
#include "core/Layer.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "panels/PaneHost.h"
#include "panels/TabHistory.h"
#include "panels/TabLayer.h"
#include "tests/classlib/DialogAnswerer.h"

namespace {

using testutil::Pixels;

// Records the commands; the ones that choose or move a layer also act on the document, as the
// interpreter would, so that the pane sees their effect.
struct RecordingHost : IPaneHost {
    // Holds every command since the last emptying, refused ones included, in the order the pane
    // sent them.
    std::vector<std::string> commands;
    // A value other than 0 is handed back as the command's result, and the document is then left
    // untouched.
    int answer = 0;
    BOOL cutout = FALSE;
    // May stay null, as in the history tests; commands are then only recorded.
    CLayerDoc* doc = nullptr;

    int RunCommand(const char* command) override
    {
        // Recorded before the answer is looked at, so a test can count commands that were refused.
        commands.push_back(command);
        if (answer != 0 || !doc)
            return answer;
        int a = 0, b = 0;
        // sscanf returns how many numbers it converted, so "Doc_SetCurLayer('1')" gives 1 with a =
        // 1. A command matching neither pattern, such as a property change, is recorded and
        // answered with 0 but changes nothing in the document.
        if (sscanf(command, "Doc_SetCurLayer('%d')", &a) == 1) {
            doc->SetCurLayerIndex(a);
            doc->m_nChangeCount++;
        } else if (sscanf(command, "Doc_LayerLocateChange('%d','%d')", &a, &b) == 2) {
            doc->MoveLayer(a, b);
            doc->m_nChangeCount++;
        }
        return 0;
    }
    BOOL IsCutoutMode() override { return cutout; }
};

// Answers a message box with OK and keeps its text.
class BoxText : public DialogAnswerer {
public:
    BoxText() : DialogAnswerer(IDOK) {}
    std::string text;

protected:
    void Fill(HWND hDlg) override
    {
        // 0xFFFF is the control id a message box gives its text. The buffer starts empty, so a
        // dialog without that control leaves an empty string.
        char buf[512] = "";
        ::GetDlgItemTextA(hDlg, 0xFFFF, buf, (int)sizeof buf);
        text = buf;
    }
};

// Each test gets a fresh document and a real pane window of 200 x 198 pixels. The expected
// commands rest on the starting state made in SetUp: layer 1 hidden, layer 2 current with opacity
// 128, the others visible.
class TabLayerTest : public ::testing::Test {
protected:
    CWnd host;
    CTabLayer pane;
    CLayerDoc doc;
    RecordingHost commands;

    void SetUp() override
    {
        paneltest::EnsureSkin();
        // four layers: the background and three above it, named by their colour
        const DWORD colours[] = {0xFFFFFFFF, 0xFFE03030, 0x8030A030, 0xFF3050E0};
        // The last name is spelled as GBK bytes, so it does not depend on how the source file is
        // encoded.
        const char* names[] = {"background", "red", "green", "\xC0\xB6\xC9\xAB"};  // "蓝色"
        ASSERT_TRUE(doc.CreateFilled(300, 200, colours[0]));
        doc.GetLayer(0)->SetName(names[0]);
        for (int i = 1; i < 4; i++) {
            // The new layer goes in above index i - 1, so it gets index i and lines up with
            // colours[i] and names[i].
            CLayer* layer = doc.InsertNewLayer(i - 1, LAYER_KIND_IMAGE);
            ASSERT_TRUE(layer);
            ASSERT_EQ(0, layer->m_Image.Create(150, 100));
            for (UINT k = 0; k < 150u * 100u; k++)
                layer->m_Image.m_pData[k] = CPixel::FromValue(colours[i]);
            // The offsets keep each layer inside the 300 x 200 canvas: layer 3 starts at (120, 90)
            // and ends at (270, 190).
            layer->m_x = 40 * i;
            layer->m_y = 30 * i;
            layer->SetName(names[i]);
        }
        doc.GetLayer(2)->m_nOpacity = 128;
        doc.GetLayer(2)->m_nBlendMode = 5;
        doc.GetLayer(1)->m_bVisible = 0;
        doc.SetCurLayerIndex(2);
        commands.doc = &doc;
        pane.SetDocument(&doc);
        pane.SetHost(&commands);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "layers", WS_POPUP | WS_VISIBLE, 20, 20, 200, 198, MainWnd().m_hWnd,
                                  nullptr));
        ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 198), &host, 20482));
        // A frame window normally sends this to its views. The pane is created directly here, so
        // the message has to be sent by hand.
        pane.SendMessage(WM_INITIALUPDATE);
        pane.UpdateWindow();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp gave up early, so the pane may have no window
        // yet. The child is destroyed before its parent.
        if (pane.m_hWnd)
            pane.DestroyWindow();
        host.DestroyWindow();
        PumpPending();
    }

    POINT Middle(int part, int row)
    {
        RECT r;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a point.
        EXPECT_TRUE(pane.GetGeometry().PartRect(part, row, TRUE, &r)) << "part " << part << " row " << row;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // SendMessage returns only after the pane has handled the message, so its effects can be
    // checked on the next line.
    void Press(POINT p) { pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(POINT p) { pane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void Click(POINT p)
    {
        Press(p);
        Release(p);
    }
    std::vector<std::string> Sent()
    {
        // The swap empties the record, so each call returns only what was sent since the call
        // before.
        std::vector<std::string> s;
        s.swap(commands.commands);
        return s;
    }
};

using Strings = std::vector<std::string>;

TEST_F(TabLayerTest, ShowsEveryLayerAsARow)
{
    ASSERT_EQ(4, pane.GetGeometry().count);
    EXPECT_EQ(2, pane.GetGeometry().current);
    EXPECT_EQ(4, pane.GetRows().GetThumbnailsMade());
    const Pixels shot = paneltest::Shot(&pane);
    EXPECT_TRUE(testutil::SaveGallery(shot, "layer_pane"));
    // the thumbnail of the top row shows its blue square over the checkerboard
    RECT thumb;
    ASSERT_TRUE(pane.GetGeometry().PartRect(LRP_THUMB, 3, TRUE, &thumb));
    bool blue = false;
    for (int y = thumb.top + 1; y < thumb.bottom - 1; y++)
        for (int x = thumb.left + 1; x < thumb.right - 1; x++) {
            // The square's colour 0xFF3050E0 passes with blue 0xE0 and red 0x30. White has enough
            // blue but fails on red, so a light background cannot pass for the square.
            const DWORD c = shot.At(x, y);
            blue = blue || ((c & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x60);
        }
    EXPECT_TRUE(blue);
}

TEST_F(TabLayerTest, MouseOnTheRowsSendsTheirCommands)
{
    // The cases share one pane and run in order, each starting from what the last one left. The
    // second click on row 1 sends nothing only because the first made that row current.
    struct Case {
        const char* what;
        std::function<void()> act;
        // A property command carries the layer, the property and the new value. In these tests
        // property 1 is visibility, 2 the name and 3 the opacity, so ('3','1','0') hides layer 3.
        Strings sent;
    } cases[] = {
        {"a click selects a row", [&] { Click(Middle(LRP_THUMB, 1)); }, {"Doc_SetCurLayer('1')"}},
        {"a click on the current row sends nothing", [&] { Click(Middle(LRP_THUMB, 1)); }, {}},
        {"the eye hides a visible layer", [&] { Click(Middle(LRP_EYE, 3)); }, {"Doc_LayerPropertyChange('3','1','0')"}},
        {"the eye shows a hidden one", [&] { Click(Middle(LRP_EYE, 1)); }, {"Doc_LayerPropertyChange('1','1','1')"}},
        {"move up", [&] { Click(Middle(LRP_MOVE_UP, 2)); }, {"Doc_LayerLocateChange('2','3')"}},
        {"move down", [&] { Click(Middle(LRP_MOVE_DOWN, 2)); }, {"Doc_LayerLocateChange('2','1')"}},
        {"the background is not dragged",
         [&] {
             Press(Middle(LRP_THUMB, 0));
             Release(Middle(LRP_THUMB, 2));
         },
         {}},
        {"the top row dragged just above the background",
         [&] {
             Press(Middle(LRP_THUMB, 3));
             // Rows are 45 pixels apart with the highest layer on top, so y = 3 * 45 + 2 = 137
             // lies just below the line between layer 1 and the background. Layer 3 dropped there
             // lands at index 1.
             pane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 3 * 45 + 2));
             EXPECT_TRUE(pane.IsDragging());
             Release(POINT{60, 3 * 45 + 2});
         },
         {"Doc_LayerLocateChange('3','1')"}},
        {"a drop into the row's own gap moves nothing but selects the row",
         [&] {
             Press(Middle(LRP_THUMB, 2));
             // y = 47 is 2 pixels below the top of the second row from above, which is layer 2's
             // own place, so there is no move to send.
             Release(POINT{60, 47});
         },
         {"Doc_SetCurLayer('2')"}},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(c.sent, Sent()) << c.what;
        EXPECT_FALSE(pane.IsDragging()) << c.what;
    }
}

TEST_F(TabLayerTest, ButtonsFollowTheLayersAndARefusalChangesNothing)
{
    struct Case {
        int layers, current;
        // Same order as the buttons array below. With the background current, delete, merge down
        // and save are off even when other layers exist.
        BOOL enabled[5];  // new, delete, merge down, open, save
    } cases[] = {
        {4, 2, {TRUE, TRUE, TRUE, TRUE, TRUE}},
        {4, 0, {TRUE, FALSE, FALSE, TRUE, FALSE}},
        {1, 0, {TRUE, FALSE, FALSE, TRUE, FALSE}},
        {0, 0, {FALSE, FALSE, FALSE, FALSE, FALSE}},
    };
    CButtonST* buttons[] = {&pane.m_btnNew, &pane.m_btnDelete, &pane.m_btnMergeDown, &pane.m_btnOpen, &pane.m_btnSave};
    for (const Case& c : cases) {
        // Layers are only ever taken away, so the cases must run from the highest count to the
        // lowest.
        while (doc.GetLayerCount() > c.layers)
            doc.DeleteLayer(doc.GetLayerCount() - 1);
        if (c.layers == 0)
            doc.RemoveAll();
        doc.SetCurLayerIndex(c.current);
        // The document is changed here directly and not through a command, so the change count has
        // to be raised by hand.
        doc.m_nChangeCount++;
        // Paints before returning. The buttons are checked straight afterwards, so their state
        // must be up to date by the end of this call.
        pane.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        for (int b = 0; b < 5; b++)
            EXPECT_EQ(c.enabled[b], buttons[b]->IsWindowEnabled() != 0) << c.layers << " layers, button " << b;
    }
}

TEST_F(TabLayerTest, ARefusedCommandLeavesThePaneAsItWas)
{
    commands.answer = E_FAIL;
    EXPECT_EQ(0, pane.SetCurLayer(1));
    EXPECT_EQ(0, pane.MoveLayerUp(1));
    EXPECT_EQ(2, pane.GetGeometry().current);
    // Both commands went out although both were refused: the pane asks the host first and keeps
    // its current row when the answer is not 0.
    EXPECT_EQ(2u, Sent().size());
}

TEST_F(TabLayerTest, RenameBoxCommitsOnEnterAndLeavesTheNameOnEsc)
{
    // a click on the current row's name opens the box over it with the name selected
    Click(POINT{Middle(LRP_NAME, 2).x - 40, Middle(LRP_NAME, 2).y});
    ASSERT_TRUE(pane.m_Edit.IsOpen());
    EXPECT_EQ(2, pane.GetRenamingLayer());
    CString text;
    pane.m_Edit.GetWindowText(text);
    EXPECT_STREQ("green", text);
    // The virtual key codes of Esc and Enter equal their control characters, so they can be sent
    // as WM_CHAR.
    pane.m_Edit.SendMessage(WM_CHAR, VK_ESCAPE, 0);
    EXPECT_FALSE(pane.m_Edit.IsOpen());
    EXPECT_EQ(Strings{}, Sent());

    struct Case {
        const char* name;
        // A quote inside the name is doubled, since quotes enclose the command's arguments. An
        // empty name closes the box without a command, and 31 bytes is the longest name that is
        // sent.
        Strings sent;
    } cases[] = {
        {"it's", {"Doc_LayerPropertyChange('2','2','it''s')"}},
        {"\xD6\xD0\xCE\xC4", {"Doc_LayerPropertyChange('2','2','\xD6\xD0\xCE\xC4')"}},  // "中文"
        {"", {}},
        {"1234567890123456789012345678901", {"Doc_LayerPropertyChange('2','2','1234567890123456789012345678901')"}},
    };
    for (const Case& c : cases) {
        pane.BeginRename(2);
        ASSERT_TRUE(pane.m_Edit.IsOpen());
        pane.m_Edit.SetWindowText(c.name);
        pane.m_Edit.SendMessage(WM_CHAR, VK_RETURN, 0);
        EXPECT_FALSE(pane.m_Edit.IsOpen()) << c.name;
        EXPECT_EQ(c.sent, Sent()) << c.name;
    }

    // 32 bytes are refused with the message that says so
    BoxText box;
    EXPECT_EQ(0, pane.RenameLayer(2, "12345678901234567890123456789012"));
    EXPECT_EQ(1, box.m_nDialogs);
    EXPECT_EQ(std::string(g_AppContext.GetText("Ciop_namelimit")), box.text);
    EXPECT_EQ(Strings{}, Sent());
}

TEST_F(TabLayerTest, OpacityPopupSendsOnlyAChangedValue)
{
    Click(Middle(LRP_OPACITY_ARROW, 2));
    ASSERT_TRUE(pane.m_Popup.IsOpen());
    EXPECT_EQ(2, pane.GetOpacityPopupLayer());
    EXPECT_EQ(128, pane.m_Popup.m_Slider.GetPos());
    // below the opacity box, moved left to end with the pane
    RECT box, popup, window;
    ASSERT_TRUE(pane.GetGeometry().PartRect(LRP_OPACITY, 2, TRUE, &box));
    // The window rectangles are in screen coordinates, so the opacity box is converted before they
    // are compared.
    pane.ClientToScreen(&box);
    pane.m_Popup.GetWindowRect(&popup);
    pane.GetWindowRect(&window);
    EXPECT_EQ(window.right, popup.right);
    EXPECT_EQ(box.bottom, popup.top);
    EXPECT_EQ(0, pane.m_Popup.Apply(FALSE));
    EXPECT_TRUE(testutil::SaveGallery(testutil::CaptureClient(pane.m_Popup.m_hWnd, false), "layer_opacity_popup"));

    pane.m_Popup.m_Slider.SetPos(200);
    // With TRUE the new value 200 is held back and 0 returned. With FALSE it is sent and 1
    // returned, and a repeat returns 0 because 200 has already gone out.
    EXPECT_EQ(0, pane.m_Popup.Apply(TRUE));
    EXPECT_EQ(1, pane.m_Popup.Apply(FALSE));
    EXPECT_EQ(0, pane.m_Popup.Apply(FALSE));
    EXPECT_EQ(Strings{"Doc_LayerPropertyChange('2','3','200')"}, Sent());
    // a click in the pane outside the popup closes it, with a last change applied
    pane.m_Popup.m_Slider.SetPos(10);
    Click(Middle(LRP_THUMB, 0));
    EXPECT_FALSE(pane.m_Popup.IsOpen());
    // The opacity goes out before the selection, so it still applies to layer 2. The outer
    // parentheses keep the commas between the braces from splitting the macro's arguments.
    EXPECT_EQ((Strings{"Doc_LayerPropertyChange('2','3','10')", "Doc_SetCurLayer('0')"}), Sent());
}

// ---- the history pane ----

int ByteWidth(const char*, int n, void*)
{
    // Six pixels a byte, whatever the font, so the expected texts can be worked out by hand; a GBK
    // character counts 12.
    return 6 * n;
}

TEST(HistoryPaneRows, NamesAreShortenedByWholeCharactersAndIconsFollowTheKind)
{
    struct Case {
        std::string name;
        // At width 60, four letters and six dots take 24 + 36 = 60 and fit, and the fifth makes
        // 66, so taking stops at "abcde". The GBK name is only 48 wide but is shortened too,
        // because its third character with the dots makes 36 + 36 = 72.
        int width;
        std::string shown;
    } cases[] = {
        {"open", 100, "open"},
        // taking stops after the character whose "......" no longer fits
        {"abcdefghijklmnop", 60, "abcde..."},
        {"\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4", 60, "\xD6\xD0\xCE\xC4\xD6\xD0..."},
        // a stored name cut at 31 bytes, ending on a lead byte: the walk stops at the zero and
        // never reads on into the step's payload offset
        {std::string(30, 'a') + "\xD6", 1000, std::string(30, 'a') + "\xD6"},
    };
    for (const Case& c : cases) {
        HISTORY_ENTRY step;
        // Filling the whole entry with 'A' puts no stray zero after the name, so reading past its
        // end would show up in the result.
        memset(&step, 0x41, sizeof step);
        snprintf(step.szName, sizeof step.szName, "%s", c.name.c_str());
        EXPECT_EQ(c.shown, ShortenStepName(step.szName, c.width, ByteWidth, nullptr)) << c.name;
    }
    // Pairs of step kind and expected icon. Several kinds share an icon, and -1 means the kind has
    // none.
    const int icons[][2] = {{255, 0}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {105, 2}, {8, 3}, {104, 3},
                            {5, 5},   {9, 5}, {10, 6}, {6, 7}, {7, -1}, {0, -1}};
    for (const auto& i : icons)
        EXPECT_EQ(i[1], HistoryStepIcon(i[0])) << i[0];
}

class TabHistoryTest : public ::testing::Test {
protected:
    CWnd host;
    CTabHistory pane;
    // Its doc stays null, so a jump command is recorded without moving the history.
    RecordingHost commands;
    CLayerDoc doc;

    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureLayerHistory();
        ASSERT_TRUE(doc.CreateFilled(8, 6, 0xFFFFFFFF));
        CLayerHistory* history = g_AppContext.m_pLayerHistory;
        // The history belongs to the application context and outlives each test, so it is emptied
        // here and again in TearDown.
        ASSERT_TRUE(history->Reset());
        pane.SetHost(&commands);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "history", WS_POPUP | WS_VISIBLE, 20, 20, 160, 200, MainWnd().m_hWnd,
                                  nullptr));
        ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 200), &host, 20484));
    }
    void TearDown() override
    {
        if (pane.m_hWnd)
            pane.DestroyWindow();
        host.DestroyWindow();
        g_AppContext.m_pLayerHistory->Reset();
        PumpPending();
    }
};

TEST_F(TabHistoryTest, ListsTheStepsAndJumpsToTheOneClicked)
{
    pane.UpdateWindow();
    EXPECT_EQ(10, pane.GetTotalSize().cy);  // no steps
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    history->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, g_AppContext.GetTextBuf("His_open"));
    for (int i = 0; i < 11; i++)
        history->AddStep(&doc, HIS_LAYER_ATTRIB, 0, g_AppContext.GetTextBuf("His_layerpropertychange"));
    // Twelve steps were added, so one undo makes step 11 the current one.
    ASSERT_TRUE(history->Undo());
    const Pixels shot = paneltest::Shot(&pane);
    EXPECT_TRUE(testutil::SaveGallery(shot, "history_pane"));
    EXPECT_EQ(20 * 12 + 10, pane.GetTotalSize().cy);
    // the current step (11 of 12) was out of sight: the list scrolled to it, as far as it goes
    EXPECT_EQ(20 * 12 + 10 - 200, pane.GetScrollPosition().y);
    // Back at the top, a click's y is also its place in the list: 10 and 30 are one row of 20
    // apart and hit steps 1 and 2, counted from 1.
    pane.ScrollToPosition(CPoint(0, 0));
    pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 2));  // above the first row
    EXPECT_EQ((Strings{"UI_HistoryJumpTo('1')", "UI_HistoryJumpTo('2')"}), commands.commands);
}

TEST_F(TabHistoryTest, InCutoutModeTheCutoutHistoryIsListed)
{
    EXPECT_EQ(g_AppContext.m_pLayerHistory, pane.GetActiveHistory());
    // Changed after the pane was created, so the pane has to ask the host for the mode on each
    // call and not remember it.
    commands.cutout = TRUE;
    // The casts give both sides one pointer type to compare. The check after it makes sure the two
    // histories are not the same object.
    EXPECT_EQ((CHistoryFile*)g_AppContext.m_pCutoutHistory, pane.GetActiveHistory());
    EXPECT_NE((CHistoryFile*)g_AppContext.m_pLayerHistory, pane.GetActiveHistory());
}

}  // namespace

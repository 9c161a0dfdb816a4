// The layer pane and the history pane with the mouse and keys: three layers added from files
// through the pane, the top one dragged to the bottom, one renamed in Chinese, one hidden, one
// set to 50 % with the opacity popup, one merged down; then the history pane takes the document
// back step by step, and each step must show the composite it showed on the way. What the user
// keeps is read from the file the save dialog writes at one of those steps.
#include "Pictures.h"
#include "Steps.h"
#include "canvas/LayerRows.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const int kStackId = 20481;
const int kLayerPaneId = 20482;    // the stack's first pane
const int kHistoryPaneId = 20484;  // its third
const int kHistoryCaptionId = 20737 + 2;
const int kOpenLayerButton = 21508;
const int kNewLayerButton = 21505;
const int kDeleteButton = 21506;
const int kMergeDownButton = 21507;
const int kNameEdit = 21509;
const int kOpacitySlider = 21504;
const int kW = 160, kH = 120;

HWND Stack(Editor& ed)
{
    HWND ws = Workspace(ed);
    return ws ? ::GetDlgItem(ws, kStackId) : nullptr;
}

HWND Pane(Editor& ed, int id)
{
    HWND stack = Stack(ed);
    return stack ? ::GetDlgItem(stack, id) : nullptr;
}

// A picture file of one colour, w x h.
bool WriteSolid(const std::string& path, int w, int h, DWORD rgb)
{
    CLPImage img;
    if (img.Create((UINT)w, (UINT)h) != 0)
        return false;
    for (int i = 0; i < w * h; i++)
        img.m_pData[i] = CPixel::FromValue(0xFF000000u | rgb);
    return img.SaveToFile(path.c_str()) == 0;
}

// Text put on the clipboard as characters, for pasting where this program cannot type it: the
// Chinese a user types comes through an input method, and keys sent as characters reach the
// editor through Wine's keyboard code page, which is not the program's.
bool PutTextOnClipboard(const std::wstring& text)
{
    if (!::OpenClipboard(nullptr))
        return false;
    ::EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (h) {
        memcpy(::GlobalLock(h), text.c_str(), bytes);
        ::GlobalUnlock(h);
        ok = ::SetClipboardData(CF_UNICODETEXT, h) != nullptr;
        if (!ok)
            ::GlobalFree(h);
    }
    ::CloseClipboard();
    return ok;
}

// Key presses in one go, so that the opacity popup's once-a-second apply meets the end value.
void KeysAtOnce(const std::vector<WORD>& keys)
{
    std::vector<INPUT> in;
    for (WORD vk : keys) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = vk;
        INPUT up = down;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(down);
        in.push_back(up);
    }
    ::SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

// The text of a control of another process (it comes only through the message), as characters:
// the editor keeps GBK, whatever this program's own code page is.
std::wstring WindowText(HWND h)
{
    wchar_t buf[256] = L"";
    ::SendMessageW(h, WM_GETTEXT, sizeof buf / sizeof buf[0], (LPARAM)buf);
    return buf;
}

bool SameShot(const Shot& a, const Shot& b, int tolerance = 2)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (size_t i = 0; i < a.px.size(); i++)
        if (!Near(a.px[i], b.px[i], tolerance))
            return false;
    return true;
}

class LayersScenario {
public:
    explicit LayersScenario(Editor& editor) : ed(editor) {}

    Editor& ed;
    int count = 1;
    int current = 0;

    HWND LayerPane() { return Pane(ed, kLayerPaneId); }
    HWND HistoryPane() { return Pane(ed, kHistoryPaneId); }

    LayerListGeometry Geometry()
    {
        RECT rc;
        ::GetClientRect(LayerPane(), &rc);
        LayerListGeometry g;
        g.count = count;
        g.current = current;
        g.width = rc.right;
        return g;
    }
    // A part of a row of the layer pane, in screen coordinates: its middle, or dx from its left.
    POINT PartPoint(int part, int row, int dx = -1)
    {
        RECT r = {0, 0, 0, 0};
        EXPECT_TRUE(Geometry().PartRect(part, row, TRUE, &r)) << "part " << part << " of row " << row;
        POINT p = {dx < 0 ? (r.left + r.right) / 2 : r.left + dx, (r.top + r.bottom) / 2};
        ::ClientToScreen(LayerPane(), &p);
        return p;
    }
    void ClickPart(int part, int row, int dx = -1)
    {
        ed.Activate(ed.MainWindow());
        const POINT p = PartPoint(part, row, dx);
        ed.ClickScreen(p.x, p.y);
    }

    // The canvas once it has stopped changing (and, with before, once it differs from it).
    Shot SettledCanvas(const Shot* before = nullptr)
    {
        if (before)
            WaitUntil([&] { return !SameShot(ed.ShootCanvas(), *before, 0); }, 5000);
        Shot last = ed.ShootCanvas();
        WaitUntil(
            [&] {
                Editor::Settle(250);
                Shot now = ed.ShootCanvas();
                const bool same = SameShot(now, last, 0);
                last = now;
                return same;
            },
            5000);
        return last;
    }

    // The rows the layer pane shows: each has its thumbnail's frame at the row's left, one
    // pixel further left (and two higher) for the current row.
    int RowsShown()
    {
        const DWORD kThumbFrame = 0xB7B7BA;
        const Shot s = ShootWindow(LayerPane(), true);
        int rows = 0;
        for (int k = 0; LAYER_LIST_MARGIN + LAYER_ROW_HEIGHT * k + 20 < s.height; k++) {
            const int y = LAYER_LIST_MARGIN + LAYER_ROW_HEIGHT * k + 20;
            if (s.At(LAYER_ROW_LEFT + 5, y) == kThumbFrame || s.At(LAYER_ROW_LEFT + 4, y - 2) == kThumbFrame)
                rows++;
        }
        return rows;
    }

    // The history pane's current row (green), from the top, or -1.
    int CurrentHistoryRow()
    {
        const Shot s = ShootWindow(HistoryPane(), true);
        for (int y = 0; y < s.height; y++) {
            const DWORD c = s.At(7, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (g >= 0x38 && g > r + 0x20 && g > b + 0x20 && r < 0x50)
                return (y - 5) / 20;
        }
        return -1;
    }

    ::testing::AssertionResult OpenLayer(const std::string& path)
    {
        if (!ed.ClickControl(LayerPane(), kOpenLayerButton))
            return ::testing::AssertionFailure() << "no open button in the layer pane";
        if (!ed.AnswerFileDialog(path))
            return ::testing::AssertionFailure() << "the file dialog did not take " << path;
        count++;
        current++;
        return ::testing::AssertionSuccess();
    }
};

TEST(Layers, EditedThroughThePaneAndTakenBackStepByStepThroughTheHistoryPane)
{
    Editor ed("layers");
    LayersScenario sc(ed);
    const std::string bg = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(bg, QuartersBmp(kW, kH)));
    const std::string magenta = ed.Folder() + "magenta.bmp", cyan = ed.Folder() + "cyan.bmp",
                      orange = ed.Folder() + "orange.bmp";
    ASSERT_TRUE(WriteSolid(magenta, 100, 70, 0xD040D0));
    ASSERT_TRUE(WriteSolid(cyan, 70, 100, 0x30C8C8));
    ASSERT_TRUE(WriteSolid(orange, 140, 30, 0xF08020));
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    ASSERT_TRUE(ed.Start("\"" + bg + "\""));
    ASSERT_TRUE(ed.MainWindow());
    std::string why;
    ASSERT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    ed.Activate(ed.MainWindow());

    // the first tick opened the layer pane; the history pane opens from its caption
    ASSERT_TRUE(WaitUntil([&] { return sc.LayerPane() && ::IsWindowVisible(sc.LayerPane()); }, 5000));
    HWND caption = ::GetDlgItem(Stack(ed), kHistoryCaptionId);
    ASSERT_TRUE(caption);
    ed.ClickAt(caption, POINT{12, 10});
    ASSERT_TRUE(WaitUntil([&] { return sc.HistoryPane() && ::IsWindowVisible(sc.HistoryPane()); }, 5000));

    // the composite after each history step, as the canvas showed it on the way
    std::map<int, Shot> composite;
    int steps = 1;
    composite[steps] = sc.SettledCanvas();
    auto recorded = [&](const char* state, bool changes) {
        steps++;
        const Shot& before = composite[steps - 1];
        composite[steps] = sc.SettledCanvas(changes ? &before : nullptr);
        if (changes) {
            EXPECT_FALSE(SameShot(composite[steps], before)) << state << ": the canvas did not change";
        }
        EXPECT_TRUE(WaitUntil([&] { return sc.CurrentHistoryRow() == steps - 1; }, 5000))
            << state << ": the history pane's current row is " << sc.CurrentHistoryRow() << ", not " << steps - 1;
        ed.Save(ShootWindow(Stack(ed), false), state);
    };

    // three layers from files, each above the current one
    ASSERT_TRUE(sc.OpenLayer(magenta));
    recorded("opened-magenta", true);
    ASSERT_TRUE(sc.OpenLayer(cyan));
    recorded("opened-cyan", true);
    ASSERT_TRUE(sc.OpenLayer(orange));
    recorded("opened-orange", true);
    ASSERT_EQ(4, sc.count);
    ASSERT_EQ(3, sc.current);

    // the top row (orange) dragged into the gap just above the background: orange goes under
    // the magenta and cyan layers and shows only right of them
    {
        const POINT from = sc.PartPoint(LRP_THUMB, 3);
        RECT bottom;
        ASSERT_TRUE(sc.Geometry().RowRect(0, TRUE, &bottom));
        POINT to = {from.x, bottom.top};
        POINT toScreen = to;
        ::ClientToScreen(sc.LayerPane(), &toScreen);
        toScreen.x = from.x;
        ed.Drag(from, toScreen, 10);
        recorded("dragged-to-bottom", true);
        // orange is row 1 now; the current index stays 3, which is now the cyan layer
    }

    // the current row (cyan) renamed in Chinese in the box over its name
    sc.ClickPart(LRP_NAME, 3, 3);
    HWND edit = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            edit = ::GetDlgItem(sc.LayerPane(), kNameEdit);
            return edit && ::IsWindowVisible(edit);
        },
        5000));
    // the box opens with the old name selected: what is pasted takes its place
    ASSERT_TRUE(PutTextOnClipboard(L"图层甲"));
    ed.Chord(VK_CONTROL, 'V');
    EXPECT_TRUE(WaitUntil([&] { return WindowText(edit) == L"图层甲"; }, 3000));
    ed.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(edit); }, 5000));
    recorded("renamed", false);
    // the box opened again shows the document's name of the layer
    sc.ClickPart(LRP_NAME, 3, 3);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(edit); }, 5000));
    EXPECT_TRUE(WindowText(edit) == L"图层甲");
    ed.Save(ShootWindow(Stack(ed), false), "rename-box");
    ed.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(edit); }, 5000));

    // the orange layer (row 1) hidden by its eye
    sc.ClickPart(LRP_EYE, 1);
    recorded("hidden", true);

    // the cyan layer (row 3) at 50 % with the popup's slider, closed by a click beside the rows
    sc.ClickPart(LRP_OPACITY_ARROW, 3);
    HWND popup = nullptr, slider = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (::IsWindowVisible(h) && (slider = ::GetDlgItem(h, kOpacitySlider)) != nullptr) {
                    popup = h;
                    return true;
                }
            return false;
        },
        5000));
    EXPECT_EQ(255, (int)::SendMessageA(slider, TBM_GETPOS, 0, 0));
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "opacity-popup");
    // Home gives 0 and two pages most of the way; single steps then make it 128, which the
    // pane shows as 50 %
    auto slid = [&] { return (int)::SendMessageA(slider, TBM_GETPOS, 0, 0); };
    KeysAtOnce({VK_HOME});
    EXPECT_TRUE(WaitUntil([&] { return slid() == 0; }, 5000));
    KeysAtOnce({VK_NEXT, VK_NEXT});
    EXPECT_TRUE(WaitUntil([&] { return slid() > 0; }, 5000));
    Editor::Settle(200);
    const int pos = slid();
    KeysAtOnce(std::vector<WORD>((size_t)std::abs(128 - pos), pos < 128 ? VK_RIGHT : VK_LEFT));
    EXPECT_TRUE(WaitUntil([&] { return ::SendMessageA(slider, TBM_GETPOS, 0, 0) == 128; }, 5000))
        << "the slider stands at " << ::SendMessageA(slider, TBM_GETPOS, 0, 0);
    {
        RECT rc;
        ::GetClientRect(sc.LayerPane(), &rc);
        ed.ClickAt(sc.LayerPane(), POINT{rc.right / 2, sc.Geometry().ListHeight() + 6});
    }
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(popup); }, 5000));
    recorded("opacity-50", true);

    // the current layer (cyan, row 3) merged down onto the magenta one: the picture stays
    ed.Activate(ed.MainWindow());
    ASSERT_TRUE(ed.ClickControl(sc.LayerPane(), kMergeDownButton));
    sc.count--;
    sc.current--;
    recorded("merged-down", false);
    ASSERT_EQ(9, steps);

    // back through the history pane, one row at a time: each step shows its composite again
    for (int k = steps - 1; k >= 1; k--) {
        SCOPED_TRACE("history step " + std::to_string(k));
        ed.ClickAt(sc.HistoryPane(), POINT{40, 5 + 20 * (k - 1) + 10});
        EXPECT_TRUE(WaitUntil([&] { return SameShot(ed.ShootCanvas(), composite[k]); }, 10000));
        EXPECT_TRUE(WaitUntil([&] { return sc.CurrentHistoryRow() == k - 1; }, 5000));
        if (k == 5 || k == 1)
            ed.Save(ShootWindow(ed.MainWindow(), false), ("back-to-step-" + std::to_string(k)).c_str());
        if (k != 5)
            continue;
        // what the user keeps at this step: the flattened picture the save dialog writes
        CLPImage kept;
        const std::string path = ed.Folder() + "step5.bmp";
        ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, path));
        ASSERT_TRUE(LoadPicture(path, &kept));
        ASSERT_EQ((UINT)kW, kept.m_nWidth);
        ASSERT_EQ((UINT)kH, kept.m_nHeight);
        const RECT box = PictureBox(composite[5]);
        ASSERT_EQ(kW, box.right - box.left);
        ASSERT_EQ(kH, box.bottom - box.top);
        int differ = 0;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                differ += !Near(Rgb(kept, x, y), composite[5].At(box.left + x, box.top + y), 3);
        EXPECT_EQ(0, differ) << "pixels of the saved picture that differ from what the canvas showed";
        // the orange layer lies under the others and shows only right of them
        EXPECT_TRUE(Near(0x30C8C8, Rgb(kept, 10, 10), 3));
        EXPECT_TRUE(Near(0xD040D0, Rgb(kept, 90, 10), 3));
        EXPECT_TRUE(Near(0xF08020, Rgb(kept, 120, 10), 3));
        EXPECT_TRUE(Near(kGreen, Rgb(kept, 150, 10), 3));
    }

    // and forward again to the last step
    ed.ClickAt(sc.HistoryPane(), POINT{40, 5 + 20 * (steps - 1) + 10});
    EXPECT_TRUE(WaitUntil([&] { return SameShot(ed.ShootCanvas(), composite[steps]); }, 10000));
    ed.Save(ShootWindow(ed.MainWindow(), false), "forward-to-last");

    // a new, empty layer above the current one, chosen and deleted again: the picture stays
    EXPECT_EQ(3, sc.RowsShown());
    ed.Activate(ed.MainWindow());
    ASSERT_TRUE(ed.ClickControl(sc.LayerPane(), kNewLayerButton));
    sc.count++;
    MoveToEmptyToolBoxSpot(ed);
    EXPECT_TRUE(WaitUntil([&] { return sc.RowsShown() == 4; }, 5000)) << sc.RowsShown() << " rows";
    sc.ClickPart(LRP_THUMB, 3);
    sc.current = 3;
    Editor::Settle(500);
    ed.Activate(ed.MainWindow());
    ASSERT_TRUE(ed.ClickControl(sc.LayerPane(), kDeleteButton));
    sc.count--;
    // the mouse off the button, so that its tip does not stand over the pane being read
    MoveToEmptyToolBoxSpot(ed);
    if (!WaitUntil([&] { return sc.RowsShown() == 3; }, 5000)) {
        ADD_FAILURE() << sc.RowsShown() << " rows";
        ed.Save(ShootWindow(sc.LayerPane(), true), "rows-after-delete");
    }
    EXPECT_TRUE(SameShot(sc.SettledCanvas(), composite[steps]));
    ed.Save(ShootWindow(Stack(ed), false), "new-and-deleted");
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

}  // namespace

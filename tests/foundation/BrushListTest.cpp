// The brush grid: rows of cells as items are added, 31-pixel rows, what each row draws, and
// choosing a cell with the mouse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/BrushList.h"

using testutil::CaptureClient;
using testutil::Pixels;

namespace {

const int kCell = 31;
const DWORD kBk = 0xFFFFFF;

// A distinct colour for thumbnail k (repeating after twelve), as a bitmap pixel: never black
// (a frame) and never green (a label).
DWORD ThumbColor(int k)
{
    k %= 12;
    return (DWORD)(0x30 + k * 0x10) << 16 | (DWORD)0x30 << 8 | (DWORD)(0xA0 - k * 0x08);
}

class BrushListTest : public ::testing::Test {
protected:
    CBrushList list;
    std::vector<std::unique_ptr<CLPImage>> thumbs;

    void SetUp() override
    {
        // five cells wide, room for four rows, no border: client and window edges coincide
        ASSERT_EQ(TRUE, list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(100, 10, 100 + 5 * kCell, 10 + 4 * kCell),
                                    &MainWnd(), 2001));
        list.SetColumns(5);
        list.SetBkColor(kBk);
    }
    void TearDown() override
    {
        list.DestroyWindow();
        PumpPending();
    }
    // A full-cell thumbnail of one colour, kept by the test as the dialog keeps its own.
    CLPImage* MakeThumb(int k)
    {
        thumbs.push_back(std::make_unique<CLPImage>());
        CLPImage* img = thumbs.back().get();
        EXPECT_EQ(0, img->Create(kCell, kCell));
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                img->PutPixel(x, y, CPixel::FromValue(ThumbColor(k) | 0xFF000000u));
        return img;
    }
    void Fill(int n)
    {
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(1, list.AddItem(MakeThumb(k), std::to_string(k + 1).c_str()));
    }
    Pixels Shot()
    {
        list.RedrawWindow();
        PumpPending();
        return CaptureClient(list.m_hWnd, false);
    }
    void ClickAt(int x, int y)
    {
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpPending();
    }
    // The cell's thumbnail colour away from its edges (where a frame goes) and its label.
    static DWORD Inside(const Pixels& p, int row, int col) { return p.At(col * kCell + 5, row * kCell + 5); }
    static bool Framed(const Pixels& p, int row, int col)
    {
        const int x = col * kCell, y = row * kCell;
        return p.At(x, y + 10) == 0 && p.At(x + kCell - 1, y + 10) == 0 && p.At(x + 10, y) == 0 &&
               p.At(x + 10, y + kCell - 1) == 0;
    }
};

TEST_F(BrushListTest, RowsAreAddedPerFiveItemsAndEveryRowIsOneCellHigh)
{
    const struct {
        int items, rows;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {12, 3}};
    for (const auto& c : cases) {
        ASSERT_EQ(1, list.ResetContent());
        thumbs.clear();
        Fill(c.items);
        EXPECT_EQ(c.items, list.m_nCount) << c.items;
        EXPECT_EQ(c.rows, list.GetCount()) << c.items;
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_EQ(kCell, list.GetItemHeight(r)) << c.items << " row " << r;
            CRect rc;
            list.GetItemRect(r, &rc);
            EXPECT_EQ(r * kCell, rc.top) << c.items << " row " << r;
            EXPECT_EQ(kCell, rc.Height()) << c.items << " row " << r;
        }
    }
    // Rows are measured one by one when the list box treats the style as variable height:
    // the answer is the cell height too.
    MEASUREITEMSTRUCT mis = {ODT_LISTBOX, 2001, 0, 0, 13, 0};
    MainWnd().SendMessage(WM_MEASUREITEM, 2001, (LPARAM)&mis);
    EXPECT_EQ((UINT)kCell, mis.itemHeight);

    ASSERT_EQ(1, list.ResetContent());
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.m_nCount);
    EXPECT_EQ(0, list.m_Items.GetSize());
    EXPECT_EQ(0, list.GetCurSel());
    EXPECT_STREQ("CBrushList", list.GetRuntimeClass()->m_lpszClassName);
}

TEST_F(BrushListTest, TwelveItemsDrawThreeRowsTheLastWithTwoCellsAndTheFirstFramed)
{
    Fill(12);
    Pixels p = Shot();
    testutil::SaveGallery(p, "brush_list");
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(ThumbColor(k), Inside(p, k / 5, k % 5)) << k;
    for (int col = 2; col < 5; ++col)
        EXPECT_EQ(kBk, Inside(p, 2, col)) << col;
    EXPECT_EQ(kBk, Inside(p, 3, 0));  // below the last row
    // each label in the lower right of its cell, in green
    for (int k = 0; k < 12; ++k) {
        const int x0 = (k % 5) * kCell, y0 = (k / 5) * kCell;
        bool green = false;
        for (int y = y0 + 15; y < y0 + 30 && !green; ++y)
            for (int x = x0 + 13; x < x0 + 31 && !green; ++x)
                green = p.At(x, y) == 0x54A54D;
        EXPECT_TRUE(green) << k;
    }
    EXPECT_TRUE(Framed(p, 0, 0));
    EXPECT_FALSE(Framed(p, 0, 1));
    EXPECT_FALSE(Framed(p, 2, 1));
}

TEST_F(BrushListTest, ClickingACellSelectsAndFramesIt)
{
    Fill(12);
    Shot();
    ClickAt(3 * kCell + 10, kCell + 10);  // row 1, column 3
    EXPECT_EQ(8, list.GetCurSel());
    EXPECT_EQ(1, (int)list.SendMessage(LB_GETCURSEL));  // the list box chose the row itself
    Pixels p = CaptureClient(list.m_hWnd, false);
    EXPECT_TRUE(Framed(p, 1, 3));
    EXPECT_FALSE(Framed(p, 0, 0));
    EXPECT_EQ(ThumbColor(0), p.At(0, 10));  // the old frame drawn over

    // another cell of the same row: the list box's row stays, the frame moves
    ClickAt(1 * kCell + 10, kCell + 20);
    EXPECT_EQ(6, list.GetCurSel());
    p = CaptureClient(list.m_hWnd, false);
    EXPECT_TRUE(Framed(p, 1, 1));
    EXPECT_FALSE(Framed(p, 1, 3));
    testutil::SaveGallery(Shot(), "brush_list_selected");
    EXPECT_TRUE(Framed(Shot(), 1, 1));
}

TEST_F(BrushListTest, AClickRightOfTheLastCellKeepsTheSelectionButTheListBoxTakesIt)
{
    Fill(12);
    Shot();
    ClickAt(2 * kCell + 5, 2 * kCell + 10);  // last row, first empty cell
    EXPECT_EQ(0, list.GetCurSel());
    EXPECT_EQ(2, (int)list.SendMessage(LB_GETCURSEL));
    ClickAt(4 * kCell + 20, 2 * kCell + 10);
    EXPECT_EQ(0, list.GetCurSel());
    EXPECT_TRUE(Framed(Shot(), 0, 0));
}

// A list wider than its five columns: the space right of the last column holds no cell, even
// in a row followed by more items.
TEST_F(BrushListTest, AClickRightOfTheLastColumnSelectsNothing)
{
    list.MoveWindow(100, 10, 7 * kCell, 4 * kCell);
    Fill(12);
    Shot();
    ClickAt(5 * kCell + 10, 10);  // row 0, column 5: item 5 lives in row 1
    EXPECT_EQ(0, list.GetCurSel());
    Pixels p = CaptureClient(list.m_hWnd, false);
    EXPECT_TRUE(Framed(p, 0, 0));
    EXPECT_FALSE(Framed(p, 1, 0));
    EXPECT_FALSE(Framed(p, 0, 5));
}

// Scrolled down by two rows, the clicked row is the list box's and the frame goes where the
// cell is shown, not where it would be unscrolled.
TEST_F(BrushListTest, AClickInAScrolledListSelectsTheCellShownThere)
{
    list.DestroyWindow();
    ASSERT_EQ(TRUE, list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
                                CRect(100, 10, 100 + 5 * kCell + ::GetSystemMetrics(SM_CXVSCROLL), 10 + 3 * kCell),
                                &MainWnd(), 2001));
    Fill(42);
    list.SetTopIndex(2);
    Pixels before = Shot();
    ASSERT_EQ(ThumbColor(10), Inside(before, 0, 0));  // row 2 at the top
    ClickAt(40, 10);
    EXPECT_EQ(11, list.GetCurSel());
    Pixels p = CaptureClient(list.m_hWnd, false);
    EXPECT_TRUE(Framed(p, 0, 1));   // client (31, 0)
    EXPECT_FALSE(Framed(p, 2, 1));  // where it would be without the scroll
}

// The system asks an empty owner-drawn list to draw only its focus, with no item (-1).
TEST_F(BrushListTest, AnEmptyListAskedToDrawItsFocusDrawsNothing)
{
    testutil::DibCanvas canvas(5 * kCell, kCell);
    ::PatBlt(canvas.Hdc(), 0, 0, canvas.Width(), canvas.Height(), BLACKNESS);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 2001;
    dis.itemID = (UINT)-1;
    dis.itemAction = ODA_FOCUS;
    dis.itemState = ODS_FOCUS;
    dis.hwndItem = list.m_hWnd;
    dis.hDC = canvas.Hdc();
    dis.rcItem = CRect(0, 0, 5 * kCell, kCell);
    MainWnd().SendMessage(WM_DRAWITEM, 2001, (LPARAM)&dis);
    ::GdiFlush();
    EXPECT_EQ(0u, canvas.At(10, 10));
    ClickAt(10, 10);
    EXPECT_EQ(0, list.GetCurSel());
}

}  // namespace

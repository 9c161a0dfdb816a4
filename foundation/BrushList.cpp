/*
 * Lays a grid of cells over a one-column list box: the items live in m_Items, while the box holds
 * one empty string per row of cells, to be scrolled and painted. Item k sits in row k /
 * m_nColumns, column k % m_nColumns, and adding, painting and clicking all rely on that mapping.
 * The column count must therefore be nonzero and set before the first item is added.
 */
#include "foundation/BrushList.h"
#include "foundation/TopDownDib.h"

IMPLEMENT_DYNAMIC(CBrushList, CListBox)

BEGIN_MESSAGE_MAP(CBrushList, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CBrushList::CBrushList() : m_nColumns(1), m_nCount(0), m_nCurSel(0), m_crBk(0xFFFFFF) {}

BOOL CBrushList::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CListBox::Create(dwStyle | LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, rect,
                          pParentWnd, nID))
        return 0;
    SetItemHeight(0, kCellSize);
    return 1;
}

// With LBS_OWNERDRAWVARIABLE every row asks for its height as it is added; the cell maths
// relies on every row being one cell high.
void CBrushList::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = kCellSize;
}

int CBrushList::AddItem(CLPImage* pImage, LPCSTR lpszLabel)
{
    BrushListItem item;
    item.pImage = pImage;
    item.strLabel = lpszLabel;
    m_Items.Add(item);
    // A row is inserted only when the earlier ones are full: with 3 columns, items 0 and 3 each
    // add one, so 5 items make 2 rows. The strings are all empty, so their order does not matter.
    if (m_nCount % m_nColumns == 0)
        InsertString(0, "");
    ++m_nCount;
    return 1;
}

// Drops the image pointers without deleting the images; the column count and background colour
// stay.
int CBrushList::ResetContent()
{
    CListBox::ResetContent();
    m_Items.RemoveAll();
    m_nCount = 0;
    m_nCurSel = 0;
    return 1;
}

void CBrushList::DrawCell(CDC* pDC, int k, int x, int y)
{
    const BrushListItem& item = m_Items[k];
    const CLPImage* pImage = item.pImage;
    if (pImage && pImage->m_pData) {
        const int w = (int)pImage->m_nWidth, h = (int)pImage->m_nHeight;
        DrawTopDownDib(pDC->m_hDC, x, y, w, h, pImage->m_pData, w, h, COLORONCOLOR);
    }
    CFont font;
    font.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                    DRAFT_QUALITY, VARIABLE_PITCH, "Arial Black");
    CFont* pOldFont = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(0x4DA554);
    CRect rcText(x + 13, y + 15, x + 31, y + 30);
    pDC->DrawText(item.strLabel, &rcText, DT_SINGLELINE);
    // The font has to leave the device context before its destructor deletes it.
    pDC->SelectObject(pOldFont);
}

void CBrushList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // An empty list still draws its focus with no row at all.
    if (lpDrawItemStruct->itemID == (UINT)-1)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const int w = kCellSize;
    const int r = (int)lpDrawItemStruct->itemID;
    const CRect rcRow(lpDrawItemStruct->rcItem);
    const int nSaved = pDC->SaveDC();

    // The last row may be short: 5 items in 3 columns leave row 1 with 5 - 3 = 2 cells.
    int n = m_nCount - r * m_nColumns;
    if (n >= m_nColumns)
        n = m_nColumns;
    pDC->FillSolidRect(&rcRow, m_crBk);
    for (int i = 0; i < n; ++i)
        DrawCell(pDC, r * m_nColumns + i, rcRow.left + i * w, rcRow.top);

    if (r == m_nCurSel / m_nColumns) {
        const int x = rcRow.left + w * (m_nCurSel % m_nColumns);
        pDC->MoveTo(x, rcRow.top);
        pDC->LineTo(x, rcRow.bottom - 1);
        pDC->LineTo(x + w - 1, rcRow.bottom - 1);
        pDC->LineTo(x + w - 1, rcRow.top);
        pDC->LineTo(x, rcRow.top);
    }
    pDC->RestoreDC(nSaved);
}

void CBrushList::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int w = kCellSize;
    BOOL bOutside = FALSE;
    const int row = (int)ItemFromPoint(point, bOutside);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    ScreenToClient(&rcWindow);
    const int column = (point.x - rcWindow.left) / w;

    // A click on a blank place after the last item, or right of the grid, keeps the current
    // choice.
    if (column < m_nCount - row * m_nColumns && column < m_nColumns) {
        CClientDC dc(this);
        CRect rcClient;
        GetClientRect(&rcClient);
        const int nScroll = GetScrollPos(SB_VERT);

        // cell k as the control shows it now, scrolled by whole rows
        auto cellRect = [&](int k) {
            // The scroll position counts rows: with 3 columns and one row scrolled off, cell 7 is
            // at left 31, top (2 - 1) * 31 = 31.
            const int left = w * (k % m_nColumns), top = (k / m_nColumns - nScroll) * w;
            return CRect(left, top, left + w, top + w);
        };

        // The old cell without its frame, when all of it is in view.
        const CRect rcOld = cellRect(m_nCurSel);
        if (m_nCurSel < m_nCount && rcOld.top >= 0 && rcOld.bottom <= rcClient.Height())
            DrawCell(&dc, m_nCurSel, rcOld.left, rcOld.top);

        m_nCurSel = column + row * m_nColumns;
        const CRect rcNew = cellRect(m_nCurSel);
        CBrush black;
        black.CreateSolidBrush(RGB(0, 0, 0));
        dc.FrameRect(&rcNew, &black);
    }
    // Runs last, so that m_nCurSel already names the new cell when the list box notifies its
    // parent.
    CListBox::OnLButtonDown(nFlags, point);
}

BOOL CBrushList::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_crBk);
    return 1;
}

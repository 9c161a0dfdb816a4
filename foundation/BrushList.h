// The brush presets of the brush settings dialog as a grid of square cells, each a thumbnail
// with the brush size written over it; the chosen cell is framed. Each list-box row holds one
// row of cells, so the list box does the scrolling and the selection notification.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "imaging/LPImage.h"

struct BrushListItem {
    CLPImage* pImage;  // owned by whoever fills the list, kept alive while it is shown
    CString strLabel;
};

class CBrushList : public CListBox {
    DECLARE_DYNAMIC(CBrushList)
public:
    CBrushList();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    // The list box with owner-drawn 31-pixel rows; 1, or 0 when the window cannot be made.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

    void SetColumns(int n) { m_nColumns = n; }
    void SetBkColor(COLORREF cr) { m_crBk = cr; }
    int AddItem(CLPImage* pImage, LPCSTR lpszLabel);
    int ResetContent();
    int GetCurSel() const { return m_nCurSel; }

    int m_nColumns;
    int m_nCount;
    int m_nCurSel;
    COLORREF m_crBk;
    CArray<BrushListItem> m_Items;

    // Side of a cell, which is also the height of a row.
    enum { kCellSize = 31 };

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    // Item k's thumbnail and label in the cell whose top-left corner is (x, y).
    void DrawCell(CDC* pDC, int k, int x, int y);
};

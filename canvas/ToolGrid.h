// The tool box's grid of tool buttons: the tool lists of edit mode and of each cut-out method,
// their cells, which tool a point hits, the tool that is current and the one the pointer raises
// (with its name in the help tip and the status bar), selecting a tool (its events and overlay
// on the canvas, its help in the tip pane, its option panel in the property bar) and drawing the
// buttons. A new tool is appended to its list or lists where the tool box registers its tools.
#pragma once

#include <vector>

#include "classlib/Afx.h"

class CPropertyBar;
class CToolBase;
class IImageView;
class ITipPanel;

class CToolGrid {
public:
    // The tool lists, in grid order.
    enum { LIST_EDIT = 0, LIST_COLOR_SCREEN = 1, LIST_CONTOURS = 2, LIST_COMMON = 3, LIST_COUNT = 4 };
    enum { CELL_SIZE = 19, CELL_PITCH = 20, GRID_LEFT = 5, GRID_COLUMNS = 3 };

    // The window the grid is drawn in: the tool box.
    void SetWindow(CWnd* pWnd) { m_pWnd = pWnd; }
    void SetView(IImageView* pView) { m_pView = pView; }
    void SetTipPanel(ITipPanel* pTip) { m_pTipPanel = pTip; }
    void SetPropertyBar(CPropertyBar* pBar) { m_pPropertyBar = pBar; }

    // Appends a tool to a list (edit, colour screen or contours); a tool appended to the
    // contours that the colour-screen list holds already goes to the common list as well.
    void AddTool(CToolBase* pTool, int nList);
    const std::vector<CToolBase*>& GetList(int nList) const { return m_Lists[nList]; }
    // The list shown follows the mode and, in cut-out mode, the method (1 single colour,
    // 2 inside/outside contours, others the common list).
    void ShowMode(BOOL bCutout, int nMethod);
    int GetShownList() const;
    // Where the grid starts: below the build-selection button in the contours method.
    int GetTop() const;
    // The cell of list index i.
    RECT GetCellRect(int nIndex) const;
    // The enabled tool of the shown list whose cell holds the point (client coordinates).
    CToolBase* ToolFromPoint(POINT pt) const;

    void SelectTool(CToolBase* pTool);
    CToolBase* GetCurrentTool() const { return m_pCurrentTool; }
    CToolBase* GetHoverTool() const { return m_pHoverTool; }

    // The pointer over the window (client coordinates) and leaving it.
    void OnMouseMove(POINT point);
    void OnMouseLeave();

    void Draw(CDC* pDC) const;
    void Repaint();

private:
    void DrawToolButton(CDC* pDC, CToolBase* pTool, const RECT& rc) const;
    static void ShowToolTip(LPCSTR lpszText, int x, int y);

    std::vector<CToolBase*> m_Lists[LIST_COUNT];
    CToolBase* m_pCurrentTool = nullptr;
    CToolBase* m_pHoverTool = nullptr;
    BOOL m_bCutout = FALSE;
    int m_nMethod = 1;
    CWnd* m_pWnd = nullptr;
    ITipPanel* m_pTipPanel = nullptr;
    CPropertyBar* m_pPropertyBar = nullptr;
    IImageView* m_pView = nullptr;
};

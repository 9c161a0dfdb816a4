// The layer pane of the side-panel stack: one 45-pixel row per layer of the edited document,
// the top layer at the top, each with its thumbnail, name, eye, blend mode, opacity and arrows
// to move it, and a strip of five buttons down the left edge (new, delete, merge down, open,
// save). Rows are chosen by a click, reordered by a drag, renamed in place; the opacity is set
// with a popup slider. The pane reads the document and changes it only through command strings.
#pragma once

#include "canvas/LayerRows.h"
#include "canvas/PanelView.h"
#include "foundation/ButtonST.h"
#include "panels/LayerNameEdit.h"
#include "panels/LayerOpacityPopup.h"

class CLayerDoc;
class IPaneHost;

class CTabLayer : public CPanelView {
public:
    enum { IDD = 141 };
    enum {
        ID_NEW = 21505,
        ID_DELETE = 21506,
        ID_MERGE_DOWN = 21507,
        ID_OPEN = 21508,
        ID_NAME_EDIT = 21509,
        ID_SAVE = 21510,
        ID_BLEND_FIRST = 21248,  // the blend menu's commands: 21248 + mode
    };
    enum { TIMER_POPUP = 1, TIMER_POPUP_MS = 100, TIMER_DRAG = 2, TIMER_DRAG_MS = 20, STRIP_WIDTH = 18 };

    CTabLayer();
    ~CTabLayer() override;

    // Where commands go; none: every command is refused.
    void SetHost(IPaneHost* host) { m_pHost = host; }
    // The document shown; the application's composite document unless a test gives another.
    void SetDocument(CLayerDoc* doc) { m_pDoc = doc; }

    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    // 1 after the rows were rebuilt from the document, 0 when its counter had not moved.
    int RefreshLayers();
    void UpdateScrollRange();
    void UpdateButtons();
    // Draws the list into the pane at once.
    void Redraw();
    void DrawList(CDC* pDC);

    // What the mouse and the buttons do; each answers 1 when its command ran.
    int SetCurLayer(int row);
    int ToggleLayerVisible(int row);
    int SetLayerBlendMode(int row, int mode);
    int SetLayerOpacity(int row, int value);
    void ShowBlendMenu(int row);
    void ShowOpacityPopup(int row);
    void BeginRename(int row);
    // Renames with a name of 1 to 31 bytes; a longer one is refused with a message.
    int RenameLayer(int row, LPCSTR text);
    int MoveLayerUp(int row);
    int MoveLayerDown(int row);
    int DropLayer(int contentY);
    int GetOpacityPopupLayer() const { return m_nPopupRow; }
    int GetRenamingLayer() const { return m_nRenameRow; }

    const LayerListGeometry& GetGeometry() const { return m_Geo; }
    CLayerRowList& GetRows() { return m_Rows; }
    BOOL IsDragging() const { return m_bDragging; }
    int GetDragRow() const { return m_nPressedRow; }
    // Width of a row's name as drawn, for the part of the name a click renames.
    int NameTextWidth(int row);

    CLayerOpacityPopup m_Popup;
    CLayerNameEdit m_Edit;
    CButtonST m_btnNew;
    CButtonST m_btnDelete;
    CButtonST m_btnMergeDown;
    CButtonST m_btnOpen;
    CButtonST m_btnSave;

protected:
    IPaneHost* m_pHost;
    CLayerDoc* m_pDoc;
    CLayerRowList m_Rows;
    LayerListGeometry m_Geo;
    int m_nBlendRow;
    int m_nPopupRow;
    int m_nRenameRow;
    BOOL m_bDragging;
    int m_nPressedRow;
    int m_nDragY;
    CFont* m_pFont;
    HCURSOR m_hHand;
    HCURSOR m_hArrow;
    HICON m_hIconArrow;
    HICON m_hIconEye;
    HICON m_hIconUp;

    int Run(const char* command);
    void RefreshSequence();
    void DrawRow(CDC* pDC, int row);
    void DrawDragMarks(CDC* pDC);
    void UpdateCursor(CPoint point);
    BOOL TrySelect(CPoint point);
    int ClientHeight();
    BOOL IsOpenFramePending();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnTimer(UINT_PTR nIDEvent);
    void OnCaptureChanged(CWnd* pWnd);
    void OnBlendMode(UINT nID);
    void OnNewLayer();
    void OnDeleteLayer();
    void OnMergeDownLayer();
    void OnOpenLayer();
    void OnSaveLayer();
    DECLARE_MESSAGE_MAP()
};

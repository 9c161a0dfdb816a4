// The right-hand column of the workspace: collapsible panes, each under a 20-pixel caption
// that opens and closes it. The stack places captions and open panes, collapses panes when
// the column is too short, and can remember the arrangement and put it back.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "foundation/Skin.h"

class CPanelView;
class CTabStack;

struct TabStackEntry {
    CPanelView* pane;  // not owned
    int expanded;      // 1 while the pane is open below its caption
    char title[32];    // at most 31 bytes
    int height;        // height of the open pane; lowered by the fit, put back only by a restore
    int shown;         // 0: neither caption nor pane on screen, and no room taken
};

// The caption bar of one pane: the skin's bar tile, the open or closed mark and the title. A
// click on the title (and most of the mark) opens or closes the pane.
class CTabCaption : public CWnd {
public:
    CTabCaption();
    ~CTabCaption() override;

    CTabStack* m_pStack;  // the stack that holds this caption bar; set by the stack
    CSkin m_Skin;
    BOOL m_bCaptured;
    BOOL m_bHovered;
    CRect m_rcHot;  // where a click toggles the pane; set when the caption paints
    HCURSOR m_hHandCursor;
    HCURSOR m_hArrowCursor;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CTabStack : public CWnd {
public:
    CTabStack();
    ~CTabStack() override;

    enum { MAX_PANES = 16, PANE_FIRST_ID = 20482, CAPTION_FIRST_ID = 20737 };
    enum { CAPTION_HEIGHT = 20 };
    // The fit never lowers a stored height below this (nor raises one that starts lower): a
    // pane keeps at least a caption's height of its content, and captions never overlap.
    enum { MIN_PANE_HEIGHT = 20 };

    // Only before the stack's window exists. A pane beyond the sixteenth has no caption bar and
    // is not taken; a longer title is cut to 31 bytes, never inside a double-byte character.
    void AddPane(CPanelView* pane, LPCSTR lpszTitle);
    virtual int GetMaxPaneWidth();
    CRect GetCaptionRect(int i);
    void FitPanes(int keep);
    void RepositionPanes();
    int FindCaption(CTabCaption* caption);
    void TogglePane(int i);
    void TogglePaneOf(CPanelView* pane);
    void ExpandPane(CPanelView* pane, BOOL expand);
    void ShowPane(CPanelView* pane, BOOL show);
    void SavePaneStates();
    void RestorePaneStates();

    int GetPaneCount() const { return (int)m_Entries.GetSize(); }
    const TabStackEntry& GetEntry(int i) const { return m_Entries[i]; }
    // The captions' font, also for panes that write in the same face; no font until created.
    CFont* GetCaptionFont() { return &m_CaptionFont; }
    CTabCaption* GetCaption(int i) { return (i >= 0 && i < MAX_PANES) ? &m_Captions[i] : nullptr; }

protected:
    CArray<TabStackEntry, const TabStackEntry&> m_Entries;
    CArray<TabStackEntry, const TabStackEntry&> m_Saved;
    BOOL m_bCreated = FALSE;
    CTabCaption m_Captions[MAX_PANES];
    CFont m_CaptionFont;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

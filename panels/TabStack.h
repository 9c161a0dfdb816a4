// The right-hand column of the workspace: collapsible panes, each under a 20-pixel caption
// that opens and closes it. The stack places captions and open panes, collapses panes when
// the column is too short, and can remember the arrangement and put it back.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "foundation/Skin.h"

class CPanelView;

struct TabStackEntry {
    CPanelView* pane;
    int expanded;
    char title[32];
    int height;
    int shown;
};

class CTabCaption : public CWnd {
public:
    CTabCaption();
    ~CTabCaption() override;

protected:
    DECLARE_MESSAGE_MAP()
};

class CTabStack : public CWnd {
public:
    CTabStack();
    ~CTabStack() override;

    enum { MAX_PANES = 16, PANE_FIRST_ID = 20482, CAPTION_FIRST_ID = 20737 };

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

protected:
    CArray<TabStackEntry, const TabStackEntry&> m_Entries;
    CArray<TabStackEntry, const TabStackEntry&> m_Saved;
    BOOL m_bCreated = FALSE;

    DECLARE_MESSAGE_MAP()
};

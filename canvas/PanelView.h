// The base of every tool option panel and every side pane: a child window made from a dialog
// template, with an owner it reports to. Panels are members of their tools or of the
// workspace, so the window going away never deletes the object; it can be created again.
#pragma once

#include "classlib/Afx.h"
#include "classlib/View.h"

class CPanelView : public CFormView {
public:
    explicit CPanelView(UINT nIDTemplate);

    void SetOwner(void* pOwner) { m_pOwner = pOwner; }

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;
    // The largest and the preferred size of a side pane; the base leaves both as they are.
    virtual void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred);
    // Nothing by default; no host calls it yet.
    virtual void ResetFromTool();

    // The tool or pane owner the panel reports to; NULL until SetOwner.
    void* m_pOwner;

protected:
    void PostNcDestroy() override;
};

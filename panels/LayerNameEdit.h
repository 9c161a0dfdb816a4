// The edit box laid over a layer row's name to rename the layer in place. Enter renames, Esc
// leaves the name, losing the focus renames; the box grows with its text up to the name's box.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Controls.h"

class CTabLayer;

class CLayerNameEdit : public CEdit {
public:
    CLayerNameEdit();

    void SetOwnerPane(CTabLayer* pane) { m_pOwnerPane = pane; }
    void SetMaxWidth(int width) { m_nMaxWidth = width; }
    int GetMaxWidth() const { return m_nMaxWidth; }
    // Shows the box, enabled and focused, with text all selected.
    void Open(LPCSTR text);
    // Closes the box and renames the layer to its text; nothing while it is closed.
    void Commit();
    // Closes the box without renaming.
    void Cancel();
    BOOL IsOpen() const { return m_hWnd && m_bOpen; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int m_nMaxWidth;
    CTabLayer* m_pOwnerPane;
    // Cleared before the box is hidden: hiding takes the focus away, and that must not commit
    // a second time.
    BOOL m_bOpen;

    void Hide();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKillFocus(CWnd* pNewWnd);
    void InvalidateOwner();
    DECLARE_MESSAGE_MAP()
};

#include "canvas/PropText.h"

#include "res/resource.h"

// The panel base keeps no run-time record of its own: the chain goes on at the form view.
IMPLEMENT_DYNCREATE(CPropText, CFormView)

CPropText::CPropText() : CPanelView(IDD_PROP_TEXT) {}

RECT CPropText::GetAnchorRect() const
{
    RECT r = {0, 0, 0, 0};
    if (!m_hWnd || !::GetWindowRect(m_hWnd, &r))
        return RECT{0, 0, 0, 0};
    r.right = r.left + 1;
    return r;
}

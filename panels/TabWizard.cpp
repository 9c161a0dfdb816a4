// Placeholder: the tip pane is being written.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "panels/TabWizard.h"

BEGIN_MESSAGE_MAP(CTabWizard, CPanelView)
END_MESSAGE_MAP()

CTabWizard::CTabWizard() : CPanelView(IDD) { memset(m_Slots, 0, sizeof m_Slots); }
CTabWizard::~CTabWizard() {}
void CTabWizard::ShowTip(int, LPCSTR, int, BOOL) {}
void CTabWizard::SelectTip(int) {}
void CTabWizard::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) {
    pMaximum->cx = 250;
    pMaximum->cy = 400;
    pPreferred->cx = 160;
    pPreferred->cy = 199;
}

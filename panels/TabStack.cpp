// Placeholder: the side-panel stack is being written.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "panels/TabStack.h"

#include "canvas/PanelView.h"

BEGIN_MESSAGE_MAP(CTabCaption, CWnd)
END_MESSAGE_MAP()
BEGIN_MESSAGE_MAP(CTabStack, CWnd)
END_MESSAGE_MAP()

CTabCaption::CTabCaption() {}
CTabCaption::~CTabCaption() {}
CTabStack::CTabStack() {}
CTabStack::~CTabStack() {}
void CTabStack::AddPane(CPanelView*, LPCSTR) {}
int CTabStack::GetMaxPaneWidth() { return 0; }
CRect CTabStack::GetCaptionRect(int) { return CRect(0, 0, 0, 0); }
void CTabStack::FitPanes(int) {}
void CTabStack::RepositionPanes() {}
int CTabStack::FindCaption(CTabCaption*) { return -1; }
void CTabStack::TogglePane(int) {}
void CTabStack::TogglePaneOf(CPanelView*) {}
void CTabStack::ExpandPane(CPanelView*, BOOL) {}
void CTabStack::ShowPane(CPanelView*, BOOL) {}
void CTabStack::SavePaneStates() {}
void CTabStack::RestorePaneStates() {}

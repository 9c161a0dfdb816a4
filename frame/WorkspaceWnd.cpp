// Placeholder: the workspace window is being written.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "frame/WorkspaceWnd.h"

BEGIN_MESSAGE_MAP(CWorkspaceWnd, CWnd)
END_MESSAGE_MAP()

CWorkspaceWnd::CWorkspaceWnd() {}
CWorkspaceWnd::~CWorkspaceWnd() {}
void CWorkspaceWnd::RecalcLayout() {}
void CWorkspaceWnd::SetPanelWidth(int nWidth) { m_nPanelWidth = nWidth; }

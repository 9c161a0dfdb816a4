// Placeholder: the tool box is being written.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "canvas/ToolBox.h"

BEGIN_MESSAGE_MAP(CToolBox, CWnd)
END_MESSAGE_MAP()

CToolBox::CToolBox() {}
CToolBox::~CToolBox() {}
void CToolBox::SelectTool(CToolBase* pTool) { m_pCurrentTool = pTool; }
int CToolBox::SetMode(BOOL, int, BOOL) { return 0; }
void CToolBox::OnModeButton() {}
BOOL CToolBox::UpdateButtons() { return TRUE; }
BOOL CToolBox::CanEnterCutout() { return FALSE; }
void CToolBox::BuildSelection() {}

#include "foundation/SkinDialog.h"

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
CSkinDialog::~CSkinDialog() {}
HBRUSH CSkinDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CDialog::OnCtlColor(pDC, pWnd, nCtlColor); }
BOOL CSkinDialog::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CSkinDialog::OnSize(UINT, int, int) {}

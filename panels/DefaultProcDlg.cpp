#include "panels/DefaultProcDlg.h"

CDefaultProcDlg::CDefaultProcDlg(UINT nIDTemplate, CWnd* pParent) : CSkinDialog(nIDTemplate, pParent) {}

CDefaultProcDlg::~CDefaultProcDlg() {}

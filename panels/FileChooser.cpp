#include "panels/FileChooser.h"

#include "classlib/CommonDialog.h"

BOOL RunFileDialog(BOOL bOpen, LPCSTR lpszFilter, CWnd* pParent, CString* pPath, LPCSTR lpszDefExt)
{
    CFileDialog dlg(bOpen, lpszDefExt, "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, lpszFilter, pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pPath = dlg.GetPathName();
    return TRUE;
}

PFN_CHOOSE_FILE g_pfnChooseFile = RunFileDialog;

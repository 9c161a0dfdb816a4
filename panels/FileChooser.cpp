/*
 * Runs the common file dialogs and hands the chosen paths to the caller. The two pointers defined
 * here start at these functions, and ChooseFile and ChooseFiles call through them.
 */
#include "panels/FileChooser.h"

#include "classlib/CommonDialog.h"

BOOL RunFileDialog(BOOL bOpen, LPCSTR lpszFilter, CWnd* pParent, CString* pPath, LPCSTR lpszDefExt)
{
    CFileDialog dlg(bOpen, lpszDefExt, "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, lpszFilter, pParent);
    // On cancel *pPath keeps what it held.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pPath = dlg.GetPathName();
    return TRUE;
}

PFN_CHOOSE_FILE g_pfnChooseFile = RunFileDialog;

BOOL RunMultiFileDialog(LPCSTR lpszFilter, CWnd* pParent, std::vector<CString>* pPaths)
{
    // the class library gives a multi-selection dialog a buffer for a long list of names
    CFileDialog dlg(TRUE, nullptr, "", OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, lpszFilter,
                    pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Emptied only after OK: a cancel keeps the caller's list, and a new choice replaces it.
    pPaths->clear();
    for (POSITION pos = dlg.GetStartPosition(); pos;)
        pPaths->push_back(dlg.GetNextPathName(pos));
    return TRUE;
}

PFN_CHOOSE_FILES g_pfnChooseFiles = RunMultiFileDialog;

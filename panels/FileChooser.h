// The open and save file dialogs of the commands. Every command asks through one pointer, so
// that the tests can answer in place of a person; the program leaves it at the real dialog.
#pragma once

#include <vector>

#include "classlib/Afx.h"

// bOpen: an open dialog, else a save dialog. lpszFilter: the class library's filter text,
// "Name|*.ext|...||". lpszDefExt: the extension the dialog adds to a name typed without one
// (before it asks whether to replace an existing file), or "" for none. On TRUE *pPath holds
// the chosen file's full path.
typedef BOOL (*PFN_CHOOSE_FILE)(BOOL bOpen, LPCSTR lpszFilter, CWnd* pParent, CString* pPath, LPCSTR lpszDefExt);

// The common dialog with no initial name, the options OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT and
// the given filter and default extension. TRUE when the user chose a file.
BOOL RunFileDialog(BOOL bOpen, LPCSTR lpszFilter, CWnd* pParent, CString* pPath, LPCSTR lpszDefExt);

// RunFileDialog unless a test has put its own answerer here.
extern PFN_CHOOSE_FILE g_pfnChooseFile;

inline BOOL ChooseFile(BOOL bOpen, LPCSTR lpszFilter, CWnd* pParent, CString* pPath, LPCSTR lpszDefExt = "")
{
    return g_pfnChooseFile(bOpen, lpszFilter, pParent, pPath, lpszDefExt);
}

// The open dialog with multiple selection (OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY |
// OFN_OVERWRITEPROMPT, no default extension, no initial name). On TRUE *pPaths holds the full
// path of every chosen file, in the order the dialog gives them.
typedef BOOL (*PFN_CHOOSE_FILES)(LPCSTR lpszFilter, CWnd* pParent, std::vector<CString>* pPaths);

BOOL RunMultiFileDialog(LPCSTR lpszFilter, CWnd* pParent, std::vector<CString>* pPaths);

// RunMultiFileDialog unless a test has put its own answerer here.
extern PFN_CHOOSE_FILES g_pfnChooseFiles;

inline BOOL ChooseFiles(LPCSTR lpszFilter, CWnd* pParent, std::vector<CString>* pPaths)
{
    return g_pfnChooseFiles(lpszFilter, pParent, pPaths);
}

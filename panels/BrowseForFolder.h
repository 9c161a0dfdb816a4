// The shell's folder browser: a free function so that the installer can use it without the
// rest of the side panels.
#pragma once

#include "classlib/Afx.h"

// strPath gets the chosen folder (TRUE); a cancel empties it (FALSE); an item that is not a
// file-system folder leaves it (FALSE). pszRoot and pszInitial may be NULL.
BOOL BrowseForFolder(CString& strPath, LPCSTR pszTitle, HWND hOwner, LPCSTR pszRoot, LPCSTR pszInitial);
int CALLBACK BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

#include "panels/BrowseForFolder.h"

BOOL BrowseForFolder(CString&, LPCSTR, HWND, LPCSTR, LPCSTR)
{
    return FALSE;
}

int CALLBACK BrowseCallbackProc(HWND, UINT, LPARAM, LPARAM)
{
    return 0;
}

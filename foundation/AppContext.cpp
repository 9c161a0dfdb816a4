#include "foundation/AppContext.h"

CAppContext::CAppContext()
    : m_CompositeDoc(TRUE)
{
}

CAppContext::~CAppContext() {}

CString CAppContext::GetSkinPath(LPCSTR lpszFile)
{
    CString path;
    path.Format("%sskin\\%s", m_szWorkDir, lpszFile);
    return path;
}

/*
 * Wraps the system's file, colour and print dialogs. Each constructor fills the Windows structure,
 * DoModal adds the owner window and runs the dialog, and the results are then read from the same
 * structure. A dialog that fails answers IDCANCEL, just like one the user cancels. For files,
 * GetStartPosition and GetNextPathName walk the name buffer, and the name, extension and title are
 * all cut from the first path.
 */
#include "classlib/CommonDialog.h"

#include <cstring>

#include "classlib/WinApp.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

// ---- CFileDialog ----

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    memset(&m_ofn, 0, sizeof m_ofn);
    m_szFileTitle[0] = 0;
    // A multi-selection lists every chosen name after the folder: a path-sized buffer would
    // refuse all but a handful of files.
    m_file.assign((dwFlags & OFN_ALLOWMULTISELECT) ? kMultiSelectBufferSize : MAX_PATH, 0);
    // lstrcpynA cuts a name that is too long and still terminates it.
    if (lpszFileName)
        lstrcpynA(m_file.data(), lpszFileName, (int)m_file.size());
    if (lpszDefExt)
        m_strDefExt = lpszDefExt;
    if (lpszFilter) {
        // '|' separates the parts; a double-byte character may hold the same byte as its second
        // half, which stays as it is
        m_strFilter = lpszFilter;
        // Turns "Text|*.txt" into "Text" and "*.txt", each ended by a zero, which is the list form
        // the dialog expects.
        for (size_t i = 0; i < m_strFilter.size(); ++i) {
            if (::IsDBCSLeadByte((BYTE)m_strFilter[i]) && i + 1 < m_strFilter.size())
                ++i;
            else if (m_strFilter[i] == '|')
                m_strFilter[i] = 0;
        }
        // An empty string ends the list, so two zeros are added whether or not the filter ended in
        // '|'.
        m_strFilter.push_back(0);
        m_strFilter.push_back(0);
    }
    m_ofn.lStructSize = sizeof m_ofn;
    // With OFN_EXPLORER the names of a multi-selection are separated by zeros, which the position
    // functions rely on.
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    // From here on the structure points into this object's own members, so m_file, m_strDefExt and
    // m_strFilter must keep their storage while it is in use.
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = (DWORD)m_file.size();
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    // Filter indexes start at 1, so this preselects the first pair.
    m_ofn.nFilterIndex = m_strFilter.empty() ? 0 : 1;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = AfxGetSafeOwner(m_pParentWnd);
    m_ofn.hInstance = AfxGetInstanceHandle();
    // in case the caller pointed the structure at buffers of its own
    if (m_ofn.lpstrFile == m_file.data())
        m_file.back() = 0;
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

POSITION CFileDialog::GetStartPosition() const
{
    const char* buf = m_ofn.lpstrFile;
    if (!buf || !buf[0])
        return nullptr;
    size_t first = 0;
    // a multi-selection starts with the folder, followed by the names
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
        // A single choice leaves one full path with a second zero behind it; a further string
        // there means that the first one is the folder.
        size_t dirLen = strlen(buf);
        if (buf[dirLen + 1])
            first = dirLen + 1;
    }
    // A position is the buffer offset plus 1, so that offset 0 does not look like the null that
    // ends the walk. With the folder "C:\a" the first name is at offset 5 and its position is 6.
    return (POSITION)(UINT_PTR)(first + 1);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* buf = m_ofn.lpstrFile;
    if (!pos || !buf) {
        pos = nullptr;
        return CString();
    }
    size_t at = (size_t)(UINT_PTR)pos - 1;
    size_t dirLen = strlen(buf);
    // The buffer holds one complete path, so it is returned whole and the walk ends.
    if (at == 0 || !(m_ofn.Flags & OFN_ALLOWMULTISELECT) || !buf[dirLen + 1]) {
        pos = nullptr;
        return CString(buf);
    }
    const char* name = buf + at;
    size_t len = strlen(name);
    // Steps over the name and its zero: "x.txt" at offset 5 leads to 11. A zero found there is the
    // end of the list.
    size_t next = at + len + 1;
    pos = buf[next] ? (POSITION)(UINT_PTR)(next + 1) : nullptr;
    CString path(buf);
    // A drive's root folder, such as "C:\", already ends in a backslash.
    if (dirLen > 0 && buf[dirLen - 1] != '\\')
        path += "\\";
    path += name;
    return path;
}

CString CFileDialog::GetPathName() const
{
    // With several files chosen this is the first one; with none, an empty string.
    POSITION pos = GetStartPosition();
    return pos ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    int slash2 = path.ReverseFind('/');
    // The later of the two separators counts; both are -1 when the path has no folder part.
    if (slash2 > slash)
        slash = slash2;
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // The last dot decides: "a.tar.gz" has the extension "gz", without the dot, and GetFileTitle
    // gives "a.tar".
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

// ---- CColorDialog ----

COLORREF CColorDialog::clrSavedCustom[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    memset(&m_cc, 0, sizeof m_cc);
    m_cc.lStructSize = sizeof m_cc;
    // The dialog starts from this colour only if dwFlags contains CC_RGBINIT.
    m_cc.rgbResult = clrInit;
    m_cc.Flags = dwFlags;
    // All colour dialogs share this one array, so custom colours defined in one appear in the next
    // while the program runs.
    m_cc.lpCustColors = clrSavedCustom;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = AfxGetSafeOwner(m_pParentWnd);
    return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}

// ---- CPrintDialog ----

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    memset(&m_pd, 0, sizeof m_pd);
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    // PrintDlg leaves these two memory handles to its caller, and this object frees them. Code
    // that keeps a handle longer must set the field to null first.
    if (m_pd.hDevMode)
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames)
        ::GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hwndOwner = AfxGetSafeOwner(m_pParentWnd);
    return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}

// The system's common dialogs: open and save file, colour, print. Each runs modally with the
// same owner rule as our own dialogs (AfxGetSafeOwner: a null parent means the main window, or
// the modal dialog the user is working in); the system dialog disables its owner for the run.
#pragma once

#include <string>
#include <vector>

#include "classlib/Dialog.h"
// after windows.h, which it builds on
#include <commdlg.h>

#ifndef FL_POSITION_DEFINED
#define FL_POSITION_DEFINED
struct FlPosition_;
typedef FlPosition_* POSITION;  // an iteration cursor; null at the end
#endif

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }
};

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: pairs of description and pattern separated by '|', ended by "||". A dialog
    // with OFN_ALLOWMULTISELECT gets a buffer large enough for a long selection.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    OPENFILENAMEA m_ofn;

    INT_PTR DoModal() override;

    CString GetPathName() const;   // the chosen file's full path (the first, for a multi-selection)
    CString GetFileName() const;   // its name with extension
    CString GetFileExt() const;    // its extension without the dot
    CString GetFileTitle() const;  // its name without extension
    // The chosen files one by one, each with its full path.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    static const DWORD kMultiSelectBufferSize = 64 * 1024;

protected:
    BOOL m_bOpenFileDialog;
    std::string m_strFilter;
    std::string m_strDefExt;
    std::vector<char> m_file;
    char m_szFileTitle[_MAX_FNAME + _MAX_EXT];
};

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    // clrInit is shown first when dwFlags has CC_RGBINIT.
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    CHOOSECOLORA m_cc;

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }

    // The custom colours, shared by every colour dialog of the program.
    static COLORREF clrSavedCustom[16];
};

class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // Frees the device-mode and device-name handles still in m_pd; a caller that keeps one sets
    // the member to null first.
    ~CPrintDialog() override;
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    PRINTDLGA m_pd;

    INT_PTR DoModal() override;
    // The device context the dialog made (PD_RETURNDC), or null. It belongs to the caller, who
    // deletes it.
    HDC GetPrinterDC() const { return m_pd.hDC; }
};

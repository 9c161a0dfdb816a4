// Dialog data exchange: DoDataExchange calls these to move values between members and
// controls. Reading (m_bSaveAndValidate) checks what the user typed; the first refused value
// shows a message box, puts the focus back on its control and fails the exchange, and every
// later call of the same exchange does nothing. Writing sets a control's text only when it
// differs, so that a change handler that writes its own dialog back does not retrigger itself.
#pragma once

#include "classlib/AfxString.h"

class CWnd;

// String-table ids of the refusal texts; a program that has them shows its own wording ("%1"
// and "%2" stand for the limits), others get the library's.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    BOOL m_bFailed = FALSE;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Refuses the exchange: focus (and selection, for an edit) on the last control.
    void Fail();
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);

// Sets a window's text only when it is not that text already.
void AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew);

#include "classlib/DataExchange.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "classlib/WinApp.h"
#include "classlib/Wnd.h"

namespace {

// The texts of the refusals. The program's string table may give its own under the same ids;
// "%1" and "%2" stand for the limits.
struct Refusal {
    UINT nID;
    const char* text;
};
const Refusal kNeedInt = {AFX_IDP_PARSE_INT, "请输入一个整数。"};
const Refusal kNeedNumber = {AFX_IDP_PARSE_REAL, "请输入一个数。"};
const Refusal kIntRange = {AFX_IDP_PARSE_INT_RANGE, "请输入 %1 到 %2 之间的整数。"};
const Refusal kNumberRange = {AFX_IDP_PARSE_REAL_RANGE, "请输入 %1 到 %2 之间的数。"};
const Refusal kMaxChars = {AFX_IDP_PARSE_STRING_SIZE, "请输入不超过 %1 个字符。"};

CString RefusalText(const Refusal& r, LPCSTR first = nullptr, LPCSTR second = nullptr)
{
    CString s;
    if (!s.LoadString(r.nID))
        s = r.text;
    // substituted, never used as a format: the table's text is data
    if (first)
        s.Replace("%1", first);
    if (second)
        s.Replace("%2", second);
    return s;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

CString ControlText(HWND hWnd)
{
    CString s;
    CWnd::FromHandle(hWnd)->GetWindowText(s);
    return s;
}

// Reads a whole number text: blanks around it are allowed, anything else is not. convert
// parses from its first argument, sets its second to where it stopped and answers false when
// the value is out of range.
template <class T, class Convert>
bool ParseWhole(const char* s, T* out, Convert convert)
{
    while (IsSpace(*s))
        ++s;
    if (!*s)
        return false;
    char* end = nullptr;
    errno = 0;
    T v;
    if (!convert(s, &end, &v) || end == s || errno == ERANGE)
        return false;
    while (IsSpace(*end))
        ++end;
    if (*end)
        return false;
    *out = v;
    return true;
}

bool ParseInt(const char* s, int* out)
{
    return ParseWhole(s, out, [](const char* p, char** end, int* v) {
        long l = strtol(p, end, 10);
        *v = (int)l;
        return l >= INT_MIN && l <= INT_MAX;
    });
}

bool ParseDouble(const char* s, double* out)
{
    // "nan" and "inf" parse but are no numbers the user meant, and slip past range checks
    return ParseWhole(s, out, [](const char* p, char** end, double* v) {
        *v = strtod(p, end);
        return std::isfinite(*v);
    });
}

CString FormatDouble(double v)
{
    CString s;
    s.Format("%.15g", v);
    return s;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    if (!m_bSaveAndValidate || !m_hWndLastControl)
        return;
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl)
        ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
}

void AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew)
{
    if (ControlText(hWndCtrl) != lpszNew)
        ::SetWindowTextA(hWndCtrl, lpszNew);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (pDX->m_bFailed || rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

// The control an exchange works on, or NULL when the exchange has already failed or the
// dialog has no such control.
static HWND ExchangeControl(CDataExchange* pDX, int nIDC, bool edit)
{
    if (pDX->m_bFailed)
        return nullptr;
    return edit ? pDX->PrepareEditCtrl(nIDC) : pDX->PrepareCtrl(nIDC);
}

template <class T>
static void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, bool (*parse)(const char*, T*),
                           const Refusal& refusal, CString (*format)(T))
{
    HWND h = ExchangeControl(pDX, nIDC, true);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        T v = 0;
        if (!parse(ControlText(h), &v)) {
            // the wording is looked up only when it is shown
            AfxMessageBox(RefusalText(refusal), MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
            return;
        }
        value = v;
    } else {
        AfxSetWindowText(h, format(value));
    }
}

static CString FormatInt(int v)
{
    CString s;
    s.Format("%d", v);
    return s;
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value, ParseInt, kNeedInt, FormatInt);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    ExchangeNumber(pDX, nIDC, value, ParseDouble, kNeedNumber, FormatDouble);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = ExchangeControl(pDX, nIDC, true);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        AfxSetWindowText(h, value);
}

// Check boxes, combo boxes and sliders: one message reads the value, another sets it.
static void ExchangeByMessage(CDataExchange* pDX, int nIDC, int& value, UINT getMsg, UINT setMsg, WPARAM setW,
                              LPARAM setL)
{
    HWND h = ExchangeControl(pDX, nIDC, false);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, getMsg, 0, 0);
    else
        ::SendMessageA(h, setMsg, setW, setL);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeByMessage(pDX, nIDC, value, BM_GETCHECK, BM_SETCHECK, (value >= 0 && value <= 2) ? (WPARAM)value : 0, 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeByMessage(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeByMessage(pDX, nIDC, value, TBM_GETPOS, TBM_SETPOS, TRUE, value);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        CString s = RefusalText(kIntRange, FormatInt(minVal), FormatInt(maxVal));
        AfxMessageBox(s, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        CString s = RefusalText(kNumberRange, FormatDouble(minVal), FormatDouble(maxVal));
        AfxMessageBox(s, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (pDX->m_bFailed)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString limit;
            limit.Format("%d", nChars);
            CString s = RefusalText(kMaxChars, limit);
            AfxMessageBox(s, MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        char cls[16] = "";
        ::GetClassNameA(pDX->m_hWndLastControl, cls, (int)sizeof(cls));
        UINT msg = lstrcmpiA(cls, "ComboBox") == 0 ? CB_LIMITTEXT : EM_LIMITTEXT;
        ::SendMessageA(pDX->m_hWndLastControl, msg, (WPARAM)nChars, 0);
    }
}

#include "frame/SplashDlg.h"

#include <cstdlib>

#include "foundation/AppContext.h"
#include "foundation/TopDownDib.h"
#include "imaging/LeadByte.h"
#include "res/resource.h"

static_assert(CSplashDlg::IDD == IDD_SPLASH, "the splash window is dialog 100");

namespace {

// Where the hidden note is written over the picture, and in which colour.
const int NOTE_X = 10;
const int NOTE_Y = 180;
const COLORREF NOTE_COLOUR = RGB(0, 128, 0);

// The text of "hidestr" from its second character on: its first is a marker, not part of the
// note. A text without a second character gives no note. The first character may be a
// double-byte one, which is skipped whole.
CString HiddenNote()
{
    const CString text = g_AppContext.GetText("hidestr");
    LPCSTR p = text;
    if (!p || !*p)
        return CString();
    p += CharBytes(p);
    return CString(p);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// After the button skin strip and before the application object; see MainApp.cpp.
CSplashDlg g_SplashDlg __attribute__((init_priority(199)));

CSplashDlg::CSplashDlg() : CDialog(IDD) {}

CSplashDlg::~CSplashDlg()
{
    m_Picture.Free();
}

BOOL CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The skin's splash picture is an uncompressed BMP whatever its extension. Without it the
    // program's own files are not where they belong, and it does not start.
    const CString path = g_AppContext.GetSkinPath("start.lgb");
    if (m_Picture.LoadFromFile(path) != 0)
        exit(-1);

    const int cx = (int)m_Picture.m_nWidth;
    const int cy = (int)m_Picture.m_nHeight;
    SetWindowPos(&wndTopMost, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOACTIVATE);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - cx) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - cy) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CSplashDlg::OnEraseBkgnd(CDC* pDC)
{
    if (!m_Picture.m_pData)
        return (BOOL)Default();

    const HDC hDC = pDC->GetSafeHdc();
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // The window has the picture's size, so this is a plain copy; were it ever larger, the
    // picture would be stretched over it rather than read past its end.
    DrawTopDownDib(hDC, 0, 0, rc.right, rc.bottom, m_Picture.m_pData, (int)m_Picture.m_nWidth,
                   (int)m_Picture.m_nHeight, HALFTONE);

    const HFONT hFont = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
    const HGDIOBJ hOldFont = hFont ? ::SelectObject(hDC, hFont) : nullptr;
    const int oldMode = ::SetBkMode(hDC, TRANSPARENT);
    if (m_bHiddenNote) {
        const CString note = HiddenNote();
        if (!note.IsEmpty()) {
            const COLORREF oldColour = ::SetTextColor(hDC, NOTE_COLOUR);
            ::TextOutA(hDC, NOTE_X, NOTE_Y, note, note.GetLength());
            ::SetTextColor(hDC, oldColour);
        }
    }
    ::SetBkMode(hDC, oldMode);
    if (hOldFont)
        ::SelectObject(hDC, hOldFont);
    return TRUE;
}

void CSplashDlg::OnLButtonDown(UINT, CPoint)
{
    // Hides the splash (or the About box); ends the hidden note's modal run.
    CDialog::OnCancel();
}

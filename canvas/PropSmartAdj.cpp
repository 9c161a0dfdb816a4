/*
 * Keeps two reference colours and one of three modes, and mirrors them on five buttons. Clicks,
 * colours picked by the tool and key-held modes all change the members first and then call
 * UpdateControls, which rewrites the buttons from them. A temporary mode can only replace mode 0,
 * and m_nSavedMode records that it is in force until RestoreMode or a mode button ends it.
 */
#include "canvas/PropSmartAdj.h"

#include "classlib/CommonDialog.h"
#include "res/resource.h"

IMPLEMENT_DYNCREATE(CPropSmartAdj, CFormView)

BEGIN_MESSAGE_MAP(CPropSmartAdj, CBrushProperty)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_SMARTADJ_FORE, OnForeColor)
ON_BN_CLICKED(IDC_SMARTADJ_BACK, OnBackColor)
ON_BN_CLICKED(IDC_SMARTADJ_MODE0, OnMode0)
ON_BN_CLICKED(IDC_SMARTADJ_MODE1, OnMode1)
ON_BN_CLICKED(IDC_SMARTADJ_MODE2, OnMode2)
END_MESSAGE_MAP()

namespace {

// The top byte marks a colour as set, which keeps a chosen black (0xFF000000) distinct from no
// colour (0).
const DWORD kSet = 0xFF000000;

// Swaps red and blue and drops the top byte: pixel 0xFF102030 has red 0x10, green 0x20 and blue
// 0x30, which gives the COLORREF 0x00302010.
COLORREF ToColorRef(DWORD pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace

CPropSmartAdj::CPropSmartAdj()
    : CBrushProperty(IDD_PROP_SMARTADJ), m_bInitDone(0), m_nMode(0), m_nSavedMode(-1), m_clrFore(0), m_clrBack(0)
{
}

BOOL CPropSmartAdj::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID, void* pContext)
{
    if (!CBrushProperty::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    // The buttons become ours now, so that the colours and the mode can be shown before the
    // panel is first painted.
    return UpdateData(FALSE);
}

void CPropSmartAdj::DoDataExchange(CDataExchange* pDX)
{
    CBrushProperty::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SMARTADJ_FORE, m_btnFore);
    DDX_Control(pDX, IDC_SMARTADJ_MODE0, m_btnMode0);
    DDX_Control(pDX, IDC_SMARTADJ_MODE2, m_btnMode2);
    DDX_Control(pDX, IDC_SMARTADJ_MODE1, m_btnMode1);
    DDX_Control(pDX, IDC_SMARTADJ_BACK, m_btnBack);
}

void CPropSmartAdj::OnPaint()
{
    if (!m_bInitDone) {
        // Marked done before the set-up, because UpdateControls repaints at once and can bring
        // control back into OnPaint.
        m_bInitDone = 1;
        m_btnMode0.SetIcons(IDI_SMARTADJ_TOOL, IDI_SMARTADJ_TOOL, 16, 16);
        m_btnMode1.SetIcons(IDI_SMARTADJ_RAISE, IDI_SMARTADJ_RAISE, 32, 32);
        m_btnMode2.SetIcons(IDI_SMARTADJ_LOWER, IDI_SMARTADJ_LOWER, 32, 32);
        m_nSavedMode = -1;
        UpdateControls();
    }
    CBrushProperty::OnPaint();
}

void CPropSmartAdj::UpdateControls()
{
    const struct {
        CButtonST* button;
        DWORD colour;
    } colours[] = {{&m_btnFore, m_clrFore}, {&m_btnBack, m_clrBack}};
    for (const auto& c : colours) {
        // Before the controls are bound the button has no window to colour; Create calls for no
        // update of its own, so the first paint shows the stored colours.
        if (!c.button->m_hWnd)
            continue;
        const BOOL bSet = (c.colour & kSet) == kSet;
        c.button->SetNormalBkColor(bSet ? ToColorRef(c.colour) : RGB(128, 128, 128), FALSE);
        c.button->SetHoverBkColor(bSet ? ToColorRef(c.colour) : RGB(128, 128, 128), FALSE);
        c.button->SetWindowText(bSet ? "" : "?");
    }
    // The array order is the mode number, so exactly the button whose index equals m_nMode is
    // pressed.
    CButtonST* modes[3] = {&m_btnMode0, &m_btnMode1, &m_btnMode2};
    for (int i = 0; i < 3; ++i)
        modes[i]->SetPressed(i == m_nMode);
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL CPropSmartAdj::ChooseColour(DWORD* pColour)
{
    // The dialog speaks GDI colours (red in the low byte); the panel keeps pixel values.
    CColorDialog dlg(ToColorRef(*pColour), CC_FULLOPEN | CC_RGBINIT, this);
    // Cancelling leaves the stored colour as it was, including its unset state.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const COLORREF c = dlg.GetColor();
    *pColour = kSet | ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c);
    return TRUE;
}

void CPropSmartAdj::OnForeColor()
{
    if (ChooseColour(&m_clrFore))
        UpdateControls();
}

void CPropSmartAdj::OnBackColor()
{
    if (ChooseColour(&m_clrBack))
        UpdateControls();
}

// A clicked mode is permanent: clearing the saved mode makes a later RestoreMode do nothing, so
// letting go of a key cannot undo the click.
void CPropSmartAdj::SetMode(int nMode)
{
    m_nMode = nMode;
    m_nSavedMode = -1;
    UpdateControls();
}

void CPropSmartAdj::OnMode0()
{
    SetMode(0);
}

void CPropSmartAdj::OnMode1()
{
    SetMode(1);
}

void CPropSmartAdj::OnMode2()
{
    SetMode(2);
}

// From mode 0, SetTempMode(2) saves 0 and switches to 2. A further SetTempMode(1) is then ignored
// because the mode is no longer 0, and RestoreMode brings back 0.
void CPropSmartAdj::SetTempMode(int nMode)
{
    if (m_nMode != 0)
        return;
    m_nSavedMode = 0;
    m_nMode = nMode;
    UpdateControls();
}

void CPropSmartAdj::RestoreMode()
{
    if (m_nSavedMode == -1)
        return;
    m_nMode = 0;
    m_nSavedMode = -1;
    UpdateControls();
}

// The top byte is forced to 255 whatever the caller passes, so 0x00102030 is stored as 0xFF102030
// and counts as set.
void CPropSmartAdj::SetPickedColour(DWORD colour, BOOL bForeground)
{
    (bForeground ? m_clrFore : m_clrBack) = colour | kSet;
    UpdateControls();
}

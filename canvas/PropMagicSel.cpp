/*
 * Adds a tolerance label and an edit field to the selection mode panel and keeps the typed text in
 * a string member. The base class creates its part first, then OnCreate makes the two controls;
 * from then on each change in the field copies its text over.
 */
#include "canvas/PropMagicSel.h"

#include "classlib/MessageMap.h"
#include "foundation/AppContext.h"

IMPLEMENT_DYNCREATE(CPropMagicSel, CPropSel)

BEGIN_MESSAGE_MAP(CPropMagicSel, CPropSel)
ON_WM_CREATE()
ON_EN_CHANGE(CPropMagicSel::IDC_TOLERANCE, OnChangeTolerance)
END_MESSAGE_MAP()

CPropMagicSel::CPropMagicSel() : m_szTolerance("10")
{
}

int CPropMagicSel::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPropSel::OnCreate(lpCreateStruct) == -1)
        return -1;
    CFont* pFont = &g_AppContext.m_Skin.m_Font;
    if (!m_Label.Create(g_AppContext.GetText("Magic_tolerance"), WS_CHILD | WS_VISIBLE | SS_CENTER,
                        CRect(80, 13, 130, 33), this, 0xFFFF))
        return -1;
    // The field opens with the string's present text, so the two agree before the first change
    // notification.
    if (!m_Tolerance.CreateEx(WS_EX_CLIENTEDGE, "EDIT", m_szTolerance,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL, CRect(130, 10, 152, 30),
                              this, IDC_TOLERANCE))
        return -1;
    // With two characters at most, a typed number cannot exceed 99.
    m_Tolerance.LimitText(2);
    if (pFont->GetSafeHandle()) {
        m_Label.SetFont(pFont);
        m_Tolerance.SetFont(pFont);
    }
    return 0;
}

void CPropMagicSel::OnChangeTolerance()
{
    m_Tolerance.GetWindowText(m_szTolerance);
}

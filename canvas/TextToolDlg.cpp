/*
 * Keeps a text style and a text string in step with the dialog's controls. A user's action reaches
 * a handler, which updates m_Style or m_strText and calls Changed; the tool then reads those
 * members back to render. In the other direction the tool writes the members and calls ShowStyle,
 * which fills the controls with m_bSetting raised so that the resulting notices are not taken for
 * the user's. Alignment and flag buttons hold no state of their own: UpdateControls sets their
 * look from the style.
 */
#include "canvas/TextToolDlg.h"

#include "canvas/TextTool.h"
#include "classlib/CommonDialog.h"
#include "classlib/DataExchange.h"
#include "classlib/MessageMap.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <cstdlib>
#include <cstring>

namespace {

int CALLBACK AddFontFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lParam)
{
    CComboBox* combo = reinterpret_cast<CComboBox*>(lParam);
    // Every family comes once for each character set it has; the first one names it.
    if (lf->lfFaceName[0] && combo->FindStringExact(-1, lf->lfFaceName) == CB_ERR) {
        // The character set is attached at the index AddString returns, as a sorted list may
        // insert anywhere. TakeChosenFace reads it back from there. A negative index means the
        // name was not added.
        const int at = combo->AddString(lf->lfFaceName);
        if (at >= 0)
            combo->SetItemData(at, (DWORD_PTR)lf->lfCharSet);
    }
    // Nonzero keeps the enumeration going.
    return 1;
}

// At most 31 bytes are copied into a cleared field, so the face always ends in a zero. Since face
// is cleared first, name must not point into it.
void CopyFace(char face[32], const char* name)
{
    memset(face, 0, 32);
    strncpy(face, name, 31);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTextToolDlg, CSkinDialog)
ON_BN_CLICKED(IDC_TEXT_LEFT, OnLeft)
ON_BN_CLICKED(IDC_TEXT_CENTRE, OnCentre)
ON_BN_CLICKED(IDC_TEXT_RIGHT, OnRight)
ON_BN_CLICKED(IDC_TEXT_BOLD, OnBold)
ON_BN_CLICKED(IDC_TEXT_ITALIC, OnItalic)
ON_BN_CLICKED(IDC_TEXT_UNDERLINE, OnUnderline)
ON_BN_CLICKED(IDC_TEXT_ANTIALIAS, OnAntialias)
ON_BN_CLICKED(IDC_TEXT_VERTICAL, OnVertical)
ON_BN_CLICKED(IDC_TEXT_COLOR, OnColor)
ON_EN_CHANGE(IDC_TEXT_EDIT, OnTextEdited)
ON_EN_CHANGE(IDC_TEXT_SIZE, OnSizeEdited)
ON_CBN_SELCHANGE(IDC_TEXT_FONT, OnFontChosen)
END_MESSAGE_MAP()

CTextToolDlg::CTextToolDlg()
    : CSkinDialog(IDD_TEXT_TOOL), m_Style(), m_rcAnchor{0, 0, 0, 0}, m_pTool(nullptr), m_bVertical(0),
      m_strText(""), m_strSize("16"), m_bSetting(FALSE)
{
    m_Style.align = -1;
    m_Style.antialias = 1;
    CopyFace(m_Style.face, "Arial");
    m_Style.size = 16;
    m_Style.color[3] = 255;
}

void CTextToolDlg::DoDataExchange(CDataExchange* pDX)
{
    // The style buttons are only attached here; of the settings, just the vertical check, the text
    // and the size travel as data, so UpdateData alone does not show a style.
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEXT_COLOR, m_btnColor);
    DDX_Control(pDX, IDC_TEXT_SIZE, m_editSize);
    DDX_Control(pDX, IDC_TEXT_FONT, m_comboFont);
    DDX_Control(pDX, IDC_TEXT_ANTIALIAS, m_btnAntialias);
    DDX_Control(pDX, IDC_TEXT_UNDERLINE, m_btnUnderline);
    DDX_Control(pDX, IDC_TEXT_RIGHT, m_btnRight);
    DDX_Control(pDX, IDC_TEXT_LEFT, m_btnLeft);
    DDX_Control(pDX, IDC_TEXT_ITALIC, m_btnItalic);
    DDX_Control(pDX, IDC_TEXT_CENTRE, m_btnCentre);
    DDX_Control(pDX, IDC_TEXT_BOLD, m_btnBold);
    DDX_Check(pDX, IDC_TEXT_VERTICAL, m_bVertical);
    DDX_Text(pDX, IDC_TEXT_EDIT, m_strText);
    // The same limit OnInitDialog gives the edit field, so typed text does not run into this
    // check.
    DDV_MaxChars(pDX, m_strText, 1020);
    DDX_Text(pDX, IDC_TEXT_SIZE, m_strSize);
}

BOOL CTextToolDlg::OnInitDialog()
{
    // Raised before the base class runs, because its first data exchange writes the edit fields,
    // and that raises change notices.
    m_bSetting = TRUE;
    CSkinDialog::OnInitDialog();
    struct {
        CButtonST* button;
        int icon;
    } icons[] = {{&m_btnLeft, IDI_TEXT_LEFT},         {&m_btnCentre, IDI_TEXT_CENTRE},
                 {&m_btnRight, IDI_TEXT_RIGHT},       {&m_btnBold, IDI_TEXT_BOLD},
                 {&m_btnItalic, IDI_TEXT_ITALIC},     {&m_btnUnderline, IDI_TEXT_UNDERLINE},
                 {&m_btnAntialias, IDI_TEXT_ANTIALIAS}};
    for (auto& i : icons)
        i.button->SetIcons(i.icon, i.icon, 16, 16);
    PlaceWindow();
    FillFonts();
    // Three digits keep a typed size at 999 or less.
    m_editSize.LimitText(3);
    ::SendDlgItemMessageA(m_hWnd, IDC_TEXT_EDIT, EM_LIMITTEXT, 1020, 0);
    // Needs the font list filled and its selection made, since the style's face comes from there.
    ResetStyle();
    UpdateControls();
    m_bSetting = FALSE;
    return TRUE;
}

void CTextToolDlg::FillFonts()
{
    HDC hDC = ::GetDC(nullptr);
    if (hDC) {
        LOGFONTA lf;
        memset(&lf, 0, sizeof lf);
        // With this character set and an empty face name, the enumeration covers every family in
        // every character set.
        lf.lfCharSet = DEFAULT_CHARSET;
        ::EnumFontFamiliesExA(hDC, &lf, AddFontFamily, (LPARAM)&m_comboFont, 0);
        ::ReleaseDC(nullptr, hDC);
    }
    // Without Arial in the list the search gives CB_ERR, which as an index clears the selection;
    // TakeChosenFace then uses its fallback.
    m_comboFont.SetCurSel(m_comboFont.FindStringExact(-1, "Arial"));
}

void CTextToolDlg::PlaceWindow()
{
    if (!m_hWnd)
        return;
    RECT rc, desk;
    GetWindowRect(&rc);
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    int x = m_rcAnchor.right;
    const int y = m_rcAnchor.bottom;
    const int right = x + (rc.right - rc.left);
    // With the anchor's right edge at 1800, a window 300 wide and a desktop ending at 1920, the
    // window would reach 2100, so x goes back by 180 to 1620.
    if (right > desk.right)
        x -= right - desk.right;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTextToolDlg::TakeChosenFace()
{
    const int sel = m_comboFont.m_hWnd ? m_comboFont.GetCurSel() : CB_ERR;
    if (sel == CB_ERR) {
        CopyFace(m_Style.face, "Arial");
        m_Style.charset = 0;
        return;
    }
    CString name;
    m_comboFont.GetLBText(sel, name);
    CopyFace(m_Style.face, name);
    m_Style.charset = (int32_t)(m_comboFont.GetItemData(sel) & 0xFF);
}

int CTextToolDlg::SizeFromText(const char* text)
{
    // atoi gives 0 for an empty or non-numeric field, so "" and "1" both become 2, while "48"
    // stays 48. A field emptied for retyping thus renders at size 2 until a digit follows.
    const int n = text ? atoi(text) : 0;
    return n < 2 ? 2 : n;
}

void CTextToolDlg::ResetStyle()
{
    TakeChosenFace();
    m_Style.align = -1;
    m_Style.antialias = 1;
    m_Style.vertical = 0;
    // The lowest byte goes first, which is blue in the order UpdateControls reads: 0x112233 is
    // stored as 0x33, 0x22, 0x11, then 255.
    const DWORD c = (DWORD)g_AppContext.m_ForeColor;
    m_Style.color[0] = (BYTE)(c & 0xFF);
    m_Style.color[1] = (BYTE)((c >> 8) & 0xFF);
    m_Style.color[2] = (BYTE)((c >> 16) & 0xFF);
    m_Style.color[3] = 255;
    m_Style.bold = 0;
    m_Style.italic = 0;
    m_Style.underline = 0;
    m_Style.size = SizeFromText(m_strSize);
}

void CTextToolDlg::UpdateControls()
{
    m_btnLeft.SetPressed(m_Style.align == -1);
    m_btnCentre.SetPressed(m_Style.align == 0);
    m_btnRight.SetPressed(m_Style.align == 1);
    m_btnBold.SetPressed(m_Style.bold != 0);
    m_btnItalic.SetPressed(m_Style.italic != 0);
    m_btnUnderline.SetPressed(m_Style.underline != 0);
    m_btnAntialias.SetPressed(m_Style.antialias != 0);
    // The style stores blue, green, red, while RGB takes red first: {10, 20, 200} becomes RGB(200,
    // 20, 10).
    const COLORREF colour = RGB(m_Style.color[2], m_Style.color[1], m_Style.color[0]);
    m_btnColor.SetNormalBkColor(colour, FALSE);
    m_btnColor.SetHoverBkColor(colour, FALSE);
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CTextToolDlg::ShowStyle()
{
    m_strSize.Format("%d", (int)m_Style.size);
    m_bVertical = m_Style.vertical != 0;
    if (!m_hWnd)
        return;
    m_bSetting = TRUE;
    // The stored face may fill all 32 bytes with no end mark, hence the extra byte for a zero.
    char face[33];
    memcpy(face, m_Style.face, 32);
    face[32] = 0;
    const int at = m_comboFont.FindStringExact(-1, face);
    // A face that is not in the list leaves the old selection standing, but m_Style keeps the
    // layer's own face until the user picks another.
    if (at != CB_ERR)
        m_comboFont.SetCurSel(at);
    // Writes text, size and vertical check from the members. The edit fields send their change
    // notices during this call, which is why m_bSetting is up around it.
    UpdateData(FALSE);
    m_bSetting = FALSE;
    UpdateControls();
}

void CTextToolDlg::ShowForEdit()
{
    if (!m_hWnd)
        return;
    ShowWindow(SW_SHOW);
    HWND hEdit = ::GetDlgItem(m_hWnd, IDC_TEXT_EDIT);
    RECT r;
    if (hEdit && ::GetWindowRect(hEdit, &r)) {
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SetActiveWindow(m_hWnd);
        ::SetFocus(hEdit);
    }
}

void CTextToolDlg::Changed()
{
    if (m_pTool)
        m_pTool->OnTextChanged();
}

void CTextToolDlg::OnLeft()
{
    // Alignment is set, not toggled: a second click leaves it as it is and only renders again.
    m_Style.align = -1;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnCentre()
{
    m_Style.align = 0;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnRight()
{
    m_Style.align = 1;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnBold()
{
    // The flag buttons toggle, and any nonzero value counts as on. The style changes first, since
    // both the pressed look and the rendering are taken from it.
    m_Style.bold = !m_Style.bold;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnItalic()
{
    m_Style.italic = !m_Style.italic;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnUnderline()
{
    m_Style.underline = !m_Style.underline;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnAntialias()
{
    m_Style.antialias = !m_Style.antialias;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnVertical()
{
    if (m_bSetting)
        return;
    // Reads just this control; a full data exchange would also fetch and check the other fields.
    m_bVertical = ::IsDlgButtonChecked(m_hWnd, IDC_TEXT_VERTICAL) == BST_CHECKED;
    m_Style.vertical = m_bVertical;
    Changed();
}

void CTextToolDlg::OnTextEdited()
{
    if (m_bSetting)
        return;
    GetDlgItemText(IDC_TEXT_EDIT, m_strText);
    Changed();
}

void CTextToolDlg::OnFontChosen()
{
    if (m_bSetting)
        return;
    TakeChosenFace();
    Changed();
}

void CTextToolDlg::OnSizeEdited()
{
    if (m_bSetting)
        return;
    GetDlgItemText(IDC_TEXT_SIZE, m_strSize);
    // The raised minimum is not written back to the field: a typed "1" stays visible while the
    // style holds 2, so the user can go on to type "12".
    m_Style.size = SizeFromText(m_strSize);
    Changed();
}

void CTextToolDlg::OnColor()
{
    CColorDialog dlg(RGB(m_Style.color[2], m_Style.color[1], m_Style.color[0]), CC_RGBINIT | CC_FULLOPEN, this);
    // Leaving the colour dialog without OK changes nothing and renders nothing.
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF c = dlg.GetColor();
    // Stored blue first, the reverse of the order RGB takes, to match how the style is read.
    m_Style.color[0] = GetBValue(c);
    m_Style.color[1] = GetGValue(c);
    m_Style.color[2] = GetRValue(c);
    m_Style.color[3] = 255;
    UpdateControls();
    Changed();
}

void CTextToolDlg::OnOK()
{
    if (m_pTool)
        m_pTool->OnDialogOK();
    EndDialog(IDOK);
}

void CTextToolDlg::OnCancel()
{
    // The tool decides what becomes of the layer: CancelEdit deletes a new one and keeps an
    // existing one as last rendered.
    if (m_pTool)
        m_pTool->CancelEdit();
    EndDialog(IDCANCEL);
}

/*
 * Keeps three views of each brush setting in step: a member, an edit and a slider. A slider notice
 * sets the member and rewrites the edits through UpdateData; typing goes through ReadEdit into the
 * member and on to the slider; choosing a preset sets size and hardness in all three. Writing an
 * edit raises the same change notice as typing, so the dialog's own writes are bracketed by
 * m_bWriting. RunBrushDialog seeds the members before the window exists and copies them out after
 * OK.
 */
#include "panels/BrushDlg.h"

#include "canvas/BrushStroke.h"
#include "classlib/MessageMap.h"
#include "imaging/Resize.h"
#include "panels/EditNumber.h"
#include "res/resource.h"

#include <algorithm>
#include <cstdio>

// The sliders report when the mouse lets go, so the edits follow at the end of a drag and not
// during it.
BEGIN_MESSAGE_MAP(CBrushDlg, CSkinDialog)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_BRUSH_SIZE_SLIDER, OnSizeSlider)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_BRUSH_HARDNESS_SLIDER, OnHardnessSlider)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_BRUSH_OPACITY_SLIDER, OnOpacitySlider)
ON_EN_CHANGE(IDC_BRUSH_SIZE, OnSizeEdit)
ON_EN_CHANGE(IDC_BRUSH_HARDNESS, OnHardnessEdit)
ON_EN_CHANGE(IDC_BRUSH_OPACITY, OnOpacityEdit)
ON_LBN_SELCHANGE(CBrushDlg::LIST_ID, OnPresetSelect)
END_MESSAGE_MAP()

CBrushDlg::CBrushDlg(CWnd* pParent)
    : CSkinDialog(IDD_BRUSH, pParent), m_rcAnchor{0, 0, 0, 0}, m_nHardness(0), m_nSize(0), m_nOpacity(0),
      m_bWriting(FALSE)
{
    for (BrushPreset& p : m_Presets)
        p.nOpacity = p.nSize = p.nHardness = 0;
}

CBrushDlg::~CBrushDlg() = default;

// The three pieces meet at 10 (position 18) and 50 (position 58). Above that, 205 sizes share 42
// positions: size 100 gives 2100 / 205 + 58 = 68, and 255 gives exactly 100.
int CBrushDlg::SizeToSliderPos(int s)
{
    if (s <= 10)
        return 2 * s - 2;
    if (s > 50)
        return (42 * s - 2100) / 205 + 58;
    return s + 8;
}

// Inverse of SizeToSliderPos, with rounding down: positions 16 and 17 both give 9, and position 68
// gives 2050 / 42 + 50 = 98, although size 100 is shown there too. Change both functions together.
int CBrushDlg::SliderPosToSize(int p)
{
    if (p <= 18)
        return p / 2 + 1;
    if (p > 58)
        return (205 * p - 11890) / 42 + 50;
    return p - 8;
}

void CBrushDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BRUSH_OPACITY_SLIDER, m_OpacitySlider);
    DDX_Control(pDX, IDC_BRUSH_SIZE_SLIDER, m_SizeSlider);
    DDX_Control(pDX, IDC_BRUSH_HARDNESS_SLIDER, m_HardnessSlider);
    DDX_Control(pDX, IDC_BRUSH_OPACITY, m_OpacityEdit);
    DDX_Control(pDX, IDC_BRUSH_SIZE, m_SizeEdit);
    DDX_Control(pDX, IDC_BRUSH_HARDNESS, m_HardnessEdit);
    DDX_Text(pDX, IDC_BRUSH_HARDNESS, m_nHardness);
    // A range check refers to the edit exchanged just before it, so it must stay directly below
    // its DDX_Text.
    DDV_MinMaxInt(pDX, m_nHardness, 0, 100);
    DDX_Text(pDX, IDC_BRUSH_SIZE, m_nSize);
    DDV_MinMaxInt(pDX, m_nSize, 1, brush::MAX_SIZE);
    DDX_Text(pDX, IDC_BRUSH_OPACITY, m_nOpacity);
    DDV_MinMaxInt(pDX, m_nOpacity, 0, 100);
}

BOOL CBrushDlg::OnInitDialog()
{
    // Filling the edits for the first time raises their change notices, which must not be taken
    // for typing.
    m_bWriting = TRUE;
    CSkinDialog::OnInitDialog();
    m_bWriting = FALSE;
    PlaceWindow();
    for (CNumEdit* edit : {&m_SizeEdit, &m_HardnessEdit, &m_OpacityEdit}) {
        edit->SetAllowedChars("0123456789");
        // Three digits hold every allowed value but also let 999 through, which ReadEdit brings
        // down.
        edit->LimitText(3);
    }
    m_SizeSlider.SetRange(0, 100);
    m_HardnessSlider.SetRange(0, 100);
    m_OpacitySlider.SetRange(0, 100);
    m_SizeSlider.SetPos(SizeToSliderPos(m_nSize));
    m_HardnessSlider.SetPos(m_nHardness);
    m_HardnessSlider.SetPageSize(5);
    m_OpacitySlider.SetPos(m_nOpacity);
    m_OpacitySlider.SetPageSize(5);

    RECT rc = {0, 0, 0, 0};
    if (CWnd* place = GetDlgItem(IDC_BRUSH_LIST_PLACE)) {
        place->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    m_List.SetColumns(5);
    m_List.SetBkColor(RGB(255, 255, 255));
    m_List.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, rc, this, LIST_ID);
    BuildPresets();
    // Items go in by array order, because OnPresetSelect uses the list index directly as an index
    // into m_Presets.
    if (m_List.m_hWnd)
        for (BrushPreset& p : m_Presets) {
            char label[16];
            snprintf(label, sizeof label, "%d", p.nSize);
            m_List.AddItem(&p.Thumb, label);
        }
    return TRUE;
}

void CBrushDlg::PlaceWindow()
{
    CRect rc;
    GetWindowRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    int x = m_rcAnchor.right;
    const int y = m_rcAnchor.bottom;
    RECT desk = {0, 0, 0, 0};
    ::GetClientRect(::GetDesktopWindow(), &desk);
    // With a 300 wide dialog, a 1920 wide desktop and an anchor at 1800, x becomes 1620.
    if (x + w > desk.right)
        x = desk.right - w;
    MoveWindow(x, y, w, h);
}

void CBrushDlg::BuildPresets()
{
    static const int sizes[] = {1, 2, 3, 5, 9, 12, 15, 20, 25, 32, 40, 64, 80, 100};
    static const int hardness[] = {100, 50, 0};
    // 14 sizes times 3 hardnesses fill the 42 entries exactly; k is not checked, so a longer table
    // needs a larger PRESET_COUNT. Entry 7 is size 3, hardness 50.
    int k = 0;
    for (int size : sizes)
        for (int h : hardness) {
            BrushPreset& p = m_Presets[k++];
            p.nOpacity = 100;
            p.nSize = size;
            p.nHardness = h;
            RenderPresetThumb(&p);
        }
}

BOOL CBrushDlg::RenderPresetThumb(BrushPreset* pPreset)
{
    const int r = std::min(pPreset->nSize, 20);
    CLPChannel tip;
    // The last argument grows as hardness falls: for r = 20 it is 0 at hardness 100 and 0.5 * 6.67
    // = 3.33 at 50.
    if (!brush::BuildTip(&tip, 62, r, (100 - pPreset->nHardness) * 0.01 * (r / 3.0)))
        return FALSE;
    // A tip larger than the thumbnail would make the centring offsets below negative and put
    // pixels outside it.
    if ((int)tip.m_nWidth >= 32 || (int)tip.m_nHeight >= 32) {
        CLPChannel shrunk;
        if (!ResizeChannelRect(&tip, &shrunk, THUMB_SIZE, THUMB_SIZE, 0, 0, -1, -1))
            return FALSE;
        tip.SwapWith(shrunk);
    }
    CLPImage& thumb = pPreset->Thumb;
    if (thumb.Create(THUMB_SIZE, THUMB_SIZE) != 0)
        return FALSE;
    for (UINT i = 0; i < thumb.m_nWidth * thumb.m_nHeight; ++i)
        thumb.m_pData[i] = CPixel::FromBGRA(255, 255, 255, 255);
    const int w = (int)tip.m_nWidth, h = (int)tip.m_nHeight;
    const int ox = (THUMB_SIZE - w) / 2, oy = (THUMB_SIZE - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Inverts coverage into grey: 0 gives 254, 128 gives 126 and 255 gives 0.
            const BYTE g = (BYTE)((65025 - *tip.GetPixelPtr(x, y) * 255) / 256);
            thumb.PutPixel(ox + x, oy + y, CPixel::FromBGRA(g, g, g, 255));
        }
    return TRUE;
}

void CBrushDlg::OnSizeSlider(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_nSize = SliderPosToSize(m_SizeSlider.GetPos());
    // Without the flag, OnSizeEdit would move the slider the user just released: position 17 means
    // size 9, which maps back to 16. UpdateData rewrites all three edits, so one left empty gets
    // its last value again.
    m_bWriting = TRUE;
    UpdateData(FALSE);
    m_bWriting = FALSE;
}

void CBrushDlg::OnHardnessSlider(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_nHardness = m_HardnessSlider.GetPos();
    m_bWriting = TRUE;
    UpdateData(FALSE);
    m_bWriting = FALSE;
}

void CBrushDlg::OnOpacitySlider(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_nOpacity = m_OpacitySlider.GetPos();
    m_bWriting = TRUE;
    UpdateData(FALSE);
    m_bWriting = FALSE;
}

// Follows every key without a message: a field emptied to type anew is no error yet, and OK
// refuses what is still wrong then. A value above the largest is written back as the largest.
BOOL CBrushDlg::ReadEdit(CNumEdit& edit, int nMax, int* pValue)
{
    int v = 0;
    // On FALSE the caller's value stays as it was. The window test covers notices that come before
    // the edit is attached.
    if (m_bWriting || !edit.m_hWnd || !ReadEditInt(edit.m_hWnd, &v))
        return FALSE;
    if (v > nMax) {
        v = nMax;
        char text[16];
        snprintf(text, sizeof text, "%d", v);
        // Stops the corrected text from entering this function again through the edit's change
        // handler.
        m_bWriting = TRUE;
        edit.SetWindowText(text);
        // Setting the text moves the caret to the start; both limits have three digits, so 3 is
        // the end.
        edit.SetSel(3, 3);
        m_bWriting = FALSE;
    }
    *pValue = v;
    return TRUE;
}

void CBrushDlg::OnSizeEdit()
{
    // ReadEdit has no lower limit, so a typed 0 reaches m_nSize until OK refuses it; here it is
    // raised to 1, as 0 would map to position -2.
    if (ReadEdit(m_SizeEdit, brush::MAX_SIZE, &m_nSize) && m_SizeSlider.m_hWnd)
        m_SizeSlider.SetPos(SizeToSliderPos(std::max(m_nSize, 1)));
}

void CBrushDlg::OnHardnessEdit()
{
    if (ReadEdit(m_HardnessEdit, 100, &m_nHardness) && m_HardnessSlider.m_hWnd)
        m_HardnessSlider.SetPos(m_nHardness);
}

void CBrushDlg::OnOpacityEdit()
{
    if (ReadEdit(m_OpacityEdit, 100, &m_nOpacity) && m_OpacitySlider.m_hWnd)
        m_OpacitySlider.SetPos(m_nOpacity);
}

void CBrushDlg::OnPresetSelect()
{
    const int k = m_List.GetCurSel();
    if (k < 0 || k >= PRESET_COUNT)
        return;
    // Opacity is not taken from the preset, so the user's value stays.
    m_nSize = m_Presets[k].nSize;
    m_nHardness = m_Presets[k].nHardness;
    m_SizeSlider.SetPos(SizeToSliderPos(m_nSize));
    m_HardnessSlider.SetPos(m_nHardness);
    m_bWriting = TRUE;
    UpdateData(FALSE);
    m_bWriting = FALSE;
}

BOOL CBrushDlg::DestroyWindow()
{
    for (BrushPreset& p : m_Presets)
        p.Thumb.Free();
    // The list has to be emptied while its window still exists, before the base class destroys it.
    if (m_List.m_hWnd)
        m_List.ResetContent();
    return CSkinDialog::DestroyWindow();
}

BOOL RunBrushDialog(CWnd* pParent, const RECT& rcAnchor, int* pnSize, int* pnHardness, int* pnOpacity)
{
    CBrushDlg dlg(pParent);
    dlg.m_rcAnchor = rcAnchor;
    dlg.m_nSize = *pnSize;
    dlg.m_nHardness = *pnHardness;
    dlg.m_nOpacity = *pnOpacity;
    // The members change while the user is still trying values, so the caller's numbers are
    // touched only after OK.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pnSize = dlg.m_nSize;
    *pnHardness = dlg.m_nHardness;
    *pnOpacity = dlg.m_nOpacity;
    return TRUE;
}

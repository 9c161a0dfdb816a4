/*
 * Lets the user choose what the matte preview is drawn over; the choice itself lives in the
 * application's matte document, not in these controls. LoadSettings fills the document and paints
 * the two swatches, which Create hands to the first two buttons as icons, while Layout and Update
 * only place and show what exists. A click comes in through OnCommand, changes the document and
 * marks it modified, and a change of mode also calls the owner's callback. The source view is a
 * temporary mode: PressSourceView saves the mode in use and EndSourceView puts it back.
 */
#include "canvas/MatteBkControls.h"

#include "canvas/ToolPlatform.h"
#include "classlib/CommonDialog.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "lpimg/ImageFileFilter.h"
#include "lpimg/LPImageCodec.h"

namespace {

// The icon of the small buttons.
const int ICON_SMALL_BUTTON = 160;

CMatteDoc& Matte()
{
    return g_AppContext.m_MatteDoc;
}

// Treats the buffer as one run of width * height pixels, so it must be allocated and its rows must
// follow each other without padding; a 40 x 16 swatch is 640 pixels.
void FillImage(CLPImage* image, DWORD value)
{
    const CPixel p = CPixel::FromValue(value);
    const size_t n = (size_t)image->m_nWidth * image->m_nHeight;
    for (size_t i = 0; i < n; ++i)
        image->m_pData[i] = p;
}

// A control without a window is passed over, so Update may run before Create.
void ShowIf(CWnd& wnd, BOOL bShow)
{
    if (wnd.m_hWnd)
        wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace

CMatteBkControls::CMatteBkControls() : m_rcSourceView() {}

BOOL CMatteBkControls::LoadSettings()
{
    CMatteDoc& doc = Matte();
    // The setting packs the colour with blue in the low byte and alpha in the high one; the
    // default 0xFF808080 unpacks to 128, 128, 128 and alpha 255, an opaque grey.
    const DWORD color = (DWORD)g_AppContext.GetInt("bkcolor", (int)0xFF808080u);
    doc.m_BkColor[0] = (BYTE)color;
    doc.m_BkColor[1] = (BYTE)(color >> 8);
    doc.m_BkColor[2] = (BYTE)(color >> 16);
    doc.m_BkColor[3] = (BYTE)(color >> 24);
    doc.m_bCheckerGrey = g_AppContext.GetInt("bkblocktype", 1);
    // Create reports success as 0 here, unlike the BOOL calls in the rest of the class.
    if (m_ColorSwatch.Create(SWATCH_WIDTH, SWATCH_HEIGHT) != 0 || m_CheckerSwatch.Create(SWATCH_WIDTH, SWATCH_HEIGHT) != 0)
        return FALSE;
    UpdateColorSwatch();
    UpdateCheckerSwatch();
    doc.m_nBkMode = MATTE_BK_CHECKER;
    return TRUE;
}

BOOL CMatteBkControls::Create(CWnd* pParent)
{
    // Without WS_VISIBLE the buttons stay hidden until Update, and the 10 x 10 rectangle only
    // serves until Layout moves them.
    const DWORD hidden = WS_CHILD | BS_OWNERDRAW;
    static const char* const kBkTips[4] = {"bkmodecolor", "bkmodeblock", "bkmodeimage", "bkmodemask"};
    // Ids run on from ID_BK_COLOR, so i = 2 gets 20501, ID_BK_PICTURE. The enum, the tip keys and
    // the icons below must keep the same order.
    for (int i = 0; i < 4; ++i) {
        if (!m_btnBkMode[i].Create("", hidden, CRect(0, 0, 10, 10), pParent, ID_BK_COLOR + i))
            return FALSE;
        m_btnBkMode[i].SetTipText(g_AppContext.GetText(kBkTips[i]));
    }
    if (!m_btnBkMode[0].SetIconImage(&m_ColorSwatch) || !m_btnBkMode[1].SetIconImage(&m_CheckerSwatch) ||
        !m_btnBkMode[2].LoadSkinIcon("bkimage.png") || !m_btnBkMode[3].LoadSkinIcon("bkmask.png"))
        return FALSE;
    for (int i = 0; i < 3; ++i) {
        if (!m_btnSmall[i].Create("", hidden, CRect(0, 0, 10, 10), pParent, ID_PICK_BK_COLOR + i))
            return FALSE;
        m_btnSmall[i].SetIcons(ICON_SMALL_BUTTON, 0, 16, 16);
    }
    return TRUE;
}

void CMatteBkControls::Layout(int cy)
{
    // Measured up from the bottom edge: with cy = 400 this rectangle spans y 294 to 314, the mode
    // buttons start at 315, 335, 355 and 375, and the last one ends at 395.
    m_rcSourceView = RECT{5, cy - 106, 50, cy - 86};
    for (int i = 0; i < 4; ++i)
        if (m_btnBkMode[i].m_hWnd)
            m_btnBkMode[i].MoveWindow(5, cy - 85 + 20 * i, 45, 20);
    for (int i = 0; i < 3; ++i)
        if (m_btnSmall[i].m_hWnd)
            m_btnSmall[i].MoveWindow(50, cy - 85 + 20 * i, 15, 20);
}

void CMatteBkControls::Update(BOOL bCutout, BOOL bMatte)
{
    const BOOL bShow = bCutout && bMatte;
    const int nMode = Matte().m_nBkMode;
    for (int i = 0; i < 4; ++i) {
        ShowIf(m_btnBkMode[i], bShow);
        if (!bCutout)
            continue;
        // Mode n presses button n - 1, so mode 2 presses button 1; a mode outside 1 to 4 leaves
        // all four up. This is kept current in cut-out mode even while the buttons are hidden for
        // want of a matte.
        m_btnBkMode[i].SetPressed(nMode == i + 1);
        if (m_btnBkMode[i].m_hWnd)
            m_btnBkMode[i].Invalidate();
    }
    for (CButtonST& b : m_btnSmall)
        ShowIf(b, bShow);
}

void CMatteBkControls::OnCommand(UINT nId)
{
    switch (nId) {
    case ID_BK_COLOR:
        SetBkMode(MATTE_BK_COLOR);
        break;
    case ID_BK_CHECKER:
        SetBkMode(MATTE_BK_CHECKER);
        break;
    case ID_BK_PICTURE:
        OnBkPicture();
        break;
    case ID_BK_MATTE:
        SetBkMode(MATTE_BK_MATTE);
        break;
    case ID_PICK_BK_COLOR:
        OnPickBkColor();
        break;
    case ID_TOGGLE_CHECKER:
        OnToggleCheckerType();
        break;
    case ID_CHOOSE_BK_PICTURE:
        ChooseBkImage();
        break;
    default:
        break;
    }
}

void CMatteBkControls::Changed()
{
    if (m_fnChanged)
        m_fnChanged();
}

// ---- the preview's background ----

void CMatteBkControls::SetBkMode(int nMode)
{
    // Stored before the callback runs, because Update reads the mode from the document.
    Matte().m_nBkMode = nMode;
    Changed();
    Matte().SetModified();
}

void CMatteBkControls::OnBkPicture()
{
    // Picture mode needs a picture: with none loaded the button opens the file dialog, and
    // cancelling that leaves the mode as it was.
    if (Matte().m_BkPicture.m_pData)
        SetBkMode(MATTE_BK_PICTURE);
    else
        ChooseBkImage();
}

void CMatteBkControls::ChooseBkImage()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kImageFileFilter, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    // Loaded aside: a file that cannot be read keeps the picture shown so far.
    CLPImage picture;
    CLPImageCodec codec;
    if (!codec.LoadFile(dlg.GetPathName(), &picture) || !picture.m_pData) {
        ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("can't open"), MB_OK);
        return;
    }
    CMatteDoc& doc = Matte();
    doc.m_BkPicture.SwapWith(picture);
    doc.m_nBkMode = MATTE_BK_PICTURE;
    Changed();
    doc.SetModified();
}

void CMatteBkControls::OnPickBkColor()
{
    CMatteDoc& doc = Matte();
    // The dialog speaks GDI colours (red in the low byte); the document keeps pixel order.
    CColorDialog dlg(RGB(doc.m_BkColor[2], doc.m_BkColor[1], doc.m_BkColor[0]), CC_FULLOPEN | CC_RGBINIT, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF c = dlg.GetColor();
    doc.m_BkColor[0] = GetBValue(c);
    doc.m_BkColor[1] = GetGValue(c);
    doc.m_BkColor[2] = GetRValue(c);
    // A COLORREF carries no alpha, so a picked colour is stored as opaque. The preview's mode is
    // not switched by picking.
    doc.m_BkColor[3] = 255;
    UpdateColorSwatch();
}

void CMatteBkControls::OnToggleCheckerType()
{
    CMatteDoc& doc = Matte();
    doc.m_bCheckerGrey = !doc.m_bCheckerGrey;
    UpdateCheckerSwatch();
}

void CMatteBkControls::UpdateColorSwatch()
{
    CMatteDoc& doc = Matte();
    if (m_ColorSwatch.m_pData) {
        const BYTE* c = doc.m_BkColor;
        FillImage(&m_ColorSwatch, CPixel::FromBGRA(c[0], c[1], c[2], c[3]).Value());
        m_btnBkMode[0].SetIconImage(&m_ColorSwatch);
        if (m_btnBkMode[0].m_hWnd)
            m_btnBkMode[0].Invalidate();
    }
    // Marked even when the swatch has no pixels, since the document's colour may have changed all
    // the same.
    doc.SetModified();
}

void CMatteBkControls::UpdateCheckerSwatch()
{
    CMatteDoc& doc = Matte();
    if (m_CheckerSwatch.m_pData) {
        const CPixel light = CPixel::FromValue(doc.m_bCheckerGrey ? 0xFFC0C0C0u : 0xFFFFFFFFu);
        const CPixel dark = CPixel::FromValue(doc.m_bCheckerGrey ? 0xFF606060u : 0xFF000000u);
        // Cells are 4 x 4 pixels, giving 10 x 4 cells on the swatch. The pixel j = 5, i = 2 lies
        // in cell (1, 0), whose sum is odd, so it is dark.
        for (int i = 0; i < (int)m_CheckerSwatch.m_nHeight; ++i)
            for (int j = 0; j < (int)m_CheckerSwatch.m_nWidth; ++j)
                m_CheckerSwatch.PutPixel(j, i, (i / 4 + j / 4) % 2 == 0 ? light : dark);
        m_btnBkMode[1].SetIconImage(&m_CheckerSwatch);
        if (m_btnBkMode[1].m_hWnd)
            m_btnBkMode[1].Invalidate();
    }
    doc.SetModified();
}

// ---- the source-view button ----

void CMatteBkControls::DrawSourceView(CDC* pDC, BOOL bCutout)
{
    CMatteDoc& doc = Matte();
    // Drawing also decides whether the button can be pressed: PressSourceView goes by the flag
    // left here by the last paint.
    if (!bCutout || !doc.m_Matte.m_pData) {
        m_bSourceViewAvailable = FALSE;
        return;
    }
    const BOOL bShown = doc.m_nBkMode == MATTE_BK_SOURCE;
    // The first colour is for the top and left edges, so grey before white looks sunken while the
    // source is shown.
    pDC->Draw3dRect(&m_rcSourceView, bShown ? 0x808080 : 0xFFFFFF, bShown ? 0xFFFFFF : 0x808080);
    CString text = g_AppContext.GetText("orgshow");
    CFont* pOldFont = g_AppContext.m_Skin.m_Font.m_hObject ? pDC->SelectObject(&g_AppContext.m_Skin.m_Font) : nullptr;
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    RECT rc = m_rcSourceView;
    pDC->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    m_bSourceViewAvailable = TRUE;
}

BOOL CMatteBkControls::PressSourceView(CWnd* pWnd, POINT pt)
{
    if (!m_bSourceViewAvailable || !::PtInRect(&m_rcSourceView, pt))
        return FALSE;
    CMatteDoc& doc = Matte();
    m_bSourceViewPressed = TRUE;
    pWnd->SetCapture();
    m_nSavedBkMode = doc.m_nBkMode;
    doc.m_nBkMode = MATTE_BK_SOURCE;
    doc.SetModified();
    Changed();
    return TRUE;
}

void CMatteBkControls::EndSourceView(CWnd* pWnd)
{
    if (!m_bSourceViewPressed)
        return;
    // Cleared first: giving the capture back comes here once more.
    m_bSourceViewPressed = FALSE;
    // When the call comes from a lost capture, another window may already hold it, and that one
    // must not be released.
    if (::GetCapture() == pWnd->m_hWnd)
        ::ReleaseCapture();
    CMatteDoc& doc = Matte();
    doc.m_nBkMode = m_nSavedBkMode;
    doc.SetModified();
    Changed();
}

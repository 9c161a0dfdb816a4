#include "foundation/ImgButtonST.h"

#include "foundation/AppContext.h"
#include "foundation/TopDownDib.h"

IMPLEMENT_DYNAMIC(CImgButtonST, CButtonST)

// No message map of its own: the base button's handlers are the image button's.

namespace {

// Half of v rounded towards minus infinity: a face larger than the button overhangs it on both
// sides, as a smaller one is inset; rounding down puts an odd overhang pixel on the left or top.
int FloorHalf(int v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

}  // namespace

CImgButtonST::CImgButtonST() {}

CImgButtonST::~CImgButtonST() {}

int CImgButtonST::LoadSkinIcon(LPCSTR lpszFile)
{
    if (!LoadSkinFile(lpszFile, &m_IconImage))
        return 0;
    return m_DrawImage.DuplicateFrom(&m_IconImage) ? 1 : 0;
}

int CImgButtonST::SetIconImage(const CLPImage* pImage)
{
    if (!m_IconImage.DuplicateFrom(pImage))
        return 0;
    return m_DrawImage.DuplicateFrom(pImage) ? 1 : 0;
}

void CImgButtonST::DrawTheIcon(CDC* pDC, LPCSTR lpszText, const RECT* rpItem, CRect* rpText, BOOL bIsPressed,
                               BOOL bIsDisabled)
{
    const bool bHasText = lpszText && lpszText[0];
    const int w = (int)m_IconImage.m_nWidth;
    const int h = (int)m_IconImage.m_nHeight;
    CRect rcImage(*rpItem);

    if (m_nIconAlign == 0) {
        if (bHasText) {
            rcImage.left += 3;
            rpText->left += m_cxIcon + 3;
        } else {
            rcImage.left = rcImage.left + FloorHalf(rcImage.right - w - rcImage.left);
        }
        rcImage.top = rcImage.top + FloorHalf(rcImage.bottom - h - rcImage.top);
    } else if (m_nIconAlign == 1) {
        rcImage.left = rcImage.left + FloorHalf(rcImage.right - w - rcImage.left);
        if (bHasText) {
            rpText->top += m_cyIcon;
            rcImage.top += 15;
        } else {
            rcImage.top = rcImage.top + FloorHalf(rcImage.bottom - h - rcImage.top);
        }
    }
    if (bIsPressed)
        rcImage.OffsetRect(1, 1);

    if (!m_IconImage.m_pData)
        return;
    // The work copy is rebuilt in full below; it only has to be there at the face's size.
    if (!m_DrawImage.m_pData || m_DrawImage.m_nWidth != m_IconImage.m_nWidth ||
        m_DrawImage.m_nHeight != m_IconImage.m_nHeight) {
        if (!m_DrawImage.DuplicateFrom(&m_IconImage))
            return;
    }

    const bool bFull = m_bMouseOn || bIsPressed;
    const COLORREF bk = bFull ? GetHoverBkColor() : GetNormalBkColor();
    const int bkB = GetBValue(bk), bkG = GetGValue(bk), bkR = GetRValue(bk);
    for (int y = 0; y < h; ++y) {
        const CPixel* src = m_IconImage.GetBuffer(0, y);
        CPixel* dst = m_DrawImage.GetBuffer(0, y);
        for (int x = 0; x < w; ++x) {
            const CPixel p = src[x];
            if (bIsDisabled) {
                const int e = p.alpha / 2;
                const int g = (6 * p.green + 3 * p.red + p.blue) / 10;
                dst[x].blue = (BYTE)((e * g + bkB * (256 - e)) / 256);
                dst[x].green = (BYTE)((e * g + bkG * (256 - e)) / 256);
                dst[x].red = (BYTE)((e * g + bkR * (256 - e)) / 256);
            } else {
                const int e = bFull ? p.alpha : 4 * p.alpha / 5;
                dst[x].blue = (BYTE)((p.blue * e + bkB * (256 - e)) / 256);
                dst[x].green = (BYTE)((p.green * e + bkG * (256 - e)) / 256);
                dst[x].red = (BYTE)((p.red * e + bkR * (256 - e)) / 256);
            }
        }
    }

    DrawTopDownDib(pDC->m_hDC, rcImage.left, rcImage.top, w, h, m_DrawImage.m_pData, w, h, COLORONCOLOR);
}

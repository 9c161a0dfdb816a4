// A skinned button whose face is a 32-bit image with alpha from the skin folder, blended over
// the button's background: a little faded normally, full under the mouse or pressed, grey and
// half transparent when disabled.
#pragma once

#include "imaging/LPImage.h"
#include "foundation/ButtonST.h"

class CImgButtonST : public CButtonST {
    DECLARE_DYNAMIC(CImgButtonST)
public:
    CImgButtonST();
    ~CImgButtonST() override;

    // The skin file of that name as the face; 1 when it loaded and was copied.
    int LoadSkinIcon(LPCSTR lpszFile);
    // A copy of the image as the face; 1 when both copies were made.
    int SetIconImage(const CLPImage* pImage);
    void DrawTheIcon(CDC* pDC, LPCSTR lpszText, const RECT* rpItem, CRect* rpText, BOOL bIsPressed,
                     BOOL bIsDisabled) override;

    CLPImage m_IconImage;
    CLPImage m_DrawImage;
};

// The smart adjust's option panel: the brush (preview button and settings) of every brush
// panel, the two reference colours the tool picks or the user chooses, and the three modes:
// adjust both ways, only raise the matte, only lower it. Shift and Ctrl held over the canvas
// switch from the first mode to the second or third until they are let go.
#pragma once

#include "canvas/BrushProperty.h"
#include "foundation/ButtonST.h"
#include "imaging/Pixel.h"

class CPropSmartAdj : public CBrushProperty {
    DECLARE_DYNCREATE(CPropSmartAdj)
public:
    CPropSmartAdj();

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;

    // Only in mode 0: that mode is given back by RestoreMode.
    void SetTempMode(int nMode);
    void RestoreMode();
    int GetMode() const { return m_nMode; }
    // Stores a reference colour (pixel value, blue in the low byte) as set.
    void SetPickedColour(DWORD colour, BOOL bForeground);
    // Whether both reference colours are set.
    BOOL HasColours() const { return (m_clrFore >> 24) == 255 && (m_clrBack >> 24) == 255; }
    // The buttons show the colours and the mode.
    void UpdateControls();

    int m_bInitDone;
    // 0 adjust both ways, 1 only raise, 2 only lower.
    int m_nMode;
    // -1, or the mode to return to after a key-held temporary one.
    int m_nSavedMode;
    // Pixel values; the top byte is 255 once a colour is set, 0 before.
    DWORD m_clrFore;
    DWORD m_clrBack;
    CButtonST m_btnFore;
    CButtonST m_btnMode0;
    CButtonST m_btnMode2;
    CButtonST m_btnMode1;
    CButtonST m_btnBack;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();
    void OnForeColor();
    void OnBackColor();
    void OnMode0();
    void OnMode1();
    void OnMode2();
    void SetMode(int nMode);
    // The colour dialog, starting at a colour; TRUE with the chosen one.
    BOOL ChooseColour(DWORD* pColour);
    DECLARE_MESSAGE_MAP()
};

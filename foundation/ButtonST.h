// The owner-drawn push button of the whole editor: flat (border only while the mouse is over it
// or it is pressed) or classic 3-D; background a solid colour, a row of the button skin strip or
// a skin's tiled fill; optional icons, its own cursor, a hover tip and a forced pressed look.
#pragma once

#include "classlib/Afx.h"

class CSkin;

// Draws off screen into a bitmap of the clip box and copies it back when destroyed; a printer
// context is drawn on directly.
class CButtonMemDC : public CDC {
public:
    explicit CButtonMemDC(CDC* pDC);
    ~CButtonMemDC() override;
    CButtonMemDC(const CButtonMemDC&) = delete;
    CButtonMemDC& operator=(const CButtonMemDC&) = delete;

private:
    CDC* m_pDC;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap;
    CRect m_rect;
    BOOL m_bMemDC;
};

class CButtonST : public CButton {
    DECLARE_DYNAMIC(CButtonST)
public:
    CButtonST();
    ~CButtonST() override;

    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Draws the icon (or, in image buttons, the face) and moves the text rectangle beside it.
    virtual void DrawTheIcon(CDC* pDC, LPCSTR lpszText, const RECT* rpItem, CRect* rpText, BOOL bIsPressed,
                             BOOL bIsDisabled);

    void SetIcons(int nIconActive, int nIconNormal, BYTE cx, BYTE cy);
    BOOL SetCursorId(int nCursorId);
    void SetFlat(BOOL bFlat);
    void SetIconAlign(int nAlign);
    void SetNormalBkColor(COLORREF crColor, BOOL bRepaint);
    void SetHoverBkColor(COLORREF crColor, BOOL bRepaint);
    void ResetNormalBkColor(BOOL bRepaint);
    void ResetNormalTextColor(BOOL bRepaint);
    void ResetHoverBkColor(BOOL bRepaint);
    void ResetHoverTextColor(BOOL bRepaint);
    COLORREF GetNormalBkColor() const { return m_crNormalBk; }
    COLORREF GetNormalTextColor() const { return m_crNormalText; }
    COLORREF GetHoverBkColor() const { return m_crHoverBk; }
    COLORREF GetHoverTextColor() const { return m_crHoverText; }
    // Copies at most 255 characters; answers the bytes copied with the terminating zero.
    int SetTipText(LPCSTR lpszTip);
    void ShowTip(BOOL bShow);
    void SetPressed(BOOL bPressed) { m_bPressed = bPressed; }
    void SetUseSkin(BOOL bUseSkin) { m_bUseSkin = bUseSkin; }
    // A third of the button skin strip by state, stretched over the rectangle less a pixel.
    void DrawSkinBk(CDC* pDC, const RECT& rect);

    CSkin* m_pPainter;
    int m_bUseSkin;
    int m_nIconAlign;
    int m_bShowText;
    int m_bDrawFlatBorder;
    int m_bFlat;
    int m_bMouseOn;
    int m_bDrawFlatFocus;
    HCURSOR m_hCursor;
    HICON m_hIconActive;
    HICON m_hIconNormal;
    BYTE m_cyIcon;
    BYTE m_cxIcon;
    COLORREF m_crNormalBk;
    COLORREF m_crNormalText;
    COLORREF m_crHoverBk;
    COLORREF m_crHoverText;
    char m_szTip[256];
    int m_bPressed;

protected:
    void OnCaptureChanged(CWnd* pWnd);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnKillFocus(CWnd* pNewWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};

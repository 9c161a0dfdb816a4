// Views: child windows that draw a document's picture (OnDraw) into a device context prepared
// by OnPrepareDC. CScrollView scrolls a picture larger than the window, with the device
// context's origin moved by the scroll position; CFormView is a view made from a dialog
// template. Every view gets OnInitialUpdate when its frame has been made (WM_INITIALUPDATE).
#pragma once

#include "classlib/Wnd.h"

class CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnInitialUpdate();
    // Views are made with new and go with their window; a view kept inside another object
    // overrides this so that it is not deleted.
    void PostNcDestroy() override;

protected:
    void OnPaint();
    LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() = default;

    static const SIZE sizeDefault;

    // Only MM_TEXT: sizes in pixels. The default page is a tenth of the total size, the default
    // line a tenth of the page.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const { return GetScrollPosition(); }
    // Scrolls so that pt is at the top-left corner, kept within the scrollable range.
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalLog; }

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

protected:
    int m_nMapMode = 0;  // 0 until SetScrollSizes
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

    void UpdateBars();
    // Moves the picture by the given amounts, within range; FALSE when nothing moved.
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
    void ScrollBarAction(int nBar, UINT nSBCode);

    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()
};

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCSTR lpszTemplateName);

    // The view is a child dialog on its template: class and window names are ignored; the
    // style decides visibility (WS_VISIBLE) and borders; the template's list data is filled in.
    // The template's size becomes the scrollable size.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

    void OnDraw(CDC* pDC) override;
    // Reads the bound controls into the view's members (UpdateData (FALSE)).
    void OnInitialUpdate() override;
    // The frames around the view get a key first (their accelerators and shortcut keys), then
    // the view's own dialog keys (Tab, arrows) are handled.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCSTR m_lpszTemplateName;
};

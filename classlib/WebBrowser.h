// The web-browser ActiveX control, for showing local HTML pages.
#pragma once

#include <exdisp.h>

#include "classlib/OleControlWnd.h"

class CWebBrowser : public COleControlWnd {
    DECLARE_DYNAMIC(CWebBrowser)
public:
    CWebBrowser();
    ~CWebBrowser() override { ReleaseControl(); }

    BOOL Create(LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Starts loading the page (a path or an address in the ANSI code page), with no flags,
    // target frame, post data or headers. FALSE without a browser or when it refuses.
    BOOL Navigate(LPCSTR lpszURL);
    BOOL Stop();

protected:
    IWebBrowser2* m_pBrowser = nullptr;
    BOOL ConnectBrowser();
    void ReleaseControl() override;
};

/*
 * Hosts the web browser control and passes navigation calls to it. The base class makes the
 * control; ConnectBrowser then fetches its browser interface once and keeps it until
 * ReleaseControl.
 */
#include "classlib/WebBrowser.h"

#include <vector>

IMPLEMENT_DYNAMIC(CWebBrowser, COleControlWnd)

CWebBrowser::CWebBrowser() : COleControlWnd(CLSID_WebBrowser)
{
}

BOOL CWebBrowser::Create(LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CreateControl(CLSID_WebBrowser, lpszWindowName, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    if (!ConnectBrowser()) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CWebBrowser::ConnectBrowser()
{
    // The interface is asked for on first use, so a control hosted without Create works too. The
    // query adds a reference, which ReleaseControl gives back.
    if (m_pBrowser)
        return TRUE;
    return m_pObject && SUCCEEDED(m_pObject->QueryInterface(IID_IWebBrowser2, (void**)&m_pBrowser)) && m_pBrowser;
}

BOOL CWebBrowser::Navigate(LPCSTR lpszURL)
{
    if (!lpszURL || !ConnectBrowser())
        return FALSE;
    // The length -1 makes the count include the terminating null.
    int n = ::MultiByteToWideChar(CP_ACP, 0, lpszURL, -1, nullptr, 0);
    if (n <= 0)
        return FALSE;
    std::vector<WCHAR> wide((size_t)n);
    ::MultiByteToWideChar(CP_ACP, 0, lpszURL, -1, wide.data(), n);
    BSTR url = ::SysAllocString(wide.data());
    if (!url)
        return FALSE;
    VARIANT none;
    ::VariantInit(&none);
    HRESULT hr = m_pBrowser->Navigate(url, &none, &none, &none, &none);
    ::SysFreeString(url);
    return SUCCEEDED(hr);
}

BOOL CWebBrowser::Stop()
{
    if (!ConnectBrowser())
        return FALSE;
    return SUCCEEDED(m_pBrowser->Stop());
}

// Our own reference goes before the base class shuts the control down.
void CWebBrowser::ReleaseControl()
{
    if (m_pBrowser) {
        m_pBrowser->Release();
        m_pBrowser = nullptr;
    }
    COleControlWnd::ReleaseControl();
}

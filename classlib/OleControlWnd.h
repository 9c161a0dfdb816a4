// Hosting an ActiveX control in a window. AfxEnableControlContainer prepares the thread for
// it (OLE); a COleControlWnd is then the control's site: a child window inside which the
// control is activated in place, sized with it and shut down when it is destroyed. The window
// is either made by CreateControl or an existing dialog item (a placeholder in the template)
// that DDX_Control binds to the object.
#pragma once

#include <ole2.h>

#include "classlib/Wnd.h"

// Initialises OLE for the calling (user-interface) thread, once. Controls cannot be hosted
// before, nor when it failed.
void AfxEnableControlContainer();
BOOL AfxControlContainerEnabled();
// Ends OLE on the calling thread when AfxEnableControlContainer began it there; afterwards no
// control may be left. AfxWinMain calls it once the application has ended.
void AfxTermControlContainer();

class FlControlSite;

class COleControlWnd : public CWnd {
    DECLARE_DYNAMIC(COleControlWnd)
public:
    COleControlWnd() = default;
    explicit COleControlWnd(REFCLSID clsid) : m_clsid(clsid), m_bHasClsid(TRUE) {}
    ~COleControlWnd() override;

    // Makes the site window and the control in it. FALSE, with no window left, when the
    // container is not enabled or the control cannot be made or activated.
    BOOL CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID);
    // The control's IUnknown (not add-ref'd), or null when there is no control.
    IUnknown* GetControlUnknown() const { return m_pObject; }
    BOOL HasControl() const { return m_pObject != nullptr; }

protected:
    CLSID m_clsid = {};
    BOOL m_bHasClsid = FALSE;
    BOOL m_bInCreate = FALSE;  // CreateControl is making the window: it hosts the control itself
    IOleObject* m_pObject = nullptr;
    FlControlSite* m_pSite = nullptr;

    // A placeholder bound by DDX_Control becomes the site of the class's control.
    void PreSubclassWindow() override;
    // Makes the control and activates it in this window.
    BOOL HostControl(REFCLSID clsid);
    // Deactivates and releases the control (also when the window goes).
    virtual void ReleaseControl();

    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    friend class FlControlSite;
};

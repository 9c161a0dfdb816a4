/*
 * Hosts an in-process OLE control inside a child window. The thread first calls
 * AfxEnableControlContainer; then CreateControl, or PreSubclassWindow for a window made elsewhere,
 * leads to HostControl, which creates the control, gives it a site and activates it in place.
 * OnSize keeps the control as large as the window, and OnDestroy or the destructor takes it down
 * through ReleaseControl. The site is reference counted and can outlive its window, so its methods
 * check m_pHost before using it.
 */
#include "classlib/OleControlWnd.h"

#include "classlib/MessageMap.h"

IMPLEMENT_DYNAMIC(COleControlWnd, CWnd)

namespace {
// Per thread, because OleInitialize applies only to the thread that calls it.
thread_local BOOL t_bContainerEnabled = FALSE;
}  // namespace

void AfxEnableControlContainer()
{
    if (t_bContainerEnabled)
        return;
    // Controls live in the thread's single-threaded apartment for the rest of the run.
    HRESULT hr = ::OleInitialize(nullptr);
    // S_FALSE, meaning COM was already initialized here, also counts and needs its own
    // OleUninitialize. After a failure the flag stays FALSE, so a later call tries again.
    t_bContainerEnabled = SUCCEEDED(hr);
}

BOOL AfxControlContainerEnabled()
{
    return t_bContainerEnabled;
}

// Release the thread's controls before this, while OLE is still running.
void AfxTermControlContainer()
{
    if (!t_bContainerEnabled)
        return;
    t_bContainerEnabled = FALSE;
    ::OleUninitialize();
}

// The container side that a control talks to: its client site, its in-place site and the frame
// it is activated in, all answered by the one site window.
class FlControlSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    explicit FlControlSite(COleControlWnd* pHost) : m_pHost(pHost) {}
    COleControlWnd* m_pHost;  // null once the host has let go

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Each base has its own vtable, so the casts pick the matching one. IUnknown has to give
        // the same pointer each time, as COM identity depends on it. IOleWindow is a base of both
        // in-place interfaces, so the cast names one of them.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame))
            *ppv = static_cast<IOleInPlaceFrame*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)::InterlockedIncrement(&m_nRef); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because m_nRef is gone after the delete.
        LONG n = ::InterlockedDecrement(&m_nRef);
        if (n == 0)
            delete this;
        return (ULONG)n;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) override
    {
        if (ppContainer)
            *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_pHost ? m_pHost->m_hWnd : nullptr;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return m_pHost ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                               LPRECT lprcPosRect, LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo) override
    {
        if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect)
            return E_POINTER;
        *ppFrame = static_cast<IOleInPlaceFrame*>(this);
        // The caller releases the frame it gets, so it needs a reference of its own.
        AddRef();
        *ppDoc = nullptr;
        // Stays empty if the host is gone or has no window.
        RECT rc = {0, 0, 0, 0};
        if (m_pHost && m_pHost->m_hWnd)
            ::GetClientRect(m_pHost->m_hWnd, &rc);
        *lprcPosRect = rc;
        *lprcClipRect = rc;
        if (lpFrameInfo) {
            lpFrameInfo->fMDIApp = FALSE;
            // The frame window is the top-level window above the host, not the host itself.
            lpFrameInfo->hwndFrame = m_pHost && m_pHost->m_hWnd ? ::GetAncestor(m_pHost->m_hWnd, GA_ROOT) : nullptr;
            lpFrameInfo->haccel = nullptr;
            lpFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    // Grants the rectangle the control asks for, using it as both position and clip.
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) override
    {
        IOleInPlaceObject* pInPlace = nullptr;
        if (lprcPosRect && m_pHost && m_pHost->m_pObject &&
            SUCCEEDED(m_pHost->m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&pInPlace))) {
            pInPlace->SetObjectRects(lprcPosRect, lprcPosRect);
            pInPlace->Release();
        }
        return S_OK;
    }

    // IOleInPlaceUIWindow: the control gets no tool space of ours
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS pborderwidths) override
    {
        // A null request means the control wants no border space, which can be granted.
        return pborderwidths ? INPLACE_E_NOTOOLSPACE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

    // IOleInPlaceFrame: no menus, status text or accelerators to share
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control that the frame did not use the key.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // Private, so the site can be destroyed only through Release.
    virtual ~FlControlSite() = default;
    // The first reference belongs to the host and is given up in ReleaseControl.
    LONG m_nRef = 1;
};

BEGIN_MESSAGE_MAP(COleControlWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

COleControlWnd::~COleControlWnd()
{
    // Has to happen here, because in the base destructor the object is no longer a COleControlWnd.
    // Harmless if OnDestroy already released the control.
    ReleaseControl();
}

BOOL COleControlWnd::CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                   CWnd* pParentWnd, UINT nID)
{
    if (!t_bContainerEnabled || m_hWnd || !pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_clsid = clsid;
    m_bHasClsid = TRUE;
    // Keeps PreSubclassWindow from hosting the control during CreateEx, so it is hosted once,
    // below, where a failure can be reported.
    m_bInCreate = TRUE;
    BOOL made = CreateEx(0, nullptr, lpszWindowName, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect, pParentWnd, nID);
    m_bInCreate = FALSE;
    if (!made)
        return FALSE;
    if (!HostControl(clsid)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void COleControlWnd::PreSubclassWindow()
{
    // Applies to a window that was created elsewhere and attached after the class ID was set.
    if (m_bHasClsid && !m_bInCreate && !m_pObject) {
        // the placeholder must not paint over the control inside it
        ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, ::GetWindowLongPtrA(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
        // The result is not used: if hosting fails, the placeholder stays empty.
        HostControl(m_clsid);
    }
}

BOOL COleControlWnd::HostControl(REFCLSID clsid)
{
    if (!t_bContainerEnabled || !m_hWnd || m_pObject)
        return FALSE;
    IOleObject* pObject = nullptr;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, (void**)&pObject)) ||
        !pObject)
        return FALSE;
    m_pObject = pObject;
    m_pSite = new FlControlSite(this);
    // From here on a failure goes through ReleaseControl, which also copes with a control that was
    // never activated.
    if (FAILED(m_pObject->SetClientSite(static_cast<IOleClientSite*>(m_pSite)))) {
        ReleaseControl();
        return FALSE;
    }
    ::OleSetContainedObject(m_pObject, TRUE);
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // Activates the control over the whole client area, with this window as its parent.
    if (FAILED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_pSite), 0, m_hWnd,
                                 &rc))) {
        ReleaseControl();
        return FALSE;
    }
    return TRUE;
}

void COleControlWnd::ReleaseControl()
{
    if (m_pObject) {
        // Deactivation and closing come first, while m_pHost is still set, so a control that calls
        // back to its site meanwhile still gets the window.
        IOleInPlaceObject* pInPlace = nullptr;
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&pInPlace)) && pInPlace) {
            pInPlace->InPlaceDeactivate();
            pInPlace->Release();
        }
        m_pObject->Close(OLECLOSE_NOSAVE);
        // Makes the control drop its reference to the site before the host drops its own.
        m_pObject->SetClientSite(nullptr);
        m_pObject->Release();
        m_pObject = nullptr;
    }
    if (m_pSite) {
        // the control may still hold the site for a while; it no longer reaches us
        m_pSite->m_pHost = nullptr;
        m_pSite->Release();
        m_pSite = nullptr;
    }
}

void COleControlWnd::OnSize(UINT, int cx, int cy)
{
    Default();
    IOleInPlaceObject* pInPlace = nullptr;
    if (m_pObject && SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&pInPlace)) && pInPlace) {
        // Client coordinates, so a size of 300 by 200 gives {0, 0, 300, 200}.
        RECT rc = {0, 0, cx, cy};
        pInPlace->SetObjectRects(&rc, &rc);
        pInPlace->Release();
    }
}

void COleControlWnd::OnDestroy()
{
    // before the control's own windows go with this one
    ReleaseControl();
    Default();
}

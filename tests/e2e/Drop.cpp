// A real drag and drop of a file from a window of the test program onto the editor: OLE's
// DoDragDrop with a CF_HDROP data object, while a second thread moves the mouse with the left
// button held, as a user dragging a file from a file manager would.
#include "Editor.h"

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>

namespace e2e {

namespace {

class FileData : public IDataObject {
public:
    explicit FileData(const std::string& path) : m_path(path) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }  // lives on the caller's stack

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fmt, STGMEDIUM* med) override
    {
        if (QueryGetData(fmt) != S_OK)
            return DV_E_FORMATETC;
        // DROPFILES, then the path and two terminating zeros
        SIZE_T size = sizeof(DROPFILES) + m_path.size() + 2;
        HGLOBAL h = ::GlobalAlloc(GHND, size);
        if (!h)
            return E_OUTOFMEMORY;
        DROPFILES* df = (DROPFILES*)::GlobalLock(h);
        df->pFiles = sizeof(DROPFILES);
        df->fWide = FALSE;
        memcpy((char*)df + sizeof(DROPFILES), m_path.c_str(), m_path.size());
        ::GlobalUnlock(h);
        med->tymed = TYMED_HGLOBAL;
        med->hGlobal = h;
        med->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fmt) override
    {
        return fmt && fmt->cfFormat == CF_HDROP && (fmt->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dir, IEnumFORMATETC** pp) override
    {
        if (dir != DATADIR_GET)
            return E_NOTIMPL;
        FORMATETC fmt = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return ::SHCreateStdEnumFmtEtc(1, &fmt, pp);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::string m_path;
    ULONG m_refs = 1;
};

class Source : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *ppv = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ULONG m_refs = 1;
};

struct DragPlan {
    Editor* ed;
    POINT from, to;
    std::atomic<bool> pressed{false};
};

DWORD WINAPI MoveTheMouse(LPVOID p)
{
    DragPlan* plan = (DragPlan*)p;
    plan->ed->MoveMouse(plan->from.x, plan->from.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &in, sizeof in);
    ::Sleep(100);
    plan->pressed = true;
    ::Sleep(400);  // DoDragDrop has started by now
    const int steps = 15;
    for (int i = 1; i <= steps; ++i) {
        plan->ed->MoveMouse(plan->from.x + (plan->to.x - plan->from.x) * i / steps,
                            plan->from.y + (plan->to.y - plan->from.y) * i / steps);
        ::Sleep(40);
    }
    ::Sleep(300);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof in);
    return 0;
}

LRESULT CALLBACK SourceProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(h, &ps);
        ::FillRect(dc, &ps.rcPaint, (HBRUSH)::GetStockObject(GRAY_BRUSH));
        ::EndPaint(h, &ps);
        return 0;
    }
    return ::DefWindowProcA(h, msg, w, l);
}

}  // namespace

bool Editor::DropFile(const std::string& path, POINT target, DWORD* pEffect)
{
    if (FAILED(::OleInitialize(nullptr)))
        return false;
    // The file manager's stand-in: a small window at the screen's bottom left, above the editor.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SourceProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "E2eDragSource";
    wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    ::RegisterClassA(&wc);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    HWND src = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0,
                                 cy - 60, 60, 60, nullptr, nullptr, wc.hInstance, nullptr);
    ::UpdateWindow(src);
    Settle(200);

    DragPlan plan;
    plan.ed = this;
    plan.from = {30, cy - 30};
    plan.to = target;
    HANDLE mover = ::CreateThread(nullptr, 0, MoveTheMouse, &plan, 0, nullptr);
    bool ok = false;
    if (mover) {
        WaitUntil([&] { return plan.pressed.load(); }, 3000);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
        FileData data(path);
        Source source;
        DWORD effect = DROPEFFECT_NONE;
        HRESULT hr = ::DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
        ::WaitForSingleObject(mover, 10000);
        ::CloseHandle(mover);
        if (pEffect)
            *pEffect = effect;
        ok = hr == DRAGDROP_S_DROP;
    }
    ::DestroyWindow(src);
    ::OleUninitialize();
    return ok;
}

}  // namespace e2e

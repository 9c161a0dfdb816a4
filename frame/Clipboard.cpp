#include "frame/Clipboard.h"

#include <algorithm>

#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "frame/FrameCommands.h"
#include "frame/SelectionCommands.h"
#include "imaging/DibBlock.h"

namespace {

// The clipboard is opened for a window: emptying it for none leaves it without an owner, and
// setting data can then fail. The main frame's window when there is one, else a hidden window of
// our own that lives as long as the program.
HWND ClipboardWindow()
{
    CWnd* frame = FrameCommands()->GetWindow();
    if (frame && frame->GetSafeHwnd())
        return frame->GetSafeHwnd();
    static HWND own = NULL;
    if (!own || !IsWindow(own))
        own = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, GetModuleHandleA(NULL), NULL);
    return own;
}

// Another program may hold the clipboard for a moment.
BOOL OpenTheClipboard()
{
    HWND owner = ClipboardWindow();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (OpenClipboard(owner))
            return TRUE;
        Sleep(10);
    }
    return FALSE;
}

}  // namespace

BOOL GetMaskedLayerPart(const CLPImage* layer, int x, int y, CLPImage* out, const CLayerDoc* doc)
{
    const CLPChannel& sel = doc->m_SelMask;
    if (!sel.m_pData || !layer || !layer->m_pData)
        return FALSE;
    // Canvas rectangles, in 64 bits so that no offset can wrap.
    const long long left = std::max(0LL, (long long)x);
    const long long top = std::max(0LL, (long long)y);
    const long long right = std::min((long long)sel.m_nWidth, (long long)x + layer->m_nWidth);
    const long long bottom = std::min((long long)sel.m_nHeight, (long long)y + layer->m_nHeight);
    if (left >= right || top >= bottom)
        return FALSE;
    const int w = (int)(right - left), h = (int)(bottom - top);
    if (out->Create((UINT)w, (UINT)h) != 0)
        return FALSE;
    for (int j = 0; j < h; ++j) {
        const int cy = (int)top + j;
        const CPixel* src = layer->GetBuffer((int)(left - x), cy - y);
        const BYTE* m = sel.GetPixelPtr((int)left, cy);
        CPixel* dst = out->GetBuffer(0, j);
        for (int i = 0; i < w; ++i) {
            CPixel p = src[i];
            p.alpha = (BYTE)(p.alpha * m[i] / 255);
            dst[i] = p;
        }
    }
    return TRUE;
}

BOOL WriteDibToClipboard(const CLPImage* image, BOOL b32)
{
    if (!image)
        return FALSE;
    const size_t bytes = DibBlockBytes(*image, b32);
    if (bytes == 0)
        return FALSE;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block)
        return FALSE;
    BYTE* p = (BYTE*)GlobalLock(block);
    const BOOL written = p && WriteDibBlock(*image, b32, p, bytes);
    if (p)
        GlobalUnlock(block);
    if (!written || !OpenTheClipboard()) {
        GlobalFree(block);
        return FALSE;
    }
    EmptyClipboard();
    // From here the clipboard owns the block, unless it refuses it.
    if (!SetClipboardData(CF_DIB, block)) {
        CloseClipboard();
        GlobalFree(block);
        return FALSE;
    }
    CloseClipboard();
    return TRUE;
}

BOOL ReadDibFromClipboard(CLPImage* image)
{
    if (!image || !IsClipboardFormatAvailable(CF_DIB) || !OpenTheClipboard())
        return FALSE;
    BOOL ok = FALSE;
    HANDLE data = GetClipboardData(CF_DIB);
    if (data) {
        // The block is another program's: its own size is all we may read.
        const SIZE_T bytes = GlobalSize(data);
        const BYTE* p = (const BYTE*)GlobalLock(data);
        if (p) {
            ok = ReadDibBlock(p, (size_t)bytes, image);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return ok;
}

BOOL ClipboardCopy(CCompositeDoc* doc)
{
    CLPImage part;
    {
        CDocLockScope lock(doc);
        CLayer* layer = doc->GetCurLayer();
        if (!layer || !layer->m_bVisible || !GetMaskedLayerPart(&layer->m_Image, layer->m_x, layer->m_y, &part, doc))
            return FALSE;
    }
    // A part with no visible pixel is nothing to copy: its block would be all-zero alpha, which
    // the reader takes for a picture that has no transparency at all and pastes as opaque.
    const CPixel* p = part.m_pData;
    const size_t count = (size_t)part.m_nWidth * part.m_nHeight;
    size_t i = 0;
    while (i < count && p[i].alpha == 0)
        ++i;
    if (i == count)
        return FALSE;
    return WriteDibToClipboard(&part, TRUE);
}

BOOL ClipboardCut(CCompositeDoc* doc, DWORD colour)
{
    // What did not reach the clipboard is not deleted: the user could not paste it back.
    if (!ClipboardCopy(doc))
        return FALSE;
    return DeleteSelection(doc, colour) != 0;
}

BOOL ClipboardPaste(CCompositeDoc* doc)
{
    CLPImage picture;
    if (!ReadDibFromClipboard(&picture))
        return TRUE;
    const CString name = g_AppContext.GetText("Paste");

    if (doc->GetLayerCount() > 0) {
        int index;
        {
            CDocLockScope lock(doc);
            const int current = doc->GetCurLayerIndex();
            CLayer* layer = doc->InsertNewLayer(current, LAYER_KIND_IMAGE);
            if (!layer)
                return FALSE;
            // The picture moves into the layer rather than being copied: once the layer is in the
            // document nothing can fail, so a refused paste never leaves an empty layer behind
            // that no history step knows.
            layer->m_Image.SwapWith(picture);
            layer->m_x = 0;
            layer->m_y = 0;
            index = current + 1;
            doc->SetCurLayerIndex(index);
        }
        if (g_AppContext.m_pLayerHistory)
            g_AppContext.m_pLayerHistory->AddStep(doc, HIS_LAYER_INSERTED, index, name);
        doc->OnLayersChanged();
        return TRUE;
    }

    {
        CDocLockScope lock(doc);
        if (!doc->CreateFilled((int)picture.m_nWidth, (int)picture.m_nHeight, (DWORD)g_AppContext.m_ForeColor))
            return FALSE;
        doc->GetLayer(0)->m_Image.SwapWith(picture);
        doc->SetCurLayerIndex(0);
    }
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(doc, HIS_FULL_SNAPSHOT, 1, name);
    // A pasted picture has no file of its own.
    g_AppContext.m_szDocPath[0] = 0;
    FrameCommands()->AfterOpen();
    doc->OnLayersChanged();
    return TRUE;
}

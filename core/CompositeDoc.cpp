#include "CompositeDoc.h"

#include "IImageView.h"
#include "LayerMerge.h"
#include "imaging/Resize.h"
#include "ViewGeometry.h"

#include <algorithm>

CCompositeDoc::CCompositeDoc(BOOL bUseThread) : m_bUseThread(bUseThread), m_pView(nullptr)
{
    if (m_bUseThread)
        m_MergeThread.Start();
}

void CCompositeDoc::RequestMerge()
{
    m_MergeThread.SetOwner(this);
    m_MergeThread.SetTarget(&m_Composite);
    if (m_MergeThread.IsRunning()) {
        m_MergeThread.RequestMerge();
    } else {
        // no thread could be made: merge here rather than show a picture that never changes
        m_MergeThread.DoMerge();
        m_MergeThread.NotifyView();
    }
}

CCompositeDoc::~CCompositeDoc()
{
    // The thread reads the layers, which the base class frees after this body: it must be
    // gone first.
    m_MergeThread.Stop();
}

int CCompositeDoc::SetView(IImageView* view)
{
    m_pView = view;
    if (view && m_bUseThread)
        RequestMerge();
    else if (!view)
        // a merge still running must not post to a window that may be gone
        m_MergeThread.ClearNotifyWindow();
    return 0;
}

int CCompositeDoc::OnLayersChanged()
{
    if (m_pView && m_bUseThread)
        RequestMerge();
    return ++m_nChangeCount;
}

void CCompositeDoc::Lock(BOOL bLock)
{
    if (bLock)
        m_MergeThread.m_Lock.Lock();
    else
        m_MergeThread.m_Lock.Unlock();
}

BOOL CCompositeDoc::Draw(CLPImage* viewBuffer)
{
    if (m_bUseThread)
        Lock(TRUE);
    if (!m_Composite.m_pData && m_Composite.Create(1, 1) == 0)
        m_Composite.m_pData[0] = CPixel::FromValue(0xFFFFFFFF);
    BOOL ok = FALSE;
    if (m_pView && viewBuffer && viewBuffer->m_pData && m_Composite.m_pData) {
        const RECT r = VisibleImageRect(m_pView->GetOrigin(), m_pView->GetZoom(), (int)viewBuffer->m_nWidth,
                                        (int)viewBuffer->m_nHeight, (int)m_Composite.m_nWidth,
                                        (int)m_Composite.m_nHeight);
        if (r.right > r.left && r.bottom > r.top)
            ok = ResizeImageRect(&m_Composite, viewBuffer, (int)viewBuffer->m_nWidth, (int)viewBuffer->m_nHeight,
                                 r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // Nothing of the composite in view (it may lag behind a canvas that just grew): white,
    // rather than whatever the buffer held.
    if (!ok && viewBuffer && viewBuffer->m_pData)
        std::fill(viewBuffer->m_pData, viewBuffer->m_pData + (size_t)viewBuffer->m_nWidth * viewBuffer->m_nHeight,
                  CPixel::FromValue(0x00FFFFFF));
    if (m_bUseThread)
        Lock(FALSE);
    // the canvas does not read the result; the interface gives 0
    return 0;
}

SIZE CCompositeDoc::GetSize()
{
    SIZE s;
    s.cx = m_nWidth;
    s.cy = m_nHeight;
    return s;
}

BOOL CCompositeDoc::DrawScaled(CLPImage* dst, int width, int height)
{
    CDocLockScope lock(this);
    if (!m_Composite.m_pData || width < 1 || height < 1)
        return FALSE;
    return ResizeImageRect(&m_Composite, dst, width, height, 0, 0, -1, -1);
}

BOOL CCompositeDoc::UpdatePreviewRect(RECT rect, int step)
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, m_nWidth);
    rect.bottom = std::min<LONG>(rect.bottom, m_nHeight);

    CLPImage sample;
    RECT merged = rect;
    if (!MergeRect(this, &sample, &merged, step))
        return FALSE;
    if (sample.m_pData) {
        CDocLockScope lock(this);
        // The composite may lag behind a canvas that just changed size; only the part both
        // share is written.
        const LONG right = std::min<LONG>(rect.right, (LONG)m_Composite.m_nWidth);
        const LONG bottom = std::min<LONG>(rect.bottom, (LONG)m_Composite.m_nHeight);
        const int lastCol = (int)sample.m_nWidth - 1, lastRow = (int)sample.m_nHeight - 1;
        for (LONG y = rect.top; y < bottom; ++y) {
            const CPixel* src = sample.GetBuffer(0, std::min(lastRow, (int)((y - rect.top) / step)));
            CPixel* dst = m_Composite.GetBuffer(0, y);
            for (LONG x = rect.left; x < right; ++x) {
                const CPixel& s = src[std::min(lastCol, (int)((x - rect.left) / step))];
                dst[x].blue = s.blue;
                dst[x].green = s.green;
                dst[x].red = s.red;
            }
        }
    }
    if (m_pView)
        m_pView->Refresh();
    return TRUE;
}

DWORD CCompositeDoc::GetLayersAtPoint(int x, int y)
{
    DWORD bits = 0;
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = GetLayer(i);
        if (!layer->m_bVisible)
            continue;
        const RECT r = layer->GetRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            bits |= 1u << (i % 32);
    }
    return bits;
}

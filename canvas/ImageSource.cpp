#include "canvas/ImageSource.h"

#include "core/ViewGeometry.h"
#include "imaging/Resize.h"
#include "lpimg/LPImageCodec.h"

#include <cstring>

int CImageSource::SetView(IImageView* view)
{
    m_pView = view;
    return 0;
}

BOOL CImageSource::Draw(CLPImage* viewBuffer)
{
    if (!m_pView || !viewBuffer || !viewBuffer->m_pData || !m_Image.m_pData)
        return FALSE;
    const int bw = (int)viewBuffer->m_nWidth, bh = (int)viewBuffer->m_nHeight;
    // From the origin, the buffer's size in image pixels, clipped to the picture. When the zoom
    // exceeds the buffer's size the truncated span would be 0 and a tiny canvas would keep
    // whatever its fresh buffer held; the shared helper shows the pixel under the origin then.
    const RECT r = VisibleImageRect(m_pView->GetOrigin(), m_pView->GetZoom(), bw, bh, (int)m_Image.m_nWidth,
                                    (int)m_Image.m_nHeight);
    if (r.right <= r.left || r.bottom <= r.top)
        return FALSE;

    CLPImage region;
    if (region.Create((UINT)(r.right - r.left), (UINT)(r.bottom - r.top)) != 0)
        return FALSE;
    const size_t rowBytes = (size_t)region.m_nWidth * sizeof(CPixel);
    for (UINT y = 0; y < region.m_nHeight; ++y)
        memcpy(region.GetBuffer(0, (int)y), m_Image.GetBuffer(r.left, r.top + (int)y), rowBytes);

    if (!ResizeImageRect(&region, viewBuffer, bw, bh, 0, 0, -1, -1))
        return FALSE;
    CPixel* p = viewBuffer->m_pData;
    for (size_t i = 0, n = (size_t)viewBuffer->m_nWidth * viewBuffer->m_nHeight; i < n; ++i)
        p[i].alpha = 0;
    return TRUE;
}

SIZE CImageSource::GetSize()
{
    SIZE s = {0, 0};
    if (m_Image.m_pData) {
        s.cx = (LONG)m_Image.m_nWidth;
        s.cy = (LONG)m_Image.m_nHeight;
    }
    return s;
}

BOOL CImageSource::DrawScaled(CLPImage* dst, int width, int height)
{
    CLPImageCodec codec;
    return codec.Resample(&m_Image, dst, width, height, 1);
}

CImageSource::~CImageSource()
{
    m_Image.Free();
}

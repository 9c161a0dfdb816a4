#include "engine/ResizeDocument.h"

#include <cstdint>
#include <vector>

#include "engine/CubicResize.h"
#include "imaging/LPChannel.h"
#include "imaging/Resize.h"
#include "imaging/WorkBuffer.h"
#include "lpimg/LPImageCodec.h"

namespace {

void Report(ProgressProc pfnProgress, int percent)
{
    if (pfnProgress)
        pfnProgress(1, percent);
}

// The codec's nearest-neighbour pick: pixel (x, y) takes source (x * W / w, y * H / h).
BOOL ResampleNearest(const CLPImage* src, CLPImage* dst, UINT width, UINT height)
{
    CLPImageCodec codec;
    return codec.Resample(src, dst, (int)width, (int)height, 0) != 0;
}

// The codec's filter for the colour; the transparency is scaled on its own, bilinearly, so
// that edges of cut-out layers stay as sharp as the other methods leave them.
BOOL ResampleBilinear(const CLPImage* src, CLPImage* dst, UINT width, UINT height)
{
    CLPImageCodec codec;
    if (!codec.Resample(src, dst, (int)width, (int)height, 1))
        return FALSE;
    CLPChannel alpha, scaled;
    return alpha.FromImageChannel(src, 3) && ResizeChannelRect(&alpha, &scaled, (int)width, (int)height, 0, 0, -1, -1) &&
           dst->ChannelFrom(&scaled, 3);
}

BOOL ResampleBicubic(const CLPImage* src, CLPImage* dst, UINT width, UINT height)
{
    CCubicResize resizer;
    // the resizer only reads its source
    resizer.SetImages(const_cast<CLPImage*>(src), dst);
    const int size[2] = {(int)width, (int)height};
    return resizer.Process(size) == 0;
}

// A scaled length or offset, truncated toward zero as the layers have always been scaled;
// FALSE when it does not fit (a layer far larger than the canvas, scaled up a lot).
bool ScaleSide(UINT side, double factor, UINT* out)
{
    const double v = side * factor;
    if (!(v >= 0.0 && v < 4294967296.0))
        return false;
    *out = (UINT)v;
    return true;
}

bool ScaleOffset(int offset, double factor, int* out)
{
    const double v = offset * factor;
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return false;
    *out = (int)v;
    return true;
}

}  // namespace

BOOL ResampleImage(const CLPImage* src, CLPImage* dst, UINT width, UINT height, int method)
{
    if (method != RESAMPLE_NEAREST && method != RESAMPLE_BILINEAR && method != RESAMPLE_BICUBIC)
        return TRUE;
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
    if (!src || !dst || src == dst || !src->m_pData || src->m_nWidth == 0 || src->m_nHeight == 0)
        return FALSE;
    // Refused here, before any method computes with it: a size whose bytes do not fit the
    // allocator (whose 32-bit product would wrap into a small number).
    if (RasterByteSize(width, height, 4) == 0)
        return FALSE;
    switch (method) {
    case RESAMPLE_NEAREST:
        return ResampleNearest(src, dst, width, height);
    case RESAMPLE_BILINEAR:
        return ResampleBilinear(src, dst, width, height);
    default:
        return ResampleBicubic(src, dst, width, height);
    }
}

BOOL ResizeDocument(CLayerDoc* doc, int width, int height, int method, ProgressProc pfnProgress)
{
    if (!doc)
        return FALSE;
    // The merge thread composes from these layers: it waits until they agree with each other
    // and with the canvas again.
    CDocLockScope lock(doc);
    const int count = doc->GetLayerCount();
    double fx = 1.0, fy = 1.0;
    int i = 0;
    for (; i < count; ++i) {
        CLayer* layer = doc->GetLayer(i);
        CLPImage& image = layer->m_Image;
        UINT w = 0, h = 0;
        int x = layer->m_x, y = layer->m_y;
        if (i == 0) {
            if (!image.m_pData || image.m_nWidth == 0 || image.m_nHeight == 0)
                break;
            fx = (double)width / image.m_nWidth;
            fy = (double)height / image.m_nHeight;
            // a negative size becomes a huge one, which the resampling refuses
            w = (UINT)width;
            h = (UINT)height;
        } else if (!ScaleOffset(layer->m_x, fx, &x) || !ScaleOffset(layer->m_y, fy, &y)) {
            break;
        } else if (!image.m_pData || image.m_nWidth == 0 || image.m_nHeight == 0) {
            // A layer without pixels is a lawful one (the merge passes over it): there is
            // nothing to scale, only its place, and the layers above it still have to follow.
            layer->m_x = x;
            layer->m_y = y;
            Report(pfnProgress, (i * 100 + 100) / count);
            continue;
        } else if (!ScaleSide(image.m_nWidth, fx, &w) || !ScaleSide(image.m_nHeight, fy, &h)) {
            break;
        }
        CLPImage scaled;
        // an unknown method leaves the scratch image empty: nothing to put in the layer
        if (!ResampleImage(&image, &scaled, w, h, method) || !scaled.m_pData)
            break;
        image.SwapWith(scaled);
        if (i > 0) {
            layer->m_x = x;
            layer->m_y = y;
        }
        Report(pfnProgress, (i * 100 + 100) / count);
    }
    // Nothing changed when the background could not be scaled. Once it is, the canvas is the
    // background's size and the selection (of the old canvas's size) goes, whatever happens to
    // the layers above: the document never holds a canvas that differs from its background.
    if (i == 0 && count > 0)
        return FALSE;
    doc->m_SelMask.Free();
    Report(pfnProgress, 0);
    doc->UpdateSizeFromBackground();
    return i == count;
}

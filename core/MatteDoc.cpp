/*
 * Keeps a working copy of a layer's image, two contour masks and a matte channel, and paints the
 * visible part of them into a view buffer. BeginLayer makes the copy; TakeKeyedResult later
 * replaces it with a keyed image and fills the matte. Whether the matte has pixels decides how
 * Draw works: with one, the work image is weighted by it; without one, the image's own alpha is
 * the weight and the masks go into the alpha of the drawn pixels. Draw settles the region first,
 * then fills the background, composites over it and scales the outcome.
 */
#include "MatteDoc.h"

#include "IImageView.h"
#include "LayerDoc.h"
#include "imaging/Resize.h"
#include "ViewGeometry.h"
#include "lpimg/LPImageCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// A mask byte, 0 outside the channel: a mask that does not match the work image's size
// (which only a fault elsewhere makes) must not be read past its end.
inline BYTE MaskAt(const CLPChannel& ch, int x, int y)
{
    // The casts turn a negative coordinate into a huge unsigned value, so one comparison per axis
    // rejects both ends.
    if ((UINT)x >= ch.m_nWidth || (UINT)y >= ch.m_nHeight)
        return 0;
    return *ch.GetPixelPtr(x, y);
}

inline bool Shown(const CLPChannel& ch, BOOL show)
{
    return ch.m_pData && show;
}

}  // namespace

CMatteDoc::CMatteDoc()
    : m_pSourceImage(nullptr),
      m_pView(nullptr),
      m_nChangeCount(0),
      m_nBkMode(MATTE_BK_CHECKER),
      m_BkColor{0x80, 0x80, 0x80, 0xFF},
      m_bCheckerGrey(TRUE),
      m_bShowInner(TRUE),
      m_bShowOuter(TRUE)
{
}

CMatteDoc::~CMatteDoc() = default;

// Null detaches the view: Draw then returns FALSE at once and SetModified only counts.
int CMatteDoc::SetView(IImageView* view)
{
    m_pView = view;
    return 0;
}

BOOL CMatteDoc::BeginLayer(CLayerDoc* doc)
{
    // Cleared before the layer is looked up, so a failed start does not leave the previous layer's
    // masks or matte behind.
    Reset();
    CLayer* layer = doc ? doc->GetCurLayer() : nullptr;
    if (!layer) {
        // the old source may be gone with its document's layers
        m_pSourceImage = nullptr;
        return FALSE;
    }
    // Points into the layer itself, so it is valid only while that layer lives; the source
    // background mode draws from it.
    m_pSourceImage = &layer->m_Image;
    return m_WorkImage.DuplicateFrom(m_pSourceImage) ? TRUE : FALSE;
}

BOOL CMatteDoc::TakeKeyedResult(CLPImage* result)
{
    if (!result || !result->m_pData)
        return FALSE;
    // Built in a local first: if the channel cannot be made, the document and result are both
    // still as they were.
    CLPChannel matte;
    if (!matte.FromImageChannel(result, 3))
        return FALSE;
    matte.Square();
    m_Matte.SwapWith(matte);
    m_WorkImage.SwapWith(*result);
    // After the swap result holds the former work image; freeing it leaves the caller with an
    // empty image.
    result->Free();
    return TRUE;
}

// Drops the pixels only: the source pointer, view, change count and background settings stay.
void CMatteDoc::Reset()
{
    m_Matte.Free();
    m_InnerMask.Free();
    m_OuterMask.Free();
    m_WorkImage.Free();
}

int CMatteDoc::SetModified()
{
    ++m_nChangeCount;
    return m_pView ? m_pView->Refresh() : 0;
}

SIZE CMatteDoc::GetSize()
{
    SIZE s = {0, 0};
    if (m_WorkImage.m_pData) {
        s.cx = (LONG)m_WorkImage.m_nWidth;
        s.cy = (LONG)m_WorkImage.m_nHeight;
    }
    return s;
}

// Scales the work image alone, without background, masks or matte.
BOOL CMatteDoc::DrawScaled(CLPImage* dst, int width, int height)
{
    if (!m_WorkImage.m_pData)
        return FALSE;
    CLPImageCodec codec;
    return codec.Resample(&m_WorkImage, dst, width, height, 1) ? TRUE : FALSE;
}

BOOL CMatteDoc::Draw(CLPImage* viewBuffer)
{
    if (!m_pView || !viewBuffer || !viewBuffer->m_pData)
        return FALSE;
    const int bw = (int)viewBuffer->m_nWidth, bh = (int)viewBuffer->m_nHeight;
    // The region is the work image's, whatever is drawn into it: that is the size the canvas
    // lays out (GetSize).
    RECT r = VisibleImageRect(m_pView->GetOrigin(), m_pView->GetZoom(), bw, bh, (int)m_WorkImage.m_nWidth,
                              (int)m_WorkImage.m_nHeight);
    BOOL ok = FALSE;
    if (!m_WorkImage.m_pData) {
        // nothing to show
    } else if (m_nBkMode == MATTE_BK_SOURCE) {
        if (m_pSourceImage && m_pSourceImage->m_pData) {
            // The region was computed from the work image, and the source may have another size.
            // With a source 600 wide, a region 500..800 is cut to 500..600, and one starting at
            // 650 becomes empty, so the buffer is cleared below.
            r.right = std::min<LONG>(r.right, (LONG)m_pSourceImage->m_nWidth);
            r.bottom = std::min<LONG>(r.bottom, (LONG)m_pSourceImage->m_nHeight);
            if (r.right > r.left && r.bottom > r.top)
                ok = ResizeImageRect(m_pSourceImage, viewBuffer, bw, bh, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top);
        }
    } else if (r.right > r.left && r.bottom > r.top) {
        CLPImage temp;
        // One temp pixel stands for one image pixel; zoom is applied only by the final resize, so
        // checker squares grow with the image.
        if (temp.Create((UINT)(r.right - r.left), (UINT)(r.bottom - r.top)) == 0) {
            FillBackground(&temp, r);
            CompositeWork(&temp, r);
            // Has to follow CompositeWork, which writes alpha too. With a matte, the alpha stays
            // at the 0 set there.
            if (!m_Matte.m_pData)
                MasksToAlpha(&temp, r);
            ok = ResizeImageRect(&temp, viewBuffer, bw, bh, 0, 0, -1, -1);
        }
    }
    // The canvas paints the buffer whatever the answer: never leave it holding stale pixels.
    if (!ok && viewBuffer->m_pData)
        std::fill(viewBuffer->m_pData, viewBuffer->m_pData + (size_t)viewBuffer->m_nWidth * viewBuffer->m_nHeight,
                  CPixel::FromValue(0x00FFFFFF));
    return ok;
}

void CMatteDoc::FillChecker(CLPImage* temp, RECT rect) const
{
    const DWORD light = m_bCheckerGrey ? 0xFFC0C0C0 : 0xFFFFFFFF;
    const DWORD dark = m_bCheckerGrey ? 0xFF606060 : 0xFF000000;
    for (UINT i = 0; i < temp->m_nHeight; ++i) {
        const int y = rect.top + (int)i;
        CPixel* row = temp->GetBuffer(0, (int)i);
        for (UINT j = 0; j < temp->m_nWidth; ++j) {
            const int x = rect.left + (int)j;
            // Squares of 16 image pixels, counted from the image origin so the pattern does not
            // slide when the view scrolls. At (20, 5) the sum is 1 + 0, dark; at (20, 16) it is 1
            // + 1, light.
            row[j] = CPixel::FromValue((((x >> 4) + (y >> 4)) & 1) ? dark : light);
        }
    }
}

BOOL CMatteDoc::FillPicture(CLPImage* temp, RECT rect) const
{
    const CLPImage& pic = m_BkPicture;
    if (!pic.m_pData || !m_WorkImage.m_pData)
        return FALSE;
    const int pw = (int)pic.m_nWidth, ph = (int)pic.m_nHeight;
    const int ww = (int)m_WorkImage.m_nWidth, wh = (int)m_WorkImage.m_nHeight;
    const int tw = (int)temp->m_nWidth, th = (int)temp->m_nHeight;
    // The larger ratio makes the picture cover both axes. A 1000 x 600 work image over a 500 x 400
    // picture gives e = 2, so 500 x 300 of the picture is used, starting at row 50.
    const double e = std::max((double)ww / pw, (double)wh / ph);
    if (e > 1) {
        // scaled up to cover the work image, centred
        int left = (int)((pw - ww / e) / 2 + rect.left / e);
        int top = (int)((ph - wh / e) / 2 + rect.top / e);
        int width = (int)(tw / e), height = (int)(th / e);
        // rounding may leave a span of no pixels or one past the picture's edge
        left = std::clamp(left, 0, pw - 1);
        top = std::clamp(top, 0, ph - 1);
        // Follows the clamping of left and top: those leave at least one pixel up to the edge, so
        // the upper limit here is never below 1.
        width = std::clamp(width, 1, pw - left);
        height = std::clamp(height, 1, ph - top);
        return ResizeImageRect(&pic, temp, tw, th, left, top, width, height);
    }
    // 1:1, centred; the picture is at least as large as the work image on both axes here
    const int x0 = rect.left + (pw - ww) / 2;
    // Whole rows are copied unchecked, which relies on rect lying inside the work image.
    for (int i = 0; i < th; ++i)
        std::memcpy(temp->GetBuffer(0, i), pic.GetBuffer(x0, rect.top + (ph - wh) / 2 + i), (size_t)tw * 4);
    return TRUE;
}

void CMatteDoc::FillBackground(CLPImage* temp, RECT rect)
{
    switch (m_nBkMode) {
    case MATTE_BK_COLOR: {
        CPixel c = CPixel::FromBGRA(m_BkColor[0], m_BkColor[1], m_BkColor[2], m_BkColor[3]);
        std::fill(temp->m_pData, temp->m_pData + (size_t)temp->m_nWidth * temp->m_nHeight, c);
        return;
    }
    case MATTE_BK_CHECKER:
        FillChecker(temp, rect);
        return;
    case MATTE_BK_PICTURE:
        // no picture yet: the checkerboard, like any unknown mode
        if (!FillPicture(temp, rect))
            FillChecker(temp, rect);
        return;
    // CompositeWork skips places where the matte is 0, so they stay black from here.
    case MATTE_BK_MATTE:
        std::memset(temp->m_pData, 0, (size_t)temp->m_nWidth * temp->m_nHeight * 4);
        return;
    default:
        FillChecker(temp, rect);
        return;
    }
}

void CMatteDoc::CompositeWork(CLPImage* temp, RECT rect)
{
    const bool matte = m_Matte.m_pData != nullptr;
    for (UINT i = 0; i < temp->m_nHeight; ++i) {
        const int y = rect.top + (int)i;
        CPixel* t = temp->GetBuffer(0, (int)i);
        // Starts at rect.left, so w is indexed by j while the masks take the image column x.
        const CPixel* w = m_WorkImage.GetBuffer(rect.left, y);
        for (UINT j = 0; j < temp->m_nWidth; ++j) {
            const int x = rect.left + (int)j;
            if (matte) {
                const int c = MaskAt(m_Matte, x, y);
                if (c != 0) {
                    if (m_nBkMode == MATTE_BK_MATTE) {
                        t[j].blue = t[j].green = t[j].red = (BYTE)c;
                    } else {
                        // The smaller of matte and own alpha is the weight: matte 200 with alpha
                        // 128 gives 128, so a pixel never covers more than either allows.
                        const int m = std::min<int>(c, w[j].alpha);
                        t[j].blue = (BYTE)((w[j].blue * m + t[j].blue * (255 - m)) / 255);
                        t[j].green = (BYTE)((w[j].green * m + t[j].green * (255 - m)) / 255);
                        t[j].red = (BYTE)((w[j].red * m + t[j].red * (255 - m)) / 255);
                    }
                }
                // Outside the test above, so background pixels lose their alpha as well.
                t[j].alpha = 0;
            } else {
                const int d = w[j].alpha;
                if (d != 0) {
                    t[j].blue = (BYTE)(((255 - d) * t[j].blue + w[j].blue * d) / 255);
                    t[j].green = (BYTE)(((255 - d) * t[j].green + w[j].green * d) / 255);
                    t[j].red = (BYTE)(((255 - d) * t[j].red + w[j].red * d) / 255);
                    t[j].alpha = 0;
                }
            }
        }
    }
}

void CMatteDoc::MasksToAlpha(CLPImage* temp, RECT rect)
{
    const bool outer = Shown(m_OuterMask, m_bShowOuter);
    const bool inner = Shown(m_InnerMask, m_bShowInner);
    for (UINT i = 0; i < temp->m_nHeight; ++i) {
        const int y = rect.top + (int)i;
        CPixel* t = temp->GetBuffer(0, (int)i);
        for (UINT j = 0; j < temp->m_nWidth; ++j) {
            const int x = rect.left + (int)j;
            BYTE a = 0;
            if (outer) {
                a = MaskAt(m_OuterMask, x, y);
                // the ring between the two contours
                const BYTE in = inner ? MaskAt(m_InnerMask, x, y) : 0;
                // Exclusive or: 255 in both masks gives 0, 255 in the outer alone stays 255, and
                // 255 with a soft 100 gives 155.
                if (in != 0)
                    a ^= in;
            } else if (inner) {
                a = MaskAt(m_InnerMask, x, y);
            }
            // Written for every pixel, so with neither mask shown the background's alpha is
            // cleared to 0.
            t[j].alpha = a;
        }
    }
}

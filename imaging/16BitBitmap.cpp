/*
 * Converts between 8-bit images and a raster of 16-bit blue, green and red channels. Going down,
 * each value is rounded to 8 bits, optionally spreading the error over neighbouring pixels. Going
 * up, it is shifted left, optionally with flat runs smoothed along rows and columns separately and
 * the two results averaged. Create discards the old pixels before it tries for new ones.
 */
#include "16BitBitmap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

inline BYTE Down(unsigned v)
{
    // From 0xFF80 the rounding sum reaches 0x10000, whose shift gives 256 and would wrap to 0 in a
    // BYTE, hence the cap.
    return v >= 0xFF80 ? 255 : (BYTE)((v + 128) >> 8);
}

inline uint16_t Clamp16(int v)
{
    return (uint16_t)(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

}  // namespace

CPixel C16BitPixel::GetPixel() const
{
    return CPixel::FromBGRA(Down(blue), Down(green), Down(red), 255);
}

// Every 8-bit value survives the way up and back through Down: 255 becomes 0xFF00, which rounds to
// 255 again.
C16BitPixel& C16BitPixel::operator=(CPixel p)
{
    blue = (uint16_t)(p.blue << 8);
    green = (uint16_t)(p.green << 8);
    red = (uint16_t)(p.red << 8);
    return *this;
}

C16BitBitmap::C16BitBitmap() : m_pData(nullptr), m_nWidth(0), m_nHeight(0) {}

C16BitBitmap::~C16BitBitmap()
{
    Free();
}

void C16BitBitmap::Free()
{
    free(m_pData);
    m_pData = nullptr;
    m_nWidth = m_nHeight = 0;
}

// New pixels are uninitialised, so the caller must fill them. A failure leaves the bitmap empty,
// whatever it held before.
int C16BitBitmap::Create(int w, int h)
{
    Free();
    size_t bytes = RasterByteSize((UINT)(w > 0 ? w : 0), (UINT)(h > 0 ? h : 0), sizeof(C16BitPixel));
    if (w <= 0 || h <= 0 || bytes == 0)
        return 0;
    m_pData = (C16BitPixel*)malloc(bytes);
    if (!m_pData)
        return 0;
    m_nWidth = w;
    m_nHeight = h;
    return 1;
}

C16BitPixel C16BitBitmap::SafeGetPixel(int x, int y) const
{
    x = x < 0 ? 0 : x >= m_nWidth ? m_nWidth - 1 : x;
    y = y < 0 ? 0 : y >= m_nHeight ? m_nHeight - 1 : y;
    return *GetBuffer(x, y);
}

int C16BitBitmap::ConvertToSimpleBitmap(CLPImage* dst, BOOL bDither)
{
    if (!m_pData || dst->Create((UINT)m_nWidth, (UINT)m_nHeight) != 0)
        return 0;
    const int w = m_nWidth, h = m_nHeight;
    if (!bDither) {
        for (int y = 0; y < h; y++) {
            const C16BitPixel* s = GetBuffer(0, y);
            CPixel* d = dst->GetBuffer(0, y);
            for (int x = 0; x < w; x++)
                d[x] = s[x].GetPixel();
        }
        return 1;
    }
    // The error travels one row down at most, so two rows of working values suffice and
    // the picture keeps its own values.
    std::vector<int> cur((size_t)w * 3), next((size_t)w * 3);
    auto load = [&](std::vector<int>& row, int y) {
        const C16BitPixel* s = GetBuffer(0, y);
        for (int x = 0; x < w; x++) {
            row[3 * x] = s[x].blue;
            row[3 * x + 1] = s[x].green;
            row[3 * x + 2] = s[x].red;
        }
    };
    load(cur, 0);
    for (int y = 0; y < h; y++) {
        bool lastRow = y == h - 1;
        // The next row is loaded before this one is processed, because errors are added to it;
        // after the swap it must not be loaded again.
        if (!lastRow)
            load(next, y + 1);
        BYTE* d = (BYTE*)dst->GetBuffer(0, y);
        for (int x = 0; x < w; x++) {
            bool lastCol = x == w - 1;
            for (int c = 0; c < 3; c++) {
                int v = cur[3 * x + c];
                int e = Down((unsigned)v);
                d[4 * x + c] = (BYTE)e;
                // Three neighbours get a quarter of the error each and the last quarter is
                // dropped: v = 1000 gives e = 4 and err = (1000 - 1024) / 4 = -6. Clamping keeps
                // the sums in 0 to 65535, the range Down expects.
                int err = (v - 256 * e) / 4;
                if (!lastCol)
                    cur[3 * (x + 1) + c] = Clamp16(cur[3 * (x + 1) + c] + err);
                if (!lastRow)
                    next[3 * x + c] = Clamp16(next[3 * x + c] + err);
                if (!lastCol && !lastRow)
                    next[3 * (x + 1) + c] = Clamp16(next[3 * (x + 1) + c] + err);
            }
            d[4 * x + 3] = 0;
        }
        cur.swap(next);
    }
    return 1;
}

long C16BitBitmap::SaveToBmpFile(const char* path)
{
    CLPImage tmp;
    if (!ConvertToSimpleBitmap(&tmp, TRUE))
        return E_FAIL;
    return tmp.SaveToFile(path);
}

int C16BitBitmap::ConvertFromSimpleBitmap(CLPImage* src, BOOL bSmart)
{
    if (!src->m_pData || !Create((int)src->m_nWidth, (int)src->m_nHeight))
        return 0;
    if (bSmart)
        return SmartConvert(src);
    size_t n = (size_t)m_nWidth * m_nHeight;
    for (size_t i = 0; i < n; i++)
        m_pData[i] = src->m_pData[i];
    return 1;
}

// The caller has already given this bitmap the size of src. Both passes read src, rows into
// rowPass and columns into this bitmap, so neither sees the other's ramps.
int C16BitBitmap::SmartConvert(CLPImage* src)
{
    const int w = m_nWidth, h = m_nHeight;
    C16BitBitmap rowPass;
    if (!rowPass.Create(w, h))
        return 0;
    for (int y = 0; y < h; y++)
        ConvertLine(rowPass.GetBuffer(0, y), src->GetBuffer(0, y), w, 1);
    for (int x = 0; x < w; x++)
        ConvertLine(GetBuffer(x, 0), src->GetBuffer(x, 0), h, w);
    size_t n = (size_t)w * h;
    for (size_t i = 0; i < n; i++) {
        C16BitPixel& a = m_pData[i];
        const C16BitPixel& b = rowPass.m_pData[i];
        a.blue = (uint16_t)((a.blue + b.blue) >> 1);
        a.green = (uint16_t)((a.green + b.green) >> 1);
        a.red = (uint16_t)((a.red + b.red) >> 1);
    }
    return 1;
}

// step is in pixels: 1 walks a row, the width walks a column. Source and target share it, so their
// widths must match.
void C16BitBitmap::ConvertLine(C16BitPixel* dst, const CPixel* src, int count, int step)
{
    for (int i = 0; i < count; i++)
        dst[(ptrdiff_t)i * step] = src[(ptrdiff_t)i * step];
    SmoothInChannel(&dst->blue, count, step);
    SmoothInChannel(&dst->green, count, step);
    SmoothInChannel(&dst->red, count, step);
}

void C16BitBitmap::SmoothInChannel(uint16_t* p, int count, int step)
{
    // Flat runs are ramped toward their neighbours; a step of 2048 or more (eight 8-bit
    // levels) is a real edge and stays sharp.
    const ptrdiff_t stride = (ptrdiff_t)3 * step;
    auto at = [&](int i) -> uint16_t& { return p[(ptrdiff_t)i * stride]; };
    if (count <= 0)
        return;
    // b is the previous run's original value, not its ramped one. Starting it at the first value
    // gives a longer first run no ramp on its left.
    int b = at(0);
    int pos = 0;
    while (pos < count) {
        const int c = at(pos);
        int j = pos + 1;
        while (j < count && at(j) == c)
            j++;
        if (j >= count)
            break;  // the last run is never changed
        const int i = j - pos;
        const int e = at(j);
        if (i == 1) {
            if (abs(b - c) < 2048 && abs(e - c) < 2048)
                at(pos) = (uint16_t)((b + e) / 2);
        } else {
            // At most half the run, so the two ramps cannot overlap. Ten pixels of 512 between 256
            // and 768 give n = 5: the left ramp goes from 384 to 487, the right from 512 to 614.
            const int n = i / 2 < 8 ? i / 2 : 8;
            if (abs(c - b) < 2048) {
                const int h1 = (c - b) / 2;
                for (int k = 0; k < n; k++)
                    at(pos + k) = (uint16_t)(c - ((n - k) * h1) / n);
            }
            if (abs(e - c) < 2048) {
                const int h2 = (e - c) / 2;
                for (int k = 0; k < n; k++)
                    at(pos + i - n + k) = (uint16_t)(c + (k * h2) / n);
            }
        }
        b = c;
        pos = j;
    }
}

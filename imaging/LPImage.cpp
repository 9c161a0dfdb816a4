/*
 * Holds a 32-bit raster in one heap block, copies it, derives greys and edges into its alpha
 * bytes, and reads and writes it as BMP. m_pData decides whether a picture exists; Free leaves the
 * dimensions as they were, so test the pointer before using them. Create replaces the block, while
 * DuplicateFrom may reuse it. Alpha doubles as working space: the grey and edge steps overwrite it
 * and SaveToFile drops it. Loading checks header and file length before Create touches the current
 * picture.
 */
#include "LPImage.h"

#include "BmpHeader.h"
#include "ByteOrder.h"

#include "LPChannel.h"
#include "RasterBlock.h"
#include "WorkBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

size_t RasterByteSize(UINT width, UINT height, UINT bytesPerPixel)
{
    bool ok;
    return raster::ByteSize(width, height, bytesPerPixel, &ok);
}

bool RasterWithinLimit(uint64_t width, uint64_t height)
{
    // Dividing keeps the product from wrapping, and the width test before it rules out division by
    // zero. For width 16384 the quotient is 8192, so height 8192 passes and 8193 fails.
    return width >= 1 && height >= 1 && width <= MAX_RASTER_PIXELS && height <= MAX_RASTER_PIXELS / width;
}

CLPImage::CLPImage() : m_pBlock(nullptr), m_pData(nullptr), m_nWidth(0), m_nHeight(0), m_nSize(0) {}

CLPImage::~CLPImage()
{
    Free();
}

long CLPImage::Create(UINT width, UINT height)
{
    if (m_pData && m_nWidth == width && m_nHeight == height)
        return 0;
    // The old block goes first so that the two never coexist; a failure below therefore leaves no
    // picture at all.
    Free();
    bool ok;
    size_t bytes = raster::ByteSize(width, height, 4, &ok);
    if (!ok)
        return E_FAIL;
    BYTE* data;
    m_pBlock = raster::Allocate(bytes, &data);
    if (!m_pBlock)
        return E_FAIL;
    m_pData = (CPixel*)data;
    m_nWidth = width;
    m_nHeight = height;
    m_nSize = (UINT)bytes;
    return 0;
}

void CLPImage::Free()
{
    if (m_pData) {
        // m_pData lies 1 to 16 bytes into the block, so free needs the pointer that malloc gave.
        free(m_pBlock);
        m_pBlock = nullptr;
        m_pData = nullptr;
    }
}

int CLPImage::DuplicateFrom(const CLPImage* src)
{
    if (!src || !src->m_pData)
        return 0;
    if (src == this)
        return 1;
    size_t need = (size_t)src->m_nWidth * src->m_nHeight * 4;
    if (m_pData && m_nSize >= need) {
        m_nWidth = src->m_nWidth;
        m_nHeight = src->m_nHeight;
    } else if (Create(src->m_nWidth, src->m_nHeight) != 0) {
        return 0;
    }
    // The larger capacity is forgotten here: a 100 x 100 buffer that takes a 50 x 50 copy records
    // 10000 bytes, and the next 100 x 100 copy allocates again.
    m_nSize = (UINT)need;
    memcpy(m_pData, src->m_pData, need);
    return 1;
}

void CLPImage::SwapWith(CLPImage& other)
{
    raster::SwapFields(*this, other);
}

CLPImage* CLPImage::CreateNewInstance()
{
    return new (std::nothrow) CLPImage;
}

CPixel CLPImage::GetSafePixel(int x, int y) const
{
    // Out-of-range coordinates read the nearest edge pixel, on either side.
    int w = (int)m_nWidth, h = (int)m_nHeight;
    // Needs at least one pixel. With w = 10, x = -3 gives 0 and x = 12 gives 9.
    x = x < 0 ? 0 : (x >= w ? w - 1 : x);
    y = y < 0 ? 0 : (y >= h ? h - 1 : y);
    return *GetBuffer(x, y);
}

int CLPImage::ChannelFrom(const CLPChannel* channel, int index)
{
    if (!channel || !channel->m_pData || !m_pData || channel->m_nWidth != m_nWidth || channel->m_nHeight != m_nHeight)
        return 0;
    index = index < 0 ? 0 : (index > 3 ? 3 : index);
    BYTE* dst = (BYTE*)m_pData + index;
    const BYTE* src = channel->m_pData;
    size_t n = (size_t)m_nWidth * m_nHeight;
    for (size_t i = 0; i < n; ++i)
        dst[i * 4] = src[i];
    return 1;
}

UINT CLPImage::BuildGrayChannel()
{
    if (!m_pData)
        return 0;
    uint64_t sum = 0;
    size_t n = (size_t)m_nWidth * m_nHeight;
    for (size_t i = 0; i < n; ++i)
        sum += m_pData[i].GetGray();
    return (UINT)sum;
}

CPixel CLPImage::GetAveragePixel() const
{
    uint64_t sb = 0, sg = 0, sr = 0;
    size_t n = m_pData ? (size_t)m_nWidth * m_nHeight : 0;
    for (size_t i = 0; i < n; ++i) {
        sb += m_pData[i].blue;
        sg += m_pData[i].green;
        sr += m_pData[i].red;
    }
    // One more than the pixel count, so an image without pixels divides by 1 and yields opaque
    // black.
    uint64_t d = (uint64_t)n + 1;
    return CPixel::FromBGRA((BYTE)(sb / d), (BYTE)(sg / d), (BYTE)(sr / d), 255);
}

void CLPImage::ComputeLaplasToAlpha()
{
    if (!m_pData)
        return;
    const int w = (int)m_nWidth, h = (int)m_nHeight;
    size_t n = (size_t)w * h;
    // Called for its side effect: GetGray stores each grey in alpha, which the edge pass reads.
    for (size_t i = 0; i < n; ++i)
        m_pData[i].GetGray();

    // Results overwrite alpha in place, so neighbours must be read from a copy that still holds
    // the greys.
    CLPImage grey;
    if (!grey.DuplicateFrom(this))
        return;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int v = 0;
            if (x >= 3 && y >= 3 && x < w - 3 && y < h - 3) {
                // Four times the centre minus the neighbours three pixels away: 100 amid four 90s
                // gives 40 and is kept, amid four 95s it gives 20 and falls to 0. Pixels nearer
                // the border lack a neighbour and get 0.
                int e = 4 * grey.GetBuffer(x, y)->alpha - grey.GetBuffer(x, y - 3)->alpha - grey.GetBuffer(x, y + 3)->alpha -
                        grey.GetBuffer(x - 3, y)->alpha - grey.GetBuffer(x + 3, y)->alpha;
                v = e < 0 ? -e : e;
                if (v > 255)
                    v = 255;  // strong edges saturate rather than wrap
                if (v < 32)
                    v = 0;
            }
            GetBuffer(x, y)->alpha = (BYTE)v;
        }
    }

    // Counting in a second copy keeps a pixel cleared here from changing its neighbours' counts.
    CLPImage edges;
    if (!edges.DuplicateFrom(this))
        return;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && edges.GetBuffer(x + dx, y + dy)->alpha)
                        ++count;
            // An edge pixel survives with at least five of its eight neighbours set, so a straight
            // line one pixel wide, with two, vanishes.
            if (count < 5)
                GetBuffer(x, y)->alpha = 0;
        }
    }
}

namespace {

struct FileCloser {
    FILE* f;
    ~FileCloser()
    {
        if (f)
            fclose(f);
    }
};

}  // namespace

long CLPImage::LoadFromFile(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return 2;
    FileCloser closer{f};

    // The file header and the 40-byte information header, whatever size the file gives the
    // latter: our own pictures have nothing else.
    BYTE head[BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES];
    const size_t got = fread(head, 1, sizeof head, f);
    BmpHeader h;
    if (got < 1 || head[0] != 'B' || !ReadBmpHeader(head, got, BMP_FORM_WINDOWS, &h))
        return 9;

    // Our own pictures are uncompressed bottom-up files of 1, 4, 8 or 24 bits; anything else
    // (top-down heights read as huge unsigned values) is not ours to read.
    const uint32_t bits = h.bits;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || h.compression != 0 || h.width <= 0 || h.height <= 0)
        return 9;
    const uint32_t width = (uint32_t)h.width, height = (uint32_t)h.height;

    CPixel palette[256];
    memset(palette, 0, sizeof(palette));
    int entries = bits == 1 ? 2 : (bits == 4 ? 16 : (bits == 8 ? 256 : 0));
    for (int i = 0; i < entries; ++i) {
        BYTE e[4];
        if (fread(e, 1, 4, f) != 4)
            return 9;
        palette[i] = CPixel::FromBGRA(e[0], e[1], e[2], 255);
    }

    const uint64_t rowLen = BmpStride(width, bits);
    // A file too short for its rows is refused before anything is allocated for them.
    long here = ftell(f);
    if (here < 0 || fseek(f, 0, SEEK_END) != 0)
        return 9;
    long end = ftell(f);
    if (end < here || (uint64_t)(end - here) < rowLen * height || fseek(f, here, SEEK_SET) != 0)
        return 9;

    // A picture larger than the program can hold is answered as one without memory for it.
    if (!RasterWithinLimit(width, height))
        return E_FAIL;
    std::vector<BYTE> row;
    if (!engine::TryResize(row, (size_t)rowLen))
        return 8;
    // Earlier refusals leave the current picture intact; after this, a short read returns 9 with
    // the rows only partly filled.
    long rc = Create(width, height);
    if (rc != 0)
        return rc;

    for (uint32_t i = 0; i < height; ++i) {
        if (fread(row.data(), 1, (size_t)rowLen, f) != rowLen)
            return 9;
        CPixel* out = GetBuffer(0, (int)(height - 1 - i));
        for (uint32_t x = 0; x < width; ++x) {
            CPixel p;
            switch (bits) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                p = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                p = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                break;
            case 8:
                p = palette[row[x]];
                break;
            default:
                p = CPixel::FromBGRA(row[3 * x], row[3 * x + 1], row[3 * x + 2], 255);
                break;
            }
            out[x] = p;
        }
    }
    return 0;
}

long CLPImage::SaveToFile(const char* path) const
{
    if (!m_pData)
        return 2;
    // Rows are padded to four bytes: width 5 gives 18 & ~3 = 16, which is 15 colour bytes and one
    // zero.
    const uint32_t stride = (3 * m_nWidth + 3) & ~3u;
    const uint32_t imageBytes = stride * m_nHeight;

    std::vector<BYTE> row;
    // Taken before fopen, since opening for writing empties an existing file.
    if (!engine::TryAssign(row, (size_t)stride, (BYTE)0))
        return 2;
    FILE* f = fopen(path, "wb");
    if (!f)
        return 2;

    BYTE h[54];
    // Fields not set below stay 0, compression among them, which LoadFromFile requires.
    memset(h, 0, sizeof(h));
    h[0] = 'B';
    h[1] = 'M';
    PutLe32(h + 2, 54 + imageBytes);
    PutLe32(h + 10, 54);
    PutLe32(h + 14, 40);
    PutLe32(h + 18, m_nWidth);
    PutLe32(h + 22, m_nHeight);
    PutLe16(h + 26, 1);
    PutLe16(h + 28, 24);
    PutLe32(h + 34, imageBytes);
    PutLe32(h + 38, 4730);

    bool ok = fwrite(h, 1, sizeof(h), f) == sizeof(h);
    for (int y = (int)m_nHeight - 1; ok && y >= 0; --y) {
        const CPixel* p = GetBuffer(0, y);
        for (UINT x = 0; x < m_nWidth; ++x) {
            row[3 * x] = p[x].blue;
            row[3 * x + 1] = p[x].green;
            row[3 * x + 2] = p[x].red;
        }
        ok = fwrite(row.data(), 1, stride, f) == stride;
    }
    // A failure to write buffered bytes may show only at this point, and Windows normally cannot
    // remove a file that is still open.
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        // A disk that filled up must not leave a half picture that looks saved.
        remove(path);
        return 2;
    }
    return 0;
}

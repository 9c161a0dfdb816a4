#include "PsdReader.h"

#include "CodePage.h"
#include "imaging/ByteOrder.h"
#include "imaging/FileOffset.h"
#include "LayerDoc.h"
#include "LayerMerge.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <zlib.h>

namespace {

// Largest side a version-1 file may have; also our bound on every rectangle in one.
const int kMaxSide = 30000;
const int kMaxChannels = 56;
const int kMaxLayers = 32;

// A malloc'd byte buffer that frees itself.
struct Buffer {
    BYTE* p = nullptr;
    explicit Buffer(size_t n) : p((BYTE*)malloc(n ? n : 1)) {}
    ~Buffer() { free(p); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
};

struct ChannelInfo {
    int id;
    uint32_t length;
};

struct LayerRecord {
    int32_t top, left, bottom, right;
    std::vector<ChannelInfo> channels;
    int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    CLayer* layer = nullptr;  // NULL for records past the 32 we keep
};

// Far enough out for any real layer, near enough that positions plus sizes never overflow.
const int32_t kMaxOffset = 1 << 30;

bool RectOk(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return bottom >= top && right >= left && (int64_t)bottom - top <= kMaxSide && (int64_t)right - left <= kMaxSide &&
           top >= -kMaxOffset && left >= -kMaxOffset && bottom <= kMaxOffset && right <= kMaxOffset;
}

int ModeFromKey(const char key[4])
{
    for (int m = 0; m < BLEND_MODE_COUNT; m++)
        if (memcmp(key, g_BlendKeys[m], 4) == 0)
            return m;
    return 0;
}

// Smallest channel length that can hold a plane of rows x rowBytes, raw, packed (PackBits
// packs at most 128 bytes into two, row by row, after a 2-byte count per row) or deflated
// (no deflate stream gives more than 1032 bytes for one). Used to refuse rectangles far
// larger than their data before anything is allocated for them.
int64_t MinChannelLength(int64_t rowBytes, int64_t rows)
{
    int64_t raw = rows * rowBytes;
    int64_t packed = rows * (2 + 2 * ((rowBytes + 127) / 128));
    int64_t zipped = raw / 1032;
    return 2 + std::min({raw, packed, zipped});
}

// Undoes the per-row prediction of zlib channels: each sample was stored as its difference
// from the one before it in the row; 16-bit samples are big-endian and wrap at 65536.
void UndoPrediction(BYTE* plane, int width, int height, int bytesPerSample)
{
    const size_t rowBytes = (size_t)width * bytesPerSample;
    for (int y = 0; y < height; y++) {
        BYTE* row = plane + (size_t)y * rowBytes;
        if (bytesPerSample == 1) {
            for (int x = 1; x < width; x++)
                row[x] = (BYTE)(row[x] + row[x - 1]);
        } else {
            for (int x = 1; x < width; x++) {
                PutBe16(row + 2 * x, GetBe16(row + 2 * x) + GetBe16(row + 2 * x - 2));
            }
        }
    }
}

// Additional layer information blocks start with one of these.
bool IsBlockSignature(const BYTE sig[4])
{
    return memcmp(sig, "8BIM", 4) == 0 || memcmp(sig, "8B64", 4) == 0;
}

// Appends the canvas-sized layer that a file without layer records fills from its merged
// picture; opaque, as the merged picture is.
bool AppendCanvasLayer(CLayerDoc* doc)
{
    CLayer* layer = new (std::nothrow) CLayer;
    if (!layer)
        return false;
    if (layer->m_Image.Create((UINT)doc->m_nWidth, (UINT)doc->m_nHeight) != 0) {
        delete layer;
        return false;
    }
    std::fill(layer->m_Image.m_pData, layer->m_Image.m_pData + (size_t)doc->m_nWidth * doc->m_nHeight,
              CPixel::FromBGRA(0, 0, 0, 255));
    doc->MakeLayerName(layer->m_szName);
    doc->m_Layers.push_back(layer);
    return true;
}

}  // namespace

CPsdReader::CPsdReader()
    : m_pFile(nullptr), m_nConsumed(0), m_nColorMode(0), m_nDepth(0), m_bNegativeCount(FALSE), m_nError(0),
      m_nPos(0), m_nFileSize(0), m_nChannels(0)
{
}

CPsdReader::~CPsdReader()
{
    if (m_pFile)
        fclose(m_pFile);
}

BOOL CPsdReader::Read(const char* path, CLayerDoc* doc)
{
    m_pFile = fopen(path, "rb");
    if (!m_pFile) {
        m_nError = PSD_ERR_OPEN;
        return FALSE;
    }
    if (Seek64(m_pFile, 0, SEEK_END) != 0 || (m_nFileSize = Tell64(m_pFile)) < 0 || Seek64(m_pFile, 0, SEEK_SET) != 0) {
        m_nError = PSD_ERR_READ;
        return FALSE;
    }
    if (!ReadHeader(doc) || !SkipBlock() || !SkipBlock() || !ReadLayerInfo(doc) || !ReadMergedImage(doc, path)) {
        m_nError = PSD_ERR_READ;
        return FALSE;
    }
    return TRUE;
}

bool CPsdReader::ReadBytes(void* buffer, int64_t count)
{
    if (count < 0 || count > m_nFileSize - m_nPos)
        return false;
    if (count && fread(buffer, 1, (size_t)count, m_pFile) != (size_t)count)
        return false;
    m_nPos += count;
    m_nConsumed = (DWORD)m_nPos;
    return true;
}

bool CPsdReader::SeekTo(int64_t pos)
{
    if (pos < 0 || pos > m_nFileSize || Seek64(m_pFile, pos, SEEK_SET) != 0)
        return false;
    m_nPos = pos;
    m_nConsumed = (DWORD)pos;
    return true;
}

bool CPsdReader::Skip(int64_t count)
{
    return count >= 0 && count <= m_nFileSize - m_nPos && SeekTo(m_nPos + count);
}

bool CPsdReader::ReadU16(uint32_t* v)
{
    BYTE b[2];
    if (!ReadBytes(b, 2))
        return false;
    *v = GetBe16(b);
    return true;
}

bool CPsdReader::ReadU32(uint32_t* v)
{
    BYTE b[4];
    if (!ReadBytes(b, 4))
        return false;
    *v = GetBe32(b);
    return true;
}

bool CPsdReader::ReadI32(int32_t* v)
{
    uint32_t u;
    if (!ReadU32(&u))
        return false;
    *v = (int32_t)u;
    return true;
}

BOOL CPsdReader::ReadHeader(CLayerDoc* doc)
{
    BYTE h[26];
    if (!ReadBytes(h, sizeof h))
        return FALSE;
    static const BYTE zeros[6] = {0};
    if (memcmp(h, "8BPS", 4) != 0 || h[4] != 0 || h[5] != 1 || memcmp(h + 6, zeros, 6) != 0)
        return FALSE;
    int channels = (int)GetBe16(h + 12);
    uint32_t height = GetBe32(h + 14);
    uint32_t width = GetBe32(h + 18);
    int depth = (int)GetBe16(h + 22);
    int mode = (int)GetBe16(h + 24);
    if (mode != 1 && mode != 3) {
        m_nError = PSD_ERR_COLOR_MODE;
        return FALSE;
    }
    if ((depth != 8 && depth != 16) || width < 1 || width > (uint32_t)kMaxSide || height < 1 ||
        height > (uint32_t)kMaxSide || channels < 1 || channels > kMaxChannels || !RasterWithinLimit(width, height))
        return FALSE;
    m_nColorMode = (short)mode;
    m_nDepth = (short)depth;
    m_nChannels = channels;
    doc->m_nWidth = (int)width;
    doc->m_nHeight = (int)height;
    return TRUE;
}

BOOL CPsdReader::SkipBlock()
{
    uint32_t length;
    return ReadU32(&length) && Skip(length);
}

int CPsdReader::UnpackBits(BYTE* out, int outSize, const BYTE* in, int inLength)
{
    int o = 0, i = 0;
    while (i < inLength && o < outSize) {
        int n = in[i++];
        if (n < 128) {
            int count = std::min({n + 1, inLength - i, outSize - o});
            memcpy(out + o, in + i, (size_t)count);
            o += count;
            i += n + 1;
        } else if (n > 128) {
            if (i >= inLength)
                break;
            int count = std::min(257 - n, outSize - o);
            memset(out + o, in[i++], (size_t)count);
            o += count;
        }
    }
    return o;
}

bool CPsdReader::ReadPacked(int64_t count, BYTE* out, size_t outSize)
{
    // The count comes from the file (row byte counts): only what the file still holds is read,
    // and nothing is allocated for more.
    if (count < 0 || count > INT_MAX || outSize > (size_t)INT_MAX || count > m_nFileSize - m_nPos)
        return false;
    Buffer in((size_t)count);
    if (!in.p || !ReadBytes(in.p, count))
        return false;
    // A plane that decodes short is damaged; refuse it rather than show half of it.
    return UnpackBits(out, (int)outSize, in.p, (int)count) == (int)outSize;
}

bool CPsdReader::ReadZipped(int64_t count, BYTE* out, size_t outSize)
{
    if (count < 0 || count > INT_MAX || outSize > (size_t)INT_MAX)
        return false;
    Buffer in((size_t)count);
    if (!in.p || !ReadBytes(in.p, count))
        return false;
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = in.p;
    zs.avail_in = (uInt)count;
    zs.next_out = out;
    zs.avail_out = (uInt)outSize;
    // The stream must end exactly where the plane does: shorter is damaged, and longer
    // belongs to no pixel we know of.
    const int rc = inflate(&zs, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && zs.avail_out == 0;
    inflateEnd(&zs);
    return ok;
}

bool CPsdReader::ReadChannel(int64_t length, int width, int height, BYTE* out)
{
    uint32_t compression;
    if (length < 2 || !ReadU16(&compression))
        return false;
    const int bps = m_nDepth / 8;
    const size_t need = (size_t)width * height * bps;
    Buffer wide(bps == 1 ? 0 : need);
    BYTE* dst = bps == 1 ? out : wide.p;
    if (!dst)
        return false;
    int64_t data = length - 2;
    if (compression == 1) {
        int64_t counts = 2 * (int64_t)height;
        if (data < counts || !Skip(counts) || !ReadPacked(data - counts, dst, need))
            return false;
    } else if (compression == 2 || compression == 3) {  // zlib, 3 with prediction
        if (!ReadZipped(data, dst, need))
            return false;
        if (compression == 3)
            UndoPrediction(dst, width, height, bps);
    } else if (data < (int64_t)need || !ReadBytes(dst, (int64_t)need)) {
        return false;
    }
    if (bps == 2)
        for (size_t i = 0; i < need / 2; i++)
            out[i] = dst[2 * i];
    return true;
}

bool CPsdReader::FindBlock(int64_t from, int64_t end)
{
    // Lengths are meant to be padded, to an even count or to 4 bytes, but writers differ in
    // whether they do and whether the length counts the padding: the block begins at the
    // first signature within the next 4 bytes.
    BYTE sig[4];
    for (int pad = 0; pad < 4 && end - (from + pad) >= 12; pad++)
        if (SeekTo(from + pad) && ReadBytes(sig, 4) && IsBlockSignature(sig))
            return SeekTo(from + pad);
    return false;
}

void CPsdReader::ReadUnicodeName(int64_t from, int64_t end, char name[32])
{
    // Blocks of signature, key, u32 length and data. Anything that does not look like one
    // ends the search: the blocks are not needed, and the Pascal name stays.
    int64_t next = from;
    while (FindBlock(next, end)) {
        BYTE head[8];
        uint32_t length;
        if (!ReadBytes(head, sizeof head) || !ReadU32(&length) || length > end - m_nPos)
            return;
        const int64_t dataStart = m_nPos;
        if (memcmp(head + 4, "luni", 4) == 0) {
            // u32 character count, then the characters, UTF-16 big-endian; some writers add
            // a terminating zero. A name needs no more than 31 bytes, and no character gives
            // fewer than one: the first 64 units are plenty.
            uint32_t chars;
            if (length < 4 || !ReadU32(&chars) || chars > (length - 4) / 2)
                return;
            const int units = (int)std::min<uint32_t>(chars, 64);
            BYTE raw[128];
            uint16_t text[64];
            if (!ReadBytes(raw, 2 * units))
                return;
            int count = 0;
            while (count < units && (text[count] = (uint16_t)GetBe16(raw + 2 * count)) != 0)
                count++;
            char converted[32] = {0};
            // An empty Unicode name says nothing the Pascal one does not.
            if (Utf16ToCodePage(text, count, converted, (int)sizeof converted) > 0)
                memcpy(name, converted, sizeof converted);
            return;
        }
        next = dataStart + length;
    }
}

BOOL CPsdReader::ReadLayerInfo(CLayerDoc* doc)
{
    uint32_t l1;
    if (!ReadU32(&l1))
        return FALSE;
    const int64_t secStart = m_nPos, secEnd = secStart + l1;
    if (secEnd > m_nFileSize)
        return FALSE;
    // Every file ends with the merged picture. Its smallest possible size bounds the canvas
    // a file can claim, before canvas-sized layers are made for it.
    {
        uint32_t compression;
        if (!SeekTo(secEnd) || !ReadU16(&compression) || !SeekTo(secStart))
            return FALSE;
        const int planes = m_nColorMode == 3 ? 3 : 1;
        const int64_t w = doc->m_nWidth, h = doc->m_nHeight, rowBytes = w * (m_nDepth / 8);
        const int64_t need = compression == 1 ? 2 * h * m_nChannels + planes * h * 2 * ((rowBytes + 127) / 128)
                                              : planes * h * rowBytes;
        if (m_nFileSize - secEnd - 2 < need)
            return FALSE;
    }
    if (l1 == 0)
        return AppendCanvasLayer(doc);
    uint32_t l2;
    if (!ReadU32(&l2))
        return FALSE;
    const int64_t infoStart = m_nPos, infoEnd = infoStart + l2;
    if (infoEnd > secEnd)
        return FALSE;
    if (l2 == 0)
        return SeekTo(secEnd) && AppendCanvasLayer(doc);

    uint32_t rawCount;
    if (!ReadU16(&rawCount))
        return FALSE;
    int count = (int)rawCount;
    if (rawCount > 30000) {
        m_bNegativeCount = TRUE;
        count = 65536 - (int)rawCount;
    }
    if (count == 0)  // a layer section without layers: show the merged picture
        return SeekTo(secEnd) && AppendCanvasLayer(doc);

    const int bps = m_nDepth / 8;
    std::vector<LayerRecord> records((size_t)count);
    int64_t channelBytes = 0;
    for (int r = 0; r < count; r++) {
        LayerRecord& rec = records[(size_t)r];
        uint32_t nch;
        if (!ReadI32(&rec.top) || !ReadI32(&rec.left) || !ReadI32(&rec.bottom) || !ReadI32(&rec.right) ||
            !ReadU16(&nch) || nch > (uint32_t)kMaxChannels)
            return FALSE;
        bool hasUserMask = false;
        for (uint32_t c = 0; c < nch; c++) {
            uint32_t id, length;
            if (!ReadU16(&id) || !ReadU32(&length) || length < 2)
                return FALSE;
            rec.channels.push_back({(int)(int16_t)id, length});
            hasUserMask |= (int16_t)id == -2;
            channelBytes += length;
        }
        BYTE blend[12];
        uint32_t extra;
        if (!ReadBytes(blend, sizeof blend) || memcmp(blend, "8BIM", 4) != 0 || !ReadU32(&extra))
            return FALSE;
        const int64_t extraEnd = m_nPos + extra;
        if (extraEnd > infoEnd)
            return FALSE;
        uint32_t maskLength, rangesLength;
        if (!ReadU32(&maskLength) || (maskLength != 0 && maskLength != 20))
            return FALSE;
        if (maskLength == 20) {
            if (!ReadI32(&rec.maskTop) || !ReadI32(&rec.maskLeft) || !ReadI32(&rec.maskBottom) ||
                !ReadI32(&rec.maskRight) || !Skip(4) ||
                !RectOk(rec.maskTop, rec.maskLeft, rec.maskBottom, rec.maskRight))
                return FALSE;
        }
        // A user-mask channel needs the mask rectangle to size it.
        if (hasUserMask && maskLength == 0)
            return FALSE;
        if (!ReadU32(&rangesLength) || !Skip(rangesLength) || m_nPos > extraEnd)
            return FALSE;
        char name[32] = {0};
        if (m_nPos < extraEnd) {
            const int64_t nameStart = m_nPos;
            BYTE len;
            if (!ReadBytes(&len, 1))
                return FALSE;
            int take = (int)std::min<int64_t>({(int64_t)len, 30, extraEnd - m_nPos});
            if (!ReadBytes(name, take))
                return FALSE;
            for (int i = 0; i < take; i++) {
                if (name[i] == 0 || (i + 4 <= take && memcmp(name + i, "8BIM", 4) == 0)) {
                    memset(name + i, 0, sizeof name - (size_t)i);
                    break;
                }
            }
            // Further blocks follow the name, which is padded to a multiple of 4 bytes.
            ReadUnicodeName(nameStart + 1 + len, extraEnd, name);
        }
        if (!SeekTo(extraEnd) || !RectOk(rec.top, rec.left, rec.bottom, rec.right))
            return FALSE;

        const int w = rec.right - rec.left, h = rec.bottom - rec.top;
        const int mw = rec.maskRight - rec.maskLeft, mh = rec.maskBottom - rec.maskTop;
        // Pixels need data: a rectangle without any channel is a damaged record.
        if (w > 0 && h > 0 && rec.channels.empty())
            return FALSE;
        for (const ChannelInfo& ch : rec.channels) {
            bool mask = ch.id == -2;
            if (ch.length < MinChannelLength((int64_t)(mask ? mw : w) * bps, mask ? mh : h))
                return FALSE;
        }
        // Channel data follows the last record: what the records claim so far must fit in what
        // is left of the layer info before a raster is made for any of them.
        if (channelBytes > infoEnd - m_nPos || (w > 0 && h > 0 && !RasterWithinLimit(w, h)) ||
            (hasUserMask && mw > 0 && mh > 0 && !RasterWithinLimit(mw, mh)))
            return FALSE;
        if (r >= kMaxLayers)
            continue;  // read to keep our place, then dropped

        CLayer* layer = new (std::nothrow) CLayer;
        if (!layer)
            return FALSE;
        const bool empty = w == 0 || h == 0;
        // A layer without pixels keeps its place as one invisible pixel.
        if (layer->m_Image.Create(empty ? 1 : (UINT)w, empty ? 1 : (UINT)h) != 0) {
            delete layer;
            return FALSE;
        }
        size_t pixels = (size_t)layer->m_Image.m_nWidth * layer->m_Image.m_nHeight;
        std::fill(layer->m_Image.m_pData, layer->m_Image.m_pData + pixels,
                  CPixel::FromBGRA(0, 0, 0, empty ? 0 : 255));
        memcpy(layer->m_szName, name, sizeof layer->m_szName);
        layer->m_x = rec.left;
        layer->m_y = rec.top;
        layer->m_nBlendMode = (BYTE)ModeFromKey((const char*)blend + 4);
        layer->m_nOpacity = empty ? 0 : blend[8];
        layer->m_bVisible = r == 0 || !(blend[10] & 0x02);
        doc->m_Layers.push_back(layer);
        rec.layer = layer;
        if (hasUserMask) {
            CLPChannel* mask = doc->AddMask();
            if (!mask || mask->Create(mw, mh) != 0)
                return FALSE;
            memset(mask->m_pData, 0, (size_t)mw * mh);
            layer->m_pMask = mask;
        }
    }
    if (channelBytes > infoEnd - m_nPos)
        return FALSE;

    for (const LayerRecord& rec : records) {
        CLayer* layer = rec.layer;
        if (!layer)
            break;
        const int w = rec.right - rec.left, h = rec.bottom - rec.top;
        for (const ChannelInfo& ch : rec.channels) {
            const int64_t start = m_nPos;
            const bool isMask = ch.id == -2;
            const int cw = isMask ? (int)layer->m_pMask->m_nWidth : w;
            const int chh = isMask ? (int)layer->m_pMask->m_nHeight : h;
            if (cw > 0 && chh > 0) {
                Buffer plane((size_t)cw * chh);
                if (!plane.p || !ReadChannel(ch.length, cw, chh, plane.p))
                    return FALSE;
                const BYTE* s = plane.p;
                if (isMask) {
                    memcpy(layer->m_pMask->m_pData, s, (size_t)cw * chh);
                } else {
                    int byteIndex = -1;
                    bool grey = false;
                    if (ch.id == -1)
                        byteIndex = 3;
                    else if (m_nColorMode == 3 && ch.id >= 0 && ch.id <= 2)
                        byteIndex = 2 - ch.id;  // 0 red, 1 green, 2 blue
                    else if (m_nColorMode == 1 && ch.id == 0)
                        grey = true;
                    BYTE* d = (BYTE*)layer->m_Image.m_pData;
                    size_t n = (size_t)cw * chh;
                    if (grey) {
                        for (size_t i = 0; i < n; i++)
                            d[4 * i] = d[4 * i + 1] = d[4 * i + 2] = s[i];
                    } else if (byteIndex >= 0) {
                        for (size_t i = 0; i < n; i++)
                            d[4 * i + byteIndex] = s[i];
                    }
                }
            }
            if (!SeekTo(start + ch.length))
                return FALSE;
        }
    }
    if (!SeekTo(infoEnd))
        return FALSE;

    CLayer* bottom = doc->GetLayer(0);
    const int cw = doc->m_nWidth, chh = doc->m_nHeight;
    CLPImage canvas;
    if (canvas.Create((UINT)cw, (UINT)chh) != 0)
        return FALSE;
    // A negative count says the file keeps the merged transparency apart from the layers.
    // A bottom layer with a transparency channel of its own keeps it (a single-layer cut-out
    // is written this way); one without is shown over white, opaque, as the merged picture is.
    bool hasAlpha = false;
    for (const ChannelInfo& ch : records[0].channels)
        hasAlpha |= ch.id == -1;
    const bool overWhite = m_bNegativeCount && !hasAlpha;
    if (overWhite)
        std::fill(canvas.m_pData, canvas.m_pData + (size_t)cw * chh, CPixel::FromBGRA(255, 255, 255, 255));
    else
        memset(canvas.m_pData, 0, (size_t)cw * chh * 4);
    const CLPImage& img = bottom->m_Image;
    int x0 = std::max(bottom->m_x, 0), y0 = std::max(bottom->m_y, 0);
    int x1 = (int)std::min<int64_t>((int64_t)bottom->m_x + img.m_nWidth, cw);
    int y1 = (int)std::min<int64_t>((int64_t)bottom->m_y + img.m_nHeight, chh);
    for (int y = y0; y < y1; y++) {
        const CPixel* s = img.GetBuffer(x0 - bottom->m_x, y - bottom->m_y);
        CPixel* d = canvas.GetBuffer(x0, y);
        for (int x = x0; x < x1; x++, s++, d++) {
            if (overWhite) {
                d->blue = s->blue;
                d->green = s->green;
                d->red = s->red;
            } else {
                *d = *s;
            }
        }
    }
    bottom->m_Image.SwapWith(canvas);
    bottom->m_x = bottom->m_y = 0;

    uint32_t globalMask;
    if (infoEnd + 4 <= secEnd && !ReadU32(&globalMask))
        return FALSE;
    return SeekTo(secEnd);
}

BOOL CPsdReader::ReadMergedImage(CLayerDoc* doc, const char* /*path*/)
{
    uint32_t compression;
    if (!ReadU16(&compression))
        return FALSE;
    if (doc->GetLayerCount() != 1 || m_bNegativeCount)
        return TRUE;
    CLayer* layer = doc->GetLayer(0);
    static const char kMergedName[] = "BackGround ";
    layer->SetName(kMergedName);
    const int planes = m_nColorMode == 3 ? 3 : 1;
    if (m_nChannels < planes)
        return FALSE;
    const int w = doc->m_nWidth, h = doc->m_nHeight, bps = m_nDepth / 8;
    if (layer->m_Image.m_nWidth != (UINT)w || layer->m_Image.m_nHeight != (UINT)h)
        return FALSE;
    const size_t planeBytes = (size_t)w * h * bps;
    Buffer data(planeBytes * planes);
    if (!data.p)
        return FALSE;
    if (compression == 1) {
        // Row byte counts of every channel come first; those of the colour planes tell how
        // much of what follows is theirs.
        const int64_t rows = (int64_t)h * m_nChannels;
        Buffer counts((size_t)rows * 2);
        if (!counts.p || !ReadBytes(counts.p, rows * 2))
            return FALSE;
        int64_t packed = 0;
        for (int64_t i = 0; i < (int64_t)h * planes; i++)
            packed += GetBe16(counts.p + 2 * i);
        if (!ReadPacked(packed, data.p, planeBytes * planes))
            return FALSE;
    } else if (compression == 0) {
        if (!ReadBytes(data.p, (int64_t)(planeBytes * planes)))
            return FALSE;
    } else {
        return FALSE;
    }
    // The merged picture has no transparency of its own (a file with one would count its layers
    // negative): the layer it fills is opaque, also where a single layer record left it empty.
    // The layer record's opacity and blend mode are already in the merged picture too.
    layer->m_nOpacity = 255;
    layer->m_nBlendMode = 0;
    BYTE* d = (BYTE*)layer->m_Image.m_pData;
    const size_t n = (size_t)w * h;
    for (size_t i = 0; i < n; i++) {
        d[4 * i + 3] = 255;
        if (planes == 3) {
            d[4 * i + 2] = data.p[i * bps];
            d[4 * i + 1] = data.p[planeBytes + i * bps];
            d[4 * i] = data.p[2 * planeBytes + i * bps];
        } else {
            d[4 * i] = d[4 * i + 1] = d[4 * i + 2] = data.p[i * bps];
        }
    }
    return TRUE;
}

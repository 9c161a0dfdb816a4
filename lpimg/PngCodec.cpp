// PNG read through libpng's simplified interface, which does the palette, grey, 16-bit and
// transparency conversions into BGRA for us; written by our own writer, whose deflate runs
// on several threads.
#include "Formats.h"

#include "imaging/BandRunner.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>
#include <zlib.h>

// The product's processor has SSE2, as every 64-bit x86 does; elsewhere the byte loops do the
// same arithmetic.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define FL_PNG_SSE2 1
#endif

namespace lpimg {

namespace {

// Deflate never packs more than 1032 bytes into one: a run of 258 repeated bytes costs at least
// two bits (a length code and a distance code of one bit each).
const uint64_t kMaxDeflateRatio = 1032;

// Whether the file is long enough for the compressed rows of the picture its header declares.
// libpng's reader checks nothing of the kind before the raster is asked for, and a few hundred
// bytes could otherwise ask for gigabytes.
bool DataCanFill(const BYTE* data, size_t size, uint64_t width, uint64_t height)
{
    // The header chunk comes first, as the library has checked: bit depth, then colour type.
    const uint64_t depth = data[24], type = data[25];
    const uint64_t samples = type == 2 ? 3 : (type == 4 ? 2 : (type == 6 ? 4 : 1));
    const uint64_t rowBits = width * samples * depth;
    // Each row's filter byte and pixels; an interlaced file has more rows, never fewer bytes.
    const uint64_t raw = height * (1 + (rowBits + 7) / 8);
    return (uint64_t)size * kMaxDeflateRatio >= raw;
}

}  // namespace

bool DecodePng(const BYTE* data, size_t size, CLPImage* image)
{
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return Fail(image);
    png.format = PNG_FORMAT_BGRA;
    // Without a gAMA or sRGB chunk libpng takes 16-bit samples for linear light and would
    // brighten them on the way to 8 bits; such files are as sRGB as any other.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    if (size < 29 || !SizeAcceptable(png.width, png.height) || !DataCanFill(data, size, png.width, png.height) ||
        !CreateChecked(image, png.width, png.height)) {
        png_image_free(&png);
        return Fail(image);
    }
    if (!png_image_finish_read(&png, nullptr, image->m_pData, (png_int_32)(image->m_nWidth * 4), nullptr)) {
        png_image_free(&png);
        return Fail(image);
    }
    png_image_free(&png);
    return true;
}

namespace {

// The writer: 8-bit RGBA rows, each with the filter that leaves the smallest sum of its
// bytes taken as signed, deflated in pieces of rows on the band runner's threads and joined
// into the one zlib stream of the IDAT chunks. Each piece is primed with the 32 KB of
// filtered rows before it, as one deflate over the whole would see them, and ends on a byte
// boundary (a sync flush) so that the pieces follow each other; the file is the same
// whatever the number of threads.
const size_t kWindow = 32768;
const size_t kPieceBytes = 256 * 1024;  // rows of about this much go to one piece
const size_t kPiecesAtOnce = 64;        // pieces held at a time: a few megabytes

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// One row as PNG samples (red, green, blue, alpha).
void RgbaRow(const CLPImage* image, size_t y, BYTE* out)
{
    const CPixel* p = image->GetBuffer(0, (int)y);
    for (size_t x = 0, w = image->m_nWidth; x < w; ++x) {
        out[4 * x] = p[x].red;
        out[4 * x + 1] = p[x].green;
        out[4 * x + 2] = p[x].blue;
        out[4 * x + 3] = p[x].alpha;
    }
}

// The sum of n bytes each taken as signed, without its sign: the measure by which a row's
// filter is chosen.
uint64_t SignedSum(const BYTE* p, size_t n)
{
    size_t i = 0;
    uint64_t sum = 0;
#ifdef FL_PNG_SSE2
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128((const __m128i*)(p + i));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
    }
    sum = (uint64_t)_mm_cvtsi128_si32(acc) + (uint64_t)_mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
#endif
    for (; i < n; ++i)
        sum += p[i] < 128 ? p[i] : 256 - p[i];
    return sum;
}

// The row filtered by `type` (1 sub, 2 up, 3 average, 4 Paeth) into out: cur and prev are the
// row's samples and the row above's, each with four zero bytes before it (a row of zeros
// above the first).
void Filter(int type, const BYTE* cur, const BYTE* prev, size_t n, BYTE* out)
{
    size_t i = 0;
#ifdef FL_PNG_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128((const __m128i*)(cur + i));
        const __m128i a = _mm_loadu_si128((const __m128i*)(cur + i - 4));
        const __m128i b = _mm_loadu_si128((const __m128i*)(prev + i));
        __m128i predicted;
        if (type == 1) {
            predicted = a;
        } else if (type == 2) {
            predicted = b;
        } else if (type == 3) {
            // the rounded-up mean less the odd bit: the mean rounded down
            predicted = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
        } else {
            const __m128i c = _mm_loadu_si128((const __m128i*)(prev + i - 4));
            auto paeth = [&](__m128i a16, __m128i b16, __m128i c16) {
                // pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|
                const __m128i dbc = _mm_sub_epi16(b16, c16), dac = _mm_sub_epi16(a16, c16);
                const __m128i sum = _mm_add_epi16(dbc, dac);
                const __m128i pa = _mm_max_epi16(dbc, _mm_sub_epi16(_mm_setzero_si128(), dbc));
                const __m128i pb = _mm_max_epi16(dac, _mm_sub_epi16(_mm_setzero_si128(), dac));
                const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(_mm_setzero_si128(), sum));
                // a where pa <= pb and pa <= pc; else b where pb <= pc; else c
                const __m128i useA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)),
                                                      _mm_set1_epi16(-1));
                const __m128i useB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
                const __m128i bc = _mm_or_si128(_mm_and_si128(useB, b16), _mm_andnot_si128(useB, c16));
                return _mm_or_si128(_mm_and_si128(useA, a16), _mm_andnot_si128(useA, bc));
            };
            const __m128i lo = paeth(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
            const __m128i hi = paeth(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
            predicted = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128((__m128i*)(out + i), _mm_sub_epi8(x, predicted));
    }
#endif
    for (; i < n; ++i) {
        const int a = cur[i - 4], b = prev[i], c = prev[i - 4];
        const int predicted = type == 1 ? a : (type == 2 ? b : (type == 3 ? (a + b) / 2 : Paeth(a, b, c)));
        out[i] = (BYTE)(cur[i] - predicted);
    }
}

// A row filtered into out (the filter byte, then the bytes) by the filter that leaves the
// smallest SignedSum, the first of equals; trial and other hold a row's bytes each.
void FilterRow(const BYTE* cur, const BYTE* prev, size_t n, BYTE* out, BYTE* trial, BYTE* other)
{
    const BYTE* best = cur;
    int bestType = 0;
    uint64_t least = SignedSum(cur, n);
    for (int type = 1; type <= 4; ++type) {
        Filter(type, cur, prev, n, trial);
        const uint64_t sum = SignedSum(trial, n);
        if (sum < least) {
            least = sum;
            bestType = type;
            best = trial;
            std::swap(trial, other);
        }
    }
    out[0] = (BYTE)bestType;
    memcpy(out + 1, best, n);
}

// Space that need not start as zeros; null when there is no memory.
BYTE* Bytes(size_t n)
{
    return new (std::nothrow) BYTE[n];
}

struct Piece {
    size_t y0 = 0, y1 = 0;
    bool last = false;
    std::unique_ptr<BYTE[]> out;
    size_t outBytes = 0;
    uLong adler = 1;
    uLong length = 0;  // filtered bytes deflated
};

// Filters rows [first, y1) of the image (the rows from first to y0 as the window before the
// piece) and deflates rows [y0, y1).
bool DeflatePiece(const CLPImage* image, Piece& piece)
{
    const size_t w = image->m_nWidth, n = 4 * w, rowBytes = n + 1;
    const size_t before = std::min(piece.y0, (kWindow + rowBytes - 1) / rowBytes);
    const size_t first = piece.y0 - before;
    // two rows of samples with four zero bytes before each, and two rows to try filters in
    std::unique_ptr<BYTE[]> filtered(Bytes((piece.y1 - first) * rowBytes)), rows(Bytes(4 * (n + 4)));
    if (!filtered || !rows)
        return false;
    BYTE* cur = rows.get() + 4;
    BYTE* prev = rows.get() + n + 8;
    memset(cur - 4, 0, 4);
    memset(prev - 4, 0, n + 4);
    BYTE* trial = rows.get() + 2 * (n + 4);
    BYTE* other = trial + n + 4;
    if (first > 0)
        RgbaRow(image, first - 1, prev);
    for (size_t y = first; y < piece.y1; ++y) {
        RgbaRow(image, y, cur);
        FilterRow(cur, prev, n, filtered.get() + (y - first) * rowBytes, trial, other);
        std::swap(cur, prev);
    }
    const BYTE* own = filtered.get() + before * rowBytes;
    const size_t ownBytes = (piece.y1 - piece.y0) * rowBytes;
    piece.length = (uLong)ownBytes;
    piece.adler = adler32(adler32(0, nullptr, 0), own, (uInt)ownBytes);

    z_stream z;
    memset(&z, 0, sizeof(z));
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return false;
    const size_t window = std::min(kWindow, before * rowBytes);
    bool ok = !window || deflateSetDictionary(&z, own - window, (uInt)window) == Z_OK;
    const size_t room = deflateBound(&z, (uLong)ownBytes) + 16;
    piece.out.reset(Bytes(room));
    ok = ok && piece.out;
    if (ok) {
        z.next_in = (Bytef*)own;
        z.avail_in = (uInt)ownBytes;
        z.next_out = piece.out.get();
        z.avail_out = (uInt)room;
        const int r = deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
        // room left over: nothing of the flush is still held back
        ok = piece.last ? r == Z_STREAM_END : (r == Z_OK && z.avail_in == 0 && z.avail_out > 0);
        piece.outBytes = room - z.avail_out;
    }
    deflateEnd(&z);
    return ok;
}

// A chunk whose data is the three parts one after the other (any of them empty).
bool WriteChunk(FILE* f, const char* type, const BYTE* lead, size_t leadSize, const BYTE* data, size_t size,
                const BYTE* tail = nullptr, size_t tailSize = 0)
{
    BYTE head[8];
    PutBe32(head, (uint32_t)(leadSize + size + tailSize));
    memcpy(head + 4, type, 4);
    uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
    const struct {
        const BYTE* p;
        size_t n;
    } parts[3] = {{lead, leadSize}, {data, size}, {tail, tailSize}};
    if (fwrite(head, 1, 8, f) != 8)
        return false;
    for (const auto& part : parts) {
        if (!part.n)
            continue;
        crc = crc32(crc, part.p, (uInt)part.n);
        if (fwrite(part.p, 1, part.n, f) != part.n)
            return false;
    }
    BYTE end[4];
    PutBe32(end, (uint32_t)crc);
    return fwrite(end, 1, 4, f) == 4;
}

}  // namespace

bool EncodePng(const char* path, const CLPImage* image)
{
    if (image->m_nWidth == 0 || image->m_nHeight == 0 || image->m_nWidth > PNG_UINT_31_MAX / 4)
        return false;
    const size_t w = image->m_nWidth, h = image->m_nHeight, rowBytes = 4 * w + 1;
    // one piece's input must fit deflate's 32-bit counts
    if (rowBytes > (size_t)0x7fffffff)
        return false;
    const size_t pieceRows = std::max<size_t>(1, kPieceBytes / rowBytes);
    const size_t pieces = (h + pieceRows - 1) / pieceRows;
    return WriteNewFile(path, [&](FILE* f) {
        static const BYTE signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        BYTE header[13];
        PutBe32(header, (uint32_t)w);
        PutBe32(header + 4, (uint32_t)h);
        header[8] = 8;   // bits a sample
        header[9] = 6;   // red, green, blue, alpha
        header[10] = 0;  // deflate
        header[11] = 0;  // the adaptive filters
        header[12] = 0;  // not interlaced
        const BYTE srgb = 0;  // perceptual
        if (fwrite(signature, 1, 8, f) != 8 || !WriteChunk(f, "IHDR", nullptr, 0, header, 13) ||
            !WriteChunk(f, "sRGB", nullptr, 0, &srgb, 1))
            return false;
        std::vector<Piece> batch;
        uLong adler = adler32(0, nullptr, 0);
        for (size_t p0 = 0; p0 < pieces; p0 += kPiecesAtOnce) {
            const size_t count = std::min(kPiecesAtOnce, pieces - p0);
            try {
                batch.clear();
                batch.resize(count);
            } catch (const std::bad_alloc&) {
                return false;
            }
            for (size_t i = 0; i < count; ++i) {
                batch[i].y0 = (p0 + i) * pieceRows;
                batch[i].y1 = std::min(h, batch[i].y0 + pieceRows);
                batch[i].last = p0 + i + 1 == pieces;
            }
            auto work = [&](size_t i0, size_t i1) {
                for (size_t i = i0; i < i1; ++i)
                    if (!DeflatePiece(image, batch[i]))
                        return false;
                return true;
            };
            if (!imaging::RunBands(count, 1, work))
                return false;
            for (size_t i = 0; i < count; ++i) {
                Piece& piece = batch[i];
                adler = adler32_combine(adler, piece.adler, (z_off_t)piece.length);
                static const BYTE zlibHeader[2] = {0x78, 0x9c};  // deflate, 32 KB window, default level
                BYTE sum[4];
                PutBe32(sum, (uint32_t)adler);
                if (!WriteChunk(f, "IDAT", p0 + i == 0 ? zlibHeader : nullptr, p0 + i == 0 ? 2 : 0,
                                piece.out.get(), piece.outBytes, piece.last ? sum : nullptr, piece.last ? 4 : 0))
                    return false;
                piece.out.reset();
            }
        }
        return WriteChunk(f, "IEND", nullptr, 0, nullptr, 0);
    });
}

}  // namespace lpimg

// TIFF through libtiff. Reading goes through its RGBA interface, which covers the photometric
// kinds, bit depths and compressions the library knows; writing makes 8-bit RGBA files with
// LZW compression and unassociated alpha.
#include "Formats.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <tiffio.h>
#include <vector>

namespace lpimg {

namespace {

// Beyond this a single allocation asked for by a file's tags is refused.
const tmsize_t kMaxSingleAlloc = (tmsize_t)512 * 1024 * 1024;

struct Source {
    const BYTE* data;
    toff_t size;
    toff_t pos;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t len)
{
    Source* s = (Source*)h;
    if (len <= 0 || s->pos >= s->size)
        return 0;
    toff_t n = (toff_t)len < s->size - s->pos ? (toff_t)len : s->size - s->pos;
    memcpy(buf, s->data + s->pos, (size_t)n);
    s->pos += n;
    return (tmsize_t)n;
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence)
{
    Source* s = (Source*)h;
    toff_t base = whence == SEEK_CUR ? s->pos : (whence == SEEK_END ? s->size : 0);
    s->pos = base + off;
    return s->pos;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t h)
{
    return ((Source*)h)->size;
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// The library's complaints go nowhere: a bad file is answered with a failure code, and
// the default handlers would print to a console the program does not have.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFFOpenOptions* MakeOptions()
{
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    if (o) {
        TIFFOpenOptionsSetErrorHandlerExtR(o, Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(o, Quiet, nullptr);
        TIFFOpenOptionsSetMaxSingleMemAlloc(o, kMaxSingleAlloc);
    }
    return o;
}

struct Handle {
    TIFF* tif = nullptr;
    TIFFOpenOptions* opts = MakeOptions();
    ~Handle()
    {
        if (tif)
            TIFFClose(tif);
        if (opts)
            TIFFOpenOptionsFree(opts);
    }
};

void Unpremultiply(CLPImage* image)
{
    size_t n = (size_t)image->m_nWidth * image->m_nHeight;
    for (size_t i = 0; i < n; ++i) {
        CPixel& p = image->m_pData[i];
        if (p.alpha == 0 || p.alpha == 255)
            continue;
        int a = p.alpha;
        p.blue = (BYTE)(p.blue >= a ? 255 : (p.blue * 255 + a / 2) / a);
        p.green = (BYTE)(p.green >= a ? 255 : (p.green * 255 + a / 2) / a);
        p.red = (BYTE)(p.red >= a ? 255 : (p.red * 255 + a / 2) / a);
    }
}

// 8-bit RGB or RGBA in strips, the files we write ourselves among them: read row by row, so
// straight alpha arrives unchanged.
bool ReadPlainRgb(TIFF* tif, CLPImage* image)
{
    uint16_t bps = 0, spp = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    if (TIFFIsTiled(tif) || !TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation))
        return false;
    // Rows in another order are left to the RGBA reader, which turns them upright.
    if (bps != 8 || (spp != 3 && spp != 4) || photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG ||
        orientation != ORIENTATION_TOPLEFT)
        return false;
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    bool premultiplied = false;
    if (spp == 4 && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount == 1)
        premultiplied = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    if ((uint64_t)TIFFScanlineSize64(tif) < (uint64_t)image->m_nWidth * spp)
        return false;
    std::vector<BYTE> row((size_t)TIFFScanlineSize64(tif));
    for (UINT y = 0; y < image->m_nHeight; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) != 1)
            return false;
        CPixel* out = image->GetBuffer(0, (int)y);
        for (UINT x = 0; x < image->m_nWidth; ++x) {
            const BYTE* s = &row[(size_t)x * spp];
            out[x] = CPixel::FromBGRA(s[2], s[1], s[0], spp == 4 ? s[3] : 255);
        }
    }
    if (premultiplied)
        Unpremultiply(image);
    return true;
}

// Read from memory, libtiff lets a strip table shorter than the picture through and fills
// the missing strips from the start of the file. Every strip must be there, inside the file.
bool StripsInFile(TIFF* tif, toff_t size)
{
    const uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < n; ++i) {
        int err = 0;
        const uint64_t off = TIFFGetStrileOffsetWithErr(tif, i, &err);
        const uint64_t count = TIFFGetStrileByteCountWithErr(tif, i, &err);
        if (err || count == 0 || off > size || count > size - off)
            return false;
    }
    return n > 0;
}

// The most one byte of compressed data decodes to, by compression scheme: a bound on the
// picture the strips of a file can really fill.
uint64_t MaxExpansion(TIFF* tif, uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;  // two bytes repeat one byte 128 times
    case COMPRESSION_LZW:
        return 2731;  // a 12-bit code names a string of at most 4096 bytes
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_PIXARLOG:
        return 1032;  // a run of 258 bytes costs at least two bits
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return 512;  // a block of 64 samples costs at least one bit
    default: {
        // Fax codes and the rest: at best one bit stands for a whole row (a row like the one
        // above it), so a byte for eight rows.
        const uint64_t row = TIFFIsTiled(tif) ? (uint64_t)TIFFTileRowSize64(tif) : (uint64_t)TIFFScanlineSize64(tif);
        return 8 * (row ? row : 1);
    }
    }
}

// Whether the strips (or tiles) hold enough compressed data for the rows the picture needs.
// Decoding is lazy, strip by strip, so without this a file of a few hundred bytes would have
// its whole declared raster allocated before the first strip came up short.
bool DataCanFill(TIFF* tif, toff_t size)
{
    const bool tiled = TIFFIsTiled(tif) != 0;
    const uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t compressed = 0;
    for (uint32_t i = 0; i < n && compressed < size; ++i) {
        int err = 0;
        compressed += TIFFGetStrileByteCountWithErr(tif, i, &err);
        if (err)
            return false;
    }
    if (compressed > size)
        compressed = size;  // strips may share bytes; the file holds no more than itself
    uint32_t height = 0;
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1, compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t needed = tiled ? (uint64_t)TIFFTileSize64(tif) * n
                                  : (uint64_t)TIFFVStripSize64(tif, height) *
                                        (planar == PLANARCONFIG_SEPARATE ? samples : 1);
    const uint64_t ratio = MaxExpansion(tif, compression);
    return needed != 0 && compressed >= (needed + ratio - 1) / ratio;
}

}  // namespace

bool DecodeTiff(const BYTE* data, size_t size, CLPImage* image)
{
    Source src{data, (toff_t)size, 0};
    Handle h;
    if (!h.opts)
        return Fail(image);
    h.tif = TIFFClientOpenExt("memory", "rm", (thandle_t)&src, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                              MapProc, UnmapProc, h.opts);
    if (!h.tif)
        return Fail(image);
    uint32_t w = 0, hgt = 0;
    char msg[1024];
    if (!TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &hgt) ||
        !SizeAcceptable(w, hgt) || !StripsInFile(h.tif, src.size) || !DataCanFill(h.tif, src.size) ||
        !CreateChecked(image, w, hgt))
        return Fail(image);
    uint16_t photometric = 0;
    if (TIFFGetField(h.tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_RGB &&
        ReadPlainRgb(h.tif, image))
        return true;
    if (!TIFFRGBAImageOK(h.tif, msg))
        return Fail(image);
    // The RGBA reader packs red in the low byte and premultiplies: decode in place, swap red
    // and blue, then give back straight alpha.
    if (!TIFFReadRGBAImageOriented(h.tif, w, hgt, (uint32_t*)image->m_pData, ORIENTATION_TOPLEFT, 1))
        return Fail(image);
    size_t n = (size_t)w * hgt;
    for (size_t i = 0; i < n; ++i) {
        CPixel& p = image->m_pData[i];
        BYTE r = p.blue;
        p.blue = p.red;
        p.red = r;
    }
    Unpremultiply(image);
    return true;
}

bool EncodeTiff(const char* path, const CLPImage* image)
{
    const UINT w = image->m_nWidth, hgt = image->m_nHeight;
    if (!w || !hgt)
        return false;
    std::vector<BYTE> row;
    try {
        row.resize((size_t)w * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Handle h;
    if (!h.opts)
        return false;
    h.tif = TIFFOpenExt(path, "w", h.opts);
    if (!h.tif)
        return false;
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    bool ok = TIFFSetField(h.tif, TIFFTAG_IMAGEWIDTH, w) && TIFFSetField(h.tif, TIFFTAG_IMAGELENGTH, hgt) &&
              TIFFSetField(h.tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(h.tif, TIFFTAG_SAMPLESPERPIXEL, 4) &&
              TIFFSetField(h.tif, TIFFTAG_EXTRASAMPLES, 1, &extra) &&
              TIFFSetField(h.tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(h.tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(h.tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
              TIFFSetField(h.tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(h.tif, TIFFTAG_XRESOLUTION, 72.0f) && TIFFSetField(h.tif, TIFFTAG_YRESOLUTION, 72.0f) &&
              TIFFSetField(h.tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(h.tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(h.tif, 0));
    for (UINT y = 0; ok && y < hgt; ++y) {
        const CPixel* p = image->GetBuffer(0, (int)y);
        for (UINT x = 0; x < w; ++x) {
            row[4 * x] = p[x].red;
            row[4 * x + 1] = p[x].green;
            row[4 * x + 2] = p[x].blue;
            row[4 * x + 3] = p[x].alpha;
        }
        ok = TIFFWriteScanline(h.tif, row.data(), y, 0) == 1;
    }
    if (ok)
        ok = TIFFWriteDirectory(h.tif) == 1;
    TIFFClose(h.tif);
    h.tif = nullptr;
    if (!ok)
        remove(path);
    return ok;
}

}  // namespace lpimg

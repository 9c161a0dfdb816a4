/*
 * Recognises a picture file by its leading bytes rather than its name, and hands the work to the
 * decoder or encoder for that format. Loading reads the whole file into memory, classifies it from
 * the same buffer and passes that buffer to one decoder; saving goes the other way and picks the
 * encoder from the path's extension. The small helpers at the top are shared with the decoders,
 * which size-check and allocate through them and drop the image through them on failure. The
 * public methods turn the helpers' bool results into 1 or 0.
 */
#include "LPImageCodec.h"

#include "Formats.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace lpimg {

bool SizeAcceptable(uint64_t width, uint64_t height)
{
    return width <= LPIMG_MAX_SIDE && height <= LPIMG_MAX_SIDE && RasterWithinLimit(width, height);
}

bool CreateChecked(CLPImage* image, uint64_t width, uint64_t height)
{
    // The size test must come first: it bounds both sides by 65535, so the narrowing to UINT
    // cannot lose bits of a 64-bit size taken from a file.
    return SizeAcceptable(width, height) && image->Create((UINT)width, (UINT)height) == 0;
}

bool Fail(CLPImage* image)
{
    // The constant false lets a decoder release the image and report failure in one return
    // expression.
    image->Free();
    return false;
}

}  // namespace lpimg

namespace {

// Files larger than this are not pictures we can hold in a 32-bit process anyway.
const long kMaxFileBytes = 0x40000000;

bool ReadWholeFile(const char* path, std::vector<BYTE>* out)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    bool ok = false;
    long size = -1;
    // The size is the position at the end of the file, so the stream must be rewound before
    // reading; a negative ftell result is an error and stops the chain.
    if (fseek(f, 0, SEEK_END) == 0 && (size = ftell(f)) >= 0 && size <= kMaxFileBytes && fseek(f, 0, SEEK_SET) == 0) {
        try {
            out->resize((size_t)size);
            // An empty file counts as read; it then matches no signature and is rejected as an
            // unknown kind.
            ok = size == 0 || fread(out->data(), 1, (size_t)size, f) == (size_t)size;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    fclose(f);
    return ok;
}

// Each test checks n before touching the bytes, so short or empty input falls through to unknown.
// The looser PCX and TGA tests come last, so that a real signature wins over them.
UINT KindFromHeader(const BYTE* h, size_t n)
{
    if (n >= 4 && memcmp(h, "FLPD", 4) == 0)
        return LPKIND_PROJECT;
    if (n >= 4 && memcmp(h, "8BPS", 4) == 0)
        return LPKIND_PSD;
    if (n >= 2 && h[0] == 'B' && h[1] == 'M')
        return LPKIND_BMP;
    if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF)
        return LPKIND_JPEG;
    if (n >= 8 && memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0)
        return LPKIND_PNG;
    if (n >= 6 && (memcmp(h, "GIF87a", 6) == 0 || memcmp(h, "GIF89a", 6) == 0))
        return LPKIND_GIF;
    if (n >= 4 && (memcmp(h, "II*\0", 4) == 0 || memcmp(h, "MM\0*", 4) == 0))
        return LPKIND_TIFF;
    // PCX: manufacturer 10, a known version, RLE or raw, and a sane bit depth
    if (n >= 128 && h[0] == 0x0A && h[1] <= 5 && h[2] <= 1 && (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8))
        return LPKIND_PCX;
    // TGA has no signature: only a plausible header counts
    if (lpimg::LooksLikeTga(h, n))
        return LPKIND_TGA;
    return LPKIND_UNKNOWN;
}

std::string LowerExtension(const char* path)
{
    const char* dot = strrchr(path, '.');
    const char* sep1 = strrchr(path, '\\');
    const char* sep2 = strrchr(path, '/');
    // A dot before the last separator belongs to a folder: "a.b/pic" has no extension.
    if (!dot || (sep1 && sep1 > dot) || (sep2 && sep2 > dot))
        return std::string();
    std::string ext(dot + 1);
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (char& c : ext)
        c = (char)tolower((unsigned char)c);
    return ext;
}

}  // namespace

UINT CLPImageCodec::GetFileType(const char* path)
{
    if (!path)
        return LPKIND_CANNOT_OPEN;
    FILE* f = fopen(path, "rb");
    if (!f)
        return LPKIND_CANNOT_OPEN;
    BYTE h[128];
    size_t n = fread(h, 1, sizeof(h), f);
    fclose(f);
    return KindFromHeader(h, n);
}

int CLPImageCodec::LoadFile(const char* path, CLPImage* image)
{
    if (!path || !image)
        return 0;
    std::vector<BYTE> data;
    if (!ReadWholeFile(path, &data)) {
        image->Free();
        return 0;
    }
    const BYTE* p = data.data();
    size_t n = data.size();
    bool ok = false;
    switch (KindFromHeader(p, n)) {
    case LPKIND_BMP:
        ok = lpimg::DecodeBmp(p, n, image);
        break;
    case LPKIND_JPEG:
        ok = lpimg::DecodeJpeg(p, n, image);
        break;
    case LPKIND_PNG:
        ok = lpimg::DecodePng(p, n, image);
        break;
    case LPKIND_GIF:
        ok = lpimg::DecodeGif(p, n, image);
        break;
    case LPKIND_TIFF:
        ok = lpimg::DecodeTiff(p, n, image);
        break;
    case LPKIND_PCX:
        ok = lpimg::DecodePcx(p, n, image);
        break;
    case LPKIND_TGA:
        ok = lpimg::DecodeTga(p, n, image);
        break;
    default:
        // Project and PSD files are recognised but have no decoder here, so they end like unknown
        // ones.
        image->Free();
        break;
    }
    return ok ? 1 : 0;
}

int CLPImageCodec::SaveFile(const char* path, const CLPImage* image)
{
    if (!path || !image || !image->m_pData)
        return 0;
    std::string ext = LowerExtension(path);
    // SaveToFile answers 0 for success, the reverse of this method's result.
    if (ext == "bmp")
        return image->SaveToFile(path) == 0 ? 1 : 0;
    if (ext == "tif" || ext == "tiff")
        return lpimg::EncodeTiff(path, image) ? 1 : 0;
    if (ext == "tga")
        return lpimg::EncodeTga(path, image) ? 1 : 0;
    if (ext == "png")
        return lpimg::EncodePng(path, image) ? 1 : 0;
    if (ext == "jpg" || ext == "jpeg")
        return lpimg::EncodeJpeg(path, image, 90, false, 72) ? 1 : 0;
    return 0;
}

int CLPImageCodec::SaveFileWithAlpha(const char* path, const CLPImage* image)
{
    if (!path || !image || !image->m_pData)
        return 0;
    return lpimg::EncodePng(path, image) ? 1 : 0;
}

int CLPImageCodec::SaveJpegFile(const char* path, const CLPImage* image, int quality, int resolution)
{
    if (!path || !image || !image->m_pData)
        return 0;
    bool fullChroma = quality > 100;
    if (fullChroma)
        quality -= 100;
    // 150 becomes 50 with full chroma, 100 stays 100 with subsampling, 250 becomes 150 and is
    // clamped to 100, and negatives become 0.
    quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    return lpimg::EncodeJpeg(path, image, quality, fullChroma, resolution) ? 1 : 0;
}

// GIF through giflib: the first frame only, placed on the logical screen, with its
// transparent colour from the graphic control block that precedes it.
#include "Formats.h"

#include <cstring>
#include <gif_lib.h>
#include <vector>

namespace lpimg {

namespace {

struct Source {
    const BYTE* data;
    size_t size;
    size_t pos;
};

int ReadSource(GifFileType* gif, GifByteType* buf, int len)
{
    Source* s = (Source*)gif->UserData;
    size_t left = s->size - s->pos;
    size_t n = len < 0 ? 0 : ((size_t)len < left ? (size_t)len : left);
    memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return (int)n;
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int err;
        if (gif)
            DGifCloseFile(gif, &err);
    }
};

bool ReadFirstFrame(GifFileType* gif, CLPImage* image)
{
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            return false;  // no picture in the file
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK)
                return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                transparent = (ext[1] & 1) ? ext[4] : -1;
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK)
                    return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) != GIF_OK)
            return false;
        break;
    }

    const GifImageDesc& f = gif->Image;
    const ColorMapObject* map = f.ColorMap ? f.ColorMap : gif->SColorMap;
    if (!map || f.Width <= 0 || f.Height <= 0 || f.Left < 0 || f.Top < 0)
        return false;
    // A frame reaching past the logical screen widens it rather than being cut off.
    uint64_t w = (uint64_t)f.Left + f.Width, h = (uint64_t)f.Top + f.Height;
    if (gif->SWidth > 0 && (uint64_t)gif->SWidth > w)
        w = gif->SWidth;
    if (gif->SHeight > 0 && (uint64_t)gif->SHeight > h)
        h = gif->SHeight;
    // The picture is the logical screen, which the file's frames fill. A code of b bits names
    // one of at most 2^b table entries, a string of at most that many pixels: the best LZW
    // reaches is 4096 pixels for a 12-bit code. So the data left bounds the screen a file can
    // really fill; larger claims (a huge screen around a tiny frame) are refused before a
    // picture of that size is made.
    const Source* src = (const Source*)gif->UserData;
    const uint64_t maxPixels = ((uint64_t)(src->size - src->pos) * 8 / 12 + 1) * 4097;
    if (w * h > maxPixels)
        return false;
    if (!CreateChecked(image, w, h))
        return false;
    const bool covers = f.Left == 0 && f.Top == 0 && (uint64_t)f.Width == w && (uint64_t)f.Height == h;
    if (!covers)
        memset(image->m_pData, 0, image->m_nSize);

    CPixel colours[256];
    for (int i = 0; i < 256; ++i) {
        if (i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            colours[i] = CPixel::FromBGRA(c.Blue, c.Green, c.Red, 255);
        } else {
            colours[i] = CPixel::FromBGRA(0, 0, 0, 255);
        }
    }
    if (transparent >= 0)
        colours[transparent].alpha = 0;

    std::vector<GifPixelType> line((size_t)f.Width);
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = f.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = f.Interlace ? kStart[pass] : 0, step = f.Interlace ? kStep[pass] : 1;
        for (int y = start; y < f.Height; y += step) {
            if (DGifGetLine(gif, line.data(), f.Width) != GIF_OK)
                return false;
            CPixel* out = image->GetBuffer(f.Left, f.Top + y);
            for (int x = 0; x < f.Width; ++x)
                out[x] = colours[line[x]];
        }
    }
    return true;
}

}  // namespace

bool DecodeGif(const BYTE* data, size_t size, CLPImage* image)
{
    Source src{data, size, 0};
    int err = 0;
    GifCloser closer{DGifOpen(&src, ReadSource, &err)};
    if (!closer.gif)
        return Fail(image);
    return ReadFirstFrame(closer.gif, image) || Fail(image);
}

}  // namespace lpimg

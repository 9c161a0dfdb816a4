#include "ComplexImageUtils.h"

#include "core/DocStream.h"
#include "core/LayerDoc.h"
#include "core/LayerMerge.h"
#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The part of a layer's image that falls inside a destination of dw x dh, in destination
// coordinates (64-bit: offsets come from files). Empty when x0 >= x1 or y0 >= y1.
struct Overlap {
    long long x0, y0, x1, y1;
    Overlap(const CLayer& layer, UINT dw, UINT dh)
        : x0(std::max<long long>(layer.m_x, 0)),
          y0(std::max<long long>(layer.m_y, 0)),
          x1(std::min<long long>((long long)layer.m_x + layer.m_Image.m_nWidth, dw)),
          y1(std::min<long long>((long long)layer.m_y + layer.m_Image.m_nHeight, dh))
    {
    }
};

// Folds a layer below the current one into the opaque background. A hidden layer is not part
// of the picture the user sees, so it adds nothing.
void FoldIntoBackground(CLPImage& back, const CLayer& layer)
{
    const CLPImage& src = layer.m_Image;
    if (!layer.m_bVisible || !src.m_pData || !back.m_pData)
        return;
    const Overlap r(layer, back.m_nWidth, back.m_nHeight);
    const int opacity = layer.m_nOpacity;
    for (long long y = r.y0; y < r.y1; y++) {
        BYTE* d = (BYTE*)back.GetBuffer((int)r.x0, (int)y);
        const BYTE* s = (const BYTE*)src.GetBuffer((int)(r.x0 - layer.m_x), (int)(y - layer.m_y));
        for (long long x = r.x0; x < r.x1; x++, d += 4, s += 4) {
            BYTE out[4];
            BlendPixel(d, s, out, layer.m_nBlendMode);
            OverOpaqueTruncated(d, out, CoverageTruncated(s[3], opacity));
            d[3] = 255;
        }
    }
}

// Lays a layer above the current one onto the combined upper picture, which starts transparent
// and keeps its own coverage in alpha. Hidden layers add nothing here either.
void CombineOnto(CLPImage& dst, const CLayer& layer)
{
    const CLPImage& src = layer.m_Image;
    if (!layer.m_bVisible || !src.m_pData || !dst.m_pData)
        return;
    const Overlap r(layer, dst.m_nWidth, dst.m_nHeight);
    const int opacity = layer.m_nOpacity;
    for (long long y = r.y0; y < r.y1; y++) {
        BYTE* d = (BYTE*)dst.GetBuffer((int)r.x0, (int)y);
        const BYTE* s = (const BYTE*)src.GetBuffer((int)(r.x0 - layer.m_x), (int)(y - layer.m_y));
        for (long long x = r.x0; x < r.x1; x++, d += 4, s += 4) {
            BYTE out[4];
            BlendPixel(d, s, out, layer.m_nBlendMode);
            const int a = CoverageTruncated(s[3], opacity);
            if (a == 0)
                continue;
            d[3] = (BYTE)OverTransparent(d, d[3], out, a, d);
        }
    }
}

// One layer chunk as a plain image layer, whatever its kind: the host edits pixels, and a text
// layer's pixels are its rendered text. FALSE ends the reading (a broken chunk, no memory).
bool ReadImageLayer(DocChunkReader& in, CLayerDoc* doc, bool* made)
{
    LAYER_RECORD rec;
    uint64_t pixels;
    *made = false;
    if (!ReadLayerRecordFrom(in, &rec) || !in.Skip(rec.extraSize) || !LayerPixelsFit(rec, in.Left(), &pixels))
        return false;
    CLayer* layer = new (std::nothrow) CLayer;
    if (!layer)
        return false;
    LayerFromRecord(rec, layer);
    if (pixels != 0) {
        // A layer too big to hold is left out; the rest of the picture is still read.
        if (!RasterWithinLimit(rec.width, rec.height) || layer->m_Image.Create(rec.width, rec.height) != 0) {
            delete layer;
            return true;
        }
        if (!in.Read(layer->m_Image.m_pData, (size_t)pixels * 4)) {
            delete layer;
            return false;
        }
    }
    if (!engine::TryPush(doc->m_Layers, layer)) {
        delete layer;
        return false;
    }
    *made = true;
    return true;
}

// Reads the stream into doc, chunk by chunk while a whole chunk header and its whole payload
// are there. TRUE only when the link chunk, which ends every complete stream, was read.
bool ReadStream(FILE* fp, CLayerDoc* doc)
{
    DOCSTREAM_HEADER head;
    if (!ReadDocStreamHeader(fp, &head))
        return false;
    doc->m_nWidth = (int)head.width;
    doc->m_nHeight = (int)head.height;

    // The header's current byte counts layer chunks, those left out included: counting only
    // the layers made would hand the host another layer to edit after a drop. When the current
    // layer itself is left out there is nothing the host may edit in its place.
    int layerChunks = 0;
    return ReadDocChunks(fp, head, doc, [&](DocChunkReader& in) {
        bool made;
        if (!ReadImageLayer(in, doc, &made))
            return false;
        if (layerChunks++ == head.currentLayer) {
            if (!made)
                return false;
            doc->m_nCurLayer = doc->GetLayerCount() - 1;
        }
        return true;
    }) != FALSE;
}

INTERNAL_IMAGE MakeImage(int width, int height, unsigned char* pixels)
{
    INTERNAL_IMAGE image;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    return image;
}

}  // namespace

CComplexImageUtils::CComplexImageUtils()
    : m_pDoc(nullptr), m_nCompositeWidth(0), m_nCompositeHeight(0), m_pComposite(nullptr)
{
}

CComplexImageUtils::~CComplexImageUtils()
{
    delete m_pDoc;
    free(m_pComposite);
}

void* CComplexImageUtils::ScalarDeletingDestructor(unsigned flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CComplexImageUtils();
    return this;
}

int CComplexImageUtils::FromFile(char* path)
{
    // The file is read into a document of its own, which replaces the one held only once the
    // whole stream was read and merged: a path that cannot be read, or a file cut short, leaves
    // the host the picture and the composite it had. The new file's links name its own masks.
    CLayerDoc* doc = new (std::nothrow) CLayerDoc;
    if (!doc)
        return 0;
    FILE* fp = path ? fopen(path, "rb") : nullptr;
    const bool complete = fp && ReadStream(fp, doc);
    if (fp)
        fclose(fp);
    if (!complete) {
        delete doc;
        return 0;
    }

    CLayerDoc* const oldDoc = m_pDoc;
    unsigned char* const oldComposite = m_pComposite;
    const int oldWidth = m_nCompositeWidth, oldHeight = m_nCompositeHeight;
    m_pDoc = doc;
    m_pComposite = nullptr;
    m_nCompositeWidth = m_nCompositeHeight = 0;
    if (!Merge()) {
        delete m_pDoc;
        free(m_pComposite);
        m_pDoc = oldDoc;
        m_pComposite = oldComposite;
        m_nCompositeWidth = oldWidth;
        m_nCompositeHeight = oldHeight;
        return 0;
    }
    delete oldDoc;
    free(oldComposite);
    return 1;
}

int CComplexImageUtils::Merge()
{
    CLayerDoc* doc = m_pDoc;
    if (!doc || doc->GetLayerCount() == 0)
        return 0;
    int k = doc->m_nCurLayer;
    if (k < 0 || k >= doc->GetLayerCount())
        k = doc->m_nCurLayer = 0;

    // Below the current layer: everything folds into the background.
    if (k >= 1) {
        CLPImage& back = doc->GetLayer(0)->m_Image;
        for (int i = 1; i < k; i++)
            FoldIntoBackground(back, *doc->GetLayer(i));
        for (int i = 1; i < k; i++)
            doc->DeleteLayer(1);
        k = doc->m_nCurLayer = 1;
    }

    // Above it: one canvas-sized layer holding what the upper layers show.
    if (k + 1 < doc->GetLayerCount()) {
        CLPImage upper;
        if (upper.Create((UINT)doc->m_nWidth, (UINT)doc->m_nHeight) != 0)
            return 0;
        memset(upper.m_pData, 0, upper.m_nSize);
        for (int i = k + 1; i < doc->GetLayerCount(); i++)
            CombineOnto(upper, *doc->GetLayer(i));
        CLayer* above = doc->GetLayer(k + 1);
        above->m_Image.SwapWith(upper);
        above->m_x = 0;
        above->m_y = 0;
        above->m_nOpacity = 255;
        above->m_nBlendMode = BLEND_NORMAL;
        // It holds only what was visible; hidden, it would hide every visible layer it took in.
        above->m_bVisible = 1;
        while (doc->GetLayerCount() > k + 2)
            doc->DeleteLayer(doc->GetLayerCount() - 1);
    }

    CLPImage merged;
    if (!MergeLayers(doc, &merged, FALSE))
        return 0;
    free(m_pComposite);
    m_pComposite = nullptr;
    m_nCompositeWidth = m_nCompositeHeight = 0;
    m_pComposite = (unsigned char*)malloc(merged.m_nSize ? merged.m_nSize : 1);
    if (!m_pComposite)
        return 0;
    memcpy(m_pComposite, merged.m_pData, merged.m_nSize);
    m_nCompositeWidth = (int)merged.m_nWidth;
    m_nCompositeHeight = (int)merged.m_nHeight;
    return 1;
}

INTERNAL_IMAGE CComplexImageUtils::GetImageForEdit()
{
    CLayer* layer = m_pDoc ? m_pDoc->GetCurLayer() : nullptr;
    if (!layer || !layer->m_Image.m_pData)
        return MakeImage(0, 0, nullptr);
    const CLPImage& img = layer->m_Image;
    return MakeImage((int)img.m_nWidth, (int)img.m_nHeight, (unsigned char*)img.m_pData);
}

INTERNAL_IMAGE CComplexImageUtils::MaybeChanged(INTERNAL_IMAGE edited)
{
    CLayer* layer = m_pDoc ? m_pDoc->GetCurLayer() : nullptr;
    if (!layer)
        return edited;
    CLPImage& img = layer->m_Image;
    const int w = img.m_pData ? (int)img.m_nWidth : 0, h = img.m_pData ? (int)img.m_nHeight : 0;
    if (edited.width != w || edited.height != h || (img.m_pData && !edited.pixels))
        return edited;

    const size_t count = (size_t)w * h;
    BYTE* d = (BYTE*)img.m_pData;
    const BYTE* e = edited.pixels;
    size_t first = 0;
    while (first < count && d[4 * first] == e[4 * first] && d[4 * first + 1] == e[4 * first + 1] &&
           d[4 * first + 2] == e[4 * first + 2])
        first++;
    if (first == count)
        return MakeImage(m_nCompositeWidth, m_nCompositeHeight, m_pComposite);

    // The edit goes into the layer's colours; its alpha stays the layer's own.
    const CLPChannel& sel = m_pDoc->m_SelMask;
    if (sel.m_pData) {
        for (int y = 0; y < h; y++) {
            const long long cy = (long long)layer->m_y + y;
            if (cy < 0 || cy >= sel.m_nHeight)
                continue;
            for (int x = 0; x < w; x++) {
                const long long cx = (long long)layer->m_x + x;
                if (cx < 0 || cx >= sel.m_nWidth)
                    continue;
                const int m = *sel.GetPixelPtr((int)cx, (int)cy);
                OverOpaqueTruncated(d + 4 * ((size_t)y * w + x), e + 4 * ((size_t)y * w + x), m);
            }
        }
    } else {
        for (size_t i = 0; i < count; i++)
            memcpy(d + 4 * i, e + 4 * i, 3);
    }

    CLPImage merged;
    if (!MergeLayers(m_pDoc, &merged, FALSE) || !m_pComposite || (int)merged.m_nWidth != m_nCompositeWidth ||
        (int)merged.m_nHeight != m_nCompositeHeight)
        return edited;
    memcpy(m_pComposite, merged.m_pData, merged.m_nSize);
    return MakeImage(m_nCompositeWidth, m_nCompositeHeight, m_pComposite);
}

INTERNAL_IMAGE* CComplexImageUtils::MaybeChangedInto(INTERNAL_IMAGE* result, INTERNAL_IMAGE edited)
{
    *result = MaybeChanged(edited);
    return result;
}

INTERNAL_IMAGE* CComplexImageUtils::GetImageForEditInto(INTERNAL_IMAGE* result)
{
    *result = GetImageForEdit();
    return result;
}

extern "C" CComplexImageUtils* CreateMergekitInstance()
{
    return new (std::nothrow) CComplexImageUtils;
}

#ifdef _WIN32
// What Microsoft's compiler expects of the constructor it imports: it returns the object it
// made, where g++'s returns nothing. Exported under that compiler's name only (the .def files).
extern "C" void* MERGEKIT_THISCALL MergekitConstructForHost(void* self)
{
    return ::new (self) CComplexImageUtils;
}

// Microsoft's compiler names the virtual table by its first slot; g++'s table starts two
// pointers earlier (the offset to the object's start and the type record). An alias at the
// first slot, exported under that compiler's name.
#if defined(__i386__)
asm(".globl _MergekitVirtualTableForHost\n"
    ".set _MergekitVirtualTableForHost, __ZTV18CComplexImageUtils+8");
#else
asm(".globl MergekitVirtualTableForHost\n"
    ".set MergekitVirtualTableForHost, _ZTV18CComplexImageUtils+16");
#endif
#endif

// The layer-document stream: a 20-byte header, then chunks: one per layer from the background
// up, one per mask channel, the selection when there is one, and the mask links, which always
// come last and end the stream. Everything is written and read field by field, little-endian.
//
// The header keeps the layer count, the mask count and the current layer in one byte each, as
// every reader of these files expects. A document of more than 255 layers or masks therefore
// comes back with the wrong current layer and without the links of the layers past the count
// that the byte holds; its layers, masks and pixels are all kept.
#include "DocStream.h"
#include "imaging/ByteOrder.h"
#include "imaging/FileOffset.h"
#include "LayerDoc.h"
#include "imaging/RasterBlock.h"
#include "imaging/WorkBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Header sizes above 20 are skipped up to this; anything larger is not one of our streams.
const uint32_t kMaxHeaderBytes = 4096;
// No chunk can need more: a text layer's record and extra block and the largest raster.
const uint64_t kMaxPayload = LAYER_RECORD_BYTES + CTextLayer::EXTRA_BYTES + raster::kMaxBytes;

BOOL WriteChunkHeader(FILE* fp, BYTE type, uint64_t length)
{
    if (length > UINT32_MAX)
        return FALSE;
    BYTE b[DOCCHUNK_HEADER_BYTES] = {type};
    PutLe32(b + 4, (uint32_t)length);
    return StreamWriteBytes(fp, b, sizeof b);
}

// Mask and selection chunks: u32 width, u32 height, the bytes. A channel without a buffer is
// written as 0 x 0.
BOOL WriteChannelChunk(FILE* fp, BYTE type, const CLPChannel& ch)
{
    uint32_t w = ch.m_pData ? ch.m_nWidth : 0, h = ch.m_pData ? ch.m_nHeight : 0;
    uint64_t bytes = (uint64_t)w * h;
    return WriteChunkHeader(fp, type, 8 + bytes) && StreamWriteU32(fp, w) && StreamWriteU32(fp, h) &&
           StreamWriteBytes(fp, ch.m_pData, (size_t)bytes);
}

// The selection always belongs to the canvas, and the reader takes back only a selection of
// the canvas's size. One of another size (which nothing should make) is written as the
// merging reads it: its bytes where it overlaps the canvas from the top left corner, nothing
// selected elsewhere.
BOOL WriteSelectionChunk(FILE* fp, const CLPChannel& sel, uint32_t width, uint32_t height)
{
    static const BYTE kNone[4096] = {};
    if (!WriteChunkHeader(fp, DOCCHUNK_SELECTION, 8 + (uint64_t)width * height) || !StreamWriteU32(fp, width) ||
        !StreamWriteU32(fp, height))
        return FALSE;
    const uint32_t overlap = sel.m_nWidth < width ? sel.m_nWidth : width;
    for (uint32_t y = 0; y < height; y++) {
        const uint32_t taken = y < sel.m_nHeight ? overlap : 0;
        if (taken && !StreamWriteBytes(fp, sel.GetPixelPtr(0, (int)y), taken))
            return FALSE;
        for (uint32_t x = taken; x < width;) {
            const uint32_t n = width - x < sizeof kNone ? width - x : (uint32_t)sizeof kNone;
            if (!StreamWriteBytes(fp, kNone, n))
                return FALSE;
            x += n;
        }
    }
    return TRUE;
}

enum LayerChunkResult { LAYER_BROKEN, LAYER_SKIPPED, LAYER_MADE };

// A layer chunk: record, extra block (u32 kind first), pixels; what the chunk holds past them
// is left for the caller to skip. A text layer's extra block is exactly the 1100 bytes its
// layer takes back.
LayerChunkResult ReadLayerChunk(DocChunkReader& in, CLayer** made)
{
    BYTE extra[CTextLayer::EXTRA_BYTES];
    LAYER_RECORD rec;
    if (!ReadLayerRecordFrom(in, &rec) || rec.extraSize < IMAGE_EXTRA_BYTES || !in.Read(extra, IMAGE_EXTRA_BYTES))
        return LAYER_BROKEN;
    uint32_t kind = GetLe32(extra);
    if (kind != LAYER_KIND_IMAGE && kind != LAYER_KIND_TEXT)
        return LAYER_SKIPPED;
    // A layer with a side of 0 holds no pixels: it is made without an image, as the writer
    // stores a layer without one, and the stream reads on.
    uint64_t pixels = 0;
    if (rec.width != 0 && rec.height != 0 &&
        !LayerPixelsFit(rec, in.Left() - (rec.extraSize - IMAGE_EXTRA_BYTES), &pixels))
        return LAYER_BROKEN;

    CLayer* layer;
    if (kind == LAYER_KIND_TEXT) {
        if (rec.extraSize != CTextLayer::EXTRA_BYTES || !in.Read(extra + 4, sizeof extra - 4))
            return LAYER_BROKEN;
        CTextLayer* text = new (std::nothrow) CTextLayer;
        if (text)
            text->SetExtraData(extra);
        layer = text;
    } else {
        if (!in.Skip(rec.extraSize - IMAGE_EXTRA_BYTES))
            return LAYER_BROKEN;
        layer = new (std::nothrow) CLayer;
    }
    if (!layer)
        return LAYER_BROKEN;
    LayerFromRecord(rec, layer);
    // Running out of memory for the pixels, or a layer larger than the program can hold, fails
    // the read rather than dropping the layer.
    if (pixels != 0 &&
        (!RasterWithinLimit(rec.width, rec.height) || layer->m_Image.Create(rec.width, rec.height) != 0 ||
         !in.Read(layer->m_Image.m_pData, (size_t)pixels * 4))) {
        delete layer;
        return LAYER_BROKEN;
    }
    *made = layer;
    return LAYER_MADE;
}

}  // namespace

bool DocChunkReader::ReadU32(uint32_t* value)
{
    BYTE b[4];
    if (!Read(b, 4))
        return false;
    *value = GetLe32(b);
    return true;
}

bool DocChunkReader::Skip(uint64_t count)
{
    BYTE buf[4096];
    if (count > m_left)
        return false;
    // A long stretch (a layer left out, an unknown chunk) is passed over by seeking where the
    // file can tell that it holds it; a pipe is read through.
    if (count > sizeof buf) {
        const int64_t fileLeft = BytesLeft(m_fp);
        if (fileLeft >= 0) {
            if ((uint64_t)fileLeft < count || Seek64(m_fp, (int64_t)count, SEEK_CUR) != 0)
                return false;
            m_left -= count;
            return true;
        }
    }
    while (count) {
        size_t n = count < sizeof buf ? (size_t)count : sizeof buf;
        if (!Read(buf, n))
            return false;
        count -= n;
    }
    return true;
}

BOOL ReadDocStreamHeader(FILE* fp, DOCSTREAM_HEADER* head)
{
    BYTE b[DOCSTREAM_HEADER_BYTES - 4];
    uint32_t size;
    if (!StreamReadU32(fp, &size) || size < DOCSTREAM_HEADER_BYTES || size > kMaxHeaderBytes ||
        !StreamReadBytes(fp, b, sizeof b) ||
        !DocChunkReader(fp, size - DOCSTREAM_HEADER_BYTES).SkipRest())
        return FALSE;
    head->size = size;
    head->version = b[0];
    head->layerCount = b[1];
    head->maskCount = b[2];
    head->currentLayer = b[3];
    head->hasSelection = b[4];
    head->width = GetLe32(b + 8);
    head->height = GetLe32(b + 12);
    return (head->width == 0 && head->height == 0) || RasterWithinLimit(head->width, head->height);
}

BOOL ReadDocChunkHeader(FILE* fp, DOCCHUNK_HEADER* chunk)
{
    BYTE b[DOCCHUNK_HEADER_BYTES];
    if (!StreamReadBytes(fp, b, sizeof b))
        return FALSE;
    chunk->type = b[0];
    chunk->length = GetLe32(b + 4);
    if (chunk->length > kMaxPayload)
        return FALSE;
    // A file that cannot tell its end (a pipe) is read until a read comes up short.
    const int64_t left = BytesLeft(fp);
    return left < 0 || chunk->length <= (uint64_t)left;
}

BOOL ReadChannelPayload(DocChunkReader& in, CLPChannel* ch, const uint32_t canvas[2])
{
    uint32_t w, h;
    if (!in.ReadU32(&w) || !in.ReadU32(&h))
        return FALSE;
    const uint64_t bytes = (uint64_t)w * h;
    if (bytes > in.Left() || (bytes != 0 && !RasterWithinLimit(w, h)))
        return FALSE;
    if (canvas && (w != canvas[0] || h != canvas[1]))
        return FALSE;
    if (bytes == 0) {
        ch->Free();
        return TRUE;
    }
    return ch->Create((int)w, (int)h) == 0 && in.Read(ch->m_pData, (size_t)bytes);
}

BOOL ReadLayerRecordFrom(DocChunkReader& in, LAYER_RECORD* record)
{
    BYTE b[LAYER_RECORD_BYTES];
    if (!in.Read(b, sizeof b))
        return FALSE;
    LayerRecordFromBytes(b, record);
    return record->extraSize <= in.Left();
}

BOOL LayerPixelsFit(const LAYER_RECORD& record, uint64_t left, uint64_t* pixels)
{
    // One side 0 alone would make an image of no pixels with a size that nothing could draw.
    if ((record.width == 0) != (record.height == 0))
        return FALSE;
    // Compared before multiplying by 4, which could pass 2^64 for two 32-bit sides.
    *pixels = (uint64_t)record.width * record.height;
    return *pixels <= left / 4;
}

BOOL DocCanvasFilled(const CLayerDoc& doc)
{
    // A document without layers has no picture: its canvas is only remembered, and nothing is
    // made at its size until a picture comes (the header's canvas is within the limit).
    if (doc.m_Layers.empty())
        return TRUE;
    uint64_t largest = 0;
    auto note = [&largest](const void* data, UINT width, UINT height) {
        if (data && (uint64_t)width * height > largest)
            largest = (uint64_t)width * height;
    };
    for (const CLayer* layer : doc.m_Layers)
        note(layer->m_Image.m_pData, layer->m_Image.m_nWidth, layer->m_Image.m_nHeight);
    for (const CLPChannel* mask : doc.m_Masks)
        note(mask->m_pData, mask->m_nWidth, mask->m_nHeight);
    note(doc.m_SelMask.m_pData, doc.m_SelMask.m_nWidth, doc.m_SelMask.m_nHeight);
    return (uint64_t)(uint32_t)doc.m_nWidth * (uint32_t)doc.m_nHeight <= largest;
}

void LayerFromRecord(const LAYER_RECORD& record, CLayer* layer)
{
    memcpy(layer->m_szName, record.name, sizeof layer->m_szName);
    layer->m_szName[sizeof layer->m_szName - 1] = 0;
    layer->m_nOpacity = record.opacity;
    layer->m_nBlendMode = record.blendMode;
    layer->m_x = record.x;
    layer->m_y = record.y;
    layer->m_bVisible = record.visible;
}

BOOL ReadDocLinks(DocChunkReader& in, int layerCount, CLayerDoc* doc)
{
    for (int i = 0; i < layerCount && i < doc->GetLayerCount(); i++) {
        BYTE v[2];
        if (!in.Read(v, 2))
            return FALSE;
        int link = (int16_t)GetLe16(v);
        if (link >= 0 && link < doc->GetMaskCount())
            doc->m_Layers[i]->m_pMask = doc->m_Masks[link];
    }
    return TRUE;
}

BOOL StreamWriteBytes(FILE* fp, const void* data, size_t count)
{
    return count == 0 || fwrite(data, 1, count, fp) == count;
}

BOOL StreamWriteU32(FILE* fp, uint32_t value)
{
    BYTE b[4];
    PutLe32(b, value);
    return StreamWriteBytes(fp, b, 4);
}

BOOL StreamWriteI32(FILE* fp, int32_t value)
{
    return StreamWriteU32(fp, (uint32_t)value);
}

BOOL StreamWriteI16(FILE* fp, int16_t value)
{
    BYTE b[2];
    PutLe16(b, (uint16_t)value);
    return StreamWriteBytes(fp, b, 2);
}

BOOL StreamReadBytes(FILE* fp, void* data, size_t count)
{
    return count == 0 || fread(data, 1, count, fp) == count;
}

BOOL StreamReadU32(FILE* fp, uint32_t* value)
{
    BYTE b[4];
    if (!StreamReadBytes(fp, b, 4))
        return FALSE;
    *value = GetLe32(b);
    return TRUE;
}

BOOL StreamReadI32(FILE* fp, int32_t* value)
{
    uint32_t v;
    if (!StreamReadU32(fp, &v))
        return FALSE;
    *value = (int32_t)v;
    return TRUE;
}

void LayerToRecord(const CLayer& layer, uint32_t extraSize, LAYER_RECORD* r)
{
    r->x = layer.m_x;
    r->y = layer.m_y;
    r->visible = layer.m_bVisible ? 1 : 0;
    memcpy(r->name, layer.m_szName, sizeof r->name);
    r->opacity = layer.m_nOpacity;
    r->blendMode = layer.m_nBlendMode;
    // A layer without pixels is stored as 0 x 0, so that no pixel bytes are promised.
    r->width = layer.m_Image.m_pData ? layer.m_Image.m_nWidth : 0;
    r->height = layer.m_Image.m_pData ? layer.m_Image.m_nHeight : 0;
    r->extraSize = extraSize;
}

void LayerRecordToBytes(const LAYER_RECORD& r, BYTE out[LAYER_RECORD_BYTES])
{
    memset(out, 0, LAYER_RECORD_BYTES);
    PutLe32(out, (uint32_t)r.x);
    PutLe32(out + 4, (uint32_t)r.y);
    out[8] = r.visible;
    memcpy(out + 9, r.name, sizeof r.name);
    out[41] = r.opacity;
    out[42] = r.blendMode;
    PutLe32(out + 44, r.width);
    PutLe32(out + 48, r.height);
    PutLe32(out + 52, r.extraSize);
}

void LayerRecordFromBytes(const BYTE in[LAYER_RECORD_BYTES], LAYER_RECORD* r)
{
    r->x = (int32_t)GetLe32(in);
    r->y = (int32_t)GetLe32(in + 4);
    r->visible = in[8];
    memcpy(r->name, in + 9, sizeof r->name);
    r->name[sizeof r->name - 1] = 0;
    r->opacity = in[41];
    r->blendMode = in[42];
    r->width = GetLe32(in + 44);
    r->height = GetLe32(in + 48);
    r->extraSize = GetLe32(in + 52);
}

BOOL WriteLayerRecord(FILE* fp, const LAYER_RECORD& record)
{
    BYTE b[LAYER_RECORD_BYTES];
    LayerRecordToBytes(record, b);
    return StreamWriteBytes(fp, b, sizeof b);
}

BOOL ReadLayerRecord(FILE* fp, LAYER_RECORD* record)
{
    BYTE b[LAYER_RECORD_BYTES];
    if (!StreamReadBytes(fp, b, sizeof b))
        return FALSE;
    LayerRecordFromBytes(b, record);
    return TRUE;
}

BOOL CLayer::Serialize(FILE* fp, BOOL bLoad)
{
    if (bLoad)
        return TRUE;  // the document reads layers
    if (!fp)
        return FALSE;
    int extraSize = 0;
    void* extra = nullptr;
    if (!GetExtraData(&extraSize, &extra)) {
        free(extra);
        return FALSE;
    }
    LAYER_RECORD rec;
    LayerToRecord(*this, (uint32_t)extraSize, &rec);
    BOOL ok = WriteLayerRecord(fp, rec) && StreamWriteBytes(fp, extra, (size_t)extraSize) &&
              StreamWriteBytes(fp, m_Image.m_pData, (size_t)rec.width * rec.height * 4);
    free(extra);
    return ok;
}

BOOL CLayerDoc::Serialize(FILE* fp, BOOL bLoad)
{
    if (!fp)
        return FALSE;
    return bLoad ? Read(fp) : Write(fp);
}

BOOL CLayerDoc::Write(FILE* fp)
{
    if (!fp)
        return FALSE;
    const int layers = GetLayerCount();
    BYTE head[DOCSTREAM_HEADER_BYTES] = {};
    PutLe32(head, DOCSTREAM_HEADER_BYTES);
    head[4] = DOCSTREAM_VERSION;
    head[5] = (BYTE)layers;
    head[6] = (BYTE)GetMaskCount();
    head[7] = (BYTE)m_nCurLayer;
    // A canvas without pixels has nothing to select.
    const bool selection = m_SelMask.m_pData && m_nWidth > 0 && m_nHeight > 0;
    head[8] = selection ? 1 : 0;
    PutLe32(head + 12, (uint32_t)m_nWidth);
    PutLe32(head + 16, (uint32_t)m_nHeight);
    if (!StreamWriteBytes(fp, head, sizeof head))
        return FALSE;

    for (CLayer* layer : m_Layers) {
        int extraSize = 0;
        layer->GetExtraData(&extraSize, nullptr);
        const CLPImage& img = layer->m_Image;
        uint64_t pixelBytes = img.m_pData ? (uint64_t)img.m_nWidth * img.m_nHeight * 4 : 0;
        if (!WriteChunkHeader(fp, DOCCHUNK_LAYER, LAYER_RECORD_BYTES + (uint64_t)extraSize + pixelBytes) ||
            !layer->Serialize(fp, FALSE))
            return FALSE;
    }
    for (CLPChannel* mask : m_Masks)
        if (!WriteChannelChunk(fp, DOCCHUNK_MASK, *mask))
            return FALSE;
    if (selection && !WriteSelectionChunk(fp, m_SelMask, (uint32_t)m_nWidth, (uint32_t)m_nHeight))
        return FALSE;

    if (!WriteChunkHeader(fp, DOCCHUNK_LINKS, 2 * (uint64_t)layers))
        return FALSE;
    for (CLayer* layer : m_Layers) {
        int16_t link = -1;  // also for a channel no longer in the list
        for (int j = 0; j < GetMaskCount() && link < 0; j++)
            if (m_Masks[j] == layer->m_pMask)
                link = (int16_t)j;
        if (!StreamWriteI16(fp, link))
            return FALSE;
    }
    // Bytes still in the stream's buffer that cannot reach the disk are as lost as a short write.
    return fflush(fp) == 0;
}

BOOL ReadDocChunks(FILE* fp, const DOCSTREAM_HEADER& head, CLayerDoc* doc,
                   const std::function<bool(DocChunkReader& in)>& readLayer)
{
    const uint32_t canvas[2] = {head.width, head.height};
    for (;;) {
        DOCCHUNK_HEADER chunk;
        if (!ReadDocChunkHeader(fp, &chunk))
            return FALSE;
        DocChunkReader in(fp, chunk.length);
        switch (chunk.type) {
        case DOCCHUNK_LAYER:
            if (!readLayer(in))
                return FALSE;
            break;
        case DOCCHUNK_MASK: {
            CLPChannel* mask = new (std::nothrow) CLPChannel;
            if (!mask || !ReadChannelPayload(in, mask, nullptr) || !engine::TryPush(doc->m_Masks, mask)) {
                delete mask;
                return FALSE;
            }
            break;
        }
        case DOCCHUNK_SELECTION:
            if (!ReadChannelPayload(in, &doc->m_SelMask, canvas)) {
                doc->m_SelMask.Free();
                return FALSE;
            }
            break;
        case DOCCHUNK_LINKS:
            // Only the layers the header counts, and only values naming an existing channel. The
            // rest (links of layers past the count byte) is passed over, so that whatever
            // follows the stream in the file is read from its start. Merging and new layers are
            // made at the canvas size: it must be one the stream fills.
            return ReadDocLinks(in, head.layerCount, doc) && in.SkipRest() && DocCanvasFilled(*doc);
        default:
            break;
        }
        // A chunk may hold more than its content needs (and an unknown one is all such bytes):
        // the rest is passed over so that the next chunk is read from its own header.
        if (!in.SkipRest())
            return FALSE;
    }
}

BOOL CLayerDoc::Read(FILE* fp)
{
    if (!fp)
        return FALSE;
    RemoveAll();
    DOCSTREAM_HEADER head;
    if (!ReadDocStreamHeader(fp, &head))
        return FALSE;
    // Version, counts and the selection flag are not checked: the chunks say what there is.
    m_nWidth = (int)head.width;
    m_nHeight = (int)head.height;

    // The header's current byte counts the layers made; a layer of a kind we do not know is
    // passed over and not counted.
    int layersMade = 0;
    return ReadDocChunks(fp, head, this, [&](DocChunkReader& in) {
        CLayer* layer = nullptr;
        const LayerChunkResult r = ReadLayerChunk(in, &layer);
        if (r == LAYER_BROKEN)
            return false;
        if (r == LAYER_SKIPPED)
            return true;
        if (!engine::TryPush(m_Layers, layer)) {
            delete layer;
            return false;
        }
        if (layersMade++ == head.currentLayer)
            m_nCurLayer = GetLayerCount() - 1;
        return true;
    });
}

BOOL CLayerDoc::LoadFromFile(const char* path)
{
    CDocLockScope lock(this);
    FILE* fp = path ? fopen(path, "rb") : nullptr;
    if (!fp)
        return FALSE;
    BOOL ok = Read(fp);
    fclose(fp);
    return ok;
}

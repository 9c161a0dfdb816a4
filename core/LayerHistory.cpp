#include "LayerHistory.h"

#include "DocStream.h"
#include "imaging/ByteOrder.h"
#include "imaging/FileOffset.h"
#include "LayerDoc.h"
#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int Low16(int param)
{
    return (int)((uint32_t)param & 0xFFFF);
}

int High16(int param)
{
    return (int)((uint32_t)param >> 16);
}

// Moves entry from to position to; the entries between shift by one place.
template <class T>
void MoveEntry(std::vector<T>& v, int from, int to)
{
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else if (to < from)
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

// The cache of a layer or channel index; the table grows when the document has more than the
// caches have seen (the new entries are not valid, so their first step is recorded whole).
CDiffCache* CacheAt(std::vector<CDiffCache>& caches, int index)
{
    if (index < 0)
        return nullptr;
    if ((size_t)index >= caches.size() && !engine::TryResize(caches, (size_t)index + 1))
        return nullptr;
    return &caches[index];
}

struct RowBox {
    int32_t left, top, right, bottom;
};

// Rows top .. bottom - 1 of the box, (right - left) * bpp bytes each, of a raster whose rows
// are stride bytes apart.
BOOL WriteRows(FILE* fp, const BYTE* base, size_t stride, const RowBox& r, size_t bpp)
{
    const size_t n = (size_t)(r.right - r.left) * bpp;
    for (int y = r.top; n && y < r.bottom; y++)
        if (!StreamWriteBytes(fp, base + (size_t)y * stride + (size_t)r.left * bpp, n))
            return FALSE;
    return TRUE;
}

BOOL ReadRows(FILE* fp, BYTE* base, size_t stride, const RowBox& r, size_t bpp)
{
    const size_t n = (size_t)(r.right - r.left) * bpp;
    for (int y = r.top; n && y < r.bottom; y++)
        if (!StreamReadBytes(fp, base + (size_t)y * stride + (size_t)r.left * bpp, n))
            return FALSE;
    return TRUE;
}

// A box of rows to read into a width x height raster lies inside it.
bool Inside(const RowBox& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && (UINT)r.left < width &&
           (UINT)r.right <= width && (UINT)r.top < height && (UINT)r.bottom <= height;
}

// A box that re-creates a raster: (0, 0, width, height); an image or channel without a row or
// column is no raster the document stream would take back.
bool WholeBox(const RowBox& r)
{
    return r.left == 0 && r.top == 0 && r.right > 0 && r.bottom > 0;
}

// Whether the file still holds bytes after its position: checked before allocating a raster
// whose size came from the file.
bool Remains(FILE* fp, uint64_t bytes)
{
    const int64_t left = BytesLeft(fp);
    return left >= 0 && (uint64_t)left >= bytes;
}

BOOL WriteBox(FILE* fp, const RowBox& r)
{
    return StreamWriteI32(fp, r.left) && StreamWriteI32(fp, r.top) && StreamWriteI32(fp, r.right) &&
           StreamWriteI32(fp, r.bottom);
}

BOOL ReadBox(FILE* fp, RowBox* r)
{
    return StreamReadI32(fp, &r->left) && StreamReadI32(fp, &r->top) && StreamReadI32(fp, &r->right) &&
           StreamReadI32(fp, &r->bottom);
}

RowBox BoxOf(const RECT& r)
{
    return {(int32_t)r.left, (int32_t)r.top, (int32_t)r.right, (int32_t)r.bottom};
}

}  // namespace

// What AddStep hands the recording protocol: the payload of each step type.
class CLayerHistory::CStepWriter : public CHistoryFile::IStepWriter {
public:
    CStepWriter(CLayerHistory* history, CLayerDoc* doc) : m_pHistory(history), m_pDoc(doc) {}

    BOOL WritePayload(int type, int param, FILE* fp) override
    {
        CLayerHistory* h = m_pHistory;
        const int low = Low16(param);
        switch (type) {
        case HIS_CURRENT_LAYER:
            return StreamWriteU32(fp, (uint32_t)m_pDoc->GetCurLayerIndex());
        case HIS_LAYER_ATTRIB:
            return h->WriteLayerAttributes(m_pDoc, low, fp);
        case HIS_LAYER_PIXELS:
            return h->WriteLayerPixels(m_pDoc, param, fp);
        case HIS_LAYER_BOTH:
            return h->WriteLayerAttributes(m_pDoc, low, fp) && h->WriteLayerPixels(m_pDoc, low, fp);
        case HIS_MASK_PIXELS:
            return h->WriteMaskPixels(m_pDoc, param, fp);
        case HIS_LAYER_DELETED:
        case HIS_LAYER_NEW:
        case HIS_MASK_ADDED:
        case HIS_MASK_REMOVED:
        case HIS_LAYER_MOVED:
            return TRUE;
        case HIS_LAYER_INSERTED:
            return StreamWriteU32(fp, (uint32_t)m_pDoc->GetCurLayerIndex()) &&
                   h->WriteLayerAttributes(m_pDoc, low, fp) && h->WriteLayerPixels(m_pDoc, low, fp);
        case HIS_FULL_SNAPSHOT:
            // Smaller snapshots; a layer that cannot be trimmed is stored as it is.
            m_pDoc->TrimLayers();
            return m_pDoc->Write(fp);
        default:
            return FALSE;
        }
    }

    void OnSnapshotRecorded() override { m_pHistory->RefreshCaches(); }

private:
    CLayerHistory* m_pHistory;
    CLayerDoc* m_pDoc;
};

CLayerHistory::CLayerHistory() {}

CLayerHistory::~CLayerHistory() {}

int CLayerHistory::AddStep(CLayerDoc* doc, int type, int param, const char* name)
{
    if (!doc)
        return HISTORY_NOT_RECORDED;
    BOOL snapshot = FALSE;
    // Another document than the one attached starts anew from a snapshot of it: the caches
    // and the steps so far describe the other one.
    if (m_Steps.empty() || doc != m_pDocument) {
        SetDocument(doc);
        snapshot = TRUE;
    } else {
        ShiftCaches(doc, type, param);
    }
    // A mask channel that is in the list without pixels has no pixel step of its own: "no
    // pixels" on replay removes the channel from the list, as it does for one that was taken
    // out. The whole document says what it is.
    if (type == HIS_MASK_PIXELS && param >= 0) {
        const CLPChannel* mask = doc->GetMask(param);
        if (mask && !mask->m_pData)
            snapshot = TRUE;
    }
    CStepWriter writer(this, doc);
    return RecordStep(type, param, name, snapshot, &writer);
}

void* CLayerHistory::CreateScratch()
{
    return m_pDocument ? new (std::nothrow) CLayerDoc : nullptr;
}

void CLayerHistory::ReleaseScratch(void* scratch, BOOL bTake)
{
    CLayerDoc* built = (CLayerDoc*)scratch;
    CLayerDoc* doc = (CLayerDoc*)m_pDocument;
    if (bTake && doc) {
        // The merge thread reads the layer list, the images and the selection.
        CDocLockScope lock(doc);
        const int current = built->GetCurLayerIndex();
        doc->TakeContentFrom(built);
        doc->SetCurLayerIndex(current);
    }
    delete built;
}

void CLayerHistory::ShiftCaches(CLayerDoc* doc, int type, int param)
{
    auto insertAt = [](std::vector<CDiffCache>& caches, int at) {
        if (at < 0 || (size_t)at > caches.size())
            return true;  // beyond what is cached: grows on demand
        return engine::TryAlloc([&] { caches.insert(caches.begin() + at, CDiffCache()); });
    };
    auto eraseAt = [](std::vector<CDiffCache>& caches, int at) {
        if (at >= 0 && (size_t)at < caches.size())
            caches.erase(caches.begin() + at);
    };
    bool ok = true;
    switch (type) {
    case HIS_LAYER_DELETED:
        eraseAt(m_LayerCaches, param);
        break;
    case HIS_LAYER_NEW:
        ok = insertAt(m_LayerCaches, Low16(param) + 1);
        break;
    case HIS_LAYER_INSERTED:
        ok = insertAt(m_LayerCaches, Low16(param));
        break;
    case HIS_LAYER_MOVED: {
        const int from = Low16(param), to = High16(param);
        const size_t need = (size_t)std::max(from, to) + 1;
        ok = need <= m_LayerCaches.size() || engine::TryResize(m_LayerCaches, need);
        if (ok)
            MoveEntry(m_LayerCaches, from, to);
        break;
    }
    case HIS_MASK_ADDED:
        ok = insertAt(m_MaskCaches, doc->GetMaskCount() - 1);
        break;
    case HIS_MASK_REMOVED:
        eraseAt(m_MaskCaches, param);
        break;
    default:
        break;
    }
    if (!ok) {
        // out of step: every layer and channel is recorded whole once
        m_LayerCaches.clear();
        m_MaskCaches.clear();
    }
}

void CLayerHistory::SetDocument(void* document)
{
    CHistoryFile::SetDocument(document);
    RefreshCaches();
}

void CLayerHistory::RefreshCaches()
{
    m_LayerCaches.clear();
    m_MaskCaches.clear();
    m_SelCache.Free();
    CLayerDoc* doc = (CLayerDoc*)m_pDocument;
    if (!doc)
        return;
    if (!engine::TryResize(m_LayerCaches, (size_t)doc->GetLayerCount()) ||
        !engine::TryResize(m_MaskCaches, (size_t)doc->GetMaskCount())) {
        m_LayerCaches.clear();
        m_MaskCaches.clear();
        return;
    }
    for (int i = 0; i < doc->GetLayerCount(); i++)
        m_LayerCaches[i].InitFromImage(&doc->GetLayer(i)->m_Image);
    for (int i = 0; i < doc->GetMaskCount(); i++)
        m_MaskCaches[i].InitFromChannel(doc->GetMask(i));
    m_SelCache.InitFromChannel(&doc->m_SelMask);
}

BOOL CLayerHistory::WriteLayerAttributes(CLayerDoc* doc, int index, FILE* fp)
{
    CLayer* layer = doc ? doc->GetLayer(index) : nullptr;
    if (!layer)
        return FALSE;
    int size = 0;
    void* extra = nullptr;
    if (!layer->GetExtraData(&size, &extra)) {
        free(extra);
        return FALSE;
    }
    LAYER_RECORD record;
    LayerToRecord(*layer, (uint32_t)size, &record);
    const BOOL ok = WriteLayerRecord(fp, record) && StreamWriteBytes(fp, extra, (size_t)size);
    free(extra);
    return ok;
}

BOOL CLayerHistory::WriteLayerPixels(CLayerDoc* doc, int index, FILE* fp)
{
    CLayer* layer = doc ? doc->GetLayer(index) : nullptr;
    if (!layer || !layer->m_Image.m_pData)
        return FALSE;
    CDiffCache* cache = CacheAt(m_LayerCaches, index);
    if (!cache)
        return FALSE;
    const CLPImage& image = layer->m_Image;
    RowBox box = {0, 0, (int32_t)image.m_nWidth, (int32_t)image.m_nHeight};
    int32_t whole = 1;
    if (cache->m_bValid) {
        const RECT r = cache->DiffImage(&image);
        if (r.left != -1) {
            box = BoxOf(r);
            whole = 0;
        }
    } else {
        cache->InitFromImage(&image);
    }
    return StreamWriteI32(fp, index) && WriteBox(fp, box) && StreamWriteI32(fp, whole) &&
           WriteRows(fp, (const BYTE*)image.m_pData, (size_t)image.m_nWidth * 4, box, 4);
}

BOOL CLayerHistory::WriteMaskPixels(CLayerDoc* doc, int index, FILE* fp)
{
    if (!doc || index < -1)
        return FALSE;
    CLPChannel* channel = index == -1 ? &doc->m_SelMask : doc->GetMask(index);
    // A channel just taken out of the end of the list is recorded as removed (op 1), which
    // replay repeats; an index beyond that names nothing replay could find.
    if (!channel && index != doc->GetMaskCount())
        return FALSE;
    CDiffCache* cache = index == -1 ? &m_SelCache : CacheAt(m_MaskCaches, index);
    BYTE op = MASKPIXELS_REMOVED;
    RowBox box = {0, 0, 0, 0};
    if (!channel || !channel->m_pData) {
        if (cache)
            cache->Free();
    } else {
        if (!cache)
            return FALSE;
        // A channel that is new, or whose size changed, is stored whole and re-created at
        // that size on replay: a rectangle update would not fit the channel replay finds.
        op = MASKPIXELS_CREATED;
        box = {0, 0, (int32_t)channel->m_nWidth, (int32_t)channel->m_nHeight};
        if (cache->m_bValid) {
            const RECT r = cache->DiffChannel(channel);
            if (r.left != -1) {
                op = MASKPIXELS_UPDATE;
                box = BoxOf(r);
            }
        } else {
            cache->InitFromChannel(channel);
        }
    }
    const BYTE head[4] = {(BYTE)(signed char)index, op, 0, 0};
    if (!StreamWriteBytes(fp, head, sizeof head) || !WriteBox(fp, box))
        return FALSE;
    return op == MASKPIXELS_REMOVED || WriteRows(fp, channel->m_pData, channel->m_nWidth, box, 1);
}

struct CLayerHistory::CPendingAttributes {
    CLayer* layer;
    CTextLayer* text;
    LAYER_RECORD record;
    BYTE extra[CTextLayer::EXTRA_BYTES];

    void Apply() const
    {
        layer->m_x = record.x;
        layer->m_y = record.y;
        layer->m_bVisible = record.visible;
        layer->SetName(record.name);
        layer->m_nOpacity = record.opacity;
        layer->m_nBlendMode = record.blendMode;
        if (text)
            text->SetExtraData(extra);
    }
};

BOOL CLayerHistory::ParseLayerAttributes(int index, FILE* fp, CPendingAttributes* a)
{
    CLayerDoc* doc = (CLayerDoc*)m_pDocument;
    a->layer = doc ? doc->GetLayer(index) : nullptr;
    a->text = nullptr;
    LAYER_RECORD& record = a->record;
    if (!a->layer || !ReadLayerRecord(fp, &record))
        return FALSE;
    BYTE* extra = a->extra;
    if (record.extraSize > sizeof a->extra || (record.extraSize && !StreamReadBytes(fp, extra, record.extraSize)))
        return FALSE;
    const uint32_t kind = record.extraSize >= 4 ? GetLe32(extra) : 0;
    a->text = kind == LAYER_KIND_TEXT ? dynamic_cast<CTextLayer*>(a->layer) : nullptr;
    // A text layer takes exactly one whole extra block, never a shorter one.
    return a->text && record.extraSize != CTextLayer::EXTRA_BYTES ? FALSE : TRUE;
}

BOOL CLayerHistory::ReadLayerAttributes(int index, FILE* fp)
{
    CPendingAttributes attributes;
    if (!ParseLayerAttributes(index, fp, &attributes))
        return FALSE;
    attributes.Apply();
    return TRUE;
}

BOOL CLayerHistory::ReadLayerPixels(int index, FILE* fp)
{
    return ReadPixelsWith(index, fp, nullptr);
}

BOOL CLayerHistory::ReadPixelsWith(int index, FILE* fp, const CPendingAttributes* attributes)
{
    CLayerDoc* doc = (CLayerDoc*)m_pDocument;
    CLayer* layer = doc ? doc->GetLayer(index) : nullptr;
    int32_t headIndex, whole;
    RowBox box;
    if (!layer || !StreamReadI32(fp, &headIndex) || !ReadBox(fp, &box) || !StreamReadI32(fp, &whole) ||
        headIndex != index)
        return FALSE;
    CDocLockScope lock(doc);
    CLPImage& image = layer->m_Image;
    // Only once the box has been checked: the file's sides may be anything.
    auto rowBytes = [&box] { return (uint64_t)(uint32_t)(box.right - box.left) * 4; };
    if (whole == 1) {
        if (!WholeBox(box))
            return FALSE;
        if (!image.m_pData || image.m_nWidth != (UINT)box.right || image.m_nHeight != (UINT)box.bottom) {
            // Made aside, so that a size that cannot be had or a short payload keeps the layer.
            CLPImage fresh;
            if (!RasterWithinLimit((UINT)box.right, (UINT)box.bottom) ||
                !Remains(fp, (uint64_t)box.right * (uint64_t)box.bottom * 4) ||
                fresh.Create((UINT)box.right, (UINT)box.bottom) != 0 ||
                !ReadRows(fp, (BYTE*)fresh.m_pData, (size_t)fresh.m_nWidth * 4, box, 4))
                return FALSE;
            if (attributes)
                attributes->Apply();
            image.SwapWith(fresh);
        } else {
            if (attributes) {
                if (!Remains(fp, rowBytes() * (uint64_t)box.bottom))
                    return FALSE;
                attributes->Apply();
            }
            if (!ReadRows(fp, (BYTE*)image.m_pData, (size_t)image.m_nWidth * 4, box, 4))
                return FALSE;
        }
    } else {
        if (!image.m_pData || !Inside(box, image.m_nWidth, image.m_nHeight))
            return FALSE;
        if (attributes) {
            if (!Remains(fp, rowBytes() * (uint64_t)(uint32_t)(box.bottom - box.top)))
                return FALSE;
            attributes->Apply();
        }
        if (!ReadRows(fp, (BYTE*)image.m_pData, (size_t)image.m_nWidth * 4, box, 4))
            return FALSE;
    }
    if (index == 0) {
        // the canvas follows the background; a selection of the old size goes with it
        doc->UpdateSizeFromBackground();
    }
    return TRUE;
}

BOOL CLayerHistory::ReadMaskPixels(int index, FILE* fp)
{
    CLayerDoc* doc = (CLayerDoc*)m_pDocument;
    BYTE head[4];
    RowBox box;
    if (!doc || index < -1 || !StreamReadBytes(fp, head, sizeof head) || !ReadBox(fp, &box) ||
        (signed char)head[0] != (signed char)index)
        return FALSE;
    CDocLockScope lock(doc);
    CLPChannel* channel = index == -1 ? &doc->m_SelMask : doc->GetMask(index);
    switch (head[1]) {
    case MASKPIXELS_REMOVED:
        // The selection loses its pixels; a mask channel is removed from the list, and the
        // layers that linked it lose the link.
        if (!channel)
            return FALSE;
        if (index == -1)
            channel->Free();
        else
            doc->RemoveMask(channel);
        return TRUE;
    case MASKPIXELS_CREATED: {
        // An existing channel is re-created at the stored size; the next index appends one.
        if (!WholeBox(box) || (!channel && index != doc->GetMaskCount()))
            return FALSE;
        CLPChannel fresh;
        if (!RasterWithinLimit((UINT)box.right, (UINT)box.bottom) ||
            !Remains(fp, (uint64_t)box.right * (uint64_t)box.bottom) || fresh.Create(box.right, box.bottom) != 0 ||
            !ReadRows(fp, fresh.m_pData, fresh.m_nWidth, box, 1))
            return FALSE;
        if (!channel && !(channel = doc->AddMask()))
            return FALSE;
        channel->SwapWith(fresh);
        return TRUE;
    }
    case MASKPIXELS_UPDATE: {
        // A channel without pixels starts empty at the background's size.
        CLayer* background = doc->GetLayer(0);
        if (!channel || (!channel->m_pData && !background))
            return FALSE;
        const UINT width = channel->m_pData ? channel->m_nWidth : background->m_Image.m_nWidth;
        const UINT height = channel->m_pData ? channel->m_nHeight : background->m_Image.m_nHeight;
        if (!Inside(box, width, height))
            return FALSE;
        if (!channel->m_pData) {
            if (channel->Create((int)width, (int)height) != 0)
                return FALSE;
            memset(channel->m_pData, 0, channel->m_nSize);
        }
        return ReadRows(fp, channel->m_pData, channel->m_nWidth, box, 1);
    }
    default:
        return FALSE;
    }
}

BOOL CLayerHistory::ApplyStep(const HISTORY_ENTRY& entry, FILE* fp)
{
    CLayerDoc* doc = (CLayerDoc*)m_pDocument;
    if (!doc || !fp)
        return FALSE;
    // The merge thread reads the layer list, the images and the selection: replay changes
    // them only while it waits.
    CDocLockScope lock(doc);
    const int param = (int)entry.nParam;
    const int low = Low16(param), high = High16(param);
    switch (entry.nType) {
    case HIS_CURRENT_LAYER: {
        uint32_t current;
        if (!StreamReadU32(fp, &current))
            return FALSE;
        doc->SetCurLayerIndex((int)current);
        return TRUE;
    }
    case HIS_LAYER_ATTRIB:
        return ReadLayerAttributes(low, fp);
    case HIS_LAYER_PIXELS:
        return ReadLayerPixels(param, fp);
    case HIS_LAYER_BOTH: {
        CPendingAttributes attributes;
        return ParseLayerAttributes(low, fp, &attributes) && ReadPixelsWith(low, fp, &attributes);
    }
    case HIS_MASK_PIXELS:
        return ReadMaskPixels(param, fp);
    case HIS_LAYER_DELETED:
        if (!doc->GetLayer(param))
            return FALSE;
        doc->DeleteLayer(param);
        return TRUE;
    case HIS_LAYER_NEW:
        return doc->GetLayer(low) && doc->InsertNewLayer(low, high);
    case HIS_MASK_ADDED:
        return doc->AddMask() != nullptr;
    case HIS_MASK_REMOVED: {
        CLPChannel* mask = doc->GetMask(param);
        if (!mask)
            return FALSE;
        doc->RemoveMask(mask);
        return TRUE;
    }
    case HIS_LAYER_INSERTED: {
        uint32_t current;
        if (!StreamReadU32(fp, &current) || !doc->GetLayer(low - 1) || !doc->InsertNewLayer(low - 1, high))
            return FALSE;
        if (!ReadLayerAttributes(low, fp) || !ReadLayerPixels(low, fp)) {
            // A refused step leaves no layer of its own behind.
            const int before = doc->GetCurLayerIndex();
            doc->DeleteLayer(low);
            doc->SetCurLayerIndex(before);
            return FALSE;
        }
        doc->SetCurLayerIndex((int)current);
        return TRUE;
    }
    case HIS_LAYER_MOVED:
        if (low >= doc->GetLayerCount() || high >= doc->GetLayerCount())
            return FALSE;
        doc->MoveLayer(low, high);
        return TRUE;
    case HIS_FULL_SNAPSHOT:
        return doc->Read(fp);
    default:
        return FALSE;
    }
}

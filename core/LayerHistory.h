// The undo history of the layer document.
#pragma once

#include "DiffCache.h"
#include "HistoryFile.h"

#include <vector>

class CLayerDoc;

// Step types of the layer history; the parameter's meaning is given per type.
enum HISTORY_TYPE {
    HIS_CURRENT_LAYER = 1,     // payload: u32 current layer index
    HIS_LAYER_ATTRIB = 2,      // param: layer index (low 16)
    HIS_LAYER_PIXELS = 3,      // param: layer index
    HIS_LAYER_BOTH = 4,        // param: layer index (low 16)
    HIS_MASK_PIXELS = 5,       // param: mask index, -1 the selection mask
    HIS_LAYER_DELETED = 6,     // param: index of the deleted layer
    HIS_LAYER_NEW = 8,         // param: index it was inserted above (low 16), kind (high 16)
    HIS_MASK_ADDED = 9,
    HIS_MASK_REMOVED = 10,     // param: mask index
    HIS_LAYER_INSERTED = 104,  // param: index of the new layer (low 16), kind (high 16)
    HIS_LAYER_MOVED = 105,     // param: old position (low 16), new position (high 16)
    HIS_FULL_SNAPSHOT = 255,
};

enum {
    LAYERPIXELS_HEADER_BYTES = 24,
    MASKPIXELS_HEADER_BYTES = 20,
};

enum MaskPixelsOp {
    MASKPIXELS_UPDATE = 0,
    MASKPIXELS_REMOVED = 1,
    MASKPIXELS_CREATED = 2,
};

struct LAYERPIXELS_HEADER {
    int32_t index;
    int32_t left, top, right, bottom;
    int32_t whole;    // 1: the image is re-created at the rectangle's size on replay
};

struct MASKPIXELS_HEADER {
    signed char index;  // -1: the selection mask
    BYTE op;
    int32_t left, top, right, bottom;
};

class CLayerHistory : public CHistoryFile {
public:
    CLayerHistory();
    BOOL ApplyStep(const HISTORY_ENTRY& entry, FILE* fp) override;
    const char* GetPrefix() const override { return "C"; }
    ~CLayerHistory() override;

    // Records one step of doc (see HISTORY_TYPE) after the change was made to doc; returns
    // the new number of steps, HISTORY_NOT_RECORDED, or HISTORY_SEEK_FAILED when the file
    // could not be positioned (see CHistoryFile::RecordStep for what a lost step does).
    int AddStep(CLayerDoc* doc, int type, int param, const char* name);
    // Attaches a document and rebuilds the change caches from it (also after a jump, so
    // that the next step is diffed against what the document shows).
    void SetDocument(void* document) override;
    // Rebuilds every change cache from the attached document.
    void RefreshCaches();

    BOOL WriteLayerAttributes(CLayerDoc* doc, int index, FILE* fp);
    BOOL WriteLayerPixels(CLayerDoc* doc, int index, FILE* fp);
    BOOL WriteMaskPixels(CLayerDoc* doc, int index, FILE* fp);
    BOOL ReadLayerAttributes(int index, FILE* fp);
    BOOL ReadLayerPixels(int index, FILE* fp);
    BOOL ReadMaskPixels(int index, FILE* fp);

    // One cache per layer and per mask channel, by index, sized to the document.
    std::vector<CDiffCache> m_LayerCaches;
    std::vector<CDiffCache> m_MaskCaches;
    CDiffCache m_SelCache;

protected:
    void* CreateScratch() override;
    void ReleaseScratch(void* scratch, BOOL bTake) override;

private:
    class CStepWriter;
    struct CPendingAttributes;
    // Reads a layer record and its extra block for layer index and checks them against the
    // layer, without changing it.
    BOOL ParseLayerAttributes(int index, FILE* fp, CPendingAttributes* attributes);
    // The pixel half of ReadLayerPixels; attributes (when given) are applied once the pixel
    // payload was found good, so that a refused step of both halves changes nothing.
    BOOL ReadPixelsWith(int index, FILE* fp, const CPendingAttributes* attributes);
    // Moves the cache entries the way a recorded list change moved the document's layers or
    // mask channels, so that each cache stays with its layer.
    void ShiftCaches(CLayerDoc* doc, int type, int param);
};

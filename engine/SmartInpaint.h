// Fills a hole in a picture (the inside of a selection, typically an unwanted object) with
// windows copied from the picture around it. The hole's bounding box is covered by a grid of
// square cells; the cell with the most known pixels around it is filled first, from the
// window nearby whose known pixels match best, blended in with a soft ramp at its border.
#pragma once

#include "ImageProcessor.h"

#include <vector>

// Parameter block of CSmartInpaint: five 32-bit fields in the 32-bit program.
struct InpaintParams {
    CLPChannel* pHole;   // source-sized mask: 128 or more is hole; the value also weights the blend
    int32_t nPatch;      // cell size in pixels
    int32_t nReserved1;  // passed as 0, not read
    int32_t nReserved2;  // passed as 1, not read
    BOOL bBlurHole;      // soften the hole's edge before filling
};
static_assert(sizeof(void*) != 4 || sizeof(InpaintParams) == 20, "five 32-bit fields");

// One grid cell, P x P pixels; right and bottom are exclusive.
struct InpaintCell {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t bFilled;
    int32_t nScore;
};

class CSmartInpaint : public CImageProcessor {
public:
    CSmartInpaint();
    ~CSmartInpaint() override;

    // Source and destination set with SetImages. Returns 0 when done; 13 when the input is
    // refused or a cell finds no window to copy; E_FAIL on a bad block, a failed allocation
    // or blur, or when cancelled.
    HRESULT Process(const void* params) override;

    // A cell size that suits the hole's thickness, 8 or more.
    int EstimatePatchSize(const CLPChannel* hole);

    // A pixel of a window that takes part in the comparison: where it lies, and its colour.
    struct Sample {
        ptrdiff_t offset;  // in the searched picture, from the candidate's top-left pixel
        int blue, green, red;
    };

    InpaintParams m_params;
    int m_nMinX, m_nMinY, m_nMaxX, m_nMaxY;  // the hole's bounding box, inclusive
    int m_nHoleCount;
    int m_nBand;
    CLPChannel m_known;  // 255 known, 0 still to fill
    CLPChannel m_hole;   // 255 hole
    CLPChannel m_band;   // 255: known pixel near the hole, or filled pixel
    CLPChannel m_ramp;   // blend weights of one window
    std::vector<InpaintCell> m_cells;
    CLPImage m_patch;    // the window being filled, D x D
    int m_nScale;        // search scale 1, 2 or 3
    CLPImage m_patchSmall;
    CLPImage m_small;

private:
    HRESULT RunDirect();
    HRESULT RunPadded();
    bool BuildBand();
    bool BuildGrid();
    int PickCell(bool recount);
    bool FillCell(InpaintCell& cell);
    bool Cancelled();

    // The run's own copy of the hole mask: the caller's (often the document's selection) is
    // only read, so a run that softens the edge never changes it.
    CLPChannel m_mask;
    // Count of unknown pixels above and left of each position of the current search area.
    std::vector<int32_t> m_unknownSum;
    std::vector<CPixel> m_found;
    std::vector<Sample> m_samples;       // the window's counted pixels, full size
    std::vector<Sample> m_samplesSmall;  // and shrunk by the search scale
    // The best candidate of each band of a search: its difference and position.
    struct SearchBest {
        int64_t d;
        int x, y;
    };
    std::vector<SearchBest> m_bandBests;
    // A run on a padded copy polls the abort flag of the processor the user can cancel.
    CSmartInpaint* m_pOuter;
};

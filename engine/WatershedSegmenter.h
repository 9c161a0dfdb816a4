// Divides a photograph into regions of similar colour bounded by edges: a colour gradient
// is flooded level by level from its lowest values, unlabelled pixels join the neighbouring
// region of closest grey, and small regions merge across weak boundaries. Pictures larger
// than 800 pixels on a side are segmented on an 800-pixel copy whose labels are carried
// back to full size.
#pragma once

#include "ImageProcessor.h"

#include <vector>

// One region: 20 32-bit fields.
struct WatershedRegion {
    int32_t nLabel;          // its own label, index + 1
    int32_t nLevel;          // flood level at which it appeared
    int32_t nPixels;         // pixels labelled with it
    int32_t nNeighbours;     // 0..5
    int32_t neighbours[5];   // labels of the neighbours
    int32_t boundary[5];     // boundary pixels counted with each neighbour
    int32_t gradientSum[5];  // summed gradient levels of those boundary pixels
    int32_t nMergedInto;     // label it was merged into; 0 = none
};
static_assert(sizeof(WatershedRegion) == 80, "20 32-bit fields");

class CWatershedSegmenter : public CImageProcessor {
public:
    CWatershedSegmenter();
    ~CWatershedSegmenter() override;

    // Parameter block: a pointer to one int, the smoothness (null means 10). Source and
    // destination set with SetImages; each destination pixel holds its region label in the
    // low 24 bits (0 = no region) and its gradient level in the alpha byte. Returns 0, or
    // E_FAIL on a failed creation or proxy run or an abort (polled between stages and after
    // every level).
    HRESULT Process(const void* params) override;

    int GetRegionCount() const { return (int)m_regions.size(); }

    std::vector<WatershedRegion> m_regions;
    int m_nLevel;
    int m_nEndLevel;
    UINT m_histogram[256];
    CLPChannel m_gray;     // grey value of each source pixel
    CLPImage m_smoothed;   // the blurred source the gradient is taken from
    BOOL m_bFullRes;       // segment at the given size whatever it is
    int m_nSmoothness;

private:
    bool Gradient();
    bool LabelBasins(bool start);
    bool Grow();
    bool ProxySegment();
    void CollectNeighbours();
    void MergeSmallRegions();
    void Merge(WatershedRegion& a, int b);
    bool ResolveMerges();
    bool TryJoin(size_t p);

    // Interior pixels that are not labelled and whose gradient is below the flood level,
    // in row order (labelled ones are dropped lazily), and the rest of the unlabelled
    // interior pixels sorted by gradient, to be let in level by level.
    std::vector<uint32_t> m_candidates;
    std::vector<uint32_t> m_waiting;
    std::vector<uint32_t> m_waitingStart;  // 257 offsets into m_waiting, by gradient
    bool m_bQueueReady;
    int m_nAdmitted;  // gradient levels below this are among the candidates
    std::vector<uint32_t> m_fill;  // seed points of the basin fill
};

// The difference cut-out: a photograph with the subject and a second shot of the same scene
// without it (the reference). After checking that both show the same scene, three
// well-textured blocks of the reference are found again in the subject shot, an affine map
// is fitted to them, the subject shot is resampled into the reference's geometry and each
// pixel's alpha becomes its colour difference from the reference.
#pragma once

#include "ImageProcessor.h"

// Parameter block of CDiffAlign: three 32-bit fields in the 32-bit program.
struct DiffAlignParams {
    CLPImage* pReference;  // the shot without the subject
    int32_t nReserved1;    // passed as 20, not read
    int32_t nReserved2;    // passed as 20, not read
};
static_assert(sizeof(void*) != 4 || sizeof(DiffAlignParams) == 12, "three 32-bit fields");

// One candidate block: its centre in the reference and where it was found in the subject shot.
struct DiffBlock {
    int32_t x;
    int32_t y;
    int32_t matchX;
    int32_t matchY;
    int32_t strength;  // blurred edge value; 0: no block
    int32_t error;     // sum of squared grey differences of the match
};

class CDiffAlign : public CImageProcessor {
public:
    CDiffAlign();
    ~CDiffAlign() override;

    // Source (the subject shot) and destination set with SetImages. Returns 0 when done;
    // 1 sizes differ, 2 both sides below 512, 5 no thumbnails, 15 not the same scene, 20 no
    // edge map, 25 fewer than three usable blocks, 30 no affine map, 35 no destination;
    // E_FAIL for a bad block or when the grey channel cannot be made. Neither shot is
    // changed.
    HRESULT Process(const void* params) override;

    // The affine map that takes each block's centre to its match: u0..u5 as in m_u. False
    // when the three centres lie on one line.
    static bool FitAffine(const DiffBlock& a, const DiffBlock& b, const DiffBlock& c, double u[6]);

    CLPImage* m_pReference;
    int m_nMedian;  // threshold of thumbnail differences
    DiffBlock m_blockA, m_blockB, m_blockC;
    double m_u[6];  // subject x = u0 x + u1 y + u2, subject y = u3 x + u4 y + u5
    CLPChannel m_edge;
    CLPChannel m_gray;  // grey of the subject shot
    CLPImage m_thumbSrc;
    CLPImage m_thumbRef;

private:
    HRESULT Run(const void* params);
    // Esc in the progress dialog: the run stops at its next check. The flag is only read, so that
    // the caller can still tell a cancelled run from a failed one.
    bool Aborted() const { return m_bAbort.load() != 0; }
    bool BuildEdgeMap();
    int SearchBlocks();
    void MatchBlock(DiffBlock& block);
    bool WarpAndDifference();

    CLPChannel m_refGray;  // grey of the reference
};

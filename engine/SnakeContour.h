// Snaps a closed polygon drawn by the user to nearby image edges with a greedy active
// contour, and rasterises the result into a channel. Each point moves within its 3 x 3
// neighbourhood to the position of lowest energy (distance from the previous point,
// bending, edge strength, distance from the polygon's centre); between passes the polygon
// is resampled so that points stay between 3 pixels and twice the given spacing apart.
#pragma once

#include "ImageProcessor.h"

#include <vector>

// Parameter block of CSnakeContour.
struct SnakeParams {
    const POINT* pPoints;  // the polygon, its last point repeating the first
    int32_t nPoints;
    CLPImage* pImage;      // the picture to fit to
    BOOL bInward;          // pull harder toward the centre
    int32_t nSpacing;      // largest spacing of the points
};

class CSnakeContour : public CImageProcessor {
public:
    CSnakeContour();
    ~CSnakeContour() override;

    // Source and destination channels set with SetChannels; the destination gets the
    // source's size. Returns 0, E_FAIL (missing channel or picture, the polygon is not
    // closed, the blur fails, fewer than 3 distinct points remain) or the rasteriser's
    // result.
    HRESULT ProcessChannel(const void* params) override;

    SnakeParams m_params;
    CLPImage m_edges;             // alpha: edge strength
    std::vector<POINT> m_points;  // working polygon, closed
    double m_dMeanSpacing;
    double m_dCentreX;
    double m_dCentreY;

private:
    bool MakeEdges();
    // One sweep; true when a point was dropped or inserted.
    bool Resample();
    void ResampleFully();
    // One pass over the points; true when a point moved.
    bool Pass();
};

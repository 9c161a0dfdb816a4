// The clone stamp of edit mode: copies pixels of the current layer from a source point to
// wherever the user paints. The first left click after the tool is chosen (or after a right
// click) sets the source point; the first painting click after that fixes the offset between
// painting position and source, kept for every later stroke until a new source is picked. Each
// stroke paints into a temporary layer above the current one, merged down when the stroke ends:
// the source is read from the layer itself, so a stroke never copies its own paint.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/BrushTool.h"

class CLayer;

class CCameraTool : public CBrushTool {
public:
    CCameraTool();

    BOOL Activate() override;
    int BeginStroke() override;
    void ApplyStroke() override;
    void EndStroke() override;

    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    int OnRButtonDown(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;

    CNullProperty m_Panel;
    // The temporary layer of the running stroke.
    CLayer* m_pTempLayer;
    // 1: the next left click sets the source point.
    BOOL m_bPickSource;
    // The source point, image coordinates.
    POINT m_ptSource;
    // Painting position minus source position; (0, 0) until a painting click fixes it.
    POINT m_ptOffset;
    // The layer read from, taken at each painting click.
    CLayer* m_pSrcLayer;
};

// The polygon tools: a closed polygon drawn vertex by vertex and filled into a mask. Each
// release of the left button adds a vertex, a right click takes the last one back, and a click
// on the first vertex or a double-click closes the polygon. The plain tool edits the layered
// document's selection; in cut-out mode three variants edit the matte document: the outer and
// the inner contour mark of the inside/outside method, and the matte itself.
#pragma once

#include <vector>

#include "canvas/PropPolygonSel.h"
#include "canvas/SelToolBase.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

class IToolBoxButtons;

// Brings the work image in line with a changed matte: where the matte is above the work
// image's alpha the source's colours come back in proportion to the rise, and every pixel's
// alpha becomes the matte. The three must have the same size.
void BlendWorkImageToMatte(CLPImage* work, const CLPImage* source, const CLPChannel* matte);

class CPolygonSelTool : public CSelToolBase {
public:
    CPolygonSelTool();
    ~CPolygonSelTool() override;

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    BOOL Deactivate() override;
    void AutoScroll() override;

    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    int OnRButtonUp(UINT nFlags, int x, int y) override;
    int OnLButtonDblClk(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    int OnKeyUp(UINT nChar, UINT nFlags) override;

    // After the polygon went into the mask: the plain tool has the composite merged anew.
    virtual void AfterApply();
    // Closes the polygon, fills it in when it has at least three vertices, and records the
    // step (also for a polygon too small to fill); answers what Commit answers.
    virtual int Finish();

    void BeginPolygon();
    int SetRubberBand(int x0, int y0, int x1, int y1);
    int ClearRubberBand();
    // Within 3 screen pixels of the first vertex on both axes, at any zoom.
    BOOL IsNearFirstVertex(POINT q);
    void UpdateCursor();
    // Fills the closed polygon into the target mask by the panel's mode.
    BOOL ApplyPolygon();
    void DrawPolyline(CDC* pDC);
    void DrawRubberBand(CDC* pDC);

    // The tool box, whose buttons follow the contour marks and the matte.
    void SetToolBox(IToolBoxButtons* pToolBox) { m_pToolBox = pToolBox; }

    CPropPolygonSel m_PropPolygonSel;
    // The polygon in progress and the last one applied in new mode, image points.
    std::vector<POINT> m_Vertices;
    std::vector<POINT> m_LastPolygon;
    // The rubber band from the last vertex to the pointer; all 0 when there is none.
    struct Band {
        int x0, y0, x1, y1;
    } m_Band;

    // The cursor resources by state.
    enum { CURSOR_ADD = 164, CURSOR_SUBTRACT = 165, CURSOR_CLOSE = 166, CURSOR_NEW = 167 };
    UINT m_nCursor;

protected:
    // For the variants: the same without setting the panel's mode.
    CPolygonSelTool(const char* pszHelpKey, int nIconId);
    void RefreshToolButtons();

    IToolBoxButtons* m_pToolBox;
    // The origin the view last scrolled to for this polygon; every polygon starts afresh, so
    // that a target reached in an earlier polygon scrolls again.
    POINT m_ptLastScrolled;
};

// The variants on the matte document. Each records its own cut-out step with the parts it
// changed, and has the tool box's buttons brought up to date.
class CMattePolygonTool : public CPolygonSelTool {
public:
    BOOL SkipsDocumentHistory() override { return TRUE; }
    void Redraw() override;
    int Commit() override;
    void AfterApply() override;

protected:
    CMattePolygonTool(int nIconId, const char* pszTipKey, int nParts);

    // The cut-out history's parts the step holds.
    int m_nParts;
};

class COutPolygonSelTool : public CMattePolygonTool {
public:
    COutPolygonSelTool();
    CLPChannel* GetTargetMask() override;
};

class CInPolygonSelTool : public CMattePolygonTool {
public:
    CInPolygonSelTool();
    CLPChannel* GetTargetMask() override;
};

// Edits the matte itself: new is not offered (a fresh polygon subtracts), the arrow keys do
// not move the matte, and the work image follows the matte's change.
class CModifyPolygonSelTool : public CMattePolygonTool {
public:
    CModifyPolygonSelTool();
    CLPChannel* GetTargetMask() override;
    void AfterApply() override;
};

// The editable quadrilateral of the crop and free transform tools, in image coordinates: four
// corners and a centre, the handle under the pointer, the drags of corners, edges, the whole
// frame and (in rotation mode) the pivot and the rotation, the inside test, and two
// second-degree maps between the frame and the unit square (the forward one cuts a perspective
// crop, the inverse one draws and applies a transform). It has no window: the owning tool feeds
// it image points, sets the cursor it names and shows the size it reports, so the whole of it is
// built and tested natively as well.
#pragma once

#include "imaging/WinTypes.h"

class IImageView;

class CCropFrame {
public:
    // Handles (m_nHit).
    enum {
        HIT_NONE = -1,
        HIT_PIVOT = 0,
        HIT_MOVE = 6,
        HIT_ROTATE = 7,
        HIT_EDGE = 10  // + i: the middle of the edge from corner i to the next
    };
    // The cursor the last HitTest chose; the tool loads and shows it.
    enum Cursor {
        CURSOR_NONE,
        CURSOR_SIZEALL,  // the pivot
        CURSOR_SIZEWE,   // direction 0
        CURSOR_SIZENWSE, // direction 45
        CURSOR_SIZENS,   // direction 90
        CURSOR_SIZENESW, // direction 135
        CURSOR_MOVE,     // inside: the program's cursor 133
        CURSOR_ROTATE    // outside in rotation mode: the program's cursor 187
    };

    CCropFrame();

    // Corners (left, top), (right, top), (right, bottom), (left, bottom), no rotation, then the
    // ratio's fit into the picture and the maps.
    void Reset(int left, int top, int right, int bottom);
    // Sets m_nHit and m_nCursor; FALSE (m_nHit -1) when nothing is hit.
    BOOL HitTest(int x, int y);
    // Even-odd test against the frame, or against pts in the same layout (centre, corners 1-4).
    BOOL Contains(int x, int y) const;
    static BOOL Contains(int x, int y, const POINT pts[5]);
    void BeginDrag();
    // The drag of handle m_nHit from s (where the button went down) to c; FALSE for no handle.
    BOOL Drag(POINT s, POINT c);
    // After a corner or edge drag: the centre becomes the corners' mean.
    void EndDrag();
    // A move of the whole frame by (dx, dy) from the copy BeginDrag took.
    void MoveBy(int dx, int dy);
    void MapToUnit(int x, int y, double* u, double* v) const;
    // Truncated length of the edge from corner i + 1 to the next, i = 0..3.
    int EdgeLength(int i) const;
    void BuildMaps();

    // The numbers of the status text ("%d x %d,左:%d 右:%d 上:%d 下:%d") when the frame is an
    // axis-aligned rectangle: width, height, left, right, top, bottom; FALSE otherwise (the
    // pane is emptied then).
    BOOL GetStatusValues(int v[6]) const;
    // The smallest rectangle holding the four shown corners (right and bottom inclusive),
    // started from corner 1 so that a frame anywhere, left of or above the canvas or far
    // beyond it, gets its own box.
    RECT GetBounds() const;
    // The pixel tolerance around a handle at the view's zoom.
    int HandleTolerance() const;

    POINT m_pt[5];
    POINT m_ptBase[5];
    double m_dAngle;
    int m_bRotate;
    int m_bFreeShape;
    int m_bKeepRatio;
    double m_dRatio;
    int m_nHit;
    SIZE m_szImage;
    double m_dInvU[6];
    double m_dInvV[6];
    double m_dFwdX[6];
    double m_dFwdY[6];
    IImageView* m_pView;
    POINT m_ptDrag[5];
    double m_dDragAngle;
    Cursor m_nCursor;

    // p turned by angle about c, rounded as the frame rounds every point.
    static POINT Rotate(POINT p, POINT c, double angle);

private:
    void DragCorner(int h, POINT p);
    void DragEdge(int h, POINT p);
    void FitAspect();
    POINT ClampToImage(POINT p) const;
    POINT WorkCopy(POINT p, POINT q[5]) const;
    Cursor DirectionCursor(POINT handle) const;
    void RotateShownFromBase();
    void UnrotateBaseFromShown();
};

#include "canvas/PolygonSelTool.h"

#include "canvas/ToolBoxHost.h"
#include "canvas/ToolPlatform.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "engine/PolygonToMask.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

static_assert(CPolygonSelTool::CURSOR_ADD == IDC_POLYGON_ADD_CURSOR && CPolygonSelTool::CURSOR_SUBTRACT ==
                  IDC_POLYGON_SUBTRACT_CURSOR && CPolygonSelTool::CURSOR_CLOSE == IDC_POLYGON_CLOSE_CURSOR &&
                  CPolygonSelTool::CURSOR_NEW == IDC_POLYGON_CURSOR,
              "the cursors are the script's");

namespace {

// A release here closes the polygon instead of adding a vertex.
const int TEMP_MODE_CLOSE = 3;
// Screen pixels around the first vertex that count as on it.
const int CLOSE_DISTANCE = 3;

CMatteDoc& Matte()
{
    return g_AppContext.m_MatteDoc;
}

}  // namespace

void BlendWorkImageToMatte(CLPImage* work, const CLPImage* source, const CLPChannel* matte)
{
    if (!work || !work->m_pData || !matte || !matte->m_pData || !source || !source->m_pData)
        return;
    const size_t n = (size_t)matte->m_nWidth * matte->m_nHeight;
    if ((size_t)work->m_nWidth * work->m_nHeight != n || (size_t)source->m_nWidth * source->m_nHeight != n)
        return;
    for (size_t i = 0; i < n; ++i) {
        CPixel& w = work->m_pData[i];
        const CPixel& s = source->m_pData[i];
        const int a = matte->m_pData[i];
        if (w.alpha < a) {
            // Where the matte grew, the layer's colours come back as far as it grew.
            const int d = a - w.alpha;
            w.blue = (BYTE)((d * s.blue + w.blue * (255 - d)) / 255);
            w.green = (BYTE)((d * s.green + w.green * (255 - d)) / 255);
            w.red = (BYTE)((d * s.red + w.red * (255 - d)) / 255);
        }
        w.alpha = (BYTE)a;
    }
}

// ---- the plain polygon, on the selection ----

CPolygonSelTool::CPolygonSelTool() : CPolygonSelTool("helppolygonsel", IDI_POLYGON_SEL)
{
    m_szTipKey = "polygonseltip";
    m_PropSel.SetMode(CPropSel::MODE_NEW);
}

CPolygonSelTool::CPolygonSelTool(const char* pszHelpKey, int nIconId)
    : CSelToolBase(pszHelpKey, nIconId), m_Band{0, 0, 0, 0}, m_nCursor(0), m_pToolBox(nullptr), m_ptLastScrolled{-1, -1}
{
    m_bAutoScroll = TRUE;
    m_PropPolygonSel.SetTool(this, &m_LastPolygon);
}

CPolygonSelTool::~CPolygonSelTool() {}

BOOL CPolygonSelTool::Deactivate()
{
    // An unfinished polygon is given up: its points belong to the picture and the view the
    // user leaves, which may be gone by the time the tool is used again.
    m_Vertices.clear();
    ClearRubberBand();
    m_nTempMode = 0;
    return CSelToolBase::Deactivate();
}

void CPolygonSelTool::BeginPolygon()
{
    if (m_bMovePending)
        CommitMove();
    m_bDragging = TRUE;
    m_Vertices.clear();
    m_ptLastScrolled = POINT{-1, -1};
    m_pTarget = GetTargetMask();
    m_bClearedAtStart = HasTargetMask() && GetMode() == CPropSel::MODE_NEW;
    if (m_bClearedAtStart) {
        ClearTargetMask();
        Redraw();
    }
}

int CPolygonSelTool::SetRubberBand(int x0, int y0, int x1, int y1)
{
    m_Band = Band{x0, y0, x1, y1};
    return 1;
}

int CPolygonSelTool::ClearRubberBand()
{
    return SetRubberBand(0, 0, 0, 0);
}

BOOL CPolygonSelTool::IsNearFirstVertex(POINT q)
{
    if (m_Vertices.empty() || !m_pView)
        return FALSE;
    // Compared on screen, so that the first vertex is as easy to hit at every zoom.
    const POINT a = m_pView->ImageToClient(m_Vertices[0].x, m_Vertices[0].y);
    const POINT b = m_pView->ImageToClient(q.x, q.y);
    return abs(a.x - b.x) <= CLOSE_DISTANCE && abs(a.y - b.y) <= CLOSE_DISTANCE;
}

void CPolygonSelTool::UpdateCursor()
{
    UINT id;
    switch (m_nTempMode) {
    case TEMP_MODE_CLOSE:
        id = CURSOR_CLOSE;
        break;
    case 1:
        id = CURSOR_ADD;
        break;
    case 2:
        id = CURSOR_SUBTRACT;
        break;
    case 0:
        id = GetMode() == CPropSel::MODE_ADD ? CURSOR_ADD : GetMode() == CPropSel::MODE_SUBTRACT ? CURSOR_SUBTRACT : CURSOR_NEW;
        break;
    default:
        id = CURSOR_NEW;
        break;
    }
    if (id == m_nCursor)
        return;
    m_nCursor = id;
    ToolPlatform().SetCursor(ToolPlatform().LoadCursor(id));
}

BOOL CPolygonSelTool::OnSetCursor(RECT, int, int)
{
    // The system puts the window's own cursor back before asking: the tool's is set anew.
    m_nCursor = 0;
    UpdateCursor();
    return TRUE;
}

// ---- the mouse ----

int CPolygonSelTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    if (m_bDragging)
        return 0;
    BeginPolygon();
    CaptureMouse();
    CSelToolBase::OnMouseMove(nFlags, x, y);
    if (m_pView)
        m_pView->Redraw();
    return 0;
}

int CPolygonSelTool::OnMouseMove(UINT nFlags, int x, int y)
{
    CSelToolBase::OnMouseMove(nFlags, x, y);
    if (!m_bDragging || !m_pView)
        return 0;
    const POINT q = m_pView->ClientToImage(x, y);
    if (!m_Vertices.empty()) {
        const POINT& last = m_Vertices.back();
        SetRubberBand(last.x, last.y, q.x, q.y);
        m_pView->DrawOverlay();
    }
    const int state = IsNearFirstVertex(q) && m_Vertices.size() >= 3 ? TEMP_MODE_CLOSE : 0;
    if (state != m_nTempMode) {
        m_nTempMode = state;
        UpdateCursor();
    }
    return 0;
}

int CPolygonSelTool::OnLButtonUp(UINT, int x, int y)
{
    if (!m_bDragging || !m_pView)
        return 0;
    if (m_nTempMode == TEMP_MODE_CLOSE) {
        Finish();
        m_nTempMode = 0;
        ReleaseMouse();
        return 0;
    }
    const POINT q = m_pView->ClientToImage(x, y);
    m_Vertices.push_back(q);
    SetRubberBand(q.x, q.y, q.x, q.y);
    m_pView->Redraw();
    return 0;
}

int CPolygonSelTool::OnRButtonUp(UINT, int x, int y)
{
    // The first vertex stays: it is where the polygon began.
    if (!m_bDragging || m_Vertices.size() < 2 || !m_pView)
        return 0;
    m_Vertices.pop_back();
    const POINT q = m_pView->ClientToImage(x, y);
    SetRubberBand(m_Vertices.back().x, m_Vertices.back().y, q.x, q.y);
    m_pView->Redraw();
    return 0;
}

int CPolygonSelTool::OnLButtonDblClk(UINT, int, int)
{
    // The double-click's first release has added its point already.
    if (!m_bDragging)
        return 0;
    Finish();
    ReleaseMouse();
    UpdateCursor();
    return 0;
}

int CPolygonSelTool::OnKeyDown(UINT nChar, UINT nFlags)
{
    CSelToolBase::OnKeyDown(nChar, nFlags);
    UpdateCursor();
    return 0;
}

int CPolygonSelTool::OnKeyUp(UINT nChar, UINT nFlags)
{
    CSelToolBase::OnKeyUp(nChar, nFlags);
    UpdateCursor();
    return 0;
}

// ---- closing and filling ----

int CPolygonSelTool::Finish()
{
    m_bDragging = FALSE;
    ClearRubberBand();
    if (!m_Vertices.empty())
        m_Vertices.push_back(m_Vertices.front());
    if (m_Vertices.size() >= 4)
        ApplyPolygon();
    m_Vertices.clear();
    AfterApply();
    // The outline drawn over the canvas goes with the polygon.
    if (m_pView)
        m_pView->Redraw();
    return Commit();
}

BOOL CPolygonSelTool::ApplyPolygon()
{
    const std::vector<POINT>& closed = m_Vertices;
    m_LastPolygon.clear();
    const int mode = GetMode();
    if (!CombineIntoMask([&](CLPChannel* mask) { return PolygonToMask(closed, mask) == 0; }))
        return FALSE;
    if (mode == CPropSel::MODE_NEW) {
        m_LastPolygon = closed;
        m_LastPolygon.push_back(closed.front());
    }
    return TRUE;
}

void CPolygonSelTool::AfterApply()
{
    Redraw();
}

void CPolygonSelTool::RefreshToolButtons()
{
    if (m_pToolBox)
        m_pToolBox->UpdateButtons();
}

// ---- the overlay ----

int CPolygonSelTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    if (bErased && m_Vertices.size() >= 2)
        DrawPolyline(pDC);
    CSelToolBase::OnViewRedrawn(pDC, bErased);
    DrawRubberBand(pDC);
    return 0;
}

void CPolygonSelTool::DrawPolyline(CDC* pDC)
{
    if (!pDC || !pDC->m_hDC || !m_pView || m_Vertices.empty())
        return;
    // Drawn straight onto the repainted canvas and not remembered: the next full repaint
    // covers it and draws it again.
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    HGDIOBJ hOldPen = pDC->SelectObject(::GetStockObject(WHITE_PEN));
    const POINT first = m_pView->ImageToClient(m_Vertices[0].x, m_Vertices[0].y);
    pDC->MoveTo(first.x, first.y);
    for (size_t i = 1; i < m_Vertices.size(); ++i) {
        const POINT p = m_pView->ImageToClient(m_Vertices[i].x, m_Vertices[i].y);
        pDC->LineTo(p.x, p.y);
    }
    pDC->SelectObject(hOldPen);
    pDC->SetROP2(oldRop);
}

void CPolygonSelTool::DrawRubberBand(CDC* pDC)
{
    EraseXorLines(pDC);
    if (!m_pView || (m_Band.x0 == m_Band.x1 && m_Band.y0 == m_Band.y1))
        return;
    const POINT a = m_pView->ImageToClient(m_Band.x0, m_Band.y0);
    const POINT b = m_pView->ImageToClient(m_Band.x1, m_Band.y1);
    DrawXorLine(pDC, a.x, a.y, b.x, b.y);
}

// ---- scrolling while the pointer is past the view's edge ----

void CPolygonSelTool::AutoScroll()
{
    CSelToolBase::AutoScroll();
    if (m_Vertices.empty() || !m_pView)
        return;
    // The same target again means the view could not move further: the picture's edge.
    if (m_ptScrollTarget.x == m_ptLastScrolled.x && m_ptScrollTarget.y == m_ptLastScrolled.y)
        return;
    const POINT q = m_pView->ClientToImage(m_ptMouse.x, m_ptMouse.y);
    SetRubberBand(m_Vertices.back().x, m_Vertices.back().y, q.x, q.y);
    m_ptLastScrolled = m_ptScrollTarget;
    m_pView->SetOrigin(m_ptScrollTarget.x, m_ptScrollTarget.y, TRUE);
}

// ---- the variants on the matte document ----

CMattePolygonTool::CMattePolygonTool(int nIconId, const char* pszTipKey, int nParts)
    : CPolygonSelTool("helppolygonsel", nIconId), m_nParts(nParts)
{
    m_szTipKey = pszTipKey;
}

void CMattePolygonTool::Redraw()
{
    Matte().SetModified();
}

int CMattePolygonTool::Commit()
{
    Matte().SetModified();
    m_bMovePending = FALSE;
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    if (!history)
        return 0;
    return history->AddStep(&Matte(), CUTOUT_STEP_PARTS, m_nParts, g_AppContext.GetText(m_szTipKey));
}

void CMattePolygonTool::AfterApply()
{
    // The tool box's buttons follow the contour marks and the matte.
    RefreshToolButtons();
}

COutPolygonSelTool::COutPolygonSelTool() : CMattePolygonTool(IDI_OUT_POLYGON_SEL, "outpolygonseltip", CUTOUT_OUTER) {}

CLPChannel* COutPolygonSelTool::GetTargetMask()
{
    return Matte().GetOuterMask();
}

CInPolygonSelTool::CInPolygonSelTool() : CMattePolygonTool(IDI_IN_POLYGON_SEL, "inpolygonseltip", CUTOUT_INNER) {}

CLPChannel* CInPolygonSelTool::GetTargetMask()
{
    return Matte().GetInnerMask();
}

// The step holds the work image as well as the matte: the colours brought back where the
// matte grew must come back with an undo and a redo too.
CModifyPolygonSelTool::CModifyPolygonSelTool()
    : CMattePolygonTool(IDI_MODIFY_POLYGON_SEL, "modifypolygonseltip", CUTOUT_MATTE | CUTOUT_WORK)
{
    m_PropSel.m_bNewAllowed = FALSE;
    m_bMoveAllowed = FALSE;
}

CLPChannel* CModifyPolygonSelTool::GetTargetMask()
{
    return Matte().GetMatte();
}

void CModifyPolygonSelTool::AfterApply()
{
    BlendWorkImageToMatte(Matte().GetWorkImage(), Matte().GetSourceImage(), Matte().GetMatte());
    RefreshToolButtons();
}

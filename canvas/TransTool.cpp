#include "canvas/TransTool.h"

#include "canvas/ToolBox.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <algorithm>

namespace {

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CTransTool::CTransTool() : m_pLayer(nullptr), m_rcLayer{0, 0, 0, 0}, m_nLastChange(-1)
{
    m_szHelpKey = "helptrans";
    m_szTipKey = "transtip";
    m_nIconId = IDI_TRANS_TOOL;
    m_Panel.m_nRatio = CPropCrop::RATIO_ORIGINAL;
}

BOOL CTransTool::Activate()
{
    CCropTool::Activate();
    CCompositeDoc& doc = Doc();
    if (doc.GetCurLayerIndex() <= 0 || !doc.GetCurLayer()) {
        ShowMessage("transerr");
        return FALSE;
    }
    BeginTransform();
    g_AppContext.m_bFramePending = 1;
    return TRUE;
}

void CTransTool::BeginTransform()
{
    CCompositeDoc& doc = Doc();
    m_pLayer = doc.GetCurLayer();
    {
        // The merge thread reads the layer while it merges.
        CDocLockScope lock(&doc);
        m_pLayer->TrimToContent();
        m_pLayer->m_bVisible = 0;
    }
    m_rcLayer = RECT{0, 0, (LONG)m_pLayer->m_Image.m_nWidth, (LONG)m_pLayer->m_Image.m_nHeight};
    OffsetRect(&m_rcLayer, m_pLayer->m_x, m_pLayer->m_y);
    // Rotation mode first: a frame in rotation mode is never pulled into the picture, and a
    // layer may lie partly outside it.
    m_Frame.m_szImage = SourceSize();
    m_Frame.m_bRotate = 1;
    m_Frame.m_bFreeShape = 0;
    m_Frame.m_bKeepRatio = 1;
    const LONG w = m_rcLayer.right - m_rcLayer.left, h = m_rcLayer.bottom - m_rcLayer.top;
    m_Frame.m_dRatio = h > 0 ? (double)w / h : 1.0;
    m_Frame.Reset(m_rcLayer.left, m_rcLayer.top, m_rcLayer.right, m_rcLayer.bottom);
    m_nState = STATE_SHOWN;
    m_Panel.m_bFreeShape = 0;
    m_Panel.SetRatioIndex(CPropCrop::RATIO_ORIGINAL);
    m_nLastChange = doc.OnLayersChanged();
    OnViewChanged();
    if (m_pView)
        m_pView->Redraw();
}

CLayer* CTransTool::TransformedLayer()
{
    if (!m_pLayer)
        return nullptr;
    CCompositeDoc& doc = Doc();
    const int index = doc.FindLayer(m_pLayer);
    const bool same = index > 0 && (doc.m_nChangeCount == m_nLastChange ||
                                    SameRect(doc.GetLayer(index)->GetRect(), m_rcLayer));
    if (same)
        return m_pLayer;
    DropTransform();
    return nullptr;
}

void CTransTool::DropTransform()
{
    m_pLayer = nullptr;
    const int state = m_nState;
    m_nState = STATE_NONE;
    if (state == STATE_DRAWING || state == STATE_DRAGGING)
        EndCapture();
    if (m_pView) {
        m_pView->SetDisplayImage(nullptr);
        m_pView->Redraw();
    }
    g_AppContext.m_bFramePending = 0;
}

BOOL CTransTool::Deactivate()
{
    CLayer* layer = TransformedLayer();
    CCropTool::Deactivate();
    if (layer && !layer->m_bVisible) {
        {
            CDocLockScope lock(&Doc());
            layer->m_bVisible = 1;
        }
        Doc().OnLayersChanged();
    }
    m_pLayer = nullptr;
    g_AppContext.m_bFramePending = 0;
    return TRUE;
}

void CTransTool::OnPanelChanged()
{
    CCropTool::OnPanelChanged();
    m_Frame.m_bRotate = 1;
    // "Original" is the layer's own ratio, the one the transform began with, not the canvas's.
    if (!m_Panel.m_bFreeShape && m_Panel.m_nRatio == CPropCrop::RATIO_ORIGINAL) {
        const LONG w = m_rcLayer.right - m_rcLayer.left, h = m_rcLayer.bottom - m_rcLayer.top;
        if (h > 0)
            m_Frame.m_dRatio = (double)w / h;
    }
    if (m_nState == STATE_NONE && m_pLayer) {
        m_nState = STATE_SHOWN;
        g_AppContext.m_bFramePending = 1;
        OnViewChanged();
        if (m_pView)
            m_pView->Redraw();
    }
}

int CTransTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    if (!TransformedLayer())
        return 0;
    return CCropTool::OnLButtonDown(nFlags, x, y);
}

int CTransTool::OnLButtonDblClk(UINT, int, int)
{
    if (m_nState != STATE_SHOWN)
        return 0;
    DoApply();
    return 1;
}

void CTransTool::Apply()
{
    DoApply();
    g_AppContext.m_bFramePending = 0;
}

int CTransTool::OnViewChanged()
{
    if (!m_pView)
        return 0;
    CLayer* layer = TransformedLayer();
    if (!layer)
        return 0;
    CLPImage* buffer = m_pView->GetViewBuffer();
    if (!buffer || !buffer->m_pData || !m_Display.DuplicateFrom(buffer))
        return 0;
    const CLPImage& src = layer->m_Image;
    const double w = (double)(m_rcLayer.right - m_rcLayer.left), h = (double)(m_rcLayer.bottom - m_rcLayer.top);
    const RECT rc = m_pView->GetImageRect();
    // Apply evaluates the inverse map over the corners' box, with nothing else deciding what
    // is inside: so does the preview, which then shows what apply makes.
    const RECT box = CornerBox();
    if (src.m_pData && src.m_nWidth > 0 && src.m_nHeight > 0) {
        const int lastX = (int)src.m_nWidth - 1, lastY = (int)src.m_nHeight - 1;
        for (UINT r = 0; r < m_Display.m_nHeight; ++r) {
            CPixel* row = m_Display.GetBuffer(0, (int)r);
            for (UINT c = 0; c < m_Display.m_nWidth; ++c) {
                const POINT p = m_pView->ClientToImage(rc.left + (int)c, rc.top + (int)r);
                if (p.x < box.left || p.x > box.right || p.y < box.top || p.y > box.bottom)
                    continue;
                double u, v;
                m_Frame.MapToUnit(p.x, p.y, &u, &v);
                // The unit square's left and top edges are the layer's first column and row.
                if (!(u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0))
                    continue;
                const CPixel s = src.GetPixel2(std::min(lastX, (int)(u * w)), std::min(lastY, (int)(v * h)));
                const int a = s.alpha;
                CPixel& d = row[c];
                d.blue = (BYTE)((s.blue * a + d.blue * (255 - a)) >> 8);
                d.green = (BYTE)((s.green * a + d.green * (255 - a)) >> 8);
                d.red = (BYTE)((s.red * a + d.red * (255 - a)) >> 8);
            }
        }
    }
    m_pView->SetDisplayImage(&m_Display);
    return 1;
}

RECT CTransTool::CornerBox() const
{
    // From the corners themselves, wherever they lie (left of or above the canvas, or far
    // beyond it).
    RECT r = {m_Frame.m_pt[1].x, m_Frame.m_pt[1].y, m_Frame.m_pt[1].x, m_Frame.m_pt[1].y};
    for (int i = 2; i <= 4; ++i) {
        r.left = std::min(r.left, m_Frame.m_pt[i].x);
        r.right = std::max(r.right, m_Frame.m_pt[i].x);
        r.top = std::min(r.top, m_Frame.m_pt[i].y);
        r.bottom = std::max(r.bottom, m_Frame.m_pt[i].y);
    }
    return r;
}

BOOL CTransTool::DoApply()
{
    if (m_nState != STATE_SHOWN)
        return FALSE;
    CLayer* layer = TransformedLayer();
    if (!layer)
        return FALSE;
    CCompositeDoc& doc = Doc();

    const RECT box = CornerBox();
    const int minX = box.left, minY = box.top, maxX = box.right, maxY = box.bottom;
    QuadWarpParams params;
    std::copy(m_Frame.m_dInvU, m_Frame.m_dInvU + 6, params.ax);
    std::copy(m_Frame.m_dInvV, m_Frame.m_dInvV + 6, params.ay);
    params.nWidth = maxX - minX + 2;
    params.nHeight = maxY - minY + 2;
    params.crFill = CPixel::FromValue((DWORD)g_AppContext.m_ForeColor);
    params.bAbsolute = 1;
    params.nOffsetX = minX - 1;
    params.nOffsetY = minY - 1;

    CLPImage result;
    m_Warp.SetImages(&layer->m_Image, &result);
    const HRESULT hr = m_Warp.Process(&params);
    m_Warp.SetImages(nullptr, nullptr);
    if (hr != 0) {
        // The frame stays shown and the layer hidden; leaving the tool shows it again.
        ShowMessage("expect");
        return FALSE;
    }
    BOOL bTrimmed;
    {
        CDocLockScope lock(&doc);
        // The result itself becomes the layer's picture: nothing to copy, nothing to fail.
        layer->m_Image.SwapWith(result);
        layer->m_x = minX - 1;
        layer->m_y = minY - 1;
        bTrimmed = layer->TrimToContent();
        layer->m_bVisible = 1;
    }
    // The message comes once the merge thread may read the layer again; an untrimmed layer
    // shows the same.
    if (!bTrimmed)
        ShowMessage("expect");
    m_nLastChange = doc.OnLayersChanged();
    if (m_pView)
        m_pView->SetDisplayImage(nullptr);
    m_Display.Free();
    m_nState = STATE_NONE;
    // The step is of the layer transformed, which need not be the current one any more.
    const int index = doc.FindLayer(layer);
    if (g_AppContext.m_pLayerHistory && index > 0)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_BOTH, index, g_AppContext.GetText(m_szTipKey));
    m_pLayer = nullptr;
    g_AppContext.m_bFramePending = 0;
    if (m_pToolBox)
        m_pToolBox->SelectTool(nullptr);
    return TRUE;
}

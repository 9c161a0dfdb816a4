#include "canvas/TransTool.h"

#include "canvas/ToolBox.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <algorithm>
#include <cstring>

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

CTransTool::CTransTool()
    : m_pLayer(nullptr), m_rcLayer{0, 0, 0, 0}, m_rcWhole{0, 0, 0, 0}, m_bWasVisible(1), m_nLastChange(-1)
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
    m_rcWhole = m_pLayer->GetRect();
    m_rcLayer = m_rcWhole;
    m_bWasVisible = m_pLayer->m_bVisible;
    // The frame goes on the content, which is cut out aside: the layer keeps its picture and
    // place until the transform is applied, so that leaving without applying, or a transform
    // dropped, leaves it exactly as it was for the steps recorded afterwards.
    m_Content.Free();
    const CLPImage& image = m_pLayer->m_Image;
    const RECT c = m_pLayer->GetContentRect();
    // Unsigned, so that the inverted rectangle of a fully transparent layer keeps it whole.
    const UINT cw = (UINT)(c.right - c.left), ch = (UINT)(c.bottom - c.top);
    if ((cw < image.m_nWidth || ch < image.m_nHeight) && m_Content.Create(cw, ch) == 0) {
        m_rcLayer = RECT{m_rcWhole.left + c.left, m_rcWhole.top + c.top, m_rcWhole.left + c.right,
                         m_rcWhole.top + c.bottom};
        CutContent();
    }
    {
        // The merge thread reads the layer while it merges.
        CDocLockScope lock(&doc);
        m_pLayer->m_bVisible = 0;
    }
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
                                    SameRect(doc.GetLayer(index)->GetRect(), m_rcWhole));
    if (same) {
        // Its pixels may have changed in place meanwhile: the transform takes them as they are.
        if (doc.m_nChangeCount != m_nLastChange && m_Content.m_pData) {
            CutContent();
            m_nLastChange = doc.m_nChangeCount;
        }
        return m_pLayer;
    }
    DropTransform();
    return nullptr;
}

void CTransTool::CutContent()
{
    const CLPImage& image = m_pLayer->m_Image;
    const int x = m_rcLayer.left - m_rcWhole.left, y = m_rcLayer.top - m_rcWhole.top;
    for (UINT r = 0; r < m_Content.m_nHeight; ++r)
        memcpy(m_Content.GetBuffer(0, (int)r), image.GetBuffer(x, y + (int)r), (size_t)m_Content.m_nWidth * 4);
}

CLPImage& CTransTool::Source(CLayer* layer)
{
    return m_Content.m_pData ? m_Content : layer->m_Image;
}

void CTransTool::DropTransform()
{
    CLayer* layer = m_pLayer;
    m_pLayer = nullptr;
    m_Content.Free();
    // A layer still in the document, wherever it is now and whatever changed it, is not left
    // hidden by the tool. One that was taken away is not there to be found.
    CCompositeDoc& doc = Doc();
    if (layer && m_bWasVisible && doc.FindLayer(layer) >= 0 && !layer->m_bVisible) {
        {
            CDocLockScope lock(&doc);
            layer->m_bVisible = 1;
        }
        doc.OnLayersChanged();
    }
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
    DropTransform();
    CCropTool::Deactivate();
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
    const CLPImage& src = Source(layer);
    const double w = (double)(m_rcLayer.right - m_rcLayer.left), h = (double)(m_rcLayer.bottom - m_rcLayer.top);
    const RECT rc = m_pView->GetImageRect();
    // Apply evaluates the inverse map over the corners' box, with nothing else deciding what
    // is inside: so does the preview, which then shows what apply makes.
    const RECT box = m_Frame.GetBounds();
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

BOOL CTransTool::DoApply()
{
    if (m_nState != STATE_SHOWN)
        return FALSE;
    CLayer* layer = TransformedLayer();
    if (!layer)
        return FALSE;
    CCompositeDoc& doc = Doc();

    const RECT box = m_Frame.GetBounds();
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
    m_Warp.SetImages(&Source(layer), &result);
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
    m_Content.Free();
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

/*
 * Keeps a brush's size, softness and opacity and turns them into a tool's tip, its opacity byte
 * and a small picture on a button. Create loads the values and builds the first tip; later changes
 * come from the button through the installed dialog into TakeBrush, which builds again through the
 * same BuildBrushStamp. The tip and the opacity byte lie outside the panel and are written through
 * the pointers given to SetBrushTarget, so that call has to come before Create, which fails
 * without a tip to fill.
 */
#include "canvas/BrushProperty.h"

#include "canvas/BrushStroke.h"
#include "canvas/BrushTool.h"
#include "classlib/MessageMap.h"
#include "engine/TextRender.h"
#include "foundation/AppContext.h"
#include "imaging/Resize.h"
#include "res/resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

BrushDialogProc g_pfnBrushDialog = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CBrushProperty, CPanelView)
    ON_WM_SIZE()
    ON_COMMAND(CBrushProperty::ID_PREVIEW_BUTTON, OnBrushButton)
END_MESSAGE_MAP()

CBrushProperty::CBrushProperty(UINT nIDTemplate)
    : CPanelView(nIDTemplate), m_pStamp(nullptr), m_pAlpha(nullptr), m_nSize(9), m_nSoft(50), m_nAlpha(100)
{
    // Another prefix has to be in place before Create, which builds the settings keys from it; the
    // array takes 31 characters and the terminator.
    strcpy(m_szPrefix, "DefPaint");
}

CBrushProperty::~CBrushProperty() = default;

void CBrushProperty::SetBrushDialog(BrushDialogProc proc)
{
    g_pfnBrushDialog = proc;
}

void CBrushProperty::SetBrushTarget(CLPChannel* pStamp, BYTE* pAlpha)
{
    // Only the pointers are kept, so both targets must stay alive while the panel can build a
    // brush. pAlpha may be null: the opacity then stays in the panel alone.
    m_pStamp = pStamp;
    m_pAlpha = pAlpha;
}

BOOL CBrushProperty::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, void* pContext)
{
    if (!CPanelView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    if (!m_btnPreview.m_hWnd &&
        !m_btnPreview.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 32, 32), this, ID_PREVIEW_BUTTON))
        return FALSE;
    // The settings file is the user's to edit: what it holds is brought into range, so that a
    // size of 0 cannot leave the tool without a tip (and the bar without its panel), nor an
    // opacity above 100 wrap around in the tool's byte.
    char key[64];
    snprintf(key, sizeof key, "%s_BrushSize", m_szPrefix);
    m_nSize = brush::ClampSize(g_AppContext.GetInt(key, 9));
    snprintf(key, sizeof key, "%s_BrushSoft", m_szPrefix);
    m_nSoft = brush::ClampPercent(g_AppContext.GetInt(key, 50));
    snprintf(key, sizeof key, "%s_BrushAlpha", m_szPrefix);
    m_nAlpha = brush::ClampPercent(g_AppContext.GetInt(key, 100));
    // The preview needs its pixels before BuildBrushStamp runs, since BuildPreview returns at once
    // on an image without data.
    if (m_Preview.Create(PREVIEW_SIZE, PREVIEW_SIZE) != 0)
        return FALSE;
    if (!m_Font.m_hObject && !m_Font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                                                DRAFT_QUALITY, VARIABLE_PITCH, "Arial Black"))
        return FALSE;
    if (!BuildBrushStamp())
        return FALSE;
    m_btnPreview.MoveWindow(GetTotalSize().cx + 5, 4, 32, 32);
    return TRUE;
}

BOOL CBrushProperty::BuildBrushStamp()
{
    if (!m_pStamp)
        return FALSE;
    if (!brush::BuildStamp(m_pStamp, m_nSize, m_nSoft))
        return FALSE;
    // Percent becomes a byte, truncated: 100 gives 255 and 50 gives 127.
    if (m_pAlpha)
        *m_pAlpha = (BYTE)(m_nAlpha * 255 / 100);
    BuildPreview();
    m_btnPreview.SetIconImage(&m_Preview);
    return TRUE;
}

void CBrushProperty::BuildPreview()
{
    if (!m_Preview.m_pData || !m_pStamp || !m_pStamp->m_pData)
        return;
    const DWORD face = ::GetSysColor(COLOR_BTNFACE);
    const int R = GetRValue(face), G = GetGValue(face), B = GetBValue(face);
    const CPixel faceColour = CPixel::FromBGRA((BYTE)B, (BYTE)G, (BYTE)R, 255);
    for (int y = 0; y < PREVIEW_SIZE; ++y)
        for (int x = 0; x < PREVIEW_SIZE; ++x)
            m_Preview.PutPixel(x, y, faceColour);

    const CLPChannel* shown = m_pStamp;
    // Declared outside the if because shown may point to it until the drawing loop ends.
    CLPChannel shrunk;
    if ((int)m_pStamp->m_nWidth > PREVIEW_SIZE || (int)m_pStamp->m_nHeight > PREVIEW_SIZE) {
        if (!ResizeChannelRect(m_pStamp, &shrunk, PREVIEW_SIZE, PREVIEW_SIZE, 0, 0, -1, -1))
            return;
        shown = &shrunk;
    }
    const int w = (int)shown->m_nWidth, h = (int)shown->m_nHeight;
    const int ox = (PREVIEW_SIZE - w) / 2, oy = (PREVIEW_SIZE - h) / 2;
    for (int y = 0; y < h; ++y) {
        const BYTE* src = shown->GetPixelPtr(0, y);
        for (int x = 0; x < w; ++x) {
            // The tip darkens the button face: strength 255 gives black, and strength 0 turns a
            // face value of 240 into 240 * 255 >> 8 = 239.
            const int v = src[x];
            m_Preview.PutPixel(ox + x, oy + y,
                               CPixel::FromBGRA((BYTE)(B * (255 - v) >> 8), (BYTE)(G * (255 - v) >> 8),
                                                (BYTE)(R * (255 - v) >> 8), 255));
        }
    }

    // The size, in dark green at the bottom right.
    if (!m_Font.m_hObject)
        return;
    char text[16];
    snprintf(text, sizeof text, "%d", m_nSize);
    CLPImage label;
    CTextRender render;
    render.SetFont(&m_Font);
    if (!render.RenderLine(text, &label) || !label.m_pData)
        return;
    const int lw = (int)label.m_nWidth, lh = (int)label.m_nHeight;
    // A label larger than the preview keeps its top-left corner inside.
    const int lx = std::max(0, 29 - lw), ly = std::max(0, 29 - lh);
    for (int y = 0; y < lh && ly + y < PREVIEW_SIZE; ++y)
        for (int x = 0; x < lw && lx + x < PREVIEW_SIZE; ++x) {
            // The label's red value says how much of the preview stays. At 0 the pixel becomes the
            // dark green (0, 127, 0); at 255 it loses at most one step. Adding 32640, which is 128
            // * 255, keeps the green sum from going negative.
            const int c = label.GetBuffer(x, y)->red;
            CPixel* p = m_Preview.GetBuffer(lx + x, ly + y);
            p->red = (BYTE)(p->red * c >> 8);
            p->green = (BYTE)(((p->green - 128) * c + 32640) >> 8);
            p->blue = (BYTE)(p->blue * c >> 8);
        }
}

void CBrushProperty::TakeBrush(int nSize, int nSoft, int nAlpha)
{
    m_nSize = brush::ClampSize(nSize);
    m_nSoft = brush::ClampPercent(nSoft);
    m_nAlpha = brush::ClampPercent(nAlpha);
    BuildBrushStamp();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The radius is measured from the tip, so this has to follow BuildBrushStamp. The cast relies
    // on the owner being a CBrushTool, as CBrushTool::Activate sets it.
    if (m_pOwner)
        static_cast<CBrushTool*>(m_pOwner)->RecomputeRadius();
}

void CBrushProperty::OnBrushButton()
{
    if (!g_pfnBrushDialog)
        return;
    RECT anchor = {0, 0, 0, 0};
    if (m_btnPreview.m_hWnd)
        m_btnPreview.GetWindowRect(&anchor);
    // The dialog works with hardness, the complement of softness: a hardness of 70 comes back as
    // softness 30. It gets local copies, so an answer of FALSE leaves the panel's values as they
    // were.
    int size = m_nSize, hardness = 100 - m_nSoft, opacity = m_nAlpha;
    if (g_pfnBrushDialog(this, anchor, &size, &hardness, &opacity))
        TakeBrush(size, 100 - hardness, opacity);
}

void CBrushProperty::OnSize(UINT nType, int cx, int cy)
{
    CPanelView::OnSize(nType, cx, cy);
}

// ---- the panels without controls of their own ----

IMPLEMENT_DYNCREATE(CNullProperty, CFormView)

CNullProperty::CNullProperty() : CBrushProperty(IDD_NULL_PANEL)
{
}

IMPLEMENT_DYNCREATE(CNullNormalProperty, CFormView)

CNullNormalProperty::CNullNormalProperty() : CPanelView(IDD_NULL_PANEL)
{
}

/*
 * Fits the last applied polygon to the current layer's edges and copies the fitted mask into the
 * document's selection. SetTool supplies the tool and its polygon, and the buttons are enabled
 * only while that polygon has points. A click on the inward button runs the fit through the worker
 * into a temporary channel. Only a successful result reaches the selection mask, after which the
 * tool redraws and commits.
 */
#include "canvas/PropPolygonSel.h"

#include "canvas/SelToolBase.h"
#include "classlib/MessageMap.h"
#include "core/CompositeDoc.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"

IMPLEMENT_DYNCREATE(CPropPolygonSel, CPropSel)

BEGIN_MESSAGE_MAP(CPropPolygonSel, CPropSel)
ON_WM_CREATE()
ON_COMMAND(CPropPolygonSel::IDC_SNAKE_IN, OnSnakeIn)
END_MESSAGE_MAP()

namespace {

// The pictures of the two buttons.
enum { ICON_SNAKE_OUT = 297, ICON_SNAKE_IN = 298 };
// Largest spacing of the fitted contour's points.
const int kSnakeSpacing = 16;

}  // namespace

CPropPolygonSel::CPropPolygonSel() : m_pTool(nullptr), m_pLastPolygon(nullptr)
{
}

// Both pointers are borrowed, so the tool and its polygon must outlive their use here. When the
// polygon gains or loses its points later, the buttons follow only after another UpdateButtons.
void CPropPolygonSel::SetTool(CSelToolBase* pTool, const std::vector<POINT>* pLastPolygon)
{
    m_pTool = pTool;
    m_pLastPolygon = pLastPolygon;
    UpdateButtons();
}

int CPropPolygonSel::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPropSel::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    // Centres the 24-pixel buttons vertically: a client height of 80 gives top 28 and bottom 52.
    const int top = (rc.Height() - 24) / 2;
    if (!m_btnSnakeIn.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100, top, 124, top + 24), this,
                             IDC_SNAKE_IN))
        return -1;
    m_btnSnakeIn.SetIcons(ICON_SNAKE_IN, 0, 32, 32);
    m_btnSnakeIn.SetTipText(g_AppContext.GetText("snakein"));
    if (!m_btnSnakeOut.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(124, top, 148, top + 24), this,
                              IDC_SNAKE_OUT))
        return -1;
    m_btnSnakeOut.SetIcons(ICON_SNAKE_OUT, 0, 32, 32);
    m_btnSnakeOut.SetTipText(g_AppContext.GetText("snakeout"));
    // SetTool may have run before the buttons had windows, when it could not enable them; this
    // catches up.
    UpdateButtons();
    return 0;
}

void CPropPolygonSel::UpdateButtons()
{
    const BOOL bEnable = m_pLastPolygon && !m_pLastPolygon->empty();
    if (m_btnSnakeIn.m_hWnd)
        m_btnSnakeIn.EnableWindow(bEnable);
    if (m_btnSnakeOut.m_hWnd)
        m_btnSnakeOut.EnableWindow(bEnable);
}

void CPropPolygonSel::OnSnakeIn()
{
    if (!m_pTool || !m_pLastPolygon || m_pLastPolygon->empty())
        return;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayer* layer = doc.GetCurLayer();
    CLPChannel* target = m_pTool->GetTargetMask();
    if (!layer || !layer->m_Image.m_pData || !target || !target->m_pData)
        return;
    SnakeParams params = {m_pLastPolygon->data(), (int32_t)m_pLastPolygon->size(), &layer->m_Image, TRUE,
                          kSnakeSpacing};
    CLPChannel result;
    m_Snake.SetChannels(target, &result);
    // A job that could not be handed over has no result of its own: it counts as failed.
    m_Snake.m_nRunResult = -1;
    // The parameters and the result channel are locals lent by address, and the outcome is read on
    // the next line, so the job must be done with them when this call returns.
    g_AppContext.Worker()->StartChannelJob(m_hWnd, &m_Snake, &params, 0, 0, 100, 0);
    if (m_Snake.m_nRunResult != 0 || !result.m_pData)
        return;
    {
        // The lock covers just the copy into the shared mask and is released by the scope's end,
        // before the tool redraws and commits.
        CDocLockScope lock(&doc);
        if (!doc.m_SelMask.CopyFrom(&result))
            return;
    }
    m_pTool->Redraw();
    m_pTool->Commit();
}

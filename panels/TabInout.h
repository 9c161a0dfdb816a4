// The side pane of the inside/outside contour cut-out: whether the canvas shows the inner and
// the outer contour mark, and the optimisation that segments the work image on the worker and
// moves both marks onto the region borders nearest them.
#pragma once

#include "canvas/PanelView.h"
#include "canvas/ToolBoxHost.h"
#include "classlib/Afx.h"
#include "engine/WatershedSegmenter.h"
#include "foundation/ButtonST.h"
#include "imaging/LPImage.h"

class CTabInout : public CPanelView, public IInoutPane {
public:
    enum { TIMER_ID = 123, TIMER_MS = 1000, JOB_TAG = 1 };

    CTabInout();
    ~CTabInout() override;

    // The tip pane that tells the user what the optimisation did; NULL shows no tip.
    void SetTipPanel(ITipPanel* pTip) { m_pTip = pTip; }

    // The checks follow which marks exist and the button needs both; once a matte exists the
    // marks are done with and all three are greyed.
    void UpdateControls() override;
    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;
    void OnInitialUpdate() override;

    // The worker's notice of the segmentation (kind 1: finished; the tag of the job). 0, or
    // E_FAIL when the marks are gone or a mask step failed.
    virtual LRESULT OnJobDone(WPARAM wParam, LPARAM lParam);

    CWatershedSegmenter m_Segmenter;
    CLPImage m_Labels;
    CButtonST m_OptimizeButton;
    int m_bShowInner = 1;
    int m_bShowOuter = 1;
    ITipPanel* m_pTip = nullptr;

    void OnShowInnerContour();
    void OnShowOuterContour();
    void OnOptimize();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    LRESULT OnJobMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The segmentation's smoothness, which the job reads while it runs.
    int m_nSmoothness = 50;
};

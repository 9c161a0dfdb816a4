// The side pane of the single-colour-backdrop cut-out: the parameters of the colour-screen
// matting on three tab pages, a strip of hues that shows which ones the parameters key out, a
// histogram of the matte's levels with two draggable level markers, Apply, and Next of the
// batch review (engine/BatchReview.h), for which the pane is the window: it tells the user,
// starts the keying jobs on the worker and hears of their end.
#pragma once

#include <functional>
#include <vector>

#include "canvas/BlueMattingPane.h"
#include "canvas/PanelView.h"
#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "engine/BatchReview.h"
#include "engine/BlueMatting.h"
#include "foundation/ButtonST.h"
#include "foundation/ImgSliderCtrl.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "panels/BlueMattingPictures.h"

class CBatchPureDlg;
class CBkPickerTool;
class CTabStack;
class CToolBox;

// A tab control that leaves its background to the pane. The control paints its page body
// itself, over whatever the pane drew there; what the pane shows on a page is therefore drawn
// again over the body (m_DrawOver, in the pane's client coordinates) each time it paints.
class CPanelTabCtrl : public CTabCtrl {
public:
    CPanelTabCtrl() = default;

    std::function<void(CDC*)> m_DrawOver;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// The colours of the static texts of the method panes: grey-red text on the skin's pattern.
HBRUSH PaneCtlColor(CDC* pDC, UINT nCtlColor);

class CTabBlueMatting : public CPanelView, public IBlueMattingPane, private IBatchReviewHost {
public:
    enum { PAGE_TOLERANCE = 0, PAGE_CLEANUP = 1, PAGE_SWITCHES = 2, PAGE_COUNT = 3 };

    CTabBlueMatting();
    // Drops the batch, so that the matte document keeps no pointer to its photograph.
    ~CTabBlueMatting() override;

    void SetStack(CTabStack* pStack) { m_pStack = pStack; }
    // The tool box, whose tool the batch deselects and whose buttons follow the matte.
    void SetToolBox(CToolBox* pToolBox) { m_pToolBox = pToolBox; }
    // The tool box's batch hand-over: the chooser's batch list and settings, index 0.
    void TakeBatch(const CBatchPureDlg& dlg);

    // IBlueMattingPane
    BOOL IsBatchMode() override;
    void UpdateNextButton() override;
    void UpdatePreview() override;
    void ResetParams() override;
    void EnableApply() override;
    BlueMattingParams* GetParams() override;
    const CLPImage* GetBatchPhoto() override { return m_Review.GetPhoto(); }
    void ExpandInStack(BOOL bExpand) override;
    void SetPickerTool(CBkPickerTool* pTool) override { m_pPickerTool = pTool; }
    void ClearBatch() override;
    void ProcessBatchImage() override;

    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;
    void OnInitialUpdate() override;

    void ShowTabPage();
    void RecalcLayout();
    void DrawHueStrip(CDC* pDC);
    // Without a paint context it draws into the pane's own window context.
    void DrawLevels(CDC* pDC);
    // The levels picture of the current matte's alpha (the batch review's processor in batch
    // mode, else the picker's).
    BOOL BuildLevelsImage(CLPImage* pImage, int nWidth, int nHeight);
    // The hue strip's rectangle in the pane.
    CRect HueStripRect();
    // What the selected page shows: the hue strip or the level histogram.
    void DrawPage(CDC* pDC);

    // The batch handed over from the batch dialog, reviewed one photograph at a time.
    CBatchReview m_Review;
    // The key colour of the batch photograph shown, for the hue strip.
    std::vector<CPixel> m_BatchKeyColors;
    BlueMattingParams m_params;
    CBkPickerTool* m_pPickerTool = nullptr;

    // The controls of each tab page.
    std::vector<UINT> m_PageControls[PAGE_COUNT];
    // Every hue at full saturation and middle brightness, 256 x 20, and the same with what the
    // current parameters key out shown over a checkerboard.
    CLPImage m_HueStrip;
    CLPImage m_HuePreview;
    int m_nLevelLow = 32;
    int m_nLevelHigh = 255;
    CRect m_rcLevels;
    CRect m_rcLowMarker;
    CRect m_rcHighMarker;
    BOOL m_bDragLow = FALSE;
    BOOL m_bDragHigh = FALSE;
    CPanelTabCtrl m_Tabs;
    CButtonST m_NextButton;
    CImgSliderCtrl m_ToleranceSlider;
    CButtonST m_ApplyButton;
    int m_bFeather = 0;
    int m_nTolerance = 50;
    int m_bIncludeShadow = 1;
    int m_bBackCalc = 1;
    int m_bJpegOptimize = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnPaint();
    void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    void OnToleranceReleased(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOptionChange();
    void OnApply();
    void OnNext();
    LRESULT OnJobDone(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    // IBatchReviewHost
    // A message box of the application naming the file it is about.
    void ReportFile(const char* textKey, const char* path) override;
    // Stops the review's own running job and waits for the worker while the windows answer.
    BOOL WaitForIdleWorker(CImageProcessor* job) override;
    BOOL StartKeying(CImageProcessor* job, const BlueMattingParams* params, int tag) override;
    // Says the batch is over and ends cut-out mode.
    void BatchEnded() override;
    // Whether the matte document holds a matte with pixels.
    static BOOL MatteExists();
    BOOL PickerHasColors() const;

    CTabStack* m_pStack = nullptr;
    CToolBox* m_pToolBox = nullptr;
};

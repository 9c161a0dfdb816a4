// The side pane of the single-colour-backdrop cut-out: the parameters of the colour-screen
// matting on three tab pages, a strip of hues that shows which ones the parameters key out, a
// histogram of the matte's levels with two draggable level markers, Apply, and the batch review
// that keys one handed-over photograph after another and writes each corrected cut-out.
#pragma once

#include <vector>

#include "canvas/BlueMattingPane.h"
#include "canvas/PanelView.h"
#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "engine/BlueMatting.h"
#include "foundation/ButtonST.h"
#include "foundation/ImgSliderCtrl.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "panels/BatchFileEntry.h"

class CBatchPureDlg;
class CBkPickerTool;
class CTabStack;
class CToolBox;

// A tab control that leaves its background to the pane.
class CPanelTabCtrl : public CTabCtrl {
protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CTabBlueMatting : public CPanelView, public IBlueMattingPane {
public:
    CTabBlueMatting();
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
    const CLPImage* GetBatchPhoto() override { return &m_BatchPhoto; }
    void ExpandInStack(BOOL bExpand) override;
    void SetPickerTool(CBkPickerTool* pTool) override { m_pPickerTool = pTool; }
    void ClearBatch() override;
    void ProcessBatchImage() override;

    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;
    void OnInitialUpdate() override;

    CBlueMatting m_Matting;
    std::vector<CPixel> m_BatchKeyColors;
    BlueMattingParams m_params;
    CBkPickerTool* m_pPickerTool = nullptr;
    // The batch settings handed over from the batch dialog.
    std::vector<BatchFileEntry> m_BatchEntries;
    int m_nBatchKeySource = 0;
    int m_nBatchPickX = 10;
    int m_nBatchPickY = 10;
    CPixel m_BatchKeyColor;
    char m_szBatchOutDir[512];
    BOOL m_bBatchPrefix = FALSE;
    char m_szBatchRename[256];
    int m_nBatchIndex = 0;
    CLPImage m_BatchPhoto;
    CLPImage m_BatchResult;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

    CTabStack* m_pStack = nullptr;
    CToolBox* m_pToolBox = nullptr;
};

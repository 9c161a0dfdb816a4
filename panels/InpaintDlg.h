// The smart inpaint command's dialog: fills the selected part of the background layer from
// the picture around it, as one job on the worker. Only the background can be inpainted; a
// failed or cancelled job gives the layer back as it was.
#pragma once

#include "engine/SmartInpaint.h"
#include "panels/DefaultProcDlg.h"
#include "panels/ModalJob.h"

class CInpaintDlg : public CDefaultProcDlg {
public:
    explicit CInpaintDlg(CWnd* pParent = nullptr);

    CStoppableJob<CSmartInpaint> m_Inpaint;
    InpaintParams m_Params;
    int m_bFeather;  // soften the selection's edge so that the fill blends in

    int StartProcessing() override;
    void OnJobDone(int value, int result) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Puts the layer back; while the job runs, that waits for the stopped job's end.
    void OnCancel() override;
};

// Cut-out mode's feather dialog: softens the matte (radius 0 to 8, optionally only inside the
// subject, optionally shrunk by a pixel first), as one job on the worker and one step of the
// cut-out history. The matte changes only when the job has succeeded.
#pragma once

#include "engine/MaskFeather.h"
#include "imaging/LPChannel.h"
#include "panels/DefaultProcDlg.h"
#include "panels/ModalJob.h"

class CCutoutFeatherDlg : public CDefaultProcDlg {
public:
    explicit CCutoutFeatherDlg(CWnd* pParent = nullptr);

    int m_nRadius;
    int m_bKeepDetails;
    int m_bShrink;

    CStoppableJob<CMaskFeather> m_Feather;
    FeatherParams m_Params;
    CLPChannel m_MatteCopy;  // the job's source
    CLPChannel m_Result;     // the job's destination, made the matte when it succeeded

    int StartProcessing() override;
    void OnJobDone(int value, int result) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

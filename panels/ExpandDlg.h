// The expand and shrink commands' dialog: grows or shrinks the selection by 1 to 32 pixels, as
// one job on the worker. A failed or cancelled job gives the selection back as it was.
#pragma once

#include "engine/MaskExpand.h"
#include "panels/ModalJob.h"

class CExpandDlg : public CDefaultProcDlg {
public:
    explicit CExpandDlg(CWnd* pParent = nullptr);

    CMaskExpand m_Expand;
    int m_bExpand;   // 1 expand, 0 shrink; set before DoModal
    int m_nRadius;   // 1 .. 32 as typed; negative while a shrink runs

    int StartProcessing() override;
    void OnJobDone(int value, int result) override;

    // What a spin arrow makes of the radius: delta added, kept within 1 .. 32.
    static int SpinRadius(int radius, int delta);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDeltaPosSpin(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

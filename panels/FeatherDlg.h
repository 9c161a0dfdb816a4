// The feather command's dialog: softens the selection with a Gaussian blur of a radius of 1 to
// 1000 pixels (sigma half the radius), as one job on the worker. A job that fails or is stopped
// gives the selection back as it was.
#pragma once

#include "engine/GaussBlur.h"
#include "foundation/ImgSliderCtrl.h"
#include "foundation/NumEdit.h"
#include "imaging/LPChannel.h"
#include "panels/DefaultProcDlg.h"
#include "panels/ModalJob.h"

class CFeatherDlg : public CDefaultProcDlg {
public:
    explicit CFeatherDlg(CWnd* pParent = nullptr);

    CStoppableJob<CGaussBlur> m_Blur;
    CLPChannel m_MaskCopy;  // the selection as it was: the job's source, and what a failure restores
    double m_dSigma;
    CNumEdit m_Edit;
    CImgSliderCtrl m_Slider;
    int m_nRadius;

    enum { SLIDER_MAX = 256 };
    // The slider shows the radius up to its end.
    void SyncSlider();

    int StartProcessing() override;
    void OnJobDone(int value, int result) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSliderChange(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRadiusChange();
    DECLARE_MESSAGE_MAP()
};

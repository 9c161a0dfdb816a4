// The image size command's dialog: scales the whole layered document to a new size with a
// chosen resampling method, optionally keeping the canvas's ratio of width to height.
#pragma once

#include "foundation/NumEdit.h"
#include "foundation/SkinDialog.h"
#include "engine/ResizeDocument.h"

class CImageSizeDlg : public CSkinDialog {
public:
    explicit CImageSizeDlg(CWnd* pParent = nullptr);

    CNumEdit m_WidthEdit;
    CNumEdit m_HeightEdit;
    // 1 .. 20000; the canvas size once the dialog is up.
    int m_nHeight;
    int m_nWidth;
    int m_nMethod;  // RESAMPLE_NEAREST, RESAMPLE_BILINEAR or RESAMPLE_BICUBIC
    int m_bKeepRatio;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnWidthChange();
    void OnHeightChange();
    DECLARE_MESSAGE_MAP()

private:
    // With keep-ratio, the side in edit idTo (and *pTo) follows the one typed in edit idFrom
    // by the canvas's ratio, canvasTo : canvasFrom.
    void FollowRatio(int idFrom, int idTo, int canvasFrom, int canvasTo, int* pTo);

    BOOL m_bMirroring;  // one side is being written from the other
};

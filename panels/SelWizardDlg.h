// The wizard that ends cut-out mode: it takes the finished cut-out of the matte document and
// applies it to the layered document in the way the user picks (the background changed,
// deleted or blurred, the subject copied or separated to a new layer, the cut-out kept as a
// channel or only as the selection), or discards it. It records no history step itself: its
// caller records one snapshot for whatever it did.
#pragma once

#include "canvas/SelToolBase.h"
#include "classlib/Afx.h"
#include "foundation/ImgButtonST.h"
#include "foundation/SkinDialog.h"

// IsSelectionPartial, whether there is a cut-out worth applying, is the selection tools' own.

class CSelWizardDlg : public CSkinDialog {
public:
    explicit CSelWizardDlg(CWnd* pParent = nullptr);
    ~CSelWizardDlg() override;

    BOOL OnInitDialog() override;

    // The layer being cut out is the background layer.
    BOOL IsCutoutOnBackground();
    // The subject (the work image's colours, the matte as alpha) on a copy of the cut-out layer
    // inserted above it, made current; with bOffset moved 10 pixels right and down. FALSE, the
    // document unchanged, when there is no cut-out layer or no memory for the copy.
    BOOL CopySelToNewLayer(BOOL bOffset);
    // The selection from the cut-out when the check asks for it, a new composite with bRefresh,
    // and the end with IDOK.
    void ApplyAndClose(BOOL bRefresh);

    CImgButtonST m_btnBlurBk;       // 1029
    CImgButtonST m_btnSeparate;     // 1025
    CImgButtonST m_btnToChannel;    // 1028
    CImgButtonST m_btnDeleteBk;     // 1024
    CImgButtonST m_btnCopy;         // 1026
    CImgButtonST m_btnChangeBk;     // 1023
    int m_bKeepSel;
    // The background was changed; read by the caller once the wizard has ended.
    int m_bBkChanged;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnChangeBk();
    void OnDeleteBk();
    void OnSeparateToNewLayer();
    void OnCopyToNewLayer();
    void OnOutputToChannel();
    void OnKeepSelOnly();
    void OnBlurBk();
    DECLARE_MESSAGE_MAP()

private:
    // Index of the layer whose image the matte document cut out, or -1.
    int FindCutoutLayer();
    // The cut-out layer's alpha := the matte. FALSE when the sizes do not agree.
    BOOL MatteToLayerAlpha(int index);
    // Delete and separate on the background layer: the warning, then the copy.
    void WarnAndCopy();
};

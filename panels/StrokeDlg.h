// The stroke command's dialog: paints a band of a colour, 1 to 16 pixels wide, just outside the
// selection's edge onto the current layer. The selection is grown by the width as one job on the
// worker; the band is what the grown selection adds, painted as one step of the layer history.
#pragma once

#include "engine/MaskExpand.h"
#include "foundation/NumEdit.h"
#include "imaging/LPChannel.h"
#include "imaging/Pixel.h"
#include "panels/ModalJob.h"

class CStrokeDlg : public CDefaultProcDlg {
public:
    explicit CStrokeDlg(CWnd* pParent = nullptr);

    CMaskExpand m_Expand;
    CNumEdit m_WidthEdit;
    CNumEdit m_OpacityEdit;
    int m_nOpacity;  // percent, 1 .. 100
    int m_nWidth;    // pixels, 1 .. 16
    CPixel m_Color;
    CLPChannel m_Grown;  // the selection grown by the width: the job's destination

    // Paints the band between the selection and grown onto the current layer; FALSE when it
    // could not be painted (the document is then as it was).
    BOOL AddStrokeLayer(const CLPChannel& grown);

    int StartProcessing() override;
    void OnJobDone(int value, int result) override;

    // What a spin arrow makes of a value: delta added, kept within lo .. hi.
    static int SpinValue(int value, int delta, int lo, int hi);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnColor();
    void OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOpacitySpin(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

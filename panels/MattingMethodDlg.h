// The chooser of the cut-out method, shown when cut-out mode starts without one: a single-colour
// backdrop keyed out, inside and outside contours, a difference against a photograph of the
// empty background, or a batch of single-colour-backdrop photographs.
#pragma once

#include "classlib/Afx.h"
#include "foundation/ImgButtonST.h"
#include "foundation/SkinDialog.h"
#include "imaging/LPImage.h"
#include "panels/BatchPureDlg.h"

class CMattingMethodDlg : public CSkinDialog {
public:
    explicit CMattingMethodDlg(CWnd* pParent = nullptr);
    ~CMattingMethodDlg() override;

    // 0 no method named, 1 single colour, 2 inside/outside, 3 batch review, 4 difference.
    int m_nResult;
    // Lives as long as the chooser, so that its batch settings can be read after it ended.
    CBatchPureDlg m_BatchDlg;
    // The difference method: the current layer's image aligned to the background shot, its
    // alpha the difference, when the alignment succeeded (m_nDiffCode 0); empty otherwise. The
    // main frame takes it into the matte document once cut-out mode has begun.
    CLPImage m_DiffResult;
    // The alignment's result code; -1 when none ran to be used (no file chosen, a file that
    // could not be read, or the run cancelled).
    int m_nDiffCode;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnNoMethod();
    void OnMonoColor();
    void OnInOut();
    void OnBatch();
    void OnDifference();
    DECLARE_MESSAGE_MAP()

    // Asks for the background shot and aligns the current layer's image to it on the worker
    // thread into m_DiffResult; says why when it could not. Answers the code for m_nDiffCode.
    int RunDifference();

    CImgButtonST m_btnDifference;  // 1008
    CImgButtonST m_btnBatch;       // 1160
    CImgButtonST m_btnMonoColor;   // 1006
    CImgButtonST m_btnInOut;       // 1007
};

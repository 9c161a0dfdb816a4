// The batch cut-out of photographs shot before the same single-colour backdrop: the user lists
// the photographs, chooses how each one's key colour is found, the output folder and a text
// added to each output name, and either runs the whole batch here (each photograph keyed out
// on the worker thread and written as a PNG file with alpha) or, with review one by one, hands
// the list and the settings to the single-colour pane.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "engine/BlueMatting.h"
#include "foundation/SkinDialog.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "panels/BatchFileEntry.h"

class CBatchPureDlg : public CSkinDialog {
public:
    explicit CBatchPureDlg(CWnd* pParent = nullptr);
    ~CBatchPureDlg() override;

    int m_nCurrent;
    CLPImage m_Image;
    CLPImage m_Result;
    CBlueMatting m_Matting;
    BlueMattingParams m_Params;
    CArray<BatchFileEntry, const BatchFileEntry&> m_Entries;
    int m_nChosenKeySource;
    int m_nPickX;
    int m_nPickY;
    CPixel m_KeyColor;
    CProgressCtrl m_Progress;
    CListBox m_List;
    int m_bPrefix;
    int m_bReview;
    int m_nKeySource;
    CString m_strOutDir;
    CString m_strRename;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void RefillList();
    void DrawPreview(CDC* pDC);
    void StartBatch();
    void ProcessCurrentFile();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAddFiles();
    void OnRemoveFile();
    void OnKeySourceChange();
    void OnPaint();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnBrowseFolder();
    LRESULT OnJobNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The batch cut-out of photographs shot before the same single-colour backdrop: the user lists
// the photographs, chooses how each one's key colour is found, the output folder and a text
// added to each output name, and either runs the whole batch here (each photograph keyed out
// on the worker thread and written as a PNG file with alpha) or, with review one by one, hands
// the list and the settings to the single-colour pane's batch review. A list in which two
// photographs would get the same output name is refused before anything runs.
#pragma once

#include <vector>

#include "classlib/Afx.h"
#include "classlib/Array.h"
#include "engine/BlueMatting.h"
#include "foundation/SkinDialog.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "engine/BatchFileEntry.h"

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

    // Why a photograph of a run was not written.
    enum SkipReason { SKIP_UNREADABLE, SKIP_FAILED, SKIP_UNWRITABLE, SKIP_WOULD_REPLACE_SOURCE, SKIP_PATH_TOO_LONG };
    struct Skipped {
        CString strName;  // the photograph's file name
        SkipReason reason;
    };
    // What the last run did: the photographs not written, in order, and how many were.
    std::vector<Skipped> m_Skipped;
    int m_nWritten;
    // A run is going on: the controls that shape it are disabled and the worker's end of each
    // photograph's job is awaited.
    BOOL m_bRunning;
    // Cancel came during the run: the running photograph's job has been told to stop, and its
    // notice ends the run with the cancelled report. The dialog answers meanwhile.
    BOOL m_bCancelPending;

    // The folder browser the "..." button opens; BrowseForFolder unless a test answers instead.
    typedef BOOL (*PFN_BROWSE_FOLDER)(CString& strPath, LPCSTR pszTitle, HWND hOwner, LPCSTR pszRoot,
                                      LPCSTR pszInitial);
    static PFN_BROWSE_FOLDER s_pfnBrowseFolder;

    // The rectangle of a control in the dialog's client coordinates; empty when it is missing.
    CRect ControlRect(int nID) const;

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

private:
    // Checks made before the photographs are handed on or run; a refusal has told the user.
    BOOL CheckBeforeRun();
    // Enables or disables everything that shapes a run.
    void EnableSettings(BOOL bEnable);
    // After photograph m_nCurrent, written or not: the bar, then the next photograph.
    void AdvanceAfterCurrent();
    void FinishBatch(BOOL bCancelled);
    void Skip(SkipReason reason);
    // Whether a path names one of the listed photographs.
    BOOL IsListedPhoto(LPCSTR lpszPath) const;
    // The output path of photograph m_nCurrent while its job runs.
    CString m_strCurrentOut;
    // Photograph m_nCurrent's job was handed to the worker and its notice has not come yet.
    BOOL m_bJobRunning;
};

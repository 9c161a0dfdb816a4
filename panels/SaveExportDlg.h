// Where the user stores work: the whole document as a project (with or without its history),
// the current layer or the finished cut-out as a PNG with transparency or a one-layer PSD, or
// the flattened picture as JPEG (through the quality dialog), BMP, TIFF or TGA. Every file is
// written beside the one it replaces and moved over it only when whole.
#pragma once

#include "foundation/ButtonST.h"
#include "foundation/SkinDialog.h"
#include "imaging/LPImage.h"

class CSaveExportDlg : public CSkinDialog {
public:
    explicit CSaveExportDlg(CWnd* pParent = nullptr);

    int m_bExportOnly;    // only the PNG and PSD exports are offered
    int m_bExportCutout;  // PNG and PSD take the cut-out instead of the current layer
    CLPImage m_CutoutImage;
    CBrush m_brBack;
    CBrush m_brHeader;
    COLORREF m_crBack;
    CButtonST m_btnPsd, m_btnTif, m_btnTga, m_btnPng, m_btnJpg, m_btnProject, m_btnBmp;
    CStatic m_stHeadLayer, m_stHeadFlat, m_stHeadProject;
    int m_bIncludeHistory;

    // The composite document's merged picture. Its alpha is the selection, not transparency.
    CLPImage* GetFlattenedImage();
    // m_CutoutImage := the matte document's work image with the matte as alpha. FALSE when
    // either has no pixels or the image cannot be made.
    BOOL ComposeCutout();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();
    void OnSaveProject();
    void OnSavePng();
    void OnSavePsd();
    void OnSaveJpg();
    void OnSaveBmp();
    void OnSaveTif();
    void OnSaveTga();
    DECLARE_MESSAGE_MAP()

private:
    // The layer or cut-out that PNG and PSD export; NULL when there is nothing to export.
    CLPImage* ExportImage();
    // PNG or PSD of ExportImage(), written by write through the file dialog with that filter.
    void ExportWith(LPCSTR lpszFilter, BOOL (*write)(const char* path, CLPImage* image));
    // BMP, TIFF or TGA of the flattened picture, made opaque; lpszExtension is the format's.
    void SaveFlattened(LPCSTR lpszFilter, LPCSTR lpszExtension);
    void ReportFailure();
};


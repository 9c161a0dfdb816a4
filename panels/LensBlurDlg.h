// The lens blur: the current layer blurred as a lens with a shallow depth of field would blur
// it. The user picks how depth runs through the picture (flat, a tunnel towards a vanishing
// point, a ground plane below a horizon), where the focus lies, the shape of the highlights, the
// radius and how strongly bright spots bloom; a live preview runs on a copy of the document
// scaled to at most 512 pixels, and OK runs the blur on the whole layer. Both run on the worker.
#pragma once

#include "classlib/Afx.h"
#include "core/CompositeDoc.h"
#include "engine/LensBlur.h"
#include "foundation/ImgSliderCtrl.h"
#include "foundation/SkinDialog.h"
#include "panels/ModalJob.h"

// A scaled copy of src in dst (emptied first): layer 0 at width x height over opaque white,
// every other layer as an image layer scaled by the same ratio with its offset, the selection
// resized to width x height, the composite merged once. FALSE on any failure.
BOOL CopyDocumentScaled(CCompositeDoc* src, CCompositeDoc* dst, int width, int height, int method);

// The preview's size for a canvas of w x h: both below 512 keep their size (scale 1); else the
// longer side becomes 512 and the other follows (integer), with the scale 512 / longer side.
void LensPreviewSize(int w, int h, int* pw, int* ph, double* pScale);

// One depth-map value from the point's raw depth, the mode's largest raw depth and the focus
// (-10..100): 0 in focus, 255 farthest from it. Flat depth (mode 0) is 255 whatever the focus.
int LensDepthValue(int mode, int raw, int maximum, int focus);

// The selection of doc where the layer lies, as a mask of the layer's size (0 outside the
// canvas); FALSE without a selection, a layer or memory.
BOOL SelectionOverLayer(const CLayerDoc* doc, const CLayer* layer, CLPChannel* mask);

class CLensBlurDlg : public CSkinDialog {
public:
    explicit CLensBlurDlg(CWnd* pParent = nullptr);
    ~CLensBlurDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Fills m_Depth, at the preview layer's size, by the depth-map rule.
    BOOL BuildDepthMap();
    // The tunnel's raw depth of the preview layer's point (x, y).
    int RadialDepth(int x, int y);

    POINT m_ptFocus;
    POINT m_ptFocusView;
    int m_nHorizon;
    RECT m_rcDepthView;
    RECT m_rcDepthFit;
    RECT m_rcInitClient;
    LensBlurParams m_Params;
    // notes an Esc in the progress dialog: the blur answers a stop as a failure
    CStoppableJob<CLensBlur> m_LensBlur;
    int m_bRestart;
    double m_dScale;
    CLPImage m_PreviewSrc;
    CLPImage m_PreviewResult;
    CLPImage m_DepthThumb;
    CLPChannel m_Depth;
    CLPChannel m_DepthFull;
    CLPImage m_IrisImage;
    CCompositeDoc m_PreviewDoc;
    int m_bProtectSel;
    int m_bRecordHistory;
    CImgSliderCtrl m_sliderThreshold;  // 1076
    CImgSliderCtrl m_sliderRadius;     // 1075
    CImgSliderCtrl m_sliderStrength;   // 1156
    CImgSliderCtrl m_sliderFocus;      // 1151
    int m_nDepthMode;
    int m_nBokeh;
    int m_nFocus;
    int m_nStrength;
    int m_nRadius;
    int m_nThreshold;

    // The final run's copy of the layer and its result, handed to the layer when the run has
    // succeeded (the preview keeps its own source, so that it goes on working after a final run
    // that failed or was cancelled), and the protect masks at the size of the layer each run
    // blurs.
    CLPImage m_FinalSrc;
    CLPImage m_FinalResult;
    CLPChannel m_Protect;
    // Whether the final run is under way (its notice ends the dialog).
    BOOL m_bFinalRunning;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnDepthModeChange();
    void OnBokehChange();
    void OnSliderRelease(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    LRESULT OnJobNotifyMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartFirstPreview(WPARAM wParam, LPARAM lParam);
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

    int OnJobNotify(int kind, int value);

private:
    BOOL PreparePreview();
    void StartPreview();
    void EnableFocusSlider();
    // Where the depth view and the thumbnail lie; kept up to date with the dialog's size, so
    // that a depth map is never built from rectangles that were not laid out yet.
    void LayoutDepthView();
    void DrawDepthView(CDC* pDC);
    void DrawGrid(HDC hDC);
    void DrawTunnel(HDC hDC);
    void DrawHorizon(HDC hDC);
    void DrawDepthThumb(HDC hDC);
    void DrawResultPreview(HDC hDC);
    void DrawProgress(int percent);
    // The iris picked in the combo, from "lenblur.png".
    BOOL FillIris();
    const CLPImage* PreviewLayerImage() const;
    RECT PreviewArea();
    BOOL m_bLaidOut;
};

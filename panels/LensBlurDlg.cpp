/*
 * Blurs the current layer like a camera lens, with a depth map saying how strongly each pixel is
 * blurred. The dialog works on a reduced copy of the document: every change of a control rebuilds
 * the depth map and starts a preview job on the worker, whose end notice puts the result into the
 * copy and repaints. OK waits for that job, enlarges the same depth map to the real layer and
 * starts a final job. Its notice swaps the finished picture into the document and closes the
 * dialog. Both jobs share one processor and one parameter block, so they must not overlap.
 */
#include "panels/LensBlurDlg.h"

#include <algorithm>
#include <cstdio>

#include "core/Layer.h"
#include "core/LayerHistory.h"
#include "core/LayerMerge.h"
#include "engine/ResizeDocument.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "foundation/TopDownDib.h"
#include "imaging/Resize.h"
#include "lpimg/LPImageCodec.h"
#include "res/resource.h"

namespace {

// Posted to itself once the dialog is on the screen: the first preview starts then.
const UINT WM_LENS_FIRST_PREVIEW = WM_APP + 41;

// The longer side, in pixels, of the reduced document that previews are made on.
const int kPreviewSide = 512;

CCompositeDoc& MainDoc()
{
    return g_AppContext.m_CompositeDoc;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Gives a control's rectangle in the dialog's client coordinates, the ones the drawing and the
// mouse code use. A missing control gives an empty rectangle at 0, 0.
RECT ChildRect(CWnd* dlg, int id)
{
    RECT r = {0, 0, 0, 0};
    HWND h = ::GetDlgItem(dlg->m_hWnd, id);
    if (h) {
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, dlg->m_hWnd, (POINT*)&r, 2);
    }
    return r;
}

void Line(HDC hDC, int x0, int y0, int x1, int y1)
{
    ::MoveToEx(hDC, x0, y0, nullptr);
    ::LineTo(hDC, x1, y1);
}

}  // namespace

// Rebuilds dst as a scaled copy of src, layer by layer, then merges it so that its composite is
// ready to show. The old content of dst goes first, so a FALSE from inside the loop or later
// leaves it partly filled and not fit for use.
BOOL CopyDocumentScaled(CCompositeDoc* src, CCompositeDoc* dst, int width, int height, int method)
{
    if (!src || !dst || width < 1 || height < 1 || src->m_nWidth < 1 || src->m_nHeight < 1)
        return FALSE;
    const double sx = (double)width / src->m_nWidth, sy = (double)height / src->m_nHeight;
    CDocLockScope srcLock(src);
    CDocLockScope dstLock(dst);
    dst->RemoveAll();
    dst->m_SelMask.Free();
    for (int i = 0; i < src->GetLayerCount(); ++i) {
        const CLayer* from = src->GetLayer(i);
        CLayer* to;
        int w = width, h = height;
        // The bottom layer takes the target size exactly, with no rounding of its own, and sits at
        // 0, 0. The layers above are scaled one by one: at a factor of 0.128, a layer 100 wide at
        // x 50 becomes 13 wide at x 6, the size rounded and the position cut.
        if (i == 0) {
            if (!dst->CreateFilled(width, height, 0xFFFFFFFF))
                return FALSE;
            to = dst->GetLayer(0);
            to->m_x = to->m_y = 0;
        } else {
            to = dst->InsertNewLayer(i - 1, 0);
            if (!to)
                return FALSE;
            to->m_bVisible = from->m_bVisible;
            w = (int)(from->m_Image.m_nWidth * sx + 0.5);
            h = (int)(from->m_Image.m_nHeight * sy + 0.5);
            to->m_x = (int)(from->m_x * sx);
            to->m_y = (int)(from->m_y * sy);
        }
        to->SetName(from->m_szName);
        to->m_nOpacity = from->m_nOpacity;
        to->m_nBlendMode = from->m_nBlendMode;
        // a layer scaled below one pixel keeps one
        if (!ResampleImage(&from->m_Image, &to->m_Image, (UINT)std::max(w, 1), (UINT)std::max(h, 1), method))
            return FALSE;
    }
    // A source without a selection leaves the copy without one, as the old mask was freed above.
    if (src->m_SelMask.m_pData &&
        !ResizeChannelRect(&src->m_SelMask, &dst->m_SelMask, width, height, 0, 0, -1, -1))
        return FALSE;
    dst->SetCurLayerIndex(src->GetCurLayerIndex());
    return MergeLayers(dst, dst->GetComposite(), FALSE);
}

// Fits a picture into a square of kPreviewSide and reports the factor used. 4000 x 3000 gives 512
// x 384 and 0.128. A picture with both sides below 512 keeps its size and the factor 1, so it is
// not enlarged.
void LensPreviewSize(int w, int h, int* pw, int* ph, double* pScale)
{
    *pw = w;
    *ph = h;
    *pScale = 1.0;
    if (w < kPreviewSide && h < kPreviewSide)
        return;
    const int longer = std::max(w, h);
    if (w >= h) {
        *pw = kPreviewSide;
        *ph = (int)((long long)h * kPreviewSide / longer);
    } else {
        *ph = kPreviewSide;
        *pw = (int)((long long)w * kPreviewSide / longer);
    }
    *pScale = (double)kPreviewSide / longer;
}

int LensDepthValue(int mode, int raw, int maximum, int focus)
{
    // Flat depth blurs everything alike: the focus, which the dialog greys in this mode but
    // keeps at its last value, has no say.
    if (mode == 0)
        return 255;
    if (maximum < 1)
        maximum = 1;
    // The cap keeps the closeness from going below 0 when raw exceeds the maximum.
    const int norm = std::min(raw * 255 / maximum, 255);
    const int closeness = 255 - norm;
    // The slider goes down to -10, which gives c = -25: the closeness is then shifted up by 25 and
    // capped at 255, so no depth is left at 0.
    const int c = focus * 255 / 100;
    if (c <= 0)
        return std::min(closeness - c, 255);
    // With focus 50, c is 127: closeness 255 gives 128 * 255 / 128 = 255. The divisor stays above
    // 0, because c is below a closeness of at most 255.
    if (c < closeness)
        return (closeness - c) * 255 / (255 - c);
    // This side rises more gently because of the 1.3: with c = 127, closeness 0 gives 196 and not
    // 255. Here c is at least 1, so the division holds.
    return (int)((c - closeness) * 255 / (c * 1.3));
}

// Cuts the document's selection to the layer's own pixel grid, since the blur works in layer
// coordinates. FALSE means there was no selection, no layer picture or no memory for the mask.
BOOL SelectionOverLayer(const CLayerDoc* doc, const CLayer* layer, CLPChannel* mask)
{
    const CLPChannel& sel = doc->m_SelMask;
    if (!layer || !sel.m_pData || !layer->m_Image.m_pData)
        return FALSE;
    const int w = (int)layer->m_Image.m_nWidth, h = (int)layer->m_Image.m_nHeight;
    // Create answers 0 for success, the reverse of the BOOL calls around it.
    if (mask->Create(w, h) != 0)
        return FALSE;
    for (int y = 0; y < h; ++y) {
        BYTE* row = mask->GetPixelPtr(0, y);
        const int sy = y + layer->m_y;
        const bool rowInside = sy >= 0 && sy < (int)sel.m_nHeight;
        for (int x = 0; x < w; ++x) {
            const int sx = x + layer->m_x;
            // Pixels lying outside the selection's area count as unselected. For a layer at x =
            // -20, columns 0 to 19 get 0 and column 20 reads the selection's column 0.
            row[x] = rowInside && sx >= 0 && sx < (int)sel.m_nWidth ? *sel.GetPixelPtr(sx, sy) : 0;
        }
    }
    return TRUE;
}

// The sliders are followed by their release and not by each move, because every preview is a whole
// blur run. WM_JOB_NOTIFY brings the worker's progress and end notices to the dialog's own thread.
BEGIN_MESSAGE_MAP(CLensBlurDlg, CSkinDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_GETMINMAXINFO()
ON_CBN_SELCHANGE(IDC_LENS_DEPTH_MODE, OnDepthModeChange)
ON_CBN_SELCHANGE(IDC_LENS_BOKEH, OnBokehChange)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LENS_FOCUS, OnSliderRelease)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LENS_STRENGTH, OnSliderRelease)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LENS_RADIUS, OnSliderRelease)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LENS_THRESHOLD, OnSliderRelease)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobNotifyMessage)
ON_MESSAGE(WM_LENS_FIRST_PREVIEW, OnStartFirstPreview)
END_MESSAGE_MAP()

CLensBlurDlg::CLensBlurDlg(CWnd* pParent)
    : CSkinDialog(IDD_LENS_BLUR, pParent), m_nHorizon(0), m_Params(), m_bRestart(0), m_dScale(1.0),
      m_PreviewDoc(FALSE), m_bProtectSel(0), m_bRecordHistory(1), m_nDepthMode(0), m_nBokeh(1), m_nFocus(0),
      m_nStrength(0), m_nRadius(2), m_nThreshold(250), m_bFinalRunning(FALSE), m_bLaidOut(FALSE)
{
    m_ptFocus = {0, 0};
    m_ptFocusView = {0, 0};
    m_rcDepthView = m_rcDepthFit = m_rcInitClient = {0, 0, 0, 0};
}

CLensBlurDlg::~CLensBlurDlg() {}

void CLensBlurDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LENS_THRESHOLD, m_sliderThreshold);
    DDX_Control(pDX, IDC_LENS_RADIUS, m_sliderRadius);
    DDX_Control(pDX, IDC_LENS_STRENGTH, m_sliderStrength);
    DDX_Control(pDX, IDC_LENS_FOCUS, m_sliderFocus);
    DDX_CBIndex(pDX, IDC_LENS_DEPTH_MODE, m_nDepthMode);
    DDX_CBIndex(pDX, IDC_LENS_BOKEH, m_nBokeh);
    DDX_Slider(pDX, IDC_LENS_FOCUS, m_nFocus);
    DDX_Slider(pDX, IDC_LENS_STRENGTH, m_nStrength);
    DDX_Slider(pDX, IDC_LENS_RADIUS, m_nRadius);
    DDX_Slider(pDX, IDC_LENS_THRESHOLD, m_nThreshold);
}

BOOL CLensBlurDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // The preview comes before anything that needs its layer, such as the layout below. When it
    // can't be made, the dialog ends here and no first preview is posted.
    if (!PreparePreview()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_sliderFocus.SetRange(-10, 100);
    m_sliderFocus.SetPageSize(5);
    m_sliderRadius.SetRange(1, 64);
    m_sliderRadius.SetPageSize(4);
    m_sliderThreshold.SetRange(200, 255);
    m_sliderThreshold.SetPos(m_nThreshold);
    m_sliderStrength.SetRange(0, 100);
    GetClientRect(&m_rcInitClient);
    // The positions are written again now that the ranges stand: a trackbar clamps a position to
    // the range it has at that moment, so a threshold of 250 would not survive a range ending at
    // 100.
    UpdateData(FALSE);
    EnableFocusSlider();
    LayoutDepthView();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    g_AppContext.SetProgress(0);
    // The first preview's progress dialog comes once this dialog is on the screen.
    PostMessage(WM_LENS_FIRST_PREVIEW);
    return TRUE;
}

LRESULT CLensBlurDlg::OnStartFirstPreview(WPARAM, LPARAM)
{
    StartPreview();
    return 0;
}

BOOL CLensBlurDlg::PreparePreview()
{
    CCompositeDoc& doc = MainDoc();
    int w, h;
    LensPreviewSize(doc.m_nWidth, doc.m_nHeight, &w, &h, &m_dScale);
    m_ptFocus = {w / 2, h / 2};
    m_nHorizon = h / 2;
    // The copy also takes over the current layer's index, so PreviewLayerImage finds the
    // counterpart of the layer that OK will blur.
    if (!CopyDocumentScaled(&doc, &m_PreviewDoc, w, h, RESAMPLE_BILINEAR))
        return FALSE;
    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%sskin\\lenblur.png", (LPCSTR)g_AppContext.GetText("WorkDir"));
    CLPImageCodec codec;
    if (!codec.LoadFile(path, &m_IrisImage) || !m_IrisImage.m_pData)
        return FALSE;
    const CLPImage* layer = PreviewLayerImage();
    // An untouched copy of the layer is kept as the input of each preview. Finished results
    // overwrite the layer in m_PreviewDoc; reading from there would blur an already blurred
    // picture again.
    return layer && m_PreviewSrc.DuplicateFrom(layer);
}

const CLPImage* CLensBlurDlg::PreviewLayerImage() const
{
    const CLayer* layer = m_PreviewDoc.GetCurLayer();
    return layer && layer->m_Image.m_pData ? &layer->m_Image : nullptr;
}

void CLensBlurDlg::EnableFocusSlider()
{
    m_sliderFocus.EnableWindow(m_nDepthMode == 1 || m_nDepthMode == 2);
}

// Works out the depth view's frame and, inside its middle three quarters, the rectangle where the
// layer's picture fits with its ratio kept. RadialDepth, the mouse handler and the drawing all
// convert between layer and screen through these two rectangles.
void CLensBlurDlg::LayoutDepthView()
{
    RECT r = ChildRect(this, IDC_LENS_DEPTH_VIEW);
    ::InflateRect(&r, -3, -3);
    m_rcDepthView = r;
    const CLPImage* layer = PreviewLayerImage();
    if (!layer)
        return;
    RECT box = r;
    box.left += Width(r) / 8;
    box.right -= Width(r) / 8;
    box.top += Height(r) / 8;
    box.bottom -= Height(r) / 8;
    const int bw = std::max(Width(box), 1), bh = std::max(Height(box), 1);
    const int lw = (int)layer->m_nWidth, lh = (int)layer->m_nHeight;
    // Full width is tried first: in a box of 150 x 150, a layer of 512 x 256 gets 150 x 75. If the
    // height came out too large, the height would lead instead.
    int fw = bw, fh = (int)((long long)lh * bw / lw);
    if (fh > bh) {
        fh = bh;
        fw = (int)((long long)lw * bh / lh);
    }
    fw = std::max(fw, 1);
    fh = std::max(fh, 1);
    m_rcDepthFit.left = box.left + (bw - fw) / 2;
    m_rcDepthFit.top = box.top + (bh - fh) / 2;
    m_rcDepthFit.right = m_rcDepthFit.left + fw;
    m_rcDepthFit.bottom = m_rcDepthFit.top + fh;
    // The focus point starts in the middle of the picture, on the first layout that has a layer.
    // Later layouts leave it where the user clicked.
    if (!m_bLaidOut) {
        m_ptFocusView = {(m_rcDepthFit.left + m_rcDepthFit.right) / 2, (m_rcDepthFit.top + m_rcDepthFit.bottom) / 2};
        m_bLaidOut = TRUE;
    }
}

// Answers how far a layer pixel lies from the focus point, 0 at the point itself and nearly 255 at
// the view's edge. The pixel is first carried to its place on the screen, as the focus is kept in
// view coordinates.
int CLensBlurDlg::RadialDepth(int x, int y)
{
    const CLPImage* layer = PreviewLayerImage();
    if (!layer)
        return 0;
    const RECT& fit = m_rcDepthFit;
    const RECT& v = m_rcDepthView;
    const int sx = fit.left + (int)((long long)x * Width(fit) / (int)layer->m_nWidth);
    const int sy = fit.top + (int)((long long)y * Height(fit) / (int)layer->m_nHeight);
    const int fx = m_ptFocusView.x, fy = m_ptFocusView.y;
    // Each direction has its own scale, from the focus to the edge on that side: with the focus at
    // 100 and the right edge at 200, position 150 gives 50 * 255 / 101 = 126. The + 1 avoids a
    // zero divisor with the focus on the edge.
    auto part = [](int s, int f, int lo, int hi) {
        if (f < s)
            return (s - f) * 255 / std::max(hi - f + 1, 1);
        return (f - s) * 255 / std::max(f - lo + 1, 1);
    };
    // Taking the larger of the two parts makes lines of equal depth rectangles, the shape
    // DrawTunnel draws.
    return std::max(part(sx, fx, v.left, v.right), part(sy, fy, v.top, v.bottom));
}

// Fills m_Depth, one byte for each pixel of the preview layer, for the current mode, focus and
// horizon. OK uses it too and enlarges the result, so the focus and horizon need no second set of
// full-size coordinates.
BOOL CLensBlurDlg::BuildDepthMap()
{
    const CLPImage* layer = PreviewLayerImage();
    if (!layer)
        return FALSE;
    const int w = (int)layer->m_nWidth, h = (int)layer->m_nHeight;
    if (m_Depth.Create(w, h) != 0)
        return FALSE;
    // A horizon at or below the last row would leave no depth below it to divide by.
    m_nHorizon = std::min(std::max(m_nHorizon, 0), h - 1);
    int maximum = 255;
    if (m_nDepthMode == 1) {
        // The picture covers just part of the view, so its depths don't reach 255. Distance grows
        // away from the focus on both axes, so the largest one is at a corner, and dividing by
        // that spreads the picture over the whole range.
        maximum = std::max(std::max(RadialDepth(0, 0), RadialDepth(w, 0)),
                           std::max(RadialDepth(0, h), RadialDepth(w, h)));
        maximum = std::max(maximum, 0);
    } else if (m_nDepthMode == 2) {
        // With 400 rows and the horizon at 200, the maximum is 200: row 300 has raw depth 100 and
        // closeness 128. Rows above the horizon all count as raw 0.
        maximum = h - m_nHorizon;
    }
    for (int y = 0; y < h; ++y) {
        BYTE* row = m_Depth.GetPixelPtr(0, y);
        for (int x = 0; x < w; ++x) {
            int raw = 0;
            if (m_nDepthMode == 1)
                raw = RadialDepth(x, y);
            else if (m_nDepthMode == 2)
                raw = std::max(0, y - m_nHorizon);
            row[x] = (BYTE)std::min(std::max(LensDepthValue(m_nDepthMode, raw, maximum, m_nFocus), 0), 255);
        }
    }
    return TRUE;
}

BOOL CLensBlurDlg::FillIris()
{
    // The iris shapes are the first three channels of one picture, chosen by the combo's index.
    // The clamp also turns the -1 of an empty choice into 0.
    return m_Params.iris.FromImageChannel(&m_IrisImage, std::min(std::max(m_nBokeh, 0), 2));
}

// Reads the controls, prepares the depth map, iris and mask, and hands the blur to the worker. It
// returns before the blur is done; OnJobNotify takes the result. While the final run holds the
// processor, it does nothing.
void CLensBlurDlg::StartPreview()
{
    if (m_bFinalRunning)
        return;
    UpdateData(TRUE);
    if (!BuildDepthMap() || !FillIris())
        return;
    m_Params.pDepth = &m_Depth;
    // The radius shrinks with the picture so that the preview looks like the final result: 20 at a
    // scale of 0.128 becomes 2.56.
    m_Params.dRadius = m_nRadius * m_dScale;
    m_Params.pProtect = nullptr;
    if (m_bProtectSel && SelectionOverLayer(&m_PreviewDoc, m_PreviewDoc.GetCurLayer(), &m_Protect))
        m_Params.pProtect = &m_Protect;
    m_Params.nThreshold = m_nThreshold;
    m_Params.nStrength = m_nStrength;
    m_LensBlur.SetImages(&m_PreviewSrc, &m_PreviewResult);
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    if (!worker)
        return;
    if (worker->IsBusy()) {
        // The request is just noted. Several changes during one run become a single new run, which
        // reads the controls as they stand when the old one ends.
        m_bRestart = 1;
        return;
    }
    m_LensBlur.m_bStopped = 0;
    // The 0 after the parameters marks a preview and comes back as the value of the end notice;
    // OnOK passes 1 for the final run.
    worker->StartJob(m_hWnd, &m_LensBlur, &m_Params, 0, 0, 100, 0);
}

LRESULT CLensBlurDlg::OnJobNotifyMessage(WPARAM wParam, LPARAM lParam)
{
    return OnJobNotify((int)wParam, (int)lParam);
}

// Receives the worker's notices. Kind 0 carries a percentage, kind 1 the end of a job with its
// mark: 0 for a preview, 1 for the final run. Other kinds are ignored.
int CLensBlurDlg::OnJobNotify(int kind, int value)
{
    if (kind == 0) {
        DrawProgress(value);
        return 0;
    }
    if (kind != 1)
        return 0;
    // Esc in the progress dialog stops the blur, which then answers as if it had failed: the
    // stop noted on the processor tells the two apart, and a stopped run's result is not used.
    const BOOL cancelled = m_LensBlur.m_bStopped.load() != 0;
    const BOOL ok = m_LensBlur.m_nRunResult == 0 && !cancelled;
    if (value == 0) {
        CLayer* layer = m_PreviewDoc.GetCurLayer();
        if (ok && layer && layer->m_Image.DuplicateFrom(&m_PreviewResult))
            MergeLayers(&m_PreviewDoc, m_PreviewDoc.GetComposite(), FALSE);
        // Repainting is needed after a failed run as well, to wipe the progress bar off the
        // dialog.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        if (m_bRestart) {
            // Lowered before the call, because StartPreview may raise it again.
            m_bRestart = 0;
            StartPreview();
        }
        g_AppContext.SetProgress(0);
        return 0;
    }
    if (value != 1 || !m_bFinalRunning)
        return 0;
    // Lowered before the outcome is known, so that after a failure both OK and the previews work
    // again.
    m_bFinalRunning = FALSE;
    g_AppContext.SetProgress(0);
    CCompositeDoc& doc = MainDoc();
    BOOL applied = FALSE;
    {
        CDocLockScope lock(&doc);
        CLayer* layer = doc.GetCurLayer();
        // The blur was made into a picture of its own: a run that failed leaves the layer as
        // it was, and only a finished one takes its place.
        if (ok && layer && m_FinalResult.m_pData && m_FinalResult.m_nWidth == layer->m_Image.m_nWidth &&
            m_FinalResult.m_nHeight == layer->m_Image.m_nHeight) {
            // The swap hands over the pixels without copying. The layer's old picture ends up in
            // m_FinalResult and is freed below. The size test before it refuses a result that no
            // longer matches the layer.
            layer->m_Image.SwapWith(m_FinalResult);
            applied = TRUE;
        }
    }
    m_FinalResult.Free();
    m_FinalSrc.Free();
    m_DepthFull.Free();
    if (!applied) {
        // Cancelled: the dialog stays as it was for another try or Cancel.
        if (!cancelled)
            MessageBox(g_AppContext.GetText("except"));
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return 0;
    }
    // With m_bRecordHistory at 0 the layer is changed, but neither the history step nor
    // OnLayersChanged follows from here.
    if (m_bRecordHistory) {
        if (g_AppContext.m_pLayerHistory)
            g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_BOTH, doc.GetCurLayerIndex(),
                                                  g_AppContext.GetTextBuf("lensblur"));
        doc.OnLayersChanged();
    }
    EndDialog(IDOK);
    return 0;
}

// Starts the final run and returns with the dialog still open; OnJobNotify closes it once the
// result is in the layer. A second OK during the run is ignored.
void CLensBlurDlg::OnOK()
{
    if (m_bFinalRunning || !UpdateData(TRUE))
        return;
    // A preview may still run, reading the depth map, iris and protect mask made again below:
    // it ends first, and none starts again meanwhile (its notice, which comes during the wait,
    // would start the next one).
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    m_bRestart = 0;
    m_bFinalRunning = TRUE;
    if (!worker || !worker->WaitIdle()) {
        m_bFinalRunning = FALSE;
        return;
    }
    // Lowered again because the preparation below can still fail; it is raised for good just
    // before the job starts.
    m_bFinalRunning = FALSE;
    CCompositeDoc& doc = MainDoc();
    // Everything that can fail comes first, into pictures of our own: the dialog stays open
    // with its preview working when any of it fails.
    CLPImage full;
    BOOL ready;
    {
        CDocLockScope lock(&doc);
        const CLayer* layer = doc.GetCurLayer();
        // The order counts: the copy gives the size to which the new depth map is enlarged. The
        // lock covers the reading of the layer and the selection, not the long blur afterwards.
        ready = layer && full.DuplicateFrom(&layer->m_Image) && BuildDepthMap() &&
                ResizeChannelRect(&m_Depth, &m_DepthFull, (int)full.m_nWidth, (int)full.m_nHeight, 0, 0, -1, -1) &&
                FillIris();
        // A preview may have left this pointing at a mask of preview size, so it is cleared first
        // and set again just for a full-size mask.
        m_Params.pProtect = nullptr;
        if (ready && m_bProtectSel && doc.m_SelMask.m_pData) {
            ready = SelectionOverLayer(&doc, layer, &m_Protect);
            m_Params.pProtect = &m_Protect;
        }
    }
    if (!ready) {
        m_DepthFull.Free();
        MessageBox(g_AppContext.GetText("except"));
        return;
    }
    // The worker reads its source after this method has returned, so the pixels move from the
    // local picture into a member.
    m_FinalSrc.SwapWith(full);
    m_Params.pDepth = &m_DepthFull;
    // The real layer is blurred here, so m_dScale is left out.
    m_Params.dRadius = m_sliderRadius.GetDisplayValue();
    m_Params.nThreshold = m_nThreshold;
    m_Params.nStrength = m_nStrength;
    m_LensBlur.SetImages(&m_FinalSrc, &m_FinalResult);
    m_bFinalRunning = TRUE;
    m_LensBlur.m_bStopped = 0;
    worker->StartJob(m_hWnd, &m_LensBlur, &m_Params, 1, 0, 100, 0);
}

void CLensBlurDlg::OnCancel()
{
    // The dialog owns what the worker reads and writes: it goes only once no job of its own runs.
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    // A job that reports to another window doesn't keep this dialog open.
    if (worker && worker->IsBusy() && worker->GetNotifyWnd() == m_hWnd)
        return;
    CSkinDialog::OnCancel();
}

void CLensBlurDlg::OnDepthModeChange()
{
    // The new mode has to be in m_nDepthMode before the repaint and the slider's state, which both
    // depend on it.
    UpdateData(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    EnableFocusSlider();
    StartPreview();
}

void CLensBlurDlg::OnBokehChange()
{
    StartPreview();
}

void CLensBlurDlg::OnSliderRelease(NMHDR*, LRESULT* pResult)
{
    StartPreview();
    if (pResult)
        *pResult = 0;
}

BOOL CLensBlurDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    if ((m_nDepthMode == 1 || m_nDepthMode == 2) && ::PtInRect(&m_rcDepthView, pt)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
        // TRUE ends the handling; the default would set the cursor back to the arrow.
        return TRUE;
    }
    return CSkinDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CLensBlurDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CLPImage* layer = PreviewLayerImage();
    const POINT pt = {point.x, point.y};
    if (!layer || !::PtInRect(&m_rcDepthView, pt) || (m_nDepthMode != 1 && m_nDepthMode != 2)) {
        CSkinDialog::OnLButtonDown(nFlags, point);
        return;
    }
    const RECT& fit = m_rcDepthFit;
    // Screen to layer, the reverse of the step in RadialDepth: with the picture's top at 20 and
    // 100 high, a click at 70 in a layer of 400 rows gives 200.
    const double y = (double)(point.y - fit.top) * layer->m_nHeight / std::max(Height(fit), 1);
    m_ptFocusView = pt;
    if (m_nDepthMode == 1) {
        m_ptFocus.x = (int)((double)(point.x - fit.left) * layer->m_nWidth / std::max(Width(fit), 1));
        m_ptFocus.y = (int)y;
    } else {
        // The view has a margin around the picture, so a click may fall above its first or below
        // its last row; the horizon is held within the layer.
        m_nHorizon = std::min(std::max((int)y, 0), (int)layer->m_nHeight - 1);
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    StartPreview();
}

void CLensBlurDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CSkinDialog::OnGetMinMaxInfo(lpMMI);
    // The first size messages come before OnInitDialog has stored the rectangle; until then the
    // base class's limits stand.
    if (Width(m_rcInitClient) > 0) {
        lpMMI->ptMinTrackSize.x = Width(m_rcInitClient);
        lpMMI->ptMinTrackSize.y = Height(m_rcInitClient) + 40;
    }
}

void CLensBlurDlg::OnSize(UINT nType, int cx, int cy)
{
    CSkinDialog::OnSize(nType, cx, cy);
    HWND edge = ::GetDlgItem(m_hWnd, IDC_LENS_PREVIEW_EDGE);
    // Size messages may arrive before the controls exist, and there is nothing to place then.
    if (!edge)
        return;
    const RECT e = ChildRect(this, IDC_LENS_PREVIEW_EDGE);
    if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL))
        ::MoveWindow(cancel, e.left - 90, cy - 35, 80, 22, TRUE);
    if (HWND ok = ::GetDlgItem(m_hWnd, IDOK))
        ::MoveWindow(ok, e.left - 180, cy - 35, 80, 22, TRUE);
    LayoutDepthView();
    Invalidate();
}

RECT CLensBlurDlg::PreviewArea()
{
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const RECT e = ChildRect(this, IDC_LENS_PREVIEW_EDGE);
    // The 30 pixels left free at the bottom hold the bar that DrawProgress paints, which takes the
    // strip from 25 to 10 above the edge.
    RECT r = {e.right + 5, client.top + 10, client.right - 10, client.bottom - 30};
    return r;
}

void CLensBlurDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawDepthView(&dc);
    DrawResultPreview(dc.m_hDC);
}

void CLensBlurDlg::DrawDepthView(CDC* pDC)
{
    HDC hDC = pDC->m_hDC;
    RECT r = ChildRect(this, IDC_LENS_DEPTH_VIEW);
    ::InflateRect(&r, -1, -1);
    ::SetBkColor(hDC, RGB(255, 255, 255));
    ::ExtTextOutA(hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::InflateRect(&r, -2, -2);
    // Shrinking by 1 and then 2 gives the same frame as the 3 in LayoutDepthView, so drawing and
    // mouse hits agree.
    m_rcDepthView = r;
    if (m_nDepthMode == 1)
        DrawTunnel(hDC);
    else if (m_nDepthMode == 2)
        DrawHorizon(hDC);
    else
        DrawGrid(hDC);
}

void CLensBlurDlg::DrawGrid(HDC hDC)
{
    const RECT& v = m_rcDepthView;
    const int w = Width(v), h = Height(v);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0xC8, 0xC8, 0xC8));
    HGDIOBJ old = ::SelectObject(hDC, pen);
    // The rest of the division by 10 is shared between both ends: a height of 95 puts nine lines
    // at 7 to 87, with 8 left below.
    const int top = v.top + ((h % 10) + 10) / 2;
    for (int i = 0; i < h / 10; ++i)
        Line(hDC, v.left, top + 10 * i, v.right, top + 10 * i);
    const int left = v.left + ((w % 10) + 10) / 2;
    for (int i = 0; i < w / 10; ++i)
        Line(hDC, left + 10 * i, v.top, left + 10 * i, v.bottom);
    ::SelectObject(hDC, old);
    ::DeleteObject(pen);
}

void CLensBlurDlg::DrawDepthThumb(HDC hDC)
{
    const CLPImage* layer = PreviewLayerImage();
    if (!layer)
        return;
    LayoutDepthView();
    const RECT& fit = m_rcDepthFit;
    // The small picture is made once and kept; if the fitted rectangle changes later, the kept one
    // is stretched to it.
    if (!m_DepthThumb.m_pData) {
        if (!ResampleImage(layer, &m_DepthThumb, (UINT)Width(fit), (UINT)Height(fit), RESAMPLE_BICUBIC))
            return;
        for (UINT i = 0; i < m_DepthThumb.m_nWidth * m_DepthThumb.m_nHeight; ++i) {
            CPixel& p = m_DepthThumb.m_pData[i];
            // Halfway to white, so 100 becomes 177: a pale ground on which the guide lines drawn
            // over it stand out.
            p.blue = (BYTE)((p.blue + 255) / 2);
            p.green = (BYTE)((p.green + 255) / 2);
            p.red = (BYTE)((p.red + 255) / 2);
            p.alpha = 255;
        }
    }
    DrawTopDownDib(hDC, fit.left, fit.top, Width(fit), Height(fit), m_DepthThumb.m_pData, (int)m_DepthThumb.m_nWidth,
                   (int)m_DepthThumb.m_nHeight, COLORONCOLOR);
}

void CLensBlurDlg::DrawTunnel(HDC hDC)
{
    DrawDepthThumb(hDC);
    const RECT& v = m_rcDepthView;
    // The saved state brings back the old pen, brush, clipping and drawing mode in one step, and
    // frees the new pen so that it can be deleted.
    const int save = ::SaveDC(hDC);
    ::IntersectClipRect(hDC, v.left, v.top, v.right, v.bottom);
    ::SetROP2(hDC, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    ::SelectObject(hDC, pen);
    ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    const int fx = m_ptFocusView.x, fy = m_ptFocusView.y;
    Line(hDC, fx, fy, v.left, v.top);
    Line(hDC, fx, fy, v.right, v.top);
    Line(hDC, fx, fy, v.left, v.bottom);
    Line(hDC, fx, fy, v.right, v.bottom);
    static const double ts[] = {2, 3, 4.5, 6.75, 10, 15, 23, 34};
    for (double t : ts) {
        // Each rectangle lies t/35 of the way from the focus to the view's edges. With the focus
        // at 100 between 0 and 200, t = 10 gives 71 and 128. The growing steps in ts make it look
        // like a tunnel.
        const int l = (int)(((35 - t) * fx + t * v.left) / 35), r = (int)(((35 - t) * fx + t * v.right) / 35);
        const int tp = (int)(((35 - t) * fy + t * v.top) / 35), b = (int)(((35 - t) * fy + t * v.bottom) / 35);
        ::Rectangle(hDC, l, tp, r, b);
    }
    ::RestoreDC(hDC, save);
    ::DeleteObject(pen);
}

void CLensBlurDlg::DrawHorizon(HDC hDC)
{
    DrawDepthThumb(hDC);
    const CLPImage* layer = PreviewLayerImage();
    if (!layer)
        return;
    const RECT& v = m_rcDepthView;
    const RECT& fit = m_rcDepthFit;
    const int save = ::SaveDC(hDC);
    ::IntersectClipRect(hDC, v.left, v.top, v.right, v.bottom);
    ::SetROP2(hDC, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    ::SelectObject(hDC, pen);
    // Layer row to screen row, so the line appears where the click that set the horizon was made,
    // apart from rounding.
    const int hy = fit.top + (int)((long long)Height(fit) * m_nHorizon / (int)layer->m_nHeight);
    Line(hDC, v.left, hy, v.right, hy);
    static const double ts[] = {1.5, 3, 4.5, 6.75, 10, 15, 23, 34};
    for (double t : ts) {
        const int y = (int)(((35 - t) * hy + t * v.bottom) / 35);
        Line(hDC, v.left, y, v.right, y);
    }
    const int cx = (fit.left + fit.right) / 2;
    for (int i = 0; i < 8; ++i) {
        const int x = v.left + i * Width(v) / 8;
        // The lines spread by half as much again towards the bottom, giving a floor running to the
        // horizon: with cx = 100, x = 0 ends at -50. The clipping cuts what leaves the view.
        Line(hDC, x, hy, (int)((x - cx) * 1.5 + cx), v.bottom);
    }
    ::RestoreDC(hDC, save);
    ::DeleteObject(pen);
}

void CLensBlurDlg::DrawResultPreview(HDC hDC)
{
    RECT r = PreviewArea();
    if (Width(r) < 4 || Height(r) < 4)
        return;
    ::FrameRect(hDC, &r, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::InflateRect(&r, -1, -1);
    ::SetBkColor(hDC, RGB(0x40, 0x40, 0x40));
    ::ExtTextOutA(hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    const CLPImage* composite = m_PreviewDoc.GetComposite();
    if (!composite->m_pData)
        return;
    const int iw = (int)composite->m_nWidth, ih = (int)composite->m_nHeight;
    // Width first, then height if that is too tall: 512 x 384 in an area of 400 x 400 is shown as
    // 400 x 300, centred.
    int w = Width(r), h = (int)((long long)ih * Width(r) / iw);
    if (h > Height(r)) {
        h = Height(r);
        w = (int)((long long)iw * Height(r) / ih);
    }
    DrawTopDownDib(hDC, r.left + (Width(r) - w) / 2, r.top + (Height(r) - h) / 2, w, h, composite->m_pData, iw, ih,
                   HALFTONE);
}

void CLensBlurDlg::DrawProgress(int percent)
{
    // At both ends of the range the whole dialog is repainted, which removes the bar. In between,
    // it is painted straight onto the window, outside OnPaint.
    if (percent <= 0 || percent >= 100) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const RECT e = ChildRect(this, IDC_LENS_PREVIEW_EDGE);
    const int left = e.right + 5;
    const int width = (client.right - left - 10) * percent / 100;
    RECT bar = {left, client.bottom - 10 - 15, left + width, client.bottom - 10};
    CClientDC dc(this);
    HDC hDC = dc.m_hDC;
    ::SetBkColor(hDC, RGB(0x80, 0x80, 0x80));
    ::ExtTextOutA(hDC, 0, 0, ETO_OPAQUE, &bar, nullptr, 0, nullptr);
    char text[16];
    snprintf(text, sizeof text, "%d%%", percent);
    HGDIOBJ oldFont = ::SelectObject(hDC, (HGDIOBJ)SendMessage(WM_GETFONT));
    ::SetTextColor(hDC, RGB(0xC8, 0xC8, 0xC8));
    ::SetBkMode(hDC, TRANSPARENT);
    // The text may run past the bar's end up to the full width, so it isn't cut while the bar is
    // still short.
    RECT textRect = {bar.left + 5, bar.top, client.right - 10, bar.bottom};
    ::DrawTextA(hDC, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(hDC, oldFont);
}

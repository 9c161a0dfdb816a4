#include "panels/TabBlueMatting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "canvas/BkPickerTool.h"
#include "canvas/ToolBox.h"
#include "classlib/WaitCursor.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/FontCache.h"
#include "foundation/ProcessThread.h"
#include "foundation/Skin.h"
#include "foundation/TopDownDib.h"
#include "imaging/LPChannel.h"
#include "imaging/SafeSave.h"
#include "lpimg/LPImageCodec.h"
#include "panels/BatchPureDlg.h"
#include "panels/TabStack.h"
#include "res/resource.h"

namespace {

const int kStripWidth = 256;
const int kStripHeight = 20;
// Rows of the level band under the histogram: 8 levels before, a black row, 8 levels after.
const int kBandRows = 17;
// The markers' icons are 14 wide and hang 16 below the histogram.
const int kMarkerHalf = 7;
const int kMarkerHeight = 16;

CProcessThread* Worker()
{
    return g_AppContext.m_pProcessThread ? g_AppContext.m_pProcessThread : &g_ProcessThread;
}

void WaitWhileBusy()
{
    CProcessThread* worker = Worker();
    while (worker->IsBusy())
        ::Sleep(100);
}

// A level v as the band draws it: green over a 4 x 4 checkerboard.
CPixel BandPixel(int v, bool whiteCell)
{
    CPixel p;
    if (whiteCell) {
        p.red = (BYTE)(255 - v);
        p.green = 255;
        p.blue = (BYTE)(255 - v);
    } else {
        p.red = 0;
        p.green = (BYTE)v;
        p.blue = 0;
    }
    p.alpha = 255;
    return p;
}

int MapLevel(int f, int low, int high)
{
    if (f < low)
        return 0;
    if (f > high)
        return 255;
    return high > low ? (f - low) * 255 / (high - low) : 255;
}

}  // namespace

BOOL HueStripShows(CPixel key)
{
    CLPImageCodec::RGB2HSB(&key, 1);
    // byte 0 brightness, byte 1 saturation
    return key.green > 11 && key.blue >= 32 && key.blue <= 220;
}

BOOL BuildLevelsPicture(const CLPChannel* pAlpha, int nLow, int nHigh, CLPImage* pImage, int nWidth, int nHeight)
{
    if (!pAlpha || !pAlpha->m_pData || nWidth <= 0 || nHeight < kBandRows)
        return FALSE;
    if (pImage->Create((UINT)nWidth, (UINT)nHeight) != 0)
        return FALSE;

    unsigned hist[256] = {};
    const BYTE* a = pAlpha->m_pData;
    for (UINT i = 0; i < pAlpha->m_nSize; ++i)
        ++hist[a[i]];
    // Each bin the mean of its neighbours within two levels; the fully transparent pixels
    // (bin 0) would dwarf everything else and are left out.
    double smooth[256] = {};
    double largest = 0;
    for (int i = 0; i < 256; ++i) {
        double sum = 0;
        int used = 0;
        for (int j = i - 2; j <= i + 2; ++j) {
            if (j < 1 || j > 255)
                continue;
            sum += hist[j];
            ++used;
        }
        smooth[i] = used ? sum / used : 0;
        largest = std::max(largest, smooth[i]);
    }

    const int F = nHeight - kBandRows;
    const CPixel black = CPixel::FromValue(0xFF000000);
    const CPixel grey = CPixel::FromValue(0xFFA0A0A0);
    const CPixel white = CPixel::FromValue(0xFFFFFFFF);
    for (int x = 0; x < nWidth; ++x) {
        const int f = (int)((long long)x * 256 / nWidth);
        const int g = MapLevel(f, nLow, nHigh);
        for (int row = 0; row < kBandRows; ++row) {
            CPixel p = black;
            if (row < 8)
                p = BandPixel(f, (x / 4 + row / 4) % 2 == 1);
            else if (row > 8)
                p = BandPixel(g, (x / 4 + (row - 1) / 4) % 2 == 1);
            pImage->PutPixel(x, F + row, p);
        }
        int bar = 0;
        if (smooth[f] > 0 && largest > 0)
            bar = (int)(F * std::sqrt(smooth[f] / largest));
        const CPixel barColour = (f >= nLow && f <= nHigh) ? white : grey;
        for (int y = 0; y < F; ++y)
            pImage->PutPixel(x, y, y >= F - bar ? barColour : black);
    }
    return TRUE;
}

HBRUSH PaneCtlColor(CDC* pDC, UINT nCtlColor)
{
    if (nCtlColor != CTLCOLOR_STATIC)
        return nullptr;
    pDC->SetTextColor(0x806464);
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle();
}

BEGIN_MESSAGE_MAP(CPanelTabCtrl, CTabCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CPanelTabCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPanelTabCtrl::OnPaint()
{
    Default();
    if (!m_DrawOver || !GetParent())
        return;
    CClientDC dc(this);
    CRect rc;
    GetWindowRect(&rc);
    GetParent()->ScreenToClient(&rc);
    ::SetViewportOrgEx(dc.GetSafeHdc(), -rc.left, -rc.top, nullptr);
    m_DrawOver(&dc);
}

BEGIN_MESSAGE_MAP(CTabBlueMatting, CPanelView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_NOTIFY(TCN_SELCHANGE, IDC_BLUE_TABS, OnTabChange)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_BLUE_TOLERANCE, OnToleranceReleased)
ON_BN_CLICKED(IDC_BLUE_FEATHER, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_SHADOW, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_BACKCALC, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_JPEG, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_APPLY, OnApply)
ON_BN_CLICKED(IDC_BLUE_NEXT, OnNext)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobDone)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CTabBlueMatting::CTabBlueMatting() : CPanelView(IDD_TAB_BLUEMATTING)
{
    m_params = BlueMattingParams();
    m_params.nTolerance = 50;
    m_params.nLevelLow = 32;
    m_params.nLevelHigh = 255;
    m_params.bIncludeShadow = 1;
    m_params.bBackCalc = 1;
    m_params.bJpegOptimize = 1;
    m_JobParams = m_params;
    m_BatchKeyColor = CPixel();
    m_szBatchOutDir[0] = 0;
    m_szBatchRename[0] = 0;
}

CTabBlueMatting::~CTabBlueMatting() {}

void CTabBlueMatting::TakeBatch(const CBatchPureDlg& dlg)
{
    m_BatchEntries.clear();
    for (int i = 0; i < dlg.m_Entries.GetSize(); ++i)
        m_BatchEntries.push_back(dlg.m_Entries[i]);
    m_nBatchKeySource = dlg.m_nChosenKeySource;
    m_nBatchPickX = dlg.m_nPickX;
    m_nBatchPickY = dlg.m_nPickY;
    m_BatchKeyColor = dlg.m_KeyColor;
    // The dialog's texts are not bounded by these buffers; a folder or rename text that does
    // not fit is cut, and MakeBatchOutputPath refuses what then does not fit the whole path.
    strncpy(m_szBatchOutDir, dlg.m_strOutDir, sizeof m_szBatchOutDir - 1);
    m_szBatchOutDir[sizeof m_szBatchOutDir - 1] = 0;
    strncpy(m_szBatchRename, dlg.m_strRename, sizeof m_szBatchRename - 1);
    m_szBatchRename[sizeof m_szBatchRename - 1] = 0;
    m_bBatchPrefix = dlg.m_bPrefix;
    m_nBatchIndex = 0;
    m_nMatteIndex = -1;
}

BOOL CTabBlueMatting::IsBatchMode()
{
    return !m_BatchEntries.empty();
}

BOOL CTabBlueMatting::MatteExists()
{
    return !g_AppContext.m_MatteDoc.GetMatte()->IsEmpty();
}

BOOL CTabBlueMatting::PickerHasColors() const
{
    return m_pPickerTool && !m_pPickerTool->m_Colors.empty();
}

void CTabBlueMatting::UpdateNextButton()
{
    if (!m_NextButton.m_hWnd)
        return;
    if (!IsBatchMode()) {
        m_NextButton.ShowWindow(SW_HIDE);
        return;
    }
    const int count = (int)m_BatchEntries.size();
    CString text;
    if (m_nBatchIndex + 1 < count)
        text.Format("(%d/%d)%s", m_nBatchIndex + 1, count, g_AppContext.GetTextBuf("batnext"));
    else
        text = g_AppContext.GetText("lastbat");
    CString old;
    m_NextButton.GetWindowText(old);
    if (old != text)
        m_NextButton.SetWindowText(text);
    // Only a result of the photograph shown can be written.
    BOOL enable = MatteExists() && m_nMatteIndex == m_nBatchIndex;
    if (!m_NextButton.IsWindowEnabled() != !enable)
        m_NextButton.EnableWindow(enable);
    if (!m_NextButton.IsWindowVisible())
        m_NextButton.ShowWindow(SW_SHOW);
}

CRect CTabBlueMatting::HueStripRect()
{
    CRect rc(0, 0, 0, 0);
    if (!m_Tabs.m_hWnd)
        return rc;
    m_Tabs.GetWindowRect(&rc);
    ScreenToClient(&rc);
    return CRect(rc.left + 20, rc.top + 80, rc.right - 20, rc.top + 80 + kStripHeight);
}

void CTabBlueMatting::UpdatePreview()
{
    if (!m_pPickerTool || !m_HueStrip.m_pData || !m_HuePreview.m_pData)
        return;
    CPixel key;
    if (!m_pPickerTool->m_Colors.empty())
        key = m_pPickerTool->m_Colors[0];
    else if (!m_BatchKeyColors.empty())
        key = m_BatchKeyColors[0];
    else
        return;
    CLPImageCodec::RGB2HSB(&key, 1);
    key.green = 255;
    key.blue = 128;
    CLPImageCodec::HSB2RGB(&key, 1);
    GetParams();
    m_params.crKey = key;

    BlueMattingParams params = m_params;
    params.nLevelLow = 0;
    params.nLevelHigh = 255;
    CBlueMatting matting;
    CLPImage keyed;
    matting.SetImages(&m_HueStrip, &keyed);
    if (matting.Process(&params) == 0 && keyed.m_nWidth == m_HuePreview.m_nWidth &&
        keyed.m_nHeight == m_HuePreview.m_nHeight) {
        for (int y = 0; y < kStripHeight; ++y) {
            for (int x = 0; x < kStripWidth; ++x) {
                const int c = keyed.GetPixel2(x, y).alpha;
                CPixel hue = m_HueStrip.GetPixel2(x, y);
                if (c != 255) {
                    const int cell = ((x / 10 + y / 5) % 2) ? 0 : 255;
                    hue.red = (BYTE)((hue.red * c + cell * (255 - c)) / 255);
                    hue.green = (BYTE)((hue.green * c + cell * (255 - c)) / 255);
                    hue.blue = (BYTE)((hue.blue * c + cell * (255 - c)) / 255);
                }
                m_HuePreview.PutPixel(x, y, hue);
            }
        }
    }
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTabBlueMatting::ResetParams()
{
    m_bFeather = 0;
    m_nTolerance = 50;
    if (m_hWnd)
        UpdateData(FALSE);
}

void CTabBlueMatting::EnableApply()
{
    if (!m_ApplyButton.m_hWnd)
        return;
    if (PickerHasColors() || (IsBatchMode() && MatteExists()))
        m_ApplyButton.EnableWindow(TRUE);
}

BlueMattingParams* CTabBlueMatting::GetParams()
{
    if (m_hWnd)
        UpdateData(TRUE);
    m_params.nTolerance = m_nTolerance;
    m_params.nLevelLow = m_nLevelLow;
    m_params.nLevelHigh = m_nLevelHigh;
    m_params.bIncludeShadow = m_bIncludeShadow;
    m_params.bBackCalc = m_bBackCalc;
    m_params.bJpegOptimize = m_bJpegOptimize;
    m_params.bFeather = m_bFeather;
    return &m_params;
}

void CTabBlueMatting::ExpandInStack(BOOL bExpand)
{
    if (m_pStack)
        m_pStack->ExpandPane(this, bExpand);
}

void CTabBlueMatting::ClearBatch()
{
    m_BatchEntries.clear();
    m_nMatteIndex = -1;
}

void CTabBlueMatting::ReportFile(LPCSTR lpszTextKey, LPCSTR lpszPath)
{
    CString text = g_AppContext.GetText(lpszTextKey);
    text += "\r\n";
    text += lpszPath;
    AfxMessageBox(text, MB_OK);
}

BOOL CTabBlueMatting::LoadNextDecodable(CLPImage* photo)
{
    while (m_nBatchIndex < (int)m_BatchEntries.size()) {
        const char* path = m_BatchEntries[(size_t)m_nBatchIndex].szPath;
        if (CLPImageCodec().LoadFile(path, photo) != 0 && photo->m_pData)
            return TRUE;
        // Nothing is written under the name of a photograph that could not be read.
        ReportFile("can't open", path);
        ++m_nBatchIndex;
    }
    EndBatch();
    return FALSE;
}

void CTabBlueMatting::ProcessBatchImage()
{
    if (!IsBatchMode() || m_nBatchIndex < 0 || m_nBatchIndex >= (int)m_BatchEntries.size())
        return;
    if (m_hWnd)
        UpdateData(TRUE);
    if (m_NextButton.m_hWnd)
        m_NextButton.EnableWindow(FALSE);

    CLPImage photo;
    if (!LoadNextDecodable(&photo))
        return;
    WaitWhileBusy();
    m_BatchPhoto.SwapWith(photo);
    // The matte document may still show the previous photograph's result: Next stays off
    // until this photograph's own result has come (m_nMatteIndex).

    m_Matting.SetImages(&m_BatchPhoto, &m_BatchResult);
    const CPixel key = BatchKeyColor(&m_BatchPhoto, m_nBatchKeySource, m_nBatchPickX, m_nBatchPickY, m_BatchKeyColor);
    m_BatchKeyColors.clear();
    m_BatchKeyColors.push_back(key);
    GetParams()->crKey = key;
    m_JobParams = m_params;
    if (m_pPickerTool) {
        m_pPickerTool->m_Colors.clear();
        m_pPickerTool->m_Colors.push_back(key);
    }
    // Each job has its own tag: a finish notice still queued from an earlier job (Apply or
    // Next pressed before it came) is not this job's and is ignored.
    ++m_nJobTag;
    Worker()->StartJob(m_hWnd, &m_Matting, &m_JobParams, m_nJobTag, 0, 100, 1);
    if (m_pToolBox)
        m_pToolBox->SelectTool(nullptr);
    UpdatePreview();
}

LRESULT CTabBlueMatting::OnJobDone(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1 || !IsBatchMode() || (int)lParam != m_nJobTag)
        return 0;
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    // Cut-out mode has ended meanwhile: there is no matte document to fill any more.
    if (m_pToolBox && !m_pToolBox->IsCutout())
        return 0;
    // Another job (the picker's) may have been started since, reading the work image: the
    // document changes only once the worker is idle again.
    WaitWhileBusy();
    g_AppContext.SetProgress(0);
    const bool failed = Worker()->GetResult() != 0 || m_Matting.m_bAbort || !m_BatchResult.m_pData;
    CLPChannel matte;
    if (failed || !matte.FromImageChannel(&m_BatchResult, 3)) {
        // The matte document keeps what it had; the photograph is passed over as one that
        // could not be read.
        if (m_nBatchIndex < (int)m_BatchEntries.size())
            ReportFile("except", m_BatchEntries[(size_t)m_nBatchIndex].szPath);
        MoveToNextPhoto();
        return 0;
    }
    matte.Square();
    // The result itself becomes the work image rather than a copy of it: a photograph's worth
    // of memory less in a 32-bit process, and the batch result is made afresh by each job.
    doc.GetWorkImage()->SwapWith(m_BatchResult);
    m_BatchResult.Free();
    doc.GetMatte()->SwapWith(matte);
    doc.SetSourceImage(&m_BatchPhoto);
    m_nMatteIndex = m_nBatchIndex;
    doc.SetModified();
    if (m_pToolBox)
        m_pToolBox->UpdateButtons();
    UpdateNextButton();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void CTabBlueMatting::MoveToNextPhoto()
{
    ++m_nBatchIndex;
    if (m_nBatchIndex < (int)m_BatchEntries.size())
        ProcessBatchImage();
    else
        EndBatch();
}

void CTabBlueMatting::EndBatch()
{
    AfxMessageBox(g_AppContext.GetTextBuf("batover"), MB_OK);
    // Cut-out mode ends through the main frame, which this pane reaches only by its command.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, ID_CANCEL_RETURN, 0);
    if (m_pStack)
        m_pStack->ShowPane(this, FALSE);
}

void CTabBlueMatting::OnNext()
{
    if (!IsBatchMode() || m_nBatchIndex >= (int)m_BatchEntries.size())
        return;
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    if (m_nMatteIndex == m_nBatchIndex) {
        const BatchFileEntry& entry = m_BatchEntries[(size_t)m_nBatchIndex];
        CString path;
        if (!MakeBatchOutputPath(m_szBatchOutDir, m_szBatchRename, m_bBatchPrefix, entry.szPath, path)) {
            ReportFile("saveerr", entry.szDisplayName);
        } else {
            CWaitCursor wait;
            // What is written is what the user sees: the work image with the matte, as keyed and
            // then corrected, as its alpha.
            CLPImage out;
            const CLPChannel* matte = doc.GetMatte();
            BOOL made = out.DuplicateFrom(doc.GetWorkImage()) && matte->m_pData &&
                        matte->m_nWidth == out.m_nWidth && matte->m_nHeight == out.m_nHeight &&
                        out.ChannelFrom(matte, 3);
            BOOL saved = made && SaveReplacing(path, [&](const char* newPath) {
                             return (BOOL)(CLPImageCodec().SaveFileWithAlpha(newPath, &out) != 0);
                         });
            if (!saved)
                ReportFile("saveerr", path);
        }
    }
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->Reset();
    MoveToNextPhoto();
}

void CTabBlueMatting::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 180;
    pPreferred->cx = 160;
    pPreferred->cy = 180;
}

int CTabBlueMatting::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_HueStrip.Create(kStripWidth, kStripHeight) != 0)
        return -1;
    CPixel row[kStripWidth];
    for (int i = 0; i < kStripWidth; ++i) {
        row[i].blue = 128;   // brightness
        row[i].green = 255;  // saturation
        row[i].red = (BYTE)i;
        row[i].alpha = 255;
    }
    CLPImageCodec::HSB2RGB(row, kStripWidth);
    for (int y = 0; y < kStripHeight; ++y)
        memcpy(m_HueStrip.GetBuffer(0, y), row, sizeof row);
    if (!m_HuePreview.DuplicateFrom(&m_HueStrip))
        return -1;
    return 0;
}

void CTabBlueMatting::OnInitialUpdate()
{
    CPanelView::OnInitialUpdate();
    m_Tabs.m_DrawOver = [this](CDC* pDC) { DrawPage(pDC); };
    m_ToleranceSlider.SetRange(0, 100, TRUE);
    m_ToleranceSlider.SetPos(m_nTolerance);
    m_ApplyButton.SetUseSkin(1);
    m_NextButton.SetUseSkin(1);
    m_Tabs.DeleteAllItems();
    m_Tabs.InsertItem(PAGE_TOLERANCE, g_AppContext.GetTextBuf("tabBlue2"));
    m_Tabs.InsertItem(PAGE_CLEANUP, g_AppContext.GetTextBuf("tabBlue3"));
    m_Tabs.InsertItem(PAGE_SWITCHES, g_AppContext.GetTextBuf("tabBlue1"));
    m_PageControls[PAGE_TOLERANCE] = {IDC_BLUE_TOLERANCE};
    m_PageControls[PAGE_CLEANUP] = {IDC_BLUE_CLEANUP_TEXT};
    m_PageControls[PAGE_SWITCHES] = {IDC_BLUE_FEATHER, IDC_BLUE_SHADOW, IDC_BLUE_BACKCALC, IDC_BLUE_JPEG};
    ShowTabPage();
    RecalcLayout();
}

void CTabBlueMatting::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BLUE_TABS, m_Tabs);
    DDX_Control(pDX, IDC_BLUE_NEXT, m_NextButton);
    DDX_Control(pDX, IDC_BLUE_TOLERANCE, m_ToleranceSlider);
    DDX_Control(pDX, IDC_BLUE_APPLY, m_ApplyButton);
    DDX_Check(pDX, IDC_BLUE_FEATHER, m_bFeather);
    DDX_Slider(pDX, IDC_BLUE_TOLERANCE, m_nTolerance);
    DDX_Check(pDX, IDC_BLUE_SHADOW, m_bIncludeShadow);
    DDX_Check(pDX, IDC_BLUE_BACKCALC, m_bBackCalc);
    DDX_Check(pDX, IDC_BLUE_JPEG, m_bJpegOptimize);
}

void CTabBlueMatting::ShowTabPage()
{
    if (!m_Tabs.m_hWnd)
        return;
    const int sel = m_Tabs.GetCurSel();
    if (sel < 0)
        return;
    for (int i = 0; i < PAGE_COUNT; ++i)
        for (UINT id : m_PageControls[i])
            if (CWnd* pCtl = GetDlgItem((int)id))
                pCtl->ShowWindow(i == sel ? SW_SHOW : SW_HIDE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTabBlueMatting::RecalcLayout()
{
    if (!m_Tabs.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width();
    const int h = rc.Height();
    m_Tabs.MoveWindow(0, 0, w, h - 30, FALSE);
    m_ApplyButton.MoveWindow(5, h - 27, 80, 25, FALSE);
    m_NextButton.MoveWindow(90, h - 27, 80, 25, FALSE);
    m_ToleranceSlider.MoveWindow(10, 35, w - 21, 20, FALSE);
    if (CWnd* pText = GetDlgItem(IDC_BLUE_CLEANUP_TEXT))
        pText->MoveWindow(10, 30, w - 21, 35, FALSE);
    m_rcLevels = CRect(10, 65, w - 10, h - 60);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTabBlueMatting::OnSize(UINT nType, int cx, int cy)
{
    CPanelView::OnSize(nType, cx, cy);
    if (m_Tabs.m_hWnd)
        RecalcLayout();
}

BOOL CTabBlueMatting::OnEraseBkgnd(CDC* pDC)
{
    UpdateNextButton();
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &g_AppContext.m_Skin.m_PatternBrush);
    return 1;
}

HBRUSH CTabBlueMatting::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = PaneCtlColor(pDC, nCtlColor);
    return brush ? brush : CPanelView::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTabBlueMatting::OnPaint()
{
    CPaintDC dc(this);
    DrawPage(&dc);
}

void CTabBlueMatting::DrawPage(CDC* pDC)
{
    const int sel = m_Tabs.m_hWnd ? m_Tabs.GetCurSel() : -1;
    if (sel == PAGE_TOLERANCE && (PickerHasColors() || !m_BatchKeyColors.empty()))
        DrawHueStrip(pDC);
    else if (sel == PAGE_CLEANUP)
        DrawLevels(pDC);
}

void CTabBlueMatting::DrawHueStrip(CDC* pDC)
{
    CPixel key;
    if (IsBatchMode() && !m_BatchKeyColors.empty())
        key = m_BatchKeyColors[0];
    else if (PickerHasColors())
        key = m_pPickerTool->m_Colors[0];
    else
        return;
    if (!HueStripShows(key) || !m_HuePreview.m_pData)
        return;
    CRect rc = HueStripRect();
    DrawTopDownDib(pDC->GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), m_HuePreview.m_pData,
                   kStripWidth, kStripHeight, HALFTONE);
    CBrush frame;
    frame.CreateSolidBrush(0);
    pDC->FrameRect(&rc, &frame);
}

BOOL CTabBlueMatting::BuildLevelsImage(CLPImage* pImage, int nWidth, int nHeight)
{
    const CLPChannel* alpha = IsBatchMode() ? &m_Matting.m_alpha
                                            : (m_pPickerTool ? &m_pPickerTool->m_Matting.m_alpha : nullptr);
    return BuildLevelsPicture(alpha, m_nLevelLow, m_nLevelHigh, pImage, nWidth, nHeight);
}

void CTabBlueMatting::DrawLevels(CDC* pDC)
{
    std::unique_ptr<CClientDC> own;
    if (!pDC) {
        own.reset(new CClientDC(this));
        pDC = own.get();
    }
    const CRect rc = m_rcLevels;
    CBrush frame;
    frame.CreateSolidBrush(0);
    const bool haveAlpha =
        !m_Matting.m_alpha.IsEmpty() || (m_pPickerTool && !m_pPickerTool->m_Matting.m_alpha.IsEmpty());
    // While a job runs the processors' alpha is being made again (a batch job leaves the pane
    // free to paint): it is only read once the worker is idle.
    CProcessThread* worker = Worker();
    const bool busy = worker && worker->IsBusy();
    if (MatteExists() && haveAlpha && !busy) {
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        CLPImage levels;
        if (!BuildLevelsImage(&levels, inner.Width(), inner.Height()))
            return;
        DrawTopDownDib(pDC->GetSafeHdc(), inner.left, inner.top, inner.Width(), inner.Height(), levels.m_pData,
                       (int)levels.m_nWidth, (int)levels.m_nHeight, HALFTONE);
        pDC->FrameRect(&rc, &frame);
        CRect band(rc.left - 8, rc.bottom, rc.right + 8, rc.bottom + 25);
        pDC->FillRect(&band, &g_AppContext.m_Skin.m_PatternBrush);
        const int W = (int)levels.m_nWidth;
        const int xLow = m_nLevelLow * W / 255 + rc.left + 1;
        const int xHigh = m_nLevelHigh * W / 255 + rc.left + 1;
        const HINSTANCE hInst = AfxGetResourceHandle();
        HICON low = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDI_LEVEL_LOW), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
        HICON high = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDI_LEVEL_HIGH), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
        if (low) {
            ::DrawIconEx(pDC->GetSafeHdc(), xLow - kMarkerHalf, rc.bottom, low, 0, 0, 0, nullptr, DI_NORMAL);
            ::DestroyIcon(low);
        }
        if (high) {
            ::DrawIconEx(pDC->GetSafeHdc(), xHigh - kMarkerHalf, rc.bottom, high, 0, 0, 0, nullptr, DI_NORMAL);
            ::DestroyIcon(high);
        }
        m_rcLowMarker = CRect(xLow - kMarkerHalf, rc.bottom, xLow + kMarkerHalf, rc.bottom + kMarkerHeight);
        m_rcHighMarker = CRect(xHigh - kMarkerHalf, rc.bottom, xHigh + kMarkerHalf, rc.bottom + kMarkerHeight);
        return;
    }
    CBrush grey;
    grey.CreateSolidBrush(0x808080);
    pDC->FillRect(&rc, &grey);
    pDC->FrameRect(&rc, &frame);
    if (g_FontCache.SelectFont(g_AppContext.GetTextBuf("font"), 16)) {
        LPCSTR text = g_AppContext.GetTextBuf("nomask");
        const CSize size = g_FontCache.MeasureString(pDC, text);
        g_FontCache.DrawString(pDC, rc.left + (rc.Width() - size.cx) / 2, rc.top + (rc.Height() - size.cy) / 2,
                               0xC8C8C8, text, FALSE);
    }
}

void CTabBlueMatting::OnTabChange(NMHDR*, LRESULT* pResult)
{
    ShowTabPage();
    if (pResult)
        *pResult = 0;
}

void CTabBlueMatting::OnToleranceReleased(NMHDR*, LRESULT* pResult)
{
    UpdateData(TRUE);
    EnableApply();
    UpdatePreview();
    if (pResult)
        *pResult = 0;
}

void CTabBlueMatting::OnOptionChange()
{
    UpdateData(TRUE);
    EnableApply();
}

void CTabBlueMatting::OnApply()
{
    UpdateData(TRUE);
    if (IsBatchMode()) {
        ProcessBatchImage();
        return;
    }
    if (g_AppContext.m_MatteDoc.BeginLayer(&g_AppContext.m_CompositeDoc)) {
        g_AppContext.m_MatteDoc.SetModified();
        if (PickerHasColors())
            m_pPickerTool->RunColorKey();
        m_ApplyButton.EnableWindow(FALSE);
    }
}

void CTabBlueMatting::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_Tabs.m_hWnd && m_Tabs.GetCurSel() == PAGE_CLEANUP) {
        if (m_rcLowMarker.PtInRect(point)) {
            SetCapture();
            m_bDragLow = TRUE;
        } else if (m_rcHighMarker.PtInRect(point)) {
            SetCapture();
            m_bDragHigh = TRUE;
        }
    }
    CPanelView::OnLButtonDown(nFlags, point);
}

void CTabBlueMatting::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragLow && !m_bDragHigh) {
        CPanelView::OnMouseMove(nFlags, point);
        return;
    }
    CRect r = m_rcLevels;
    r.DeflateRect(1, 1);
    if (r.Width() <= 0)
        return;
    const int v = (point.x - r.left) * 256 / r.Width();
    if (m_bDragLow)
        m_nLevelLow = std::min(std::max(v, 0), m_nLevelHigh - 1);
    else
        m_nLevelHigh = std::max(std::min(v, 255), m_nLevelLow + 1);
    DrawLevels(nullptr);
}

void CTabBlueMatting::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragLow || m_bDragHigh) {
        m_bDragLow = m_bDragHigh = FALSE;
        ::ReleaseCapture();
        EnableApply();
    }
    CPanelView::OnLButtonUp(nFlags, point);
}

BOOL CTabBlueMatting::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_Tabs.m_hWnd && m_Tabs.GetCurSel() == PAGE_CLEANUP) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (m_rcLowMarker.PtInRect(pt) || m_rcHighMarker.PtInRect(pt)) {
            HCURSOR cursor = (HCURSOR)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR),
                                                   IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR | LR_SHARED);
            if (cursor) {
                ::SetCursor(cursor);
                return TRUE;
            }
        }
    }
    return CPanelView::OnSetCursor(pWnd, nHitTest, message);
}

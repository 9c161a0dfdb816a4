#include "panels/BatchPureDlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/Layer.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "foundation/TopDownDib.h"
#include "imaging/SafeSave.h"
#include "lpimg/LPImageCodec.h"
#include "panels/BrowseForFolder.h"
#include "panels/FileChooser.h"
#include "res/resource.h"

namespace {

// The messages of the checks before a run and of its report.
const char kEmptyList[] = "照片列表是空的，请先加入要处理的照片。";
const char kNoFolder[] = "输出目录不存在，请重新指定：\n%s";
const char kPathTooLong[] = "输出文件的路径太长，请缩短输出目录或改名文字：\n%s";
const char kWouldReplace[] = "输出文件会覆盖原照片，请换一个输出目录或加上改名文字：\n%s";
const char kSameOutput[] = "以下两张照片的输出文件同名，后一个会覆盖前一个，请去掉其中一张或换一个输出目录：\n%s\n%s\n输出文件：%s";
const char kAddTooLong[] = "以下文件的路径太长，没有加入：\n%s";
const char kWrittenCount[] = "已输出 %d 个PNG文件。";
const char kCancelled[] = "批处理已取消。";
const char kNotDone[] = "以下照片没有输出：";
const char* const kReasons[] = {
    "无法读取",
    "抠图失败",
    "无法写入",
    "输出文件会覆盖原照片",
    "输出文件的路径太长",
};

// A path in one form for comparison: made absolute, '/' read as '\'. A '/' is never the
// second byte of a double-byte character, so the replacement cannot split one.
CString NormalisedPath(LPCSTR lpszPath)
{
    char full[1024] = "";
    DWORD n = ::GetFullPathNameA(lpszPath, sizeof(full), full, nullptr);
    CString s = (n > 0 && n < sizeof(full)) ? CString(full) : CString(lpszPath);
    s.Replace('/', '\\');
    return s;
}

// Case-insensitive comparison under the user's code page, so that a double-byte character
// whose second byte is an ASCII letter is not folded.
BOOL SamePath(LPCSTR a, LPCSTR b)
{
    return ::lstrcmpiA(a, b) == 0;
}

// The current layer's image of the open document; null without one.
CLPImage* CurrentLayerImage()
{
    CLayer* layer = g_AppContext.m_CompositeDoc.GetCurLayer();
    return (layer && layer->m_Image.m_pData) ? &layer->m_Image : nullptr;
}

}  // namespace

CBatchPureDlg::PFN_BROWSE_FOLDER CBatchPureDlg::s_pfnBrowseFolder = BrowseForFolder;

BEGIN_MESSAGE_MAP(CBatchPureDlg, CSkinDialog)
    ON_BN_CLICKED(IDC_BATCH_ADD, OnAddFiles)
    ON_BN_CLICKED(IDC_BATCH_REMOVE, OnRemoveFile)
    ON_CBN_SELCHANGE(IDC_BATCH_KEY_SOURCE, OnKeySourceChange)
    ON_BN_CLICKED(IDC_BATCH_BROWSE, OnBrowseFolder)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_JOB_NOTIFY, OnJobNotify)
END_MESSAGE_MAP()

CBatchPureDlg::CBatchPureDlg(CWnd* pParent)
    : CSkinDialog(IDD_BATCH_PURE, pParent),
      m_nCurrent(0),
      m_nChosenKeySource(0),
      m_nPickX(10),
      m_nPickY(10),
      m_bPrefix(0),
      m_bReview(1),
      m_nKeySource(0),
      m_nWritten(0),
      m_bRunning(FALSE),
      m_bCancelPending(FALSE),
      m_bJobRunning(FALSE)
{
    m_Params = BlueMattingParams();
    m_KeyColor = CPixel();
}

CBatchPureDlg::~CBatchPureDlg() {}

void CBatchPureDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BATCH_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_BATCH_LIST, m_List);
    DDX_Check(pDX, IDC_BATCH_PREFIX, m_bPrefix);
    DDX_Check(pDX, IDC_BATCH_REVIEW, m_bReview);
    DDX_CBIndex(pDX, IDC_BATCH_KEY_SOURCE, m_nKeySource);
    DDX_Text(pDX, IDC_BATCH_OUT_DIR, m_strOutDir);
    DDX_Text(pDX, IDC_BATCH_RENAME, m_strRename);
}

BOOL CBatchPureDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_bRunning = FALSE;
    m_bCancelPending = FALSE;
    m_bJobRunning = FALSE;

    if (CComboBox* combo = (CComboBox*)GetDlgItem(IDC_BATCH_KEY_SOURCE)) {
        combo->SendMessage(CB_RESETCONTENT);
        combo->SendMessage(CB_ADDSTRING, 0, (LPARAM) "自动获得");
        combo->SendMessage(CB_ADDSTRING, 0, (LPARAM) "从指定位置获得");
        combo->SendMessage(CB_ADDSTRING, 0, (LPARAM) "指定颜色");
    }
    m_Progress.SetRange(0, 100);
    m_Progress.SetPos(0);

    // The open photograph leads the list (once, as the dialog is shown again and again), and
    // its folder takes the results.
    const char* docPath = g_AppContext.m_szDocPath;
    if (docPath[0] && strlen(docPath) < sizeof(BatchFileEntry::szPath)) {
        BOOL bListed = FALSE;
        for (int i = 0; i < m_Entries.GetSize(); ++i)
            bListed = bListed || SamePath(m_Entries[i].szPath, docPath);
        if (!bListed) {
            BatchFileEntry entry = {};
            strcpy(entry.szPath, docPath);
            m_Entries.InsertAt(0, entry);
        }
        const CString name = CString(BatchFileName(docPath));
        m_strOutDir = CString(docPath, (int)(strlen(docPath) - (size_t)name.GetLength()));
    }

    m_KeyColor = EstimateBorderColor(CurrentLayerImage());
    m_nPickX = 10;
    m_nPickY = 10;

    RefillList();
    UpdateData(FALSE);
    return TRUE;
}

void CBatchPureDlg::RefillList()
{
    if (!m_List.m_hWnd)
        return;
    m_List.ResetContent();
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        BatchFileEntry& entry = m_Entries[i];
        const CString name = CString(BatchFileName(entry.szPath));
        // a name no longer than its path, which the path's buffer already bounds
        strncpy(entry.szDisplayName, name, sizeof(entry.szDisplayName) - 1);
        entry.szDisplayName[sizeof(entry.szDisplayName) - 1] = '\0';
        const int item = m_List.AddString(entry.szDisplayName);
        if (item >= 0)
            m_List.SetItemData(item, (DWORD_PTR)i);
    }
}

void CBatchPureDlg::OnAddFiles()
{
    std::vector<CString> paths;
    if (!ChooseFiles(g_AppContext.GetText("openflatfiletype"), this, &paths))
        return;
    CString refused;
    for (const CString& path : paths) {
        if ((size_t)path.GetLength() >= sizeof(BatchFileEntry::szPath)) {
            refused += path;
            refused += "\n";
            continue;
        }
        BOOL bListed = FALSE;
        for (int i = 0; i < m_Entries.GetSize() && !bListed; ++i)
            bListed = SamePath(m_Entries[i].szPath, path);
        if (bListed)
            continue;
        BatchFileEntry entry = {};
        strcpy(entry.szPath, path);
        m_Entries.Add(entry);
    }
    RefillList();
    if (!refused.IsEmpty()) {
        CString text;
        text.Format(kAddTooLong, (LPCSTR)refused);
        MessageBox(text);
    }
}

void CBatchPureDlg::OnRemoveFile()
{
    const int sel = m_List.GetCurSel();
    if (sel < 0 || m_List.GetCount() < 2)
        return;
    const int index = (int)m_List.GetItemData(sel);
    if (index < 0 || index >= m_Entries.GetSize())
        return;
    m_Entries.RemoveAt(index);
    RefillList();
}

void CBatchPureDlg::OnKeySourceChange()
{
    UpdateData(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CRect CBatchPureDlg::ControlRect(int nID) const
{
    CRect rc(0, 0, 0, 0);
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h)
        return rc;
    ::GetWindowRect(h, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)&rc, 2);
    return rc;
}

void CBatchPureDlg::OnPaint()
{
    CPaintDC dc(this);
    if (GetDlgItem(IDC_BATCH_PREVIEW))
        DrawPreview(&dc);
}

void CBatchPureDlg::DrawPreview(CDC* pDC)
{
    const HDC hDC = pDC->GetSafeHdc();
    const CRect swatch = ControlRect(IDC_BATCH_SWATCH);
    if (!swatch.IsRectEmpty()) {
        pDC->FillSolidRect(&swatch, RGB(m_KeyColor.red, m_KeyColor.green, m_KeyColor.blue));
        if (m_nKeySource == BATCH_KEY_FIXED) {
            CRect inner = swatch;
            inner.DeflateRect(1, 1);
            HBRUSH white = (HBRUSH)::GetStockObject(WHITE_BRUSH);
            ::FrameRect(hDC, &inner, white);
        }
    }

    const CRect rc = ControlRect(IDC_BATCH_PREVIEW);
    if (rc.IsRectEmpty())
        return;
    pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    if (const CLPImage* image = CurrentLayerImage())
        DrawTopDownDib(hDC, rc.left, rc.top, rc.Width(), rc.Height(), image->m_pData, (int)image->m_nWidth,
                       (int)image->m_nHeight, HALFTONE);

    if (m_nKeySource == BATCH_KEY_PICK_POINT) {
        const int x = rc.left + rc.Width() * m_nPickX / 100;
        const int y = rc.top + rc.Height() * m_nPickY / 100;
        const int oldRop = ::SetROP2(hDC, R2_XORPEN);
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ oldPen = ::SelectObject(hDC, pen);
        HGDIOBJ oldBrush = ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(hDC, x - 3, y - 3, x + 4, y + 4);
        ::MoveToEx(hDC, x - 2, y, nullptr);
        ::LineTo(hDC, x + 4, y);
        ::MoveToEx(hDC, x, y - 2, nullptr);
        ::LineTo(hDC, x, y + 4);
        ::SelectObject(hDC, oldBrush);
        ::SelectObject(hDC, oldPen);
        ::DeleteObject(pen);
        ::SetROP2(hDC, oldRop);
    }
}

BOOL CBatchPureDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_nKeySource != BATCH_KEY_ESTIMATED) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        if (ControlRect(IDC_BATCH_PREVIEW).PtInRect(pt)) {
            if (HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_PICK_CURSOR))) {
                ::SetCursor(cursor);
                return TRUE;
            }
        }
    }
    return CSkinDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CBatchPureDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CRect rc = ControlRect(IDC_BATCH_PREVIEW);
    const CLPImage* image = CurrentLayerImage();
    // a running batch keeps the key colour and the pick point it started with
    if (!m_bRunning && m_nKeySource != BATCH_KEY_ESTIMATED && image && rc.PtInRect(point)) {
        const int x = (point.x - rc.left) * (int)image->m_nWidth / rc.Width();
        const int y = (point.y - rc.top) * (int)image->m_nHeight / rc.Height();
        const CPixel mean = FourNeighbourMean(image, x, y);
        m_KeyColor.blue = mean.blue;
        m_KeyColor.green = mean.green;
        m_KeyColor.red = mean.red;
        m_nPickX = (point.x - rc.left) * 100 / rc.Width();
        m_nPickY = (point.y - rc.top) * 100 / rc.Height();
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    CSkinDialog::OnLButtonDown(nFlags, point);
}

void CBatchPureDlg::OnBrowseFolder()
{
    const CString initial = m_strOutDir;
    if (s_pfnBrowseFolder(m_strOutDir, "Folder", m_hWnd, nullptr, initial.IsEmpty() ? nullptr : (LPCSTR)initial))
        UpdateData(FALSE);
}

BOOL CBatchPureDlg::IsListedPhoto(LPCSTR lpszPath) const
{
    const CString target = NormalisedPath(lpszPath);
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        if (SamePath(NormalisedPath(m_Entries[i].szPath), target))
            return TRUE;
    }
    return FALSE;
}

BOOL CBatchPureDlg::CheckBeforeRun()
{
    if (m_Entries.GetSize() == 0) {
        MessageBox(kEmptyList);
        return FALSE;
    }
    const DWORD attributes = ::GetFileAttributesA(m_strOutDir);
    if (m_strOutDir.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CString text;
        text.Format(kNoFolder, (LPCSTR)m_strOutDir);
        MessageBox(text);
        return FALSE;
    }
    // The names are fixed before anything is written, so a photograph whose output name does
    // not fit is refused here rather than found in the middle of a run.
    std::vector<CString> outputs;
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        std::string name;
        if (!MakeBatchOutputPath(m_strOutDir, m_strRename, m_bPrefix, m_Entries[i].szPath, name)) {
            CString text;
            text.Format(kPathTooLong, m_Entries[i].szPath);
            MessageBox(text);
            return FALSE;
        }
        const CString out(name.c_str());
        // The review writes each cut-out as the user moves on, with no report at the end to
        // tell of a photograph passed over: one that would be written over is refused here.
        if (m_bReview && IsListedPhoto(out)) {
            CString text;
            text.Format(kWouldReplace, (LPCSTR)out);
            MessageBox(text);
            return FALSE;
        }
        // Two photographs whose names differ only in their extension (a.jpg, a.bmp) get the
        // same output name: the second result would replace the first. The naming rule stays
        // as it is, so such a list is refused, naming both.
        const CString normal = NormalisedPath(out);
        for (int j = 0; j < i; ++j) {
            if (SamePath(outputs[(size_t)j], normal)) {
                CString text;
                text.Format(kSameOutput, m_Entries[j].szPath, m_Entries[i].szPath, (LPCSTR)out);
                MessageBox(text);
                return FALSE;
            }
        }
        outputs.push_back(normal);
    }
    return TRUE;
}

void CBatchPureDlg::OnOK()
{
    if (m_bRunning || !UpdateData(TRUE))
        return;
    if (!CheckBeforeRun())
        return;
    if (m_bReview) {
        m_nChosenKeySource = m_nKeySource;
        EndDialog(IDOK);
        return;
    }
    StartBatch();
}

void CBatchPureDlg::EnableSettings(BOOL bEnable)
{
    static const int kIds[] = {IDOK,           IDC_BATCH_REVIEW, IDC_BATCH_KEY_SOURCE, IDC_BATCH_OUT_DIR,
                               IDC_BATCH_RENAME, IDC_BATCH_LIST, IDC_BATCH_ADD,        IDC_BATCH_REMOVE,
                               IDC_BATCH_BROWSE, IDC_BATCH_PREFIX};
    for (int id : kIds) {
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(h, bEnable);
    }
}

void CBatchPureDlg::StartBatch()
{
    // The list, the names and the key settings may not change under a run: a removed entry
    // would give a running photograph's result another one's name. The focus goes to Cancel
    // first: on a disabled control it would be lost, and Esc with it.
    if (HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL))
        SendMessage(WM_NEXTDLGCTL, (WPARAM)hCancel, TRUE);
    EnableSettings(FALSE);
    m_Skipped.clear();
    m_nWritten = 0;
    m_Progress.SetPos(0);
    m_bRunning = TRUE;
    m_nCurrent = 0;
    ProcessCurrentFile();
}

void CBatchPureDlg::Skip(SkipReason reason)
{
    Skipped s;
    s.strName = CString(BatchFileName(m_Entries[m_nCurrent].szPath));
    s.reason = reason;
    m_Skipped.push_back(s);
}

void CBatchPureDlg::ProcessCurrentFile()
{
    // Photographs that cannot be started are reported and passed over here, in a loop, so
    // that a long row of them does not nest.
    while (m_bRunning && !m_bCancelPending && m_nCurrent < m_Entries.GetSize()) {
        const BatchFileEntry& entry = m_Entries[m_nCurrent];
        std::string out;
        const BOOL named = MakeBatchOutputPath(m_strOutDir, m_strRename, m_bPrefix, entry.szPath, out);
        m_strCurrentOut = out.c_str();
        if (!named) {
            Skip(SKIP_PATH_TOO_LONG);
        } else if (IsListedPhoto(m_strCurrentOut)) {
            Skip(SKIP_WOULD_REPLACE_SOURCE);
        } else if (!CLPImageCodec().LoadFile(entry.szPath, &m_Image) || !m_Image.m_pData) {
            Skip(SKIP_UNREADABLE);
        } else {
            // This dialog's previous job has ended (its notice brought us here); another
            // window's job may still run, and the start waits for it with the windows answering.
            // No earlier result can be taken for this photograph's.
            m_Result.Free();
            m_Matting.SetImages(&m_Image, &m_Result);
            const CPixel key = BatchKeyColor(&m_Image, m_nKeySource, m_nPickX, m_nPickY, m_KeyColor);
            m_Params = BlueMattingParams{key, 32, 32, 255, 1, 1, 1, 0};
            if (g_AppContext.Worker()->StartJob(m_hWnd, &m_Matting, &m_Params, 0, 0, 100, 1) == -1) {
                Skip(SKIP_FAILED);
                AdvanceAfterCurrent();
                continue;
            }
            m_bJobRunning = TRUE;
            // Cancel was asked for while the start waited: the job stops at its next look.
            if (m_bCancelPending)
                g_AppContext.Worker()->CancelJob();
            return;
        }
        AdvanceAfterCurrent();
    }
    if (m_bRunning)
        FinishBatch(m_bCancelPending);
}

LRESULT CBatchPureDlg::OnJobNotify(WPARAM wParam, LPARAM)
{
    if (wParam != 1 || !m_bRunning || !m_bJobRunning)
        return 0;
    m_bJobRunning = FALSE;
    // Cancel came while the job ran: its result is dropped, and the run ends here.
    if (m_bCancelPending) {
        FinishBatch(TRUE);
        return 0;
    }
    // This job's own result: whatever ran on the worker since does not change it.
    const BOOL bMade = m_Matting.m_nRunResult == 0 && m_Result.m_pData && m_Result.m_nWidth == m_Image.m_nWidth &&
                       m_Result.m_nHeight == m_Image.m_nHeight;
    if (!bMade) {
        Skip(SKIP_FAILED);
    } else {
        // A read-only file in the way is the user's to keep, whether or not the system
        // would let a move replace it.
        const DWORD attributes = ::GetFileAttributesA(m_strCurrentOut);
        BOOL bSaved = attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
        if (bSaved) {
            CWaitCursor wait;
            // a failed write leaves a file already there as it was
            bSaved = SaveReplacing(m_strCurrentOut, [this](const char* newPath) {
                return (BOOL)(CLPImageCodec().SaveFileWithAlpha(newPath, &m_Result) != 0);
            });
        }
        if (bSaved)
            ++m_nWritten;
        else
            Skip(SKIP_UNWRITABLE);
    }
    AdvanceAfterCurrent();
    ProcessCurrentFile();
    return 0;
}

void CBatchPureDlg::AdvanceAfterCurrent()
{
    const int n = m_Entries.GetSize();
    if (n > 0)
        m_Progress.SetPos((m_nCurrent * 100 + 100) / n);
    ++m_nCurrent;
}

void CBatchPureDlg::FinishBatch(BOOL bCancelled)
{
    m_bRunning = FALSE;
    m_bCancelPending = FALSE;
    CString text;
    if (bCancelled)
        text = kCancelled;
    else if (m_nWritten > 0)
        text = g_AppContext.GetText("batover");
    if (bCancelled || !m_Skipped.empty()) {
        CString count;
        count.Format(kWrittenCount, m_nWritten);
        if (!text.IsEmpty())
            text += "\n";
        text += count;
    }
    if (!m_Skipped.empty()) {
        text += "\n\n";
        text += kNotDone;
        for (const Skipped& s : m_Skipped) {
            text += "\n";
            text += s.strName;
            text += "：";
            text += kReasons[s.reason];
        }
    }
    MessageBox(text);
    g_AppContext.SetProgress(0);
    EnableSettings(TRUE);
    EndDialog(IDCANCEL);
}

void CBatchPureDlg::OnCancel()
{
    if (m_bRunning) {
        // The running photograph's job is told to stop; the dialog stays, answering, until its
        // notice comes and ends the run (OnJobNotify). A second Cancel meanwhile changes nothing.
        if (m_bJobRunning) {
            CProcessThread* worker = g_AppContext.Worker();
            if (!m_bCancelPending && worker->IsBusy() && worker->m_pImageJob == &m_Matting)
                worker->CancelJob();
            m_bCancelPending = TRUE;
            return;
        }
        // Between two photographs (a start still waiting for another window's job): the run
        // ends once that start returns.
        m_bCancelPending = TRUE;
        return;
    }
    g_AppContext.SetProgress(0);
    CSkinDialog::OnCancel();
}

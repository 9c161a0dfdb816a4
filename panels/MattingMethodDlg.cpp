#include "panels/MattingMethodDlg.h"

#include "classlib/CommonDialog.h"
#include "core/Layer.h"
#include "engine/DiffAlign.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "lpimg/LPImageCodec.h"
#include "panels/FileChooser.h"
#include "panels/HtmlTipDlg.h"
#include "res/resource.h"

namespace {

// Why a background shot could not be used, as the user is told.
const char kDiffSizeText[] = "背景图片和当前图片的尺寸不同，无法进行差异对比。";
const char kDiffSmallText[] = "图片太小，差异对比法要求图片的宽或高至少为512像素。";
const char kDiffAlignText[] = "无法对齐两张图片：它们可能不是同一场景的照片，或者画面的纹理太少。";

// The photograph of the empty background. The file dialog starts at "*.jpg" without a filter
// list; a test that answers in place of the person is asked instead.
BOOL ChooseBackgroundShot(CWnd* pParent, CString* pPath)
{
    if (g_pfnChooseFile != RunFileDialog)
        return ChooseFile(TRUE, nullptr, pParent, pPath, "");
    CFileDialog dlg(TRUE, nullptr, "*.jpg", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pPath = dlg.GetPathName();
    return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMattingMethodDlg, CSkinDialog)
ON_COMMAND(IDC_METHOD_NONE, OnNoMethod)
ON_BN_CLICKED(IDC_METHOD_MONOCOLOR, OnMonoColor)
ON_BN_CLICKED(IDC_METHOD_INOUT, OnInOut)
ON_BN_CLICKED(IDC_METHOD_DIFFERENCE, OnDifference)
ON_BN_CLICKED(IDC_METHOD_BATCH, OnBatch)
END_MESSAGE_MAP()

CMattingMethodDlg::CMattingMethodDlg(CWnd* pParent)
    : CSkinDialog(IDD_MATTING_METHOD, pParent), m_nResult(0), m_BatchDlg(nullptr), m_nDiffCode(-1)
{
}

CMattingMethodDlg::~CMattingMethodDlg() {}

void CMattingMethodDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_METHOD_DIFFERENCE, m_btnDifference);
    DDX_Control(pDX, IDC_METHOD_BATCH, m_btnBatch);
    DDX_Control(pDX, IDC_METHOD_MONOCOLOR, m_btnMonoColor);
    DDX_Control(pDX, IDC_METHOD_INOUT, m_btnInOut);
}

BOOL CMattingMethodDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    struct Face {
        CImgButtonST* button;
        const char* image;
        const char* tip;
    };
    const Face faces[] = {
        {&m_btnMonoColor, "bluesel.png", "puresel"},
        {&m_btnInOut, "inoutsel.png", "inoutsel"},
        {&m_btnDifference, "difsel.png", "diffsel"},
        {&m_btnBatch, "batchblue.png", "batchpure"},
    };
    for (const Face& f : faces) {
        // a face missing from the skin leaves a plain button that still works
        f.button->LoadSkinIcon(f.image);
        f.button->SetTipText(g_AppContext.GetText(f.tip));
        f.button->m_pPainter = &g_AppContext.m_Skin;
    }
    return TRUE;
}

void CMattingMethodDlg::OnNoMethod()
{
    m_nResult = 0;
    EndDialog(IDOK);
}

void CMattingMethodDlg::OnMonoColor()
{
    m_nResult = 1;
    // The dialog only ends when this handler returns: the help page shows over the chooser.
    EndDialog(IDOK);
    ShowHtmlTip("PureBk.htm", "PureBk");
}

void CMattingMethodDlg::OnInOut()
{
    m_nResult = 2;
    EndDialog(IDOK);
    ShowHtmlTip("DoubleSel.htm", "DbSel");
}

void CMattingMethodDlg::OnBatch()
{
    // Only a batch handed on for review one by one ends the chooser; a batch cancelled or run
    // to its end in the batch dialog leaves the choice open.
    if (m_BatchDlg.DoModal() != IDOK)
        return;
    m_nResult = 3;
    EndDialog(IDOK);
}

void CMattingMethodDlg::OnDifference()
{
    m_nResult = 4;
    m_DiffResult.Free();
    m_nDiffCode = RunDifference();
    if (m_nDiffCode != 0)
        m_DiffResult.Free();
    EndDialog(IDOK);
}

int CMattingMethodDlg::RunDifference()
{
    CString path;
    if (!ChooseBackgroundShot(this, &path))
        return -1;
    CLPImage reference;
    CLPImageCodec codec;
    if (!codec.LoadFile(path, &reference) || !reference.m_pData) {
        MessageBox(g_AppContext.GetText("can't open"));
        return -1;
    }
    // The subject shot is copied out of the document, so that the worker never reads the
    // layer while the merge thread or anything else holds the document.
    CLPImage subject;
    {
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&doc);
        const CLayer* layer = doc.GetCurLayer();
        if (!layer || !subject.DuplicateFrom(&layer->m_Image)) {
            MessageBox(g_AppContext.GetText("except"));
            return -1;
        }
    }

    CDiffAlign align;
    DiffAlignParams params = {&reference, 20, 20};
    align.SetImages(&subject, &m_DiffResult);
    // On the worker, behind the modal progress dialog. The chooser takes no clicks meanwhile;
    // its window hears of the job's end, which it has no use for, but a job that nobody would
    // hear of is not run.
    EnableWindow(FALSE);
    // A job that could not be handed over has no result of its own: it counts as failed.
    align.m_nRunResult = -1;
    g_AppContext.Worker()->StartJob(m_hWnd, &align, &params, 0, 0, 100, 0);
    EnableWindow(TRUE);
    // the alignment's own result, whatever ran on the worker since
    const int code = align.m_nRunResult;
    // Esc in the progress dialog: the alignment stops at its next step, and whatever it left is
    // not wanted.
    if (align.m_bAbort)
        return -1;
    if (code == 0)
        return 0;
    CString why;
    switch (code) {
    case 1:
        why = kDiffSizeText;
        break;
    case 2:
        why = kDiffSmallText;
        break;
    case 15:
    case 25:
    case 30:
        why = kDiffAlignText;
        break;
    default:
        why = g_AppContext.GetText("except");
        break;
    }
    MessageBox(why);
    return code;
}

/*
 * Applies the cut-out held by the matte document to the layered document, in one of seven ways
 * with a button each. FindCutoutLayer links the two documents by finding the layer whose image the
 * cut-out came from: 0 is the background, a higher index an ordinary layer, -1 none, and several
 * handlers branch on that. CopySelToNewLayer and MatteToLayerAlpha change the layers under the
 * document lock; ApplyAndClose then sets the selection if wanted, refreshes the composite if asked
 * and ends the dialog. OnChangeBk ends the dialog itself, and OnBlurBk still has work to do after
 * ApplyAndClose.
 */
#include "panels/SelWizardDlg.h"

#include "core/CompositeDoc.h"
#include "core/Layer.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "lpimg/LPImageCodec.h"
#include "panels/FileChooser.h"
#include "panels/LensBlurDlg.h"
#include "res/resource.h"

namespace {

// Pairs of a label and its patterns, divided by bars and closed by a double bar. A new format
// needs its own pair and also a place in the first entry, which lists the patterns of all the
// others.
const char kPictureFilter[] =
    "All Image Files|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.tif;*.tiff;*.tga;*.png|Windows Bitmap Files(*.bmp)|*.bmp|"
    "Jpeg Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Tagged Image File Format(*.tif;*.tiff)|*.tif;*.tiff|"
    "Compuserve GIF(*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|Zsoft PaintBrush Fils(*.pcx)|*.pcx|"
    "Truevision Targa(*.tga)|*.tga||";

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

// The work image and the matte have the size of the layer they were begun from; a layer of
// another size is not the one they describe.
BOOL MatchesCutout(const CLPImage& image)
{
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    const CLPChannel* m = matte.GetMatte();
    const CLPImage* work = matte.GetWorkImage();
    // Both the matte and the work image are compared because CopySelToNewLayer walks both with the
    // layer image's pixel count; a smaller one would be read past its end.
    return image.m_pData && m->m_pData && work->m_pData && m->m_nWidth == image.m_nWidth &&
           m->m_nHeight == image.m_nHeight && work->m_nWidth == image.m_nWidth && work->m_nHeight == image.m_nHeight;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelWizardDlg, CSkinDialog)
ON_BN_CLICKED(IDC_SELWIZ_CHANGE_BK, OnChangeBk)
ON_BN_CLICKED(IDC_SELWIZ_DELETE_BK, OnDeleteBk)
ON_BN_CLICKED(IDC_SELWIZ_SEPARATE, OnSeparateToNewLayer)
ON_BN_CLICKED(IDC_SELWIZ_COPY, OnCopyToNewLayer)
ON_BN_CLICKED(IDC_SELWIZ_TO_CHANNEL, OnOutputToChannel)
ON_BN_CLICKED(IDC_SELWIZ_SEL_ONLY, OnKeepSelOnly)
ON_BN_CLICKED(IDC_SELWIZ_BLUR_BK, OnBlurBk)
END_MESSAGE_MAP()

CSelWizardDlg::CSelWizardDlg(CWnd* pParent) : CSkinDialog(IDD_SEL_WIZARD, pParent), m_bKeepSel(0), m_bBkChanged(0) {}

CSelWizardDlg::~CSelWizardDlg() {}

void CSelWizardDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELWIZ_BLUR_BK, m_btnBlurBk);
    DDX_Control(pDX, IDC_SELWIZ_SEPARATE, m_btnSeparate);
    DDX_Control(pDX, IDC_SELWIZ_TO_CHANNEL, m_btnToChannel);
    DDX_Control(pDX, IDC_SELWIZ_DELETE_BK, m_btnDeleteBk);
    DDX_Control(pDX, IDC_SELWIZ_COPY, m_btnCopy);
    DDX_Control(pDX, IDC_SELWIZ_CHANGE_BK, m_btnChangeBk);
    DDX_Check(pDX, IDC_SELWIZ_KEEP_SEL, m_bKeepSel);
}

BOOL CSelWizardDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // Nothing to apply: the wizard ends before it is seen.
    if (!IsSelectionPartial()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    struct Face {
        CImgButtonST* button;
        const char* image;
        const char* tip;
    };
    const Face faces[] = {
        {&m_btnChangeBk, "chbk.png", "chbk"},   {&m_btnDeleteBk, "delbk.png", "delbk"},
        {&m_btnSeparate, "sepbk.png", "sepbk"}, {&m_btnCopy, "dupsel.png", nullptr},
        {&m_btnToChannel, "mask.png", "mask"},  {&m_btnBlurBk, "blur.png", "blurbk"},
    };
    // Has to follow the base's OnInitDialog, during which DoDataExchange attaches the button
    // members to their controls. The painter is borrowed from the application context and not
    // owned by the buttons.
    for (const Face& f : faces) {
        f.button->LoadSkinIcon(f.image);
        if (f.tip)
            f.button->SetTipText(g_AppContext.GetText(f.tip));
        f.button->m_pPainter = &g_AppContext.m_Skin;
    }
    return TRUE;
}

int CSelWizardDlg::FindCutoutLayer()
{
    return Doc().FindLayerByImage(g_AppContext.m_MatteDoc.GetSourceImage());
}

BOOL CSelWizardDlg::IsCutoutOnBackground()
{
    return FindCutoutLayer() == 0;
}

// OnChangeBk and OnSeparateToNewLayer call this with the document lock already held, so the lock
// must let one thread take it twice. The checks come before the duplication, so a refusal adds no
// layer.
BOOL CSelWizardDlg::CopySelToNewLayer(BOOL bOffset)
{
    CCompositeDoc& doc = Doc();
    CDocLockScope lock(&doc);
    const int a = FindCutoutLayer();
    if (a < 0 || !MatchesCutout(doc.GetLayer(a)->m_Image) || !doc.DuplicateLayer(a))
        return FALSE;
    // The duplicate sits directly above its source: for a cut-out layer 2 it is layer 3, and layer
    // 2 keeps its index.
    CLayer* copy = doc.GetLayer(a + 1);
    CLPImage& image = copy->m_Image;
    const CPixel* work = g_AppContext.m_MatteDoc.GetWorkImage()->m_pData;
    const BYTE* matte = g_AppContext.m_MatteDoc.GetMatte()->m_pData;
    const size_t n = (size_t)image.m_nWidth * image.m_nHeight;
    for (size_t i = 0; i < n; ++i) {
        image.m_pData[i] = work[i];
        // Set after the pixel is copied, because the copy brings along the work image's own alpha.
        image.m_pData[i].alpha = matte[i];
    }
    if (bOffset) {
        copy->m_x += 10;
        copy->m_y += 10;
    }
    doc.SetCurLayerIndex(a + 1);
    return TRUE;
}

// Takes no lock itself: OnDeleteBk and OnSeparateToNewLayer hold it around the call. Where the
// matte is 0 the layer becomes clear, while its colours stay.
BOOL CSelWizardDlg::MatteToLayerAlpha(int index)
{
    CLayer* layer = Doc().GetLayer(index);
    return layer && MatchesCutout(layer->m_Image) &&
           layer->m_Image.ChannelFrom(g_AppContext.m_MatteDoc.GetMatte(), 3);
}

void CSelWizardDlg::ApplyAndClose(BOOL bRefresh)
{
    // Reads the keep-selection check from its box, replacing whatever value a handler gave the
    // member alone.
    UpdateData(TRUE);
    CCompositeDoc& doc = Doc();
    {
        CDocLockScope lock(&doc);
        const CLayer* layer = doc.GetLayer(FindCutoutLayer());
        const CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
        const SIZE canvas = doc.GetSize();
        // Create answers 0 for success. The mask gets the size of the canvas, not of the layer;
        // with the check clear the document's selection is left as it is.
        if (m_bKeepSel && layer && matte->m_pData && doc.m_SelMask.Create(canvas.cx, canvas.cy) == 0) {
            CLPChannel& sel = doc.m_SelMask;
            for (int y = 0; y < canvas.cy; ++y) {
                BYTE* row = sel.GetPixelPtr(0, y);
                // Turns canvas into layer coordinates: with the layer at x 10, canvas column 15
                // reads matte column 5, while columns 0 to 9 lie outside the layer and become 0.
                const int my = y - layer->m_y;
                const bool rowInside = my >= 0 && my < (int)matte->m_nHeight;
                for (int x = 0; x < canvas.cx; ++x) {
                    const int mx = x - layer->m_x;
                    row[x] = rowInside && mx >= 0 && mx < (int)matte->m_nWidth ? *matte->GetPixelPtr(mx, my) : 0;
                }
            }
        }
    }
    // Called only once the lock scope above has closed, as in the other handlers here.
    if (bRefresh)
        doc.OnLayersChanged();
    CSkinDialog::OnOK();
}

// The copy handler ends the wizard itself, so the callers return straight after this.
void CSelWizardDlg::WarnAndCopy()
{
    MessageBox(g_AppContext.GetText("isbkwarning"), "Warning", MB_ICONEXCLAMATION);
    OnCopyToNewLayer();
}

void CSelWizardDlg::OnChangeBk()
{
    CString path;
    if (!ChooseFile(TRUE, kPictureFilter, this, &path, ""))
        return;
    CLPImage picture;
    CLPImageCodec codec;
    // Loaded before the document is touched, so an unreadable file leaves the document alone and
    // the wizard open.
    if (!codec.LoadFile(path, &picture) || !picture.m_pData) {
        MessageBox(g_AppContext.GetText("can't open"));
        return;
    }
    CCompositeDoc& doc = Doc();
    BOOL done = FALSE;
    {
        CDocLockScope lock(&doc);
        // Kept for the way back, since CopySelToNewLayer makes its new layer the current one.
        const int current = doc.GetCurLayerIndex();
        if (CopySelToNewLayer(TRUE)) {
            if (doc.ResizeCanvasAnchored(picture.m_nWidth, picture.m_nHeight, (DWORD)g_AppContext.m_ForeColor, 1, 1)) {
                // The loaded picture is the background's own copy: handing it over cannot fail.
                doc.GetLayer(0)->m_Image.SwapWith(picture);
                done = TRUE;
            } else {
                // The subject's new layer goes again: a change that failed leaves the document
                // as it was, so that discarding afterwards really leaves it unchanged.
                doc.DeleteLayer(doc.GetCurLayerIndex());
                doc.SetCurLayerIndex(current);
            }
        }
    }
    // The message waits until the lock is released, and the wizard stays open for another choice.
    if (!done) {
        MessageBox(g_AppContext.GetText("except"));
        return;
    }
    doc.OnLayersChanged();
    m_bBkChanged = 1;
    // Ends without ApplyAndClose, so the keep-selection check has no effect on this choice.
    EndDialog(IDOK);
}

void CSelWizardDlg::OnDeleteBk()
{
    const int a = FindCutoutLayer();
    if (a == 0) {
        WarnAndCopy();
        return;
    }
    // A cut-out that belongs to no layer of the document (a photograph of a batch) has no
    // background here to delete: the wizard stays open.
    BOOL done;
    {
        CDocLockScope lock(&Doc());
        done = a > 0 && MatteToLayerAlpha(a);
    }
    if (done)
        ApplyAndClose(TRUE);
}

void CSelWizardDlg::OnSeparateToNewLayer()
{
    const int a = FindCutoutLayer();
    if (a == 0) {
        WarnAndCopy();
        return;
    }
    if (a < 0)
        return;
    {
        CDocLockScope lock(&Doc());
        if (!CopySelToNewLayer(FALSE))
            return;
        // The copy went in at a + 1, so a still names the original layer.
        MatteToLayerAlpha(a);
    }
    ApplyAndClose(TRUE);
}

void CSelWizardDlg::OnCopyToNewLayer()
{
    CopySelToNewLayer(TRUE);
    ApplyAndClose(TRUE);
}

void CSelWizardDlg::OnOutputToChannel()
{
    CCompositeDoc& doc = Doc();
    {
        CDocLockScope lock(&doc);
        // If the matte cannot be copied into the new channel, the channel is taken out again
        // rather than left behind without its content.
        CLPChannel* channel = doc.AddMask();
        if (channel && !channel->CopyFrom(g_AppContext.m_MatteDoc.GetMatte()))
            doc.RemoveMask(channel);
    }
    ApplyAndClose(TRUE);
}

void CSelWizardDlg::OnKeepSelOnly()
{
    m_bKeepSel = 1;
    // Pushes the member into the box; otherwise ApplyAndClose would read the old state back and
    // lose it.
    UpdateData(FALSE);
    ApplyAndClose(TRUE);
}

void CSelWizardDlg::OnBlurBk()
{
    // Blurring needs the layer the cut-out came from: without it the wizard stays open rather
    // than blur whatever layer lies below the current one.
    if (FindCutoutLayer() < 0)
        return;
    // The blur works with the subject as the selection, whatever the user ticked; ApplyAndClose
    // builds that selection.
    m_bKeepSel = 1;
    UpdateData(FALSE);
    if (!CopySelToNewLayer(FALSE))
        return;
    // Asks for no refresh yet: OnLayersChanged follows at the end, when the blur is done.
    ApplyAndClose(FALSE);
    CCompositeDoc& doc = Doc();
    const int i = doc.GetCurLayerIndex();
    if (i == 0)
        return;
    // For a cut-out layer 2 the subject is now layer 3, so i is 3 and the blur works on layer 2;
    // afterwards layer 3 becomes current again.
    doc.SetCurLayerIndex(i - 1);
    {
        // Owned by the wizard, which stays on the screen until this handler returns: its
        // buttons take no click while the blur is chosen.
        CLensBlurDlg blur(this);
        blur.m_bProtectSel = 1;
        blur.m_bRecordHistory = 0;
        blur.DoModal();
    }
    {
        CDocLockScope lock(&doc);
        // This selection was made for the blur alone, so it does not outlast it.
        doc.m_SelMask.Free();
        doc.SetCurLayerIndex(i);
    }
    doc.OnLayersChanged();
}

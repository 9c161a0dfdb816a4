/*
 * Offers the ways to save as buttons, which ask for a path, write the file and end the dialog. PNG
 * and PSD share ExportWith, which takes a single picture, the current layer or the composed
 * cut-out; BMP, TIFF and TGA share SaveFlattened, which writes an opaque copy of the composite;
 * JPEG and the project have handlers of their own. The picture exports copy or write the
 * document's pixels under its lock and report a failure only after releasing it. m_bExportOnly has
 * to be set before the dialog opens, since OnInitDialog enables the buttons by it.
 */
#include "panels/SaveExportDlg.h"

#include "core/ProjectFile.h"
#include "core/PsdWriter.h"
#include "foundation/AppContext.h"
#include "imaging/SafeSave.h"
#include "lpimg/LPImageCodec.h"
#include "panels/FileChooser.h"
#include "panels/JpegQualityDlg.h"
#include "res/resource.h"

namespace {

// A COLORREF holds blue, green and red from the high byte down: this is 220 of each, a light grey,
// and the header's value is blue 148, green 200, red 148, a soft green.
const COLORREF kBackColour = 0xDCDCDC;
const COLORREF kHeaderColour = 0x94C894;

// A copy of the flattened picture with every pixel opaque: the composite's alpha marks the
// selection, and formats that keep alpha would otherwise make everything unselected clear.
BOOL OpaqueCopy(const CLPImage* src, CLPImage* dst)
{
    // Create answers 0 for success, so any other value ends the copy here.
    if (!src->m_pData || dst->Create(src->m_nWidth, src->m_nHeight) != 0)
        return FALSE;
    // Widened before the multiplication: 50000 x 50000 is 2,500,000,000, more than a signed 32-bit
    // int can hold.
    const size_t count = (size_t)src->m_nWidth * src->m_nHeight;
    for (size_t i = 0; i < count; ++i) {
        dst->m_pData[i] = src->m_pData[i];
        dst->m_pData[i].alpha = 255;
    }
    return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSaveExportDlg, CSkinDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SAVE_PROJECT, OnSaveProject)
ON_BN_CLICKED(IDC_SAVE_PNG, OnSavePng)
ON_BN_CLICKED(IDC_SAVE_PSD, OnSavePsd)
ON_BN_CLICKED(IDC_SAVE_JPG, OnSaveJpg)
ON_BN_CLICKED(IDC_SAVE_BMP, OnSaveBmp)
ON_BN_CLICKED(IDC_SAVE_TIF, OnSaveTif)
ON_BN_CLICKED(IDC_SAVE_TGA, OnSaveTga)
END_MESSAGE_MAP()

CSaveExportDlg::CSaveExportDlg(CWnd* pParent)
    : CSkinDialog(IDD_SAVE_EXPORT, pParent), m_bExportOnly(0), m_bExportCutout(0), m_crBack(0), m_bIncludeHistory(0)
{
}

void CSaveExportDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SAVE_PSD, m_btnPsd);
    DDX_Control(pDX, IDC_SAVE_TIF, m_btnTif);
    DDX_Control(pDX, IDC_SAVE_TGA, m_btnTga);
    DDX_Control(pDX, IDC_SAVE_PNG, m_btnPng);
    DDX_Control(pDX, IDC_SAVE_JPG, m_btnJpg);
    DDX_Control(pDX, IDC_SAVE_PROJECT, m_btnProject);
    DDX_Control(pDX, IDC_SAVE_BMP, m_btnBmp);
    DDX_Control(pDX, IDC_SAVE_HEAD_LAYER, m_stHeadLayer);
    DDX_Control(pDX, IDC_SAVE_HEAD_FLAT, m_stHeadFlat);
    DDX_Control(pDX, IDC_SAVE_HEAD_PROJECT, m_stHeadProject);
    DDX_Check(pDX, IDC_SAVE_HISTORY, m_bIncludeHistory);
}

BOOL CSaveExportDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_crBack = kBackColour;
    if (m_bExportOnly) {
        static const int kFlatAndProject[] = {IDC_SAVE_PROJECT, IDC_SAVE_BMP,       IDC_SAVE_JPG,
                                              IDC_SAVE_TGA,     IDC_SAVE_TIF,       IDC_SAVE_HEAD_PROJECT,
                                              IDC_SAVE_HEAD_FLAT};
        for (int id : kFlatAndProject)
            GetDlgItem(id)->EnableWindow(FALSE);
    }
    // Layer 0 is the background and is not offered as PNG or PSD: with it current the two buttons
    // are grey, with layer 1 or higher they work. An export-only run enables them whatever layer
    // is current.
    const BOOL bLayer = m_bExportOnly || g_AppContext.m_CompositeDoc.GetCurLayerIndex() > 0;
    m_btnPng.EnableWindow(bLayer);
    m_btnPsd.EnableWindow(bLayer);
    m_stHeadLayer.EnableWindow(bLayer);
    m_btnProject.SetIcons(IDI_SAVE_PROJECT, 0, 32, 32);
    m_btnJpg.SetIcons(IDI_SAVE_JPG, 0, 32, 32);
    m_btnPng.SetIcons(IDI_SAVE_PNG, 0, 32, 32);
    m_btnPsd.SetIcons(IDI_SAVE_PSD, 0, 32, 32);
    // Both brushes last as long as the window and are deleted in OnDestroy. m_brBack has to keep
    // the colour of m_crBack, or the labels would show as patches on the panel that OnEraseBkgnd
    // fills.
    m_brBack.CreateSolidBrush(kBackColour);
    m_brHeader.CreateSolidBrush(kHeaderColour);
    return TRUE;
}

BOOL CSaveExportDlg::OnEraseBkgnd(CDC* pDC)
{
    // The base goes first, since anything it paints later would cover the panel. The panel takes
    // the place of the IDC_SAVE_BACK control, whose screen rectangle is turned into client
    // coordinates.
    CSkinDialog::OnEraseBkgnd(pDC);
    CWnd* pBack = GetDlgItem(IDC_SAVE_BACK);
    if (pBack) {
        CRect rc;
        pBack->GetWindowRect(&rc);
        ScreenToClient(&rc);
        pDC->FillSolidRect(&rc, m_crBack);
    }
    return TRUE;
}

// Windows paints with the returned brush but does not take it over, so the members remain its
// owners. Check boxes also ask with CTLCOLOR_STATIC and so get the panel's brush.
HBRUSH CSaveExportDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CSkinDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor != CTLCOLOR_STATIC)
        return hbr;
    // Without this the text would stand on blocks of the device context's own background colour.
    pDC->SetBkMode(TRANSPARENT);
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (id == IDC_SAVE_HEAD_PROJECT || id == IDC_SAVE_HEAD_FLAT || id == IDC_SAVE_HEAD_LAYER)
        return (HBRUSH)m_brHeader.GetSafeHandle();
    return (HBRUSH)m_brBack.GetSafeHandle();
}

void CSaveExportDlg::OnDestroy()
{
    // Every way out ends here, the save buttons' IDOK as much as cancel.
    m_brBack.DeleteObject();
    m_brHeader.DeleteObject();
    CSkinDialog::OnDestroy();
}

void CSaveExportDlg::ReportFailure()
{
    MessageBox(g_AppContext.GetTextBuf("saveerr"));
}

void CSaveExportDlg::OnSaveProject()
{
    // Brings the state of the history check into m_bIncludeHistory, which otherwise still holds
    // its value from before the user's click.
    UpdateData(TRUE);
    CString path;
    // A cancelled file dialog skips the save and so raises no failure message; the dialog ends
    // with IDOK all the same.
    if (ChooseFile(FALSE, g_AppContext.GetTextBuf("twdoc"), this, &path) &&
        !SaveProject(&g_AppContext.m_CompositeDoc, g_AppContext.m_pLayerHistory, path, m_bIncludeHistory))
        ReportFailure();
    EndDialog(IDOK);
}

CLPImage* CSaveExportDlg::GetFlattenedImage()
{
    return g_AppContext.m_CompositeDoc.GetComposite();
}

// The work image is copied first because the matte then goes into that copy's alpha. If the second
// step fails, m_CutoutImage already holds the plain work image, so only the answer tells whether
// it can be used.
BOOL CSaveExportDlg::ComposeCutout()
{
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    // the matte must have the work image's size, which ChannelFrom checks
    return m_CutoutImage.DuplicateFrom(matte.GetWorkImage()) && m_CutoutImage.ChannelFrom(matte.GetMatte(), 3);
}

// The pointer is borrowed: it leads to m_CutoutImage, composed anew on each call, or into the
// current layer, so it must not be freed or kept past a change of the layers.
CLPImage* CSaveExportDlg::ExportImage()
{
    CLPImage* image = nullptr;
    if (m_bExportCutout) {
        if (ComposeCutout())
            image = &m_CutoutImage;
    } else if (CLayer* layer = g_AppContext.m_CompositeDoc.GetCurLayer()) {
        image = &layer->m_Image;
    }
    return image && image->m_pData && image->m_nWidth > 0 && image->m_nHeight > 0 ? image : nullptr;
}

void CSaveExportDlg::ExportWith(LPCSTR lpszFilter, BOOL (*write)(const char* path, CLPImage* image))
{
    CLPImage* image = ExportImage();
    // With nothing to export the dialog stays open, whereas a cancelled file dialog runs on to
    // EndDialog.
    if (!image)
        return;
    CString path;
    if (ChooseFile(FALSE, lpszFilter, this, &path)) {
        BOOL ok;
        {
            // Held for the whole write because image may be the layer's own pixels rather than a
            // copy.
            CDocLockScope lock(&g_AppContext.m_CompositeDoc);
            ok = SaveReplacing(path, [image, write](const char* newPath) { return write(newPath, image); });
        }
        if (!ok)
            ReportFailure();
    }
    EndDialog(IDOK);
}

void CSaveExportDlg::OnSavePng()
{
    // The parameter is a plain function pointer, so this lambda and the one in OnSavePsd must
    // capture nothing.
    ExportWith("PNG File(*.png)|*.png||",
               [](const char* path, CLPImage* image) { return (BOOL)(CLPImageCodec().SaveFileWithAlpha(path, image) != 0); });
}

void CSaveExportDlg::OnSavePsd()
{
    ExportWith("PNG File(*.psd)|*.psd||", [](const char* path, CLPImage* image) { return CPsdWriter().Write(path, image); });
}

void CSaveExportDlg::OnSaveJpg()
{
    CString path;
    if (ChooseFile(FALSE, "Jpeg File(*.jpg)|*.jpg||", this, &path)) {
        CJpegQualityDlg quality(this);
        if (quality.DoModal() == IDOK) {
            // Quality and the high-colour choice travel in one number: a quality of 80 becomes 180
            // when the check is set.
            const int value = quality.m_nQuality + (quality.m_bHighColor ? 100 : 0);
            BOOL ok;
            {
                // the message waits outside the lock, so that the merge thread is not held by it
                CDocLockScope lock(&g_AppContext.m_CompositeDoc);
                // JPEG stores no alpha, so the composite can be written directly, without the
                // opaque copy that SaveFlattened makes.
                const CLPImage* image = GetFlattenedImage();
                ok = SaveReplacing(path, [image, value](const char* newPath) {
                    return CLPImageCodec().SaveJpegFile(newPath, image, value, 72) != 0;
                });
            }
            if (!ok)
                ReportFailure();
        }
    }
    EndDialog(IDOK);
}

void CSaveExportDlg::SaveFlattened(LPCSTR lpszFilter, LPCSTR lpszExtension)
{
    CString path;
    // The codec chooses the format by the extension and writes nothing for a name without one:
    // the dialog adds the format's to such a name, before it asks about replacing a file.
    if (ChooseFile(FALSE, lpszFilter, this, &path, lpszExtension)) {
        CLPImage opaque;
        BOOL ok;
        {
            CDocLockScope lock(&g_AppContext.m_CompositeDoc);
            // Only the copying needs the lock; encoding and writing work on opaque and leave the
            // document free meanwhile.
            ok = OpaqueCopy(GetFlattenedImage(), &opaque);
        }
        // A failed copy skips the write and ends in the same message as a failed write.
        if (!ok || !SaveReplacing(path, [&opaque](const char* newPath) {
                return CLPImageCodec().SaveFile(newPath, &opaque) != 0;
            }))
            ReportFailure();
    }
    EndDialog(IDOK);
}

void CSaveExportDlg::OnSaveBmp()
{
    SaveFlattened("Bitmap File(*.bmp)|*.bmp||", "bmp");
}

void CSaveExportDlg::OnSaveTif()
{
    SaveFlattened("Tiff File(*.tif)|*.tif||", "tif");
}

void CSaveExportDlg::OnSaveTga()
{
    SaveFlattened("TGA File(*.tga)|*.tga||", "tga");
}

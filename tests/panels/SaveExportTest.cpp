// The save-and-export dialog and the JPEG quality dialog driven as a user drives them, with the
// file dialogs answered by the test: what can be pressed, what each format writes, what the
// quality dialog hands on, and that a failed save says so and leaves the old file as it was.
// The exports land in "exports" beside the program, where a native test opens them with
// ImageMagick afterwards (check-exports.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/LayerHistory.h"
#include "core/LayerMerge.h"
#include "core/ProjectFile.h"
#include "lpimg/LPImageCodec.h"
#include "panels/FileChooser.h"
#include "panels/JpegQualityDlg.h"
#include "panels/SaveExportDlg.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using namespace dlgscript;

namespace {

const int kWidth = 12, kHeight = 8;
const DWORD kBackground = 0xFF3060A0;  // the background layer, opaque
const DWORD kUpper = 0x80C04020;       // the upper layer's patch, half transparent
const RECT kPatch = {2, 2, 8, 6};

// The file dialog's answers, one per dialog: a path, or "" for a cancelled dialog.
// Like the system's dialog, the answerer adds the default extension to a name without one.
std::deque<std::string> g_answers;
std::vector<std::string> g_filters;
std::vector<std::string> g_defExts;

BOOL AnswerFileDialog(BOOL bOpen, LPCSTR lpszFilter, CWnd*, CString* pPath, LPCSTR lpszDefExt)
{
    EXPECT_FALSE(bOpen);
    g_filters.push_back(lpszFilter ? lpszFilter : "");
    g_defExts.push_back(lpszDefExt ? lpszDefExt : "");
    if (g_answers.empty())
        return FALSE;
    std::string answer = g_answers.front();
    g_answers.pop_front();
    if (answer.empty())
        return FALSE;
    const size_t name = answer.find_last_of("\\/") + 1;
    if (lpszDefExt && *lpszDefExt && answer.find('.', name) == std::string::npos)
        answer += std::string(".") + lpszDefExt;
    *pPath = answer.c_str();
    return TRUE;
}

std::string ProgramFolder()
{
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
    std::string path(exe);
    return path.substr(0, path.find_last_of('\\') + 1);
}

// Where the exports go for the ImageMagick check: created and emptied of earlier runs' files.
std::string ExportPath(const char* name)
{
    const std::string folder = ProgramFolder() + "exports\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder + name;
}

// A click that the dialog handles from its message loop after the script's step has returned,
// for buttons that open a dialog of the program's own, which the script then plays too.
void PostClick(CDialog* dlg, int id)
{
    ::PostMessageA(Item(dlg, id), BM_CLICK, 0, 0);
}

bool SameBytes(const std::string& a, const std::string& b)
{
    std::vector<unsigned char> x, y;
    return testutil::ReadFileBytes(a, &x) && testutil::ReadFileBytes(b, &y) && x == y;
}

class SaveExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureLayerHistory();
        m_pOldChooser = g_pfnChooseFile;
        g_pfnChooseFile = AnswerFileDialog;
        g_answers.clear();
        g_filters.clear();
        g_defExts.clear();
        MakeDocument();
    }
    void TearDown() override
    {
        g_pfnChooseFile = m_pOldChooser;
        PumpPending();
    }

    // A background and a half-transparent patch on a layer above it, current; the composite
    // merged with the selection as its alpha (nothing selected: 0 everywhere).
    void MakeDocument()
    {
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        doc.m_SelMask.Free();
        ASSERT_TRUE(doc.CreateFilled(kWidth, kHeight, kBackground));
        CLayer* upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        for (int y = kPatch.top; y < kPatch.bottom; ++y)
            for (int x = kPatch.left; x < kPatch.right; ++x)
                upper->m_Image.PutPixel(x, y, CPixel::FromValue(kUpper));
        strcpy(upper->m_szName, "patch");
        upper->m_nOpacity = 200;
        doc.SetCurLayerIndex(1);
        ASSERT_TRUE(MergeLayers(&doc, &doc.m_Composite, TRUE));
    }

    // Runs the dialog with the script's steps; answers its result.
    INT_PTR Run(CSaveExportDlg& dlg, std::vector<DialogScript::Step> steps, size_t* pDone = nullptr)
    {
        DialogScript script(std::move(steps));
        INT_PTR result = dlg.DoModal();
        if (pDone)
            *pDone = script.m_nDone;
        return result;
    }

    PFN_CHOOSE_FILE m_pOldChooser = nullptr;
};

// Export-only (the cut-out and the export-layer command) offers PNG and PSD whatever layer is
// current; otherwise they need a layer above the background, and the rest is always there.
TEST_F(SaveExportTest, WhatCanBePressed)
{
    const int ids[] = {IDC_SAVE_PROJECT, IDC_SAVE_PNG, IDC_SAVE_PSD, IDC_SAVE_JPG,
                       IDC_SAVE_BMP,     IDC_SAVE_TIF, IDC_SAVE_TGA};
    struct Case {
        int exportOnly, current;
        const char* enabled;  // per id above
        const char* gallery;
    } cases[] = {
        {1, 0, "0110000", nullptr},
        {1, 1, "0110000", nullptr},
        {0, 0, "1001111", nullptr},
        {0, 1, "1111111", "save_export"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "export only " << c.exportOnly << ", layer " << c.current);
        g_AppContext.m_CompositeDoc.SetCurLayerIndex(c.current);
        CSaveExportDlg dlg;
        dlg.m_bExportOnly = c.exportOnly;
        std::string shown;
        const INT_PTR result = Run(dlg, {[&](CDialog* d) {
                                        for (int id : ids)
                                            shown += ::IsWindowEnabled(Item(d, id)) ? '1' : '0';
                                        if (c.gallery) {
                                            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), c.gallery));
                                        }
                                        Click(d, IDCANCEL);
                                    }});
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(c.enabled, shown);
    }
}

// A cancelled file dialog closes the save dialog all the same, for every button; however it
// ends, its brushes are given back.
TEST_F(SaveExportTest, CancelledFileDialogClosesTheDialog)
{
    // BMP, TIFF and TGA name a default extension: the codec writes those formats only for a
    // name that has the extension, and the dialog must add it before it asks about replacing
    // a file of that name.
    const struct {
        int id;
        const char* filter;
        const char* defExt;
    } buttons[] = {
        {IDC_SAVE_PROJECT, "工程文件格式(*.flpd)|*.flpd||", ""},
        {IDC_SAVE_PNG, "PNG File(*.png)|*.png||", ""},
        {IDC_SAVE_PSD, "PNG File(*.psd)|*.psd||", ""},  // the program's own label for PSD
        {IDC_SAVE_JPG, "Jpeg File(*.jpg)|*.jpg||", ""},
        {IDC_SAVE_BMP, "Bitmap File(*.bmp)|*.bmp||", "bmp"},
        {IDC_SAVE_TIF, "Tiff File(*.tif)|*.tif||", "tif"},
        {IDC_SAVE_TGA, "TGA File(*.tga)|*.tga||", "tga"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.filter);
        g_filters.clear();
        g_defExts.clear();
        g_answers = {""};
        CSaveExportDlg dlg;
        size_t done = 0;
        EXPECT_EQ(IDOK, Run(dlg, {[&](CDialog* d) { Click(d, b.id); }}, &done));
        EXPECT_EQ(1u, done);
        EXPECT_EQ(std::vector<std::string>{b.filter}, g_filters);
        EXPECT_EQ(std::vector<std::string>{b.defExt}, g_defExts);
        EXPECT_EQ(nullptr, dlg.m_brBack.GetSafeHandle());
        EXPECT_EQ(nullptr, dlg.m_brHeader.GetSafeHandle());
    }
}

// A layer's pixel at a document point; 0 (clear) outside its picture or where it is clear.
DWORD LayerPixel(const CLayer* layer, int x, int y)
{
    const int lx = x - layer->m_x, ly = y - layer->m_y;
    if (lx < 0 || ly < 0 || lx >= (int)layer->m_Image.m_nWidth || ly >= (int)layer->m_Image.m_nHeight)
        return 0;
    const DWORD v = layer->m_Image.GetPixel(lx, ly);
    return v >> 24 ? v : 0;
}

// The project with its history, opened again into another document: the same layers.
TEST_F(SaveExportTest, ProjectOpensAgainLayerByLayer)
{
    const std::string path = testutil::ScratchPath("saved.flpd");
    remove(path.c_str());
    g_answers = {path};
    CSaveExportDlg dlg;
    EXPECT_EQ(IDOK, Run(dlg, {[&](CDialog* d) {
                           Click(d, IDC_SAVE_HISTORY);
                           Click(d, IDC_SAVE_PROJECT);
                       }}));
    EXPECT_EQ(1, dlg.m_bIncludeHistory);

    CLayerDoc opened;
    CLayerHistory history;
    ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
    ASSERT_TRUE(LoadProject(&opened, &history, path.c_str(), "open"));
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    ASSERT_EQ(doc.GetLayerCount(), opened.GetLayerCount());
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        SCOPED_TRACE(i);
        const CLayer* a = doc.GetLayer(i);
        const CLayer* b = opened.GetLayer(i);
        EXPECT_STREQ(a->m_szName, b->m_szName);
        EXPECT_EQ(a->m_nOpacity, b->m_nOpacity);
        EXPECT_EQ(a->m_bVisible, b->m_bVisible);
        // the file keeps a layer's pixels, not its transparent margin
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(LayerPixel(a, x, y), LayerPixel(b, x, y)) << x << "," << y;
    }
}

// Every format written and read back: the layer keeps its alpha; the flattened picture is the
// composite's colours, opaque, although the composite's alpha (the selection) is 0. A name typed
// without an extension gets the format's. The files stay for the ImageMagick check.
TEST_F(SaveExportTest, EveryFormatWritesThePicture)
{
    struct Case {
        int id;
        const char* typed;    // the name given to the file dialog
        const char* written;  // the file that must appear
        bool layer;           // the current layer rather than the flattened picture
        int tolerance;        // JPEG is lossy
    } cases[] = {
        {IDC_SAVE_PNG, "layer.png", "layer.png", true, 0},
        {IDC_SAVE_PSD, "layer.psd", "layer.psd", true, -1},  // read back by ImageMagick only
        {IDC_SAVE_JPG, "flat.jpg", "flat.jpg", false, 24},
        {IDC_SAVE_BMP, "flat", "flat.bmp", false, 0},
        {IDC_SAVE_TIF, "flat.tif", "flat.tif", false, 0},
        {IDC_SAVE_TGA, "flat", "flat.tga", false, 0},
    };
    const CLPImage& composite = *g_AppContext.m_CompositeDoc.GetComposite();
    ASSERT_EQ(0, composite.GetPixel(0, 0) >> 24);  // nothing selected
    const CLPImage& layer = g_AppContext.m_CompositeDoc.GetLayer(1)->m_Image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        remove(ExportPath(c.written).c_str());
        g_answers = {ExportPath(c.typed)};
        CSaveExportDlg dlg;
        MessageBoxAnswerer boxes;
        std::vector<DialogScript::Step> steps = {[&](CDialog* d) { PostClick(d, c.id); }};
        if (c.id == IDC_SAVE_JPG)
            steps.push_back([](CDialog* d) { Click(d, IDOK); });  // the quality dialog
        EXPECT_EQ(IDOK, Run(dlg, steps));
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_TRUE(testutil::FileExists(ExportPath(c.written)));
        if (c.tolerance < 0)
            continue;
        CLPImage back;
        ASSERT_TRUE(CLPImageCodec().LoadFile(ExportPath(c.written).c_str(), &back));
        const CLPImage& want = c.layer ? layer : composite;
        ASSERT_EQ(want.m_nWidth, back.m_nWidth);
        ASSERT_EQ(want.m_nHeight, back.m_nHeight);
        for (int y = 0; y < kHeight; y += 3)
            for (int x = 0; x < kWidth; x += 3) {
                const CPixel w = want.GetPixel2(x, y), b = back.GetPixel2(x, y);
                EXPECT_NEAR(w.red, b.red, c.tolerance) << x << "," << y;
                EXPECT_NEAR(w.green, b.green, c.tolerance) << x << "," << y;
                EXPECT_NEAR(w.blue, b.blue, c.tolerance) << x << "," << y;
                EXPECT_EQ(c.layer ? w.alpha : 255, b.alpha) << x << "," << y;
            }
    }
}

// The cut-out: the work image's colours with the matte as alpha, at the work image's size.
// Without a matte nothing happens and the dialog stays.
TEST_F(SaveExportTest, CutoutExportIsTheWorkImageWithTheMatte)
{
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    CLPImage* work = matte.GetWorkImage();
    CLPChannel* alpha = matte.GetMatte();
    alpha->Free();
    ASSERT_EQ(0, work->Create(5, 3));
    {
        CSaveExportDlg dlg;
        dlg.m_bExportOnly = dlg.m_bExportCutout = 1;
        size_t done = 0;
        EXPECT_EQ(IDCANCEL, Run(dlg,
                                {[](CDialog* d) { Click(d, IDC_SAVE_PNG); },
                                 [](CDialog* d) { Click(d, IDCANCEL); }},
                                &done));
        EXPECT_EQ(2u, done);
        EXPECT_TRUE(g_filters.empty());
    }
    ASSERT_EQ(0, alpha->Create(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            work->PutPixel(x, y, CPixel::FromBGRA((BYTE)(40 * x), (BYTE)(70 * y), 200, 255));
            *alpha->GetPixelPtr(x, y) = (BYTE)(60 * x + y);
        }
    remove(ExportPath("cutout.png").c_str());
    g_answers = {ExportPath("cutout.png")};
    CSaveExportDlg dlg;
    dlg.m_bExportOnly = dlg.m_bExportCutout = 1;
    EXPECT_EQ(IDOK, Run(dlg, {[](CDialog* d) { Click(d, IDC_SAVE_PNG); }}));
    CLPImage back;
    ASSERT_TRUE(CLPImageCodec().LoadFile(ExportPath("cutout.png").c_str(), &back));
    ASSERT_EQ(5u, back.m_nWidth);
    ASSERT_EQ(3u, back.m_nHeight);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            CPixel want = work->GetPixel2(x, y);
            want.alpha = *alpha->GetPixelPtr(x, y);
            EXPECT_EQ(want.Value(), back.GetPixel(x, y)) << x << "," << y;
        }
    work->Free();
    alpha->Free();
}

// What the quality dialog hands to the JPEG writer: quality 0 counts as 1, "高质量彩色" adds
// 100 (no chroma subsampling), at 72 dots per inch; the file is the codec's own at that value.
TEST_F(SaveExportTest, JpegGetsTheChosenQuality)
{
    struct Case {
        int slider;
        BOOL highColour;
        int value;  // what the writer must have been given
    } cases[] = {
        {0, TRUE, 101},
        {0, FALSE, 1},
        {80, TRUE, 180},
        {55, FALSE, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string path = testutil::ScratchPath("quality.jpg");
        const std::string reference = testutil::ScratchPath("reference.jpg");
        ASSERT_TRUE(CLPImageCodec().SaveJpegFile(reference.c_str(), g_AppContext.m_CompositeDoc.GetComposite(),
                                                 c.value, 72));
        g_answers = {path};
        CSaveExportDlg dlg;
        EXPECT_EQ(IDOK, Run(dlg, {[](CDialog* d) { PostClick(d, IDC_SAVE_JPG); },
                                  [&](CDialog* d) {
                                      ::SendMessageA(Item(d, IDC_JPEG_SLIDER), TBM_SETPOS, TRUE, c.slider);
                                      if (!c.highColour)
                                          Click(d, IDC_JPEG_HIGHCOLOR);
                                      Click(d, IDOK);
                                  }}));
        EXPECT_TRUE(SameBytes(reference, path));
        remove(path.c_str());
        remove(reference.c_str());
    }
}

// The quality dialog on its own: the size shown is that of the file the codec writes at the
// quality, in kilobytes with two decimals; the preview canvas sits on its placeholder and shows
// the decoded picture; a quality of 0 comes back as 1.
TEST_F(SaveExportTest, QualityDialogShowsSizeAndPreview)
{
    const struct {
        int bytes;
        const char* text;
    } sizes[] = {{1536, "压缩到1.50K字节"}, {0, "压缩到0.00K字节"}, {1023, "压缩到1.00K字节"}};
    for (const auto& s : sizes)
        EXPECT_EQ(std::string(s.text), (LPCSTR)FormatCompressedSize(s.bytes));

    const std::string reference = testutil::ScratchPath("size.jpg");
    ASSERT_TRUE(CLPImageCodec().SaveJpegFile(reference.c_str(), g_AppContext.m_CompositeDoc.GetComposite(), 180, 72));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(reference, &bytes));
    remove(reference.c_str());

    CJpegQualityDlg dlg;
    std::string sizeText, percent;
    RECT canvas = {}, place = {};
    DialogScript script({[&](CDialog* d) {
                             sizeText = TextOf(Item(d, IDC_JPEG_SIZE));
                             percent = TextOf(Item(d, IDC_JPEG_PERCENT));
                             ::GetWindowRect(Item(d, IDC_JPEG_CANVAS), &canvas);
                             ::GetWindowRect(Item(d, IDC_JPEG_PREVIEW), &place);
                             EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "jpeg_quality"));
                             ::SendMessageA(Item(d, IDC_JPEG_SLIDER), TBM_SETPOS, TRUE, 0);
                             NMHDR nm = {Item(d, IDC_JPEG_SLIDER), IDC_JPEG_SLIDER, (UINT)NM_RELEASEDCAPTURE};
                             ::SendMessageA(d->m_hWnd, WM_NOTIFY, IDC_JPEG_SLIDER, (LPARAM)&nm);
                         },
                         [&](CDialog* d) {
                             percent += "|" + TextOf(Item(d, IDC_JPEG_PERCENT));
                             ::SendMessageA(Item(d, IDC_JPEG_SLIDER), TBM_SETPOS, TRUE, 0);
                             Click(d, IDOK);
                         }});
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(std::string((LPCSTR)FormatCompressedSize((int)bytes.size())), sizeText);
    EXPECT_EQ("80%|0%", percent);
    EXPECT_TRUE(::EqualRect(&canvas, &place));
    EXPECT_EQ(1, dlg.m_nQuality);
    EXPECT_TRUE(dlg.m_bHighColor);
    EXPECT_EQ((UINT)kWidth, dlg.m_Source.m_Image.m_nWidth);
    EXPECT_EQ((UINT)kHeight, dlg.m_Source.m_Image.m_nHeight);
}

// A save that cannot be finished (here the old file is held open by another program, which
// keeps it from being replaced) says so with "saveerr", leaves the old file byte for byte and
// nothing beside it, for every format.
TEST_F(SaveExportTest, FailedSaveReportsAndKeepsTheOldFile)
{
    const std::string folder = testutil::ScratchDir() + "held\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::vector<unsigned char> old = {'o', 'l', 'd', 0, 1, 2};
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {IDC_SAVE_PROJECT, "held.flpd"}, {IDC_SAVE_PNG, "held.png"}, {IDC_SAVE_PSD, "held.psd"},
        {IDC_SAVE_JPG, "held.jpg"},      {IDC_SAVE_BMP, "held.bmp"}, {IDC_SAVE_TIF, "held.tif"},
        {IDC_SAVE_TGA, "held.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.name;
        ASSERT_TRUE(testutil::WriteFileBytes(path, old));
        HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        g_answers = {path};
        MessageBoxAnswerer boxes;
        {
            CSaveExportDlg dlg;
            std::vector<DialogScript::Step> steps = {[&](CDialog* d) { PostClick(d, c.id); }};
            if (c.id == IDC_SAVE_JPG)
                steps.push_back([](CDialog* d) { Click(d, IDOK); });
            EXPECT_EQ(IDOK, Run(dlg, steps));
        }
        ::CloseHandle(held);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ("存储文件发生错误，请检查路径和写权限。", boxes.boxes[0].text);
        EXPECT_EQ(std::string(AfxGetAppName()), boxes.boxes[0].caption);
        std::vector<unsigned char> now;
        ASSERT_TRUE(testutil::ReadFileBytes(path, &now));
        EXPECT_EQ(old, now);
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA((folder + "*").c_str(), &found);
        std::vector<std::string> names;
        if (find != INVALID_HANDLE_VALUE) {
            do
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.push_back(found.cFileName);
            while (::FindNextFileA(find, &found));
            ::FindClose(find);
        }
        EXPECT_EQ(std::vector<std::string>{c.name}, names);
        remove(path.c_str());
    }
}

}  // namespace

// The batch single-colour cut-out: the photo list, the hand-over to review mode, the checks before a run, and real runs on the worker thread over
// photographs the test makes, with a corrupt one and one whose result cannot be written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "core/Layer.h"
#include "engine/BlueMatting.h"
#include "foundation/ProcessThread.h"
#include "lpimg/LPImageCodec.h"
#include "panels/BatchPureDlg.h"
#include "panels/FileChooser.h"
#include "res/resource.h"

using namespace dlgscript;

namespace {

// ---- the dialog ----

const DWORD kBackdrop = 0xFF2040E0;  // a saturated blue backdrop (blue in the low byte)
const DWORD kSubject = 0xFFD08030;   // an orange subject

// A photograph: the backdrop with the subject as a rectangle at (x, y).
void MakePhoto(CLPImage* photo, int w, int h, int x, int y)
{
    ASSERT_EQ(0, photo->Create((UINT)w, (UINT)h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const bool inside = i >= x && i < x + w / 3 && j >= y && j < y + h / 2;
            photo->PutPixel(i, j, CPixel::FromValue(inside ? kSubject : kBackdrop));
        }
}

std::string MakeFolder(const std::string& name)
{
    std::string dir = testutil::ScratchPath(name);
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\";
}

std::vector<std::string> PngFilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir + "*.png").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            names.push_back(fd.cFileName);
        while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    return names;
}

BatchFileEntry Entry(const std::string& path)
{
    BatchFileEntry e = {};
    strncpy(e.szPath, path.c_str(), sizeof(e.szPath) - 1);
    return e;
}

// x.bmp and y.bmp, the subject clear of the border, in a folder of their own.
std::string TwoPhotoFolder(const std::string& name)
{
    const std::string dir = MakeFolder(name);
    CLPImage photo;
    MakePhoto(&photo, 64, 48, 22, 16);
    for (const char* file : {"x.bmp", "y.bmp"})
        EXPECT_TRUE(CLPImageCodec().SaveFile((dir + file).c_str(), &photo));
    return dir;
}

// Both photographs listed for a run (no review) that writes into their folder, where no PNG
// file is left from before.
void ListTwoPhotos(CBatchPureDlg* dlg, const std::string& dir)
{
    for (const std::string& name : PngFilesIn(dir))
        ::DeleteFileA((dir + name).c_str());
    dlg->m_Entries.Add(Entry(dir + "x.bmp"));
    dlg->m_Entries.Add(Entry(dir + "y.bmp"));
    dlg->m_strOutDir = dir.c_str();
    dlg->m_bReview = 0;
}

// What the test puts in place of the open dialog and the folder browser.
std::vector<CString> g_ChosenFiles;
BOOL AnswerChooseFiles(LPCSTR, CWnd*, std::vector<CString>* paths)
{
    *paths = g_ChosenFiles;
    return TRUE;
}
CString g_BrowsedFolder;
std::string g_BrowseInitial;
BOOL AnswerBrowse(CString& strPath, LPCSTR, HWND, LPCSTR, LPCSTR pszInitial)
{
    g_BrowseInitial = pszInitial ? pszInitial : "";
    strPath = g_BrowsedFolder;
    return TRUE;
}

// The batch bar's position each time a message box comes up over the dialog.
class BarAtMessageBox {
public:
    BarAtMessageBox()
    {
        s_pThis = this;
        m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~BarAtMessageBox()
    {
        ::UnhookWindowsHookEx(m_hHook);
        s_pThis = nullptr;
    }
    std::vector<int> positions;

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const CWPRETSTRUCT* p = (const CWPRETSTRUCT*)lParam;
        if (s_pThis && nCode == HC_ACTION && p->message == WM_INITDIALOG && !CWnd::FromHandlePermanent(p->hwnd)) {
            HWND bar = ::GetDlgItem(::GetWindow(p->hwnd, GW_OWNER), IDC_BATCH_PROGRESS);
            s_pThis->positions.push_back(bar ? (int)::SendMessageA(bar, PBM_GETPOS, 0, 0) : -1);
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static inline BarAtMessageBox* s_pThis = nullptr;
    HHOOK m_hHook;
};

class BatchPureDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureWorker();
        g_AppContext.m_szDocPath[0] = '\0';
        m_pOldChooser = g_pfnChooseFiles;
        m_pOldBrowser = CBatchPureDlg::s_pfnBrowseFolder;
        g_pfnChooseFiles = AnswerChooseFiles;
        CBatchPureDlg::s_pfnBrowseFolder = AnswerBrowse;
        MakeDocument();
    }
    void TearDown() override
    {
        g_pfnChooseFiles = m_pOldChooser;
        CBatchPureDlg::s_pfnBrowseFolder = m_pOldBrowser;
        g_AppContext.m_szDocPath[0] = '\0';
        while (g_ProcessThread.IsBusy())
            ::Sleep(10);
        PumpPending();
    }

    // The open document: one photograph of the backdrop with the subject.
    static void MakeDocument()
    {
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(90, 60, kBackdrop));
        CLPImage& image = doc.GetLayer(0)->m_Image;
        for (int y = 16; y < 44; ++y)
            for (int x = 30; x < 60; ++x)
                image.PutPixel(x, y, CPixel::FromValue(kSubject));
        doc.SetCurLayerIndex(0);
    }

    static std::vector<std::string> ListItems(CDialog* d)
    {
        std::vector<std::string> items;
        HWND list = Item(d, IDC_BATCH_LIST);
        const int n = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char buf[300] = "";
            ::SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
            items.push_back(buf);
        }
        return items;
    }

    static std::vector<std::string> Paths(const CBatchPureDlg& dlg)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < dlg.m_Entries.GetSize(); ++i)
            paths.push_back(dlg.m_Entries[i].szPath);
        return paths;
    }

    PFN_CHOOSE_FILES m_pOldChooser = nullptr;
    CBatchPureDlg::PFN_BROWSE_FOLDER m_pOldBrowser = nullptr;
};

// The open photograph leads the list, its folder takes the results, its current layer's border
// gives the key colour; the controls show what the members hold.
TEST_F(BatchPureDlgTest, StartsFromTheOpenDocument)
{
    const std::string docPath = testutil::ScratchDir() + "studio\\shot 1.jpg";
    strcpy(g_AppContext.m_szDocPath, docPath.c_str());
    CBatchPureDlg dlg(&MainWnd());
    dlg.m_nKeySource = BATCH_KEY_PICK_POINT;
    std::vector<std::string> items, combo;
    std::string caption, folder;
    int bar = -1;
    DialogScript script({
        [&](CDialog* d) {
            caption = TextOf(d->m_hWnd);
            items = ListItems(d);
            folder = TextOf(Item(d, IDC_BATCH_OUT_DIR));
            HWND cb = Item(d, IDC_BATCH_KEY_SOURCE);
            for (int i = 0; i < (int)::SendMessageA(cb, CB_GETCOUNT, 0, 0); ++i) {
                char buf[64] = "";
                ::SendMessageA(cb, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
                combo.push_back(buf);
            }
            bar = (int)::SendMessageA(Item(d, IDC_BATCH_PROGRESS), PBM_GETPOS, 0, 0);
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "batch_pure_pick"));
            Click(d, IDCANCEL);
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ("批量处理单色幕照片", caption);
    EXPECT_EQ(std::vector<std::string>({docPath}), Paths(dlg));
    EXPECT_EQ(std::vector<std::string>({"shot 1.jpg"}), items);
    EXPECT_STREQ("shot 1.jpg", dlg.m_Entries[0].szDisplayName);
    EXPECT_EQ(testutil::ScratchDir() + "studio\\", folder);
    EXPECT_EQ(std::vector<std::string>({"自动获得", "从指定位置获得", "指定颜色"}), combo);
    EXPECT_EQ(EstimateBorderColor(&g_AppContext.m_CompositeDoc.GetLayer(0)->m_Image).Value(), dlg.m_KeyColor.Value());
    EXPECT_EQ(10, dlg.m_nPickX);
    EXPECT_EQ(10, dlg.m_nPickY);
    EXPECT_EQ(0, bar);

    // shown again, the document is not listed a second time
    DialogScript again({[&](CDialog* d) { Click(d, IDCANCEL); }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(1, dlg.m_Entries.GetSize());
}

// A click on the preview picks the key colour from the current layer at the point clicked,
// and the pick point in per cent; the alpha of the key colour is left as it was.
TEST_F(BatchPureDlgTest, PicksTheKeyColourFromThePreview)
{
    CBatchPureDlg dlg(&MainWnd());
    CRect preview;
    DialogScript script({
        [&](CDialog* d) {
            // from the automatic source to a pick point: a click on the preview now picks
            ::SendMessageA(Item(d, IDC_BATCH_KEY_SOURCE), CB_SETCURSEL, BATCH_KEY_PICK_POINT, 0);
            d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BATCH_KEY_SOURCE, CBN_SELCHANGE),
                           (LPARAM)Item(d, IDC_BATCH_KEY_SOURCE));
            dlg.m_KeyColor.alpha = 9;
            preview = dlg.ControlRect(IDC_BATCH_PREVIEW);
            // half-way across and down: the subject's middle
            d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                           MAKELPARAM(preview.left + preview.Width() / 2, preview.top + preview.Height() / 2));
            d->SendMessage(WM_LBUTTONUP, 0,
                           MAKELPARAM(preview.left + preview.Width() / 2, preview.top + preview.Height() / 2));
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "batch_pure_picked"));
            Click(d, IDCANCEL);
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_FALSE(preview.IsRectEmpty());
    EXPECT_EQ(BATCH_KEY_PICK_POINT, dlg.m_nKeySource);
    EXPECT_EQ(50, dlg.m_nPickX);
    EXPECT_EQ(50, dlg.m_nPickY);
    const CPixel subject = CPixel::FromValue(kSubject);
    EXPECT_EQ(subject.blue, dlg.m_KeyColor.blue);
    EXPECT_EQ(subject.green, dlg.m_KeyColor.green);
    EXPECT_EQ(subject.red, dlg.m_KeyColor.red);
    EXPECT_EQ(9, dlg.m_KeyColor.alpha);
}

// Adding: the chosen files in their order, none twice (letter case aside), none whose path does
// not fit; removing takes the selected photograph but never the last one.
TEST_F(BatchPureDlgTest, AddsAndRemovesPhotos)
{
    const std::string tooLong = "C:\\" + std::string(520, 'x') + ".jpg";
    g_ChosenFiles = {"c:\\Shoot\\ONE.jpg", "C:\\shoot\\two.bmp", tooLong.c_str(), "C:\\shoot\\Two.BMP",
                     "C:\\shoot\\three.tif"};
    CBatchPureDlg dlg(&MainWnd());
    dlg.m_Entries.Add(Entry("C:\\shoot\\one.jpg"));
    MessageBoxAnswerer boxes;
    std::vector<std::string> afterAdd, afterRemove, afterLast;
    DialogScript script({
        [&](CDialog* d) {
            Click(d, IDC_BATCH_ADD);
            afterAdd = ListItems(d);
            // the second item, two.bmp
            ::SendMessageA(Item(d, IDC_BATCH_LIST), LB_SETCURSEL, 1, 0);
            Click(d, IDC_BATCH_REMOVE);
            ::SendMessageA(Item(d, IDC_BATCH_LIST), LB_SETCURSEL, 0, 0);
            Click(d, IDC_BATCH_REMOVE);
            afterRemove = ListItems(d);
            // nothing selected: nothing removed
            ::SendMessageA(Item(d, IDC_BATCH_LIST), LB_SETCURSEL, (WPARAM)-1, 0);
            Click(d, IDC_BATCH_REMOVE);
            ::SendMessageA(Item(d, IDC_BATCH_LIST), LB_SETCURSEL, 0, 0);
            Click(d, IDC_BATCH_REMOVE);
            afterLast = ListItems(d);
            Click(d, IDCANCEL);
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(std::vector<std::string>({"one.jpg", "two.bmp", "three.tif"}), afterAdd);
    EXPECT_EQ(std::vector<std::string>({"three.tif"}), afterRemove);
    EXPECT_EQ(std::vector<std::string>({"three.tif"}), afterLast);
    EXPECT_EQ(std::vector<std::string>({"C:\\shoot\\three.tif"}), Paths(dlg));
    ASSERT_EQ(1u, boxes.boxes.size()) << "the path that does not fit is named";
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("没有加入：\nC:\\xxxxxxxxxx")) << boxes.boxes[0].text;
}

// With review on, OK hands the list and the settings over and touches no photograph; the
// folder chosen with "..." is shown and kept.
TEST_F(BatchPureDlgTest, ReviewModeHandsTheSettingsOver)
{
    const std::string dir = MakeFolder("review");
    CLPImage photo;
    MakePhoto(&photo, 30, 20, 10, 5);
    ASSERT_TRUE(CLPImageCodec().SaveFile((dir + "p.bmp").c_str(), &photo));
    g_BrowsedFolder = dir.c_str();
    CBatchPureDlg dlg(&MainWnd());
    dlg.m_Entries.Add(Entry(dir + "p.bmp"));
    dlg.m_strOutDir = "C:\\before";
    std::string shown;
    DialogScript script({
        [&](CDialog* d) {
            Click(d, IDC_BATCH_BROWSE);
            shown = TextOf(Item(d, IDC_BATCH_OUT_DIR));
            ::SendMessageA(Item(d, IDC_BATCH_KEY_SOURCE), CB_SETCURSEL, BATCH_KEY_FIXED, 0);
            Type(d, IDC_BATCH_RENAME, "-x");
            Click(d, IDC_BATCH_PREFIX);
            Click(d, IDOK);
        },
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("C:\\before", g_BrowseInitial);
    EXPECT_EQ(dir, shown);
    EXPECT_EQ(dir, std::string((LPCSTR)dlg.m_strOutDir));
    EXPECT_EQ(BATCH_KEY_FIXED, dlg.m_nChosenKeySource);
    EXPECT_EQ("-x", std::string((LPCSTR)dlg.m_strRename));
    EXPECT_EQ(1, dlg.m_bPrefix);
    EXPECT_EQ(1, dlg.m_bReview);
    EXPECT_EQ(std::vector<std::string>({dir + "p.bmp"}), Paths(dlg));
    EXPECT_TRUE(PngFilesIn(dir).empty());
}

// OK is refused, with a message and the dialog left open, when there is nothing to do, nowhere
// to write, or a name that does not fit; in review mode too, since the pane writes the same way.
TEST_F(BatchPureDlgTest, RefusesARunThatCannotBeDone)
{
    const std::string dir = MakeFolder("refuse");
    struct Case {
        const char* what;
        std::vector<std::string> photos;
        std::string folder;
        std::string rename;
        int review;
        const char* message;
    } cases[] = {
        {"empty list", {}, dir, "", 0, "照片列表是空的"},
        {"empty list, review", {}, dir, "", 1, "照片列表是空的"},
        {"no such folder", {dir + "a.bmp"}, dir + "missing", "", 0, "输出目录不存在"},
        {"a file, not a folder", {dir + "a.bmp"}, dir + "a.bmp", "", 1, "输出目录不存在"},
        {"no folder", {dir + "a.bmp"}, "", "", 0, "输出目录不存在"},
        {"name too long", {dir + "a.bmp", dir + std::string(250, 'n') + ".bmp"}, dir, std::string(255, 'r'), 0,
         "路径太长"},
        // a review writes as the user goes on: a result that lands on a listed photo is refused
        {"review over a listed photo", {dir + "a.bmp", dir + "a_x.png"}, dir, "_x", 1, "覆盖原照片"},
        // names that differ only in the extension (or the case) give one output name: the second
        // result would replace the first, in a run and in a review
        {"one output name for two photos", {dir + "a.bmp", dir + "b.bmp", dir + "A.jpg"}, dir, "", 0, "输出文件同名"},
        {"one output name for two photos, review", {dir + "a.bmp", dir + "a.tga"}, dir, "_x", 1, "输出文件同名"},
    };
    CLPImage photo;
    MakePhoto(&photo, 12, 10, 2, 2);
    ASSERT_TRUE(CLPImageCodec().SaveFile((dir + "a.bmp").c_str(), &photo));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBatchPureDlg dlg(&MainWnd());
        for (const std::string& p : c.photos)
            dlg.m_Entries.Add(Entry(p));
        dlg.m_strOutDir = c.folder.c_str();
        dlg.m_strRename = c.rename.c_str();
        dlg.m_bReview = c.review;
        MessageBoxAnswerer boxes;
        DialogScript script({
            [&](CDialog* d) { Click(d, IDOK); },
            [&](CDialog* d) { Click(d, IDCANCEL); },
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_EQ(2u, script.m_nDone) << "the dialog stayed after OK";
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_NE(std::string::npos, boxes.boxes[0].text.find(c.message)) << boxes.boxes[0].text;
        if (strstr(c.message, "同名")) {
            // both photographs are named
            EXPECT_NE(std::string::npos, boxes.boxes[0].text.find(c.photos.front())) << boxes.boxes[0].text;
            EXPECT_NE(std::string::npos, boxes.boxes[0].text.find(c.photos.back())) << boxes.boxes[0].text;
        }
        EXPECT_TRUE(PngFilesIn(dir).empty());
    }
}

// A run over a folder: three good photographs, a corrupt file, one whose result would land on a
// read-only file, and one whose result would replace another listed photograph. The good ones
// are written as PNG files with the matte as alpha; the others are named in the one report, and
// nothing else is touched.
TEST_F(BatchPureDlgTest, RunsTheWholeListAndReportsWhatWasNotWritten)
{
    const std::string dir = MakeFolder("run");
    struct Photo {
        const char* name;
        int w, h, x, y;
    } photos[] = {
        // the subject clear of the 16-pixel border from which the backdrop is estimated
        {"a.bmp", 96, 80, 32, 20}, {"b.bmp", 90, 90, 35, 30}, {"ro.bmp", 80, 72, 30, 20},
        {"s.bmp", 84, 70, 28, 18}, {"s_cut.png", 100, 64, 40, 17}, {"c.tga", 72, 88, 24, 24},
    };
    std::vector<CLPImage> images(sizeof(photos) / sizeof(photos[0]));
    for (size_t i = 0; i < images.size(); ++i) {
        MakePhoto(&images[i], photos[i].w, photos[i].h, photos[i].x, photos[i].y);
        const std::string path = dir + photos[i].name;
        if (strstr(photos[i].name, ".png"))
            ASSERT_TRUE(CLPImageCodec().SaveFileWithAlpha(path.c_str(), &images[i]));
        else
            ASSERT_TRUE(CLPImageCodec().SaveFile(path.c_str(), &images[i]));
    }
    ASSERT_TRUE(testutil::WriteFileBytes(dir + "bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}));
    const std::vector<unsigned char> kept = {'o', 'l', 'd'};
    const std::string readOnly = dir + "ro_cut.png";
    ASSERT_TRUE(testutil::WriteFileBytes(readOnly, kept));
    ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    std::vector<unsigned char> sourceBefore;
    ASSERT_TRUE(testutil::ReadFileBytes(dir + "s_cut.png", &sourceBefore));

    CBatchPureDlg dlg(&MainWnd());
    // in list order: a corrupt file right after a good one, so that a stale result would show
    for (const char* name : {"a.bmp", "bad.jpg", "b.bmp", "ro.bmp", "s.bmp", "S_Cut.png", "c.tga"})
        dlg.m_Entries.Add(Entry(dir + name));
    dlg.m_strOutDir = std::string(dir, 0, dir.size() - 1).c_str();  // without its backslash
    dlg.m_strRename = "_cut";
    dlg.m_bReview = 0;
    MessageBoxAnswerer boxes;
    BarAtMessageBox bar;
    DialogScript script({
        [&](CDialog* d) { Click(d, IDOK); },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

    ASSERT_EQ(1u, boxes.boxes.size());
    const std::string& report = boxes.boxes[0].text;
    EXPECT_EQ(0u, report.find("批处理结束，请到指定目录寻找抠图结果PNG文件\n")) << report;
    EXPECT_NE(std::string::npos, report.find("已输出 4 个PNG文件。")) << report;
    EXPECT_NE(std::string::npos, report.find("bad.jpg：无法读取")) << report;
    EXPECT_NE(std::string::npos, report.find("ro.bmp：无法写入")) << report;
    EXPECT_NE(std::string::npos, report.find("s.bmp：输出文件会覆盖原照片")) << report;
    EXPECT_EQ(std::vector<int>({100}), bar.positions);
    EXPECT_EQ(4, dlg.m_nWritten);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(readOnly, &bytes));
    EXPECT_EQ(kept, bytes) << "the read-only file is left as it was";
    ASSERT_TRUE(testutil::ReadFileBytes(dir + "s_cut.png", &bytes));
    EXPECT_EQ(sourceBefore, bytes) << "a listed photograph is never written over";
    EXPECT_FALSE(testutil::FileExists(dir + "bad_cut.png")) << "nothing under the corrupt file's name";

    // each written file: a 32-bit PNG whose alpha is the matte of its own photograph
    const struct {
        size_t photo;
        const char* out;
    } written[] = {{0, "a_cut.png"}, {1, "b_cut.png"}, {4, "s_cut_cut.png"}, {5, "c_cut.png"}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.out);
        const std::string out = dir + w.out;
        ASSERT_TRUE(testutil::ReadFileBytes(out, &bytes));
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(8, bytes[24]) << "8 bits a channel";
        EXPECT_EQ(6, bytes[25]) << "colour with alpha";
        CLPImage loaded;
        ASSERT_TRUE(CLPImageCodec().LoadFile(out.c_str(), &loaded));

        CLPImage& source = images[w.photo];
        CLPImage expected;
        CBlueMatting matting;
        BlueMattingParams params = {EstimateBorderColor(&source), 32, 32, 255, 1, 1, 1, 0};
        matting.SetImages(&source, &expected);
        ASSERT_EQ(0, matting.Process(&params));
        ASSERT_EQ(expected.m_nWidth, loaded.m_nWidth);
        ASSERT_EQ(expected.m_nHeight, loaded.m_nHeight);
        int differing = 0, transparent = 0;
        for (UINT y = 0; y < loaded.m_nHeight; ++y)
            for (UINT x = 0; x < loaded.m_nWidth; ++x) {
                differing += loaded.GetPixel2((int)x, (int)y).alpha != expected.GetPixel2((int)x, (int)y).alpha;
                transparent += loaded.GetPixel2((int)x, (int)y).alpha == 0;
            }
        EXPECT_EQ(0, differing);
        EXPECT_GT(transparent, 0) << "the backdrop is keyed out";
    }
}

// Cancel during a run, by the button or by Esc, waits for the running photograph's job, keeps
// its result unwritten, reports how many were written and ends; the finished job's late notice
// writes nothing either. The button is pressed before the first job's notice can arrive, so
// nothing is written; Esc comes through the queue, possibly after that notice, so at most the
// first photograph is, and the report says which.
TEST_F(BatchPureDlgTest, CancelDuringARunWritesNothingMore)
{
    const std::string dir = TwoPhotoFolder("cancel");
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "button");
        CBatchPureDlg dlg(&MainWnd());
        ListTwoPhotos(&dlg, dir);
        MessageBoxAnswerer boxes;
        BOOL okEnabledDuringRun = TRUE;
        DialogScript script({
            [&](CDialog* d) {
                Click(d, IDOK);
                okEnabledDuringRun = ::IsWindowEnabled(Item(d, IDOK));
                if (byEscape)
                    PressEscape();
                else
                    Click(d, IDCANCEL);
            },
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_FALSE(okEnabledDuringRun);
        EXPECT_FALSE(g_ProcessThread.IsBusy());
        PumpPending();
        const std::vector<std::string> written = PngFilesIn(dir);
        EXPECT_LE(written.size(), byEscape ? 1u : 0u);
        if (!written.empty()) {
            EXPECT_EQ("x.png", written[0]);
        }
        ASSERT_EQ(1u, boxes.boxes.size());
        const std::string& report = boxes.boxes[0].text;
        EXPECT_EQ(0u, report.find("批处理已取消。\n")) << report;
        const std::string count = "已输出 " + std::to_string(written.size()) + " 个PNG文件。";
        EXPECT_NE(std::string::npos, report.find(count)) << report;
    }
}

// Cancel while a photograph's job runs: the job is told to stop, the dialog keeps answering
// until the job's end comes, and then the run ends with its cancelled report and nothing written.
TEST_F(BatchPureDlgTest, CancelKeepsTheDialogAnsweringUntilTheJobHasEnded)
{
    // Holds the first job at its first progress report until released.
    class CHoldAtProgress : public IJobNotify {
    public:
        void OnJobNotify(int kind, int) override
        {
            if (kind != 0 || held.exchange(true))
                return;
            for (int i = 0; i < 10000 && !release; ++i)
                ::Sleep(1);
        }
        std::atomic<bool> held{false}, release{false};
    } hold;
    const std::string dir = TwoPhotoFolder("answer");
    CBatchPureDlg dlg(&MainWnd());
    ListTwoPhotos(&dlg, dir);
    MessageBoxAnswerer boxes;
    bool answered = false;
    DialogScript script({
        [&](CDialog* d) {
            g_ProcessThread.SetJobNotify(&hold);
            Click(d, IDOK);
            ASSERT_TRUE(PumpUntil([&] { return hold.held.load(); }));
            paneltest::AnswerProbe probe(d->m_hWnd, [&] { hold.release = true; });
            Click(d, IDCANCEL);
            PumpUntil([&] { return probe.Done(); });
            answered = probe.Answered();
        },
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(answered) << "the dialog did not answer within 200 ms while the job ended";
    EXPECT_FALSE(g_ProcessThread.IsBusy());
    PumpPending();
    EXPECT_TRUE(PngFilesIn(dir).empty());
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.find("批处理已取消。\n")) << boxes.boxes[0].text;
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("已输出 0 个PNG文件。")) << boxes.boxes[0].text;
}

}  // namespace

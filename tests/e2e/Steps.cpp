// Steps that several scenario files share; see Steps.h.
#include "Steps.h"

#include "Pictures.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "res/resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace e2e {

std::string Backslashed(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

std::string Photo(const char* size) { return Backslashed(FL_E2E_PHOTO_DIR) + "\\sample-" + size + ".jpg"; }

bool CopyFileTo(const std::string& from, const std::string& to)
{
    return ::CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

std::vector<unsigned char> Bytes(const std::string& path)
{
    std::vector<unsigned char> b;
    testutil::ReadFileBytes(path, &b);
    return b;
}

// ---- windows ----

namespace {

struct IdSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindVisibleId(HWND h, LPARAM lp)
{
    IdSearch* s = (IdSearch*)lp;
    if (::GetDlgCtrlID(h) == s->id && ::IsWindowVisible(h)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// A visible window with that id anywhere below top.
HWND Descendant(HWND top, int id)
{
    IdSearch s{id, nullptr};
    if (top)
        ::EnumChildWindows(top, FindVisibleId, (LPARAM)&s);
    return s.found;
}

// The program's dialog that shows a control with that id, waited for up to ms.
HWND WaitForDialogWith(Editor& ed, int id, DWORD ms)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (Descendant(h, id)) {
                    found = h;
                    return true;
                }
            return false;
        },
        ms);
    return found;
}

bool Gone(HWND h) { return !::IsWindow(h) || !::IsWindowVisible(h); }

bool ClickWindow(Editor& ed, HWND h)
{
    if (!h)
        return false;
    ed.Activate(::GetAncestor(h, GA_ROOT));
    RECT rc;
    ::GetWindowRect(h, &rc);
    ed.ClickScreen((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return true;
}

HWND Workspace(Editor& ed)
{
    HWND frame = ed.MainWindow();
    return frame ? ::GetDlgItem(frame, kWorkspaceId) : nullptr;
}

HWND ToolBox(Editor& ed)
{
    HWND ws = Workspace(ed);
    return ws ? ::GetDlgItem(ws, kToolBoxId) : nullptr;
}

namespace {

BOOL CALLBACK CollectText(HWND c, LPARAM lp)
{
    std::string* all = (std::string*)lp;
    if (!::IsWindowVisible(c))
        return TRUE;
    char cls[32] = "", text[4096] = "";
    ::GetClassNameA(c, cls, sizeof cls);
    if (!_stricmp(cls, "Static") || !_stricmp(cls, "Edit")) {
        ::GetWindowTextA(c, text, sizeof text);
        *all += text;
        *all += "\n";
    } else if (!_stricmp(cls, "ListBox")) {
        const int n = (int)::SendMessageA(c, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i)
            if (::SendMessageA(c, LB_GETTEXTLEN, i, 0) < (LRESULT)sizeof text) {
                ::SendMessageA(c, LB_GETTEXT, i, (LPARAM)text);
                *all += text;
                *all += "\n";
            }
    }
    return TRUE;
}

}  // namespace

// What a dialog says: the texts of its static and edit controls and the items of its lists.
std::string DialogTexts(HWND dlg)
{
    std::string all;
    ::EnumChildWindows(dlg, CollectText, (LPARAM)&all);
    return all;
}

// The help page the program shows now and then ("动态提示"), answered with its OK button.
bool AnswerHelpPage(Editor& ed, DWORD ms)
{
    HWND page = WaitForDialogWith(ed, IDC_HTMLTIP_NOMORE, ms);
    // A click on a window that has only just come up can be lost under load: asked again while
    // the page stays.
    for (int i = 0; page && i < 3; ++i)
        if (ed.ClickButton(page, IDOK))
            return true;
    return false;
}

// ---- the picture on the canvas ----

// Where the picture lies on the canvas (client coordinates): the box of what is not the
// canvas's background, inside the canvas's frame and above the zoom label's strip.
RECT PictureBox(const Shot& s)
{
    RECT box = {s.width, s.height, 0, 0};
    for (int y = kFrame; y < s.height - kLabelHeight; ++y)
        for (int x = kFrame; x < s.width - kFrame; ++x)
            if (s.At(x, y) != kCanvasBack) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.right <= box.left)
        return RECT{0, 0, 0, 0};
    return box;
}

// Waits until the canvas shows a picture of w x h at 100 % where it stays; its box in *pBox.
// The picture may be drawn once before the tool box takes its room and the canvas narrows: the
// box counts once the tool box shows and two shots in a row agree.
::testing::AssertionResult ShowsAtFullSize(Editor& ed, int w, int h, RECT* pBox)
{
    RECT box = {0, 0, 0, 0}, last = {0, 0, 0, 0};
    if (WaitUntil(
            [&] {
                HWND toolBox = ToolBox(ed);
                const bool laidOut = toolBox && ::IsWindowVisible(toolBox);
                box = PictureBox(ed.ShootCanvas());
                const bool same = ::EqualRect(&box, &last) != FALSE;
                last = box;
                if (!laidOut || box.right - box.left != w || box.bottom - box.top != h)
                    return false;
                if (same)
                    return true;
                Editor::Settle(200);
                return false;
            },
            10000)) {
        *pBox = box;
        return ::testing::AssertionSuccess();
    }
    const Shot shot = ed.ShootCanvas();
    ed.Save(shot, "not-full-size");
    return ::testing::AssertionFailure() << "the canvas shows " << box.right - box.left << " x " << box.bottom - box.top
                                         << " rather than the picture's " << w << " x " << h << "; corner colour "
                                         << std::hex << (shot.Empty() ? 0 : shot.At(0, 0));
}

// The grey levels of the picture's box: the matte in the matte preview.
std::vector<int> GreyLevels(const Shot& s, const RECT& box)
{
    std::vector<int> g;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const DWORD v = s.At(x, y);
            g.push_back((int)(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF)) / 3);
        }
    return g;
}

bool IsGrey(const Shot& s, const RECT& box)
{
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const DWORD v = s.At(x, y);
            if (((v >> 16) & 0xFF) != (v & 0xFF) || ((v >> 8) & 0xFF) != (v & 0xFF))
                return false;
        }
    return true;
}

// ---- the engine's own result ----


// The mean of the four pixels the background picker reads at p.
CPixel PickedKey(const CLPImage& img, POINT p)
{
    const CPixel s[4] = {img.GetSafePixel(p.x, p.y), img.GetSafePixel(p.x - 1, p.y - 1),
                         img.GetSafePixel(p.x + 1, p.y + 1), img.GetSafePixel(p.x - 1, p.y + 1)};
    CPixel key;
    key.blue = (BYTE)((s[0].blue + s[1].blue + s[2].blue + s[3].blue) / 4);
    key.green = (BYTE)((s[0].green + s[1].green + s[2].green + s[3].green) / 4);
    key.red = (BYTE)((s[0].red + s[1].red + s[2].red + s[3].red) / 4);
    key.alpha = 255;
    return key;
}

// The single-colour pane's parameters as they are before the user touches them.
BlueMattingParams PaneDefaults(CPixel key, int tolerance)
{
    BlueMattingParams p;
    p.crKey = key;
    p.nTolerance = tolerance;
    p.nLevelLow = 32;
    p.nLevelHigh = 255;
    p.bIncludeShadow = TRUE;
    p.bBackCalc = TRUE;
    p.bJpegOptimize = TRUE;
    p.bFeather = FALSE;
    return p;
}

::testing::AssertionResult RunEngine(const std::string& path, const BlueMattingParams* params, EngineRun* run,
                                     bool bBorderKey)
{
    CLPImageCodec codec;
    if (!codec.LoadFile(path.c_str(), &run->photo))
        return ::testing::AssertionFailure() << "cannot decode " << path;
    BlueMattingParams p = *params;
    if (bBorderKey)
        p.crKey = EstimateBorderColor(&run->photo);
    CBlueMatting matting;
    matting.SetImages(&run->photo, &run->result);
    if (matting.Process(&p) != 0 || !run->result.m_pData)
        return ::testing::AssertionFailure() << "the engine failed on " << path;
    run->matte.clear();
    for (UINT y = 0; y < run->result.m_nHeight; ++y)
        for (UINT x = 0; x < run->result.m_nWidth; ++x) {
            const int a = run->result.GetPixel2((int)x, (int)y).alpha;
            run->matte.push_back(a * a / 255);
        }
    return ::testing::AssertionSuccess();
}

// Whether two mattes agree within tolerance on all but a few pixels.
::testing::AssertionResult SameMatte(const std::vector<int>& got, const std::vector<int>& want, int tolerance)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " pixels rather than " << want.size();
    size_t off = 0, firstOff = got.size();
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const int d = std::abs(got[i] - want[i]);
        if (d > tolerance) {
            if (!off)
                firstOff = i;
            ++off;
        }
        worst = std::max(worst, d);
    }
    if (off * 1000 <= got.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " of " << got.size() << " pixels differ by more than " << tolerance
                                         << " (the first at index " << firstOff << ": " << got[firstOff] << " against "
                                         << want[firstOff] << "; the largest difference " << worst << ")";
}

// ---- getting to a keyed photograph ----

// The editor started with the photograph on its command line, shown at 100 %.
::testing::AssertionResult StartWithPhoto(Editor& ed, const std::string& photo, int w, int h, RECT* pBox)
{
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start("\"" + photo + "\""))
        return ::testing::AssertionFailure() << "cannot start the editor";
    if (!ed.MainWindow())
        return ::testing::AssertionFailure() << "no main window";
    return ShowsAtFullSize(ed, w, h, pBox);
}

// The mouse on a spot of the tool box without a tool or a button, where no tip shows.
void MoveToEmptyToolBoxSpot(Editor& ed)
{
    POINT empty = {35, 200};
    ::ClientToScreen(ToolBox(ed), &empty);
    ed.MoveMouse(empty.x, empty.y);
    Editor::Settle(300);
}

// The tool box's mode button, then a method of the chooser; the chooser is gone afterwards.
::testing::AssertionResult ChooseMethod(Editor& ed, int button)
{
    if (!ed.ClickControl(ToolBox(ed), kModeButton))
        return ::testing::AssertionFailure() << "no mode button in the tool box";
    HWND chooser = WaitForDialogWith(ed, button, 10000);
    if (!chooser)
        return ::testing::AssertionFailure() << "no method chooser with button " << button;
    ed.Save(ShootWindow(chooser, false), "chooser");
    if (!ClickWindow(ed, Descendant(chooser, button)))
        return ::testing::AssertionFailure() << "cannot click button " << button;
    return ::testing::AssertionSuccess();
}

// Single-colour method chosen and its help page answered, the background picker taken.
::testing::AssertionResult StartSingleColour(Editor& ed)
{
    ::testing::AssertionResult chosen = ChooseMethod(ed, IDC_METHOD_MONOCOLOR);
    if (!chosen)
        return chosen;
    if (!AnswerHelpPage(ed, 10000))
        return ::testing::AssertionFailure() << "no PureBk help page after the single-colour method";
    if (!WaitUntil([&] { return ed.TopWindows("#32770").empty(); }, 5000))
        return ::testing::AssertionFailure() << "the chooser stays";
    Editor::Settle(300);
    ed.ClickAt(ToolBox(ed), kPickerCell);
    Editor::Settle(300);
    // the mouse on to an empty spot of the tool box, as a user's leaves it: the tool's tip goes
    MoveToEmptyToolBoxSpot(ed);
    return ::testing::AssertionSuccess();
}

// A click of the picker at the image point p of the picture whose box is box.
void ClickImagePoint(Editor& ed, const RECT& box, POINT p)
{
    ed.ClickAt(ed.Canvas(), POINT{box.left + p.x, box.top + p.y});
}

// The keying's end: the check-result help page, answered.
::testing::AssertionResult KeyingEnds(Editor& ed, DWORD ms)
{
    if (!AnswerHelpPage(ed, ms)) {
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-check-result-page");
        return ::testing::AssertionFailure() << "no check-result page after the keying";
    }
    if (!WaitUntil([&] { return !ed.WaitForMessageBox(kProgressText, 0); }, 5000))
        return ::testing::AssertionFailure() << "the progress dialog stays";
    return ::testing::AssertionSuccess();
}

// The matte preview (the tool box's matte button) read off the canvas.
::testing::AssertionResult ReadMatte(Editor& ed, const RECT& box, std::vector<int>* matte, const char* state)
{
    if (!WaitUntil([&] { return Descendant(ToolBox(ed), kMatteButton) != nullptr; }, 5000))
        return ::testing::AssertionFailure() << "no matte button: the tool box shows no matte";
    ed.ClickControl(ToolBox(ed), kMatteButton);
    // off the button, so that its tip does not lie over the canvas
    MoveToEmptyToolBoxSpot(ed);
    Shot shot;
    if (!WaitUntil(
            [&] {
                shot = ed.ShootCanvas();
                RECT now = PictureBox(shot);
                return ::EqualRect(&now, &box) && IsGrey(shot, box);
            },
            5000)) {
        ed.Save(ShootWindow(ed.MainWindow(), false), "no-matte-preview");
        return ::testing::AssertionFailure() << "the matte preview shows no grey picture where the photograph was";
    }
    ed.Save(shot, state);
    *matte = GreyLevels(shot, box);
    return ::testing::AssertionSuccess();
}


// The small sample photograph keyed by one click, its matte read from the screen.
::testing::AssertionResult KeyOnce(Editor& ed, RECT* pBox, std::vector<int>* pMatte)
{
    const std::string photo = ed.Folder() + "sample.jpg";
    if (!CopyFileTo(Photo("320x240"), photo))
        return ::testing::AssertionFailure() << "no sample photograph";
    ::testing::AssertionResult r = StartWithPhoto(ed, photo, kSmallW, kSmallH, pBox);
    if (r)
        r = StartSingleColour(ed);
    if (!r)
        return r;
    ClickImagePoint(ed, *pBox, kSmallPick);
    r = KeyingEnds(ed, 30000);
    if (r)
        r = ReadMatte(ed, *pBox, pMatte, "matte");
    return r;
}

// The open dialog with multiple selection: the folder typed first, then the names in quotes.
bool AnswerMultiFileDialog(Editor& ed, const std::string& folder, const std::vector<std::string>& names)
{
    HWND dlg = nullptr, box = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770")) {
                HWND b = ::GetDlgItem(h, 0x47C);
                if (!b)
                    b = ::GetDlgItem(h, 0x480);
                if (b && ::IsWindowVisible(b)) {
                    dlg = h;
                    box = b;
                    return true;
                }
            }
            return false;
        },
        10000);
    if (!dlg)
        return false;
    auto type = [&](const std::string& text) {
        Editor::Settle(300);
        ed.Activate(dlg);
        RECT rc;
        ::GetWindowRect(box, &rc);
        ed.ClickScreen(rc.left + 8, (rc.top + rc.bottom) / 2);
        ed.Key(VK_END);
        ed.Chord(VK_SHIFT, VK_HOME);
        ed.TypeText(text);
        Editor::Settle(100);
        ed.Key(VK_RETURN);
    };
    type(folder);
    std::string all;
    for (const std::string& n : names)
        all += "\"" + n + "\" ";
    type(all);
    return WaitUntil([&] { return Gone(dlg); }, 10000);
}

std::vector<int> Alphas(const CLPImage& img)
{
    std::vector<int> a;
    for (UINT y = 0; y < img.m_nHeight; ++y)
        for (UINT x = 0; x < img.m_nWidth; ++x)
            a.push_back(img.GetPixel2((int)x, (int)y).alpha);
    return a;
}

::testing::AssertionResult EngineMatteOfOneClick(std::vector<int>* matte)
{
    CLPImage probe;
    if (!CLPImageCodec().LoadFile(Photo("320x240").c_str(), &probe))
        return ::testing::AssertionFailure() << "cannot decode the sample photograph";
    const BlueMattingParams params = PaneDefaults(PickedKey(probe, kSmallPick), 50);
    EngineRun run;
    ::testing::AssertionResult r = RunEngine(Photo("320x240"), &params, &run);
    if (r)
        *matte = run.matte;
    return r;
}

// ---- leaving ----

bool CloseAnsweringYes(Editor& ed, DWORD ms)
{
    HWND frame = ed.MainWindow(2000);
    if (!frame)
        return !ed.Running();
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    int polls = 0;
    return WaitUntil(
        [&] {
            if (!ed.Running())
                return true;
            // The frame does not close under a modal dialog: once the dialogs are answered and it
            // is enabled again, it is asked once more, about every second.
            if (++polls % 20 == 0 && ::IsWindow(frame) && ::IsWindowEnabled(frame))
                ::PostMessageA(frame, WM_CLOSE, 0, 0);
            for (HWND box : ed.TopWindows("#32770")) {
                HWND yes = ::GetDlgItem(box, IDYES);
                if (yes && ::IsWindowVisible(yes))
                    ed.ClickButton(box, IDYES);
                else if (::GetDlgItem(box, IDOK))
                    ed.ClickButton(box, IDOK);
            }
            return false;
        },
        ms);
}

// ---- writing the document out ----

HWND WaitForDialog(Editor& ed, const char* caption, DWORD ms)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770")) {
                char text[128] = "";
                ::GetWindowTextA(h, text, sizeof text);
                if (!strcmp(text, caption))
                    found = h;
            }
            return found != nullptr;
        },
        ms);
    return found;
}

void TypeInto(Editor& ed, HWND dlg, int id, const char* text)
{
    ed.ClickControl(dlg, id);
    ed.Key(VK_HOME);
    ed.Chord(VK_SHIFT, VK_END);
    ed.TypeText(text);
}

namespace {

LONGLONG FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a))
        return -1;
    return (LONGLONG)a.nFileSizeHigh << 32 | a.nFileSizeLow;
}

}  // namespace

::testing::AssertionResult SaveThrough(Editor& ed, int button, const std::string& path, SaveBy by)
{
    ed.Activate(ed.MainWindow());
    if (by == kCtrlS) {
        ed.Chord(VK_CONTROL, 'S');
    } else if (by == kToolBarSave) {
        if (!ClickWindow(ed, Descendant(ed.MainWindow(), IDC_TOOLBAR_SAVE)))
            return ::testing::AssertionFailure() << "no save button on the tool bar";
    } else {
        // "图层", then its third item
        ed.Menu("L");
        WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000);
        for (WORD vk : {VK_DOWN, VK_DOWN, VK_RETURN}) {
            Editor::Settle(150);
            ed.Key(vk);
        }
    }
    HWND dlg = WaitForDialog(ed, "存储和导出");
    if (!dlg) {
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-save-dialog");
        return ::testing::AssertionFailure() << "Ctrl+S brings no save dialog";
    }
    Editor::Settle(300);
    if (!ed.ClickControl(dlg, button))
        return ::testing::AssertionFailure() << "the save dialog has no button " << button;
    if (!ed.AnswerFileDialog(path)) {
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-file-dialog");
        return ::testing::AssertionFailure() << "button " << button << " brings no file dialog that takes " << path;
    }
    if (button == IDC_SAVE_JPG) {
        HWND quality = WaitForDialog(ed, "JPEG质量选择");
        if (!quality)
            return ::testing::AssertionFailure() << "no JPEG quality dialog";
        if (!ed.ClickButton(quality, IDOK))
            return ::testing::AssertionFailure() << "the JPEG quality dialog stays";
    }
    // written once its size holds still, the save dialog gone
    LONGLONG last = -1;
    const bool written = WaitUntil(
        [&] {
            const LONGLONG now = FileSize(path);
            const bool still = now > 0 && now == last;
            last = now;
            return still && Gone(dlg);
        },
        15000);
    if (!written) {
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "not-saved");
        return ::testing::AssertionFailure() << (FileSize(path) > 0 ? "the save dialog stays after writing " : "no ")
                                             << path;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoadPicture(const std::string& path, CLPImage* img)
{
    if (!CLPImageCodec().LoadFile(path.c_str(), img) || !img->m_pData)
        return ::testing::AssertionFailure() << "cannot read " << path;
    return ::testing::AssertionSuccess();
}

DWORD Rgb(const CLPImage& img, int x, int y)
{
    const CPixel p = img.GetPixel2(x, y);
    return (DWORD)p.red << 16 | (DWORD)p.green << 8 | p.blue;
}

bool Near(DWORD a, DWORD b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

bool QuarterAt(int w, int h, int x, int y, int margin, DWORD* pColour)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return false;
    if (margin > 0 && (std::abs(x - w / 2) < margin || std::abs(y - h / 2) < margin))
        return false;
    const bool right = x >= w / 2, bottom = y >= h / 2;
    *pColour = bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
    return true;
}

::testing::AssertionResult PixelsAre(const CLPImage& img, const std::function<bool(int, int, DWORD*)>& want,
                                     int tolerance)
{
    int off = 0, firstX = 0, firstY = 0;
    DWORD firstGot = 0, firstWant = 0;
    for (int y = 0; y < (int)img.m_nHeight; ++y)
        for (int x = 0; x < (int)img.m_nWidth; ++x) {
            DWORD c;
            if (!want(x, y, &c) || Near(Rgb(img, x, y), c, tolerance))
                continue;
            if (!off++) {
                firstX = x;
                firstY = y;
                firstGot = Rgb(img, x, y);
                firstWant = c;
            }
        }
    if (!off)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " pixels off, the first at " << firstX << "," << firstY << ": "
                                         << std::hex << firstGot << " rather than " << firstWant;
}

// ---- the tool box's tools ----

std::string StatusText(Editor& ed)
{
    HWND bar = ::GetDlgItem(ed.MainWindow(), 0xE801);
    char text[256] = "";
    DWORD_PTR result = 0;
    // Sent, not GetWindowText: for another process's window that gives the stored caption,
    // which a status bar does not have; the bar answers WM_GETTEXT with its first pane.
    if (bar)
        ::SendMessageTimeoutA(bar, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &result);
    return text;
}

POINT FindToolCell(Editor& ed, const char* name, int gridTop)
{
    HWND box = ToolBox(ed);
    if (!box)
        return POINT{-1, -1};
    ed.Activate(ed.MainWindow());
    // Three columns of 19 x 19 cells, 20 apart; the grid ends with the tool box's room.
    for (int i = 0; i < 30; ++i) {
        POINT cell = {5 + 20 * (i % 3) + 9, gridTop + 20 * (i / 3) + 9};
        POINT screen = cell;
        ::ClientToScreen(box, &screen);
        ed.MoveMouse(screen.x, screen.y);
        if (WaitUntil([&] { return StatusText(ed) == name; }, 400))
            return cell;

    }
    return POINT{-1, -1};
}

::testing::AssertionResult TakeTool(Editor& ed, const char* name, int gridTop)
{
    const POINT cell = FindToolCell(ed, name, gridTop);
    if (cell.x < 0) {
        ed.Save(ShootWindow(ed.MainWindow(), false), "no-tool");
        return ::testing::AssertionFailure() << "no tool named " << name << " in the tool box; the status bar says \""
                                             << StatusText(ed) << "\"";
    }
    ed.ClickAt(ToolBox(ed), cell);
    Editor::Settle(200);
    return ::testing::AssertionSuccess();
}

}  // namespace e2e

namespace e2e {

// ---- the selection the user keeps ----

::testing::AssertionResult SavedSelection(Editor& ed, const char* name, CLPChannel* sel)
{
    const std::string path = ed.Folder() + name + ".flpd";
    ::testing::AssertionResult r = SaveThrough(ed, IDC_SAVE_PROJECT, path);
    if (!r)
        r = SaveThrough(ed, IDC_SAVE_PROJECT, path);
    if (!r)
        return r;
    CLayerDoc doc;
    CLayerHistory history;
    if (!history.InitInFolder(ed.Folder().c_str()) || !LoadProject(&doc, &history, path.c_str(), "open"))
        return ::testing::AssertionFailure() << "cannot read " << path;
    sel->Free();
    if (doc.m_SelMask.m_pData && !sel->CopyFrom(&doc.m_SelMask))
        return ::testing::AssertionFailure() << "no memory";
    return ::testing::AssertionSuccess();
}

}  // namespace e2e

namespace e2e {

// ---- starting with a picture or a project, and what the document writes ----

::testing::AssertionResult StartWithQuarters(Editor& ed, int w, int h)
{
    const std::string pic = ed.Folder() + "quarters.bmp";
    if (!WriteFileBytes(pic, QuartersBmp(w, h)))
        return ::testing::AssertionFailure() << "cannot write " << pic;
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start("\"" + pic + "\"") || !ed.MainWindow())
        return ::testing::AssertionFailure() << "the editor does not start";
    std::string why;
    if (!WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000))
        return ::testing::AssertionFailure() << "the picture is not shown: " << why;
    ed.Activate(ed.MainWindow());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OpenThroughCtrlO(Editor& ed, const std::string& path)
{
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start("") || !ed.MainWindow())
        return ::testing::AssertionFailure() << "the editor does not start";
    bool answered = false;
    for (int i = 0; i < 3 && !answered; i++) {
        ed.Activate(ed.MainWindow());
        ed.Chord(VK_CONTROL, 'O');
        answered = ed.AnswerFileDialog(path, 5000);
    }
    if (!answered)
        return ::testing::AssertionFailure() << "no open dialog";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WrittenBmp(Editor& ed, const char* name, CLPImage* img)
{
    const std::string path = ed.Folder() + name + ".bmp";
    ed.Activate(ed.MainWindow());
    ::testing::AssertionResult r = SaveThrough(ed, IDC_SAVE_BMP, path);
    if (!r)
        r = SaveThrough(ed, IDC_SAVE_BMP, path);
    return r ? LoadPicture(path, img) : r;
}

}  // namespace e2e

namespace e2e {

// ---- a layered project to move things on ----

CPixel SmoothPixel(int w, int h, int x, int y)
{
    return CPixel::FromBGRA((BYTE)(40 + 160 * x / w), (BYTE)(60 + 140 * y / h), 120, 255);
}

::testing::AssertionResult WriteSmoothProject(const std::string& path, int w, int h, const RECT* red)
{
    CLayerDoc doc;
    if (!doc.CreateFilled(w, h, 0xFF000000))
        return ::testing::AssertionFailure() << "no document";
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            doc.GetLayer(0)->m_Image.PutPixel(x, y, SmoothPixel(w, h, x, y));
    if (red) {
        CLayer* layer = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        const int rw = red->right - red->left, rh = red->bottom - red->top;
        if (!layer || layer->m_Image.Create((UINT)rw, (UINT)rh) != 0)
            return ::testing::AssertionFailure() << "no layer";
        for (int y = 0; y < rh; y++)
            for (int x = 0; x < rw; x++)
                layer->m_Image.PutPixel(x, y, CPixel::FromValue(0xFF000000 | kRed));
        layer->m_x = red->left;
        layer->m_y = red->top;
        doc.SetCurLayerIndex(1);
    }
    if (!SaveProject(&doc, nullptr, path.c_str(), FALSE))
        return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
}

POINT ScreenPoint(Editor& ed, const RECT& box, POINT p)
{
    POINT s = {box.left + p.x, box.top + p.y};
    ::ClientToScreen(ed.Canvas(), &s);
    return s;
}

}  // namespace e2e

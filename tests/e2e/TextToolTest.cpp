// The text tool in the editor, with the real mouse and keys: a click on the canvas starts a
// text, typed in Latin letters into the tool's dialog, Chinese ones pasted, and confirmed; a click on it
// opens it again, its box is dragged, the text typed anew and set upright, and confirmed; one
// Ctrl+Z gives the first text back where it was, a second one takes the text layer away. What
// the user keeps is read from the projects the editor saves (the text layer's name, text, style
// and place) and from the merged picture it exports.
#include "Pictures.h"
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

using namespace e2e;

namespace {

const int kW = 240, kH = 180;
// Where the first text starts and where its box is dragged to, in image points.
const POINT kFirst = {120, 110};
const POINT kDragBy = {-60, -50};
// The two texts: GBK in this program, typed as the characters they are.
const char kFirstText[] = "Fenn中文";
const wchar_t kChinese[] = L"\x4E2D\x6587";  // the characters of "中文"
const char kSecondText[] = "Moved";

// Chinese put into the text field as a user without a Chinese keyboard does it: copied to the
// clipboard elsewhere and pasted with Ctrl+V. Wine cannot type it: its keyboard is the X
// server's US layout, characters sent without keys (SendInput with KEYEVENTF_UNICODE) reach a
// field of the "A" functions as single bytes of that layout's code page, and an input method's
// WM_IME_CHAR reaches it as two single-byte WM_CHARs, which Wine's edit field takes one byte at
// a time: question marks either way.
bool CopyToClipboard(const wchar_t* text)
{
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!h)
        return false;
    memcpy(::GlobalLock(h), text, bytes);
    ::GlobalUnlock(h);
    bool ok = false;
    for (int i = 0; i < 20 && !ok; ++i) {
        ok = ::OpenClipboard(nullptr) != FALSE;
        if (!ok)
            Editor::Settle(50);
    }
    if (!ok) {
        ::GlobalFree(h);
        return false;
    }
    ::EmptyClipboard();
    ok = ::SetClipboardData(CF_UNICODETEXT, h) != nullptr;
    ::CloseClipboard();
    if (!ok)
        ::GlobalFree(h);
    return ok;
}

std::string EditText(HWND dlg)
{
    char text[256] = "";
    ::GetDlgItemTextA(dlg, IDC_TEXT_EDIT, text, sizeof text);
    return text;
}

// The screen point of an image point at 100 %.
POINT Screen(Editor& ed, const RECT& box, POINT p)
{
    POINT s = {box.left + p.x, box.top + p.y};
    ::ClientToScreen(ed.Canvas(), &s);
    return s;
}

// The document as the save dialog writes it into a project, read back.
::testing::AssertionResult SavedDocument(Editor& ed, const char* name, CLayerDoc* doc)
{
    const std::string path = ed.Folder() + name + ".flpd";
    ::testing::AssertionResult r = SaveThrough(ed, IDC_SAVE_PROJECT, path);
    if (!r)
        r = SaveThrough(ed, IDC_SAVE_PROJECT, path);
    if (!r)
        return r;
    CLayerHistory history;
    if (!history.InitInFolder(ed.Folder().c_str()) || !LoadProject(doc, &history, path.c_str(), "open"))
        return ::testing::AssertionFailure() << "cannot read " << path;
    return ::testing::AssertionSuccess();
}

// The one text layer of a saved document, above the picture.
::testing::AssertionResult OneText(CLayerDoc& doc, CTextLayer** text)
{
    if (doc.GetLayerCount() != 2)
        return ::testing::AssertionFailure() << doc.GetLayerCount() << " layers";
    *text = dynamic_cast<CTextLayer*>(doc.GetLayer(1));
    if (!*text || doc.GetLayer(1)->m_nKind != LAYER_KIND_TEXT)
        return ::testing::AssertionFailure() << "layer 1 is no text layer";
    return ::testing::AssertionSuccess();
}

// How many pixels of the rectangle (image points) show ink: a colour well away from what the
// quarters picture has there (the text is black, smoothed at its edges).
int InkPixels(const CLPImage& img, RECT r)
{
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, (int)img.m_nHeight); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, (int)img.m_nWidth); ++x) {
            DWORD want = 0;
            if (QuarterAt(kW, kH, x, y, 1, &want) && !Near(Rgb(img, x, y), want, 60))
                ++n;
        }
    return n;
}

// The text dialog, shown.
HWND TextDialog(Editor& ed)
{
    HWND dlg = WaitForDialogWith(ed, IDC_TEXT_EDIT, 8000);
    return dlg && ::IsWindowVisible(dlg) ? dlg : nullptr;
}

}  // namespace

TEST(TextTool, NewTextDraggedRetypedAndUndone)
{
    Editor ed("text-tool");
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(kW, kH)));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, kW, kH, &box));
    ASSERT_TRUE(TakeTool(ed, "文字工具"));

    // A click on the canvas: a new text, the dialog up with the pointer over its text field.
    const POINT first = Screen(ed, box, kFirst);
    ed.ClickScreen(first.x, first.y);
    HWND dlg = TextDialog(ed);
    ASSERT_TRUE(dlg) << "no text dialog";
    RECT dlgRect;
    ::GetWindowRect(dlg, &dlgRect);
    const POINT dragBy = {kDragBy.x, kDragBy.y};
    ASSERT_FALSE(::PtInRect(&dlgRect, first)) << "the dialog covers the text";
    ed.TypeText("Fenn");
    EXPECT_TRUE(WaitUntil([&] { return EditText(dlg) == "Fenn"; }, 3000));
    ASSERT_TRUE(CopyToClipboard(kChinese));
    ed.Chord(VK_CONTROL, 'V');
    EXPECT_TRUE(WaitUntil([&] { return EditText(dlg) == kFirstText; }, 3000)) << "the field holds " << EditText(dlg);
    Editor::Settle();
    ed.Save(ShootWindow(ed.MainWindow(), false), "typed");
    ASSERT_TRUE(ed.ClickControl(dlg, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dlg); }, 3000));

    CLayerDoc doc;
    CTextLayer* text = nullptr;
    ASSERT_TRUE(SavedDocument(ed, "first", &doc));
    ASSERT_TRUE(OneText(doc, &text));
    EXPECT_STREQ(kFirstText, text->m_szText);
    EXPECT_STREQ(kFirstText, doc.GetLayer(1)->m_szName);
    // Where the click fell, to the pointer's precision.
    const POINT at = {text->m_x, text->m_y};
    EXPECT_NEAR(kFirst.x, at.x, 4);
    EXPECT_NEAR(kFirst.y, at.y, 4);
    EXPECT_EQ(0, text->m_Style.vertical);
    const RECT firstRect = text->GetRect();
    EXPECT_GT(firstRect.right - firstRect.left, 30) << "four letters and two characters";
    const std::string firstBmp = ed.Folder() + "first.bmp";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, firstBmp));
    CLPImage exported;
    ASSERT_TRUE(LoadPicture(firstBmp, &exported));
    EXPECT_GT(InkPixels(exported, firstRect), 20) << "the text's strokes in the exported picture";
    // The Chinese half of the text has strokes too: its own glyphs, not empty boxes.
    RECT chinese = firstRect;
    chinese.left = (firstRect.left + firstRect.right) / 2 + 4;
    EXPECT_GT(InkPixels(exported, chinese), 20) << "the Chinese characters' strokes";

    // The text clicked again: open for editing; its box dragged; the text typed anew, upright.
    ASSERT_TRUE(TakeTool(ed, "文字工具"));
    const POINT grab = Screen(ed, box, POINT{kFirst.x + 2, kFirst.y + 4});
    ed.ClickScreen(grab.x, grab.y);
    dlg = TextDialog(ed);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(kFirstText, EditText(dlg));
    Editor::Settle();
    ed.Save(ShootWindow(ed.MainWindow(), false), "reopened");
    ed.Drag(grab, POINT{grab.x + dragBy.x, grab.y + dragBy.y});
    Editor::Settle();
    ed.Save(ShootWindow(ed.MainWindow(), false), "dragged");
    ASSERT_TRUE(ed.ClickControl(dlg, IDC_TEXT_EDIT));
    ed.Key(VK_END);
    for (int i = 0; i < 8; ++i)
        ed.Key(VK_BACK);
    ed.TypeText(kSecondText);
    EXPECT_TRUE(WaitUntil([&] { return EditText(dlg) == kSecondText; }, 3000)) << "the field holds " << EditText(dlg);
    ASSERT_TRUE(ed.ClickControl(dlg, IDC_TEXT_VERTICAL));
    Editor::Settle();
    ed.Save(ShootWindow(ed.MainWindow(), false), "retyped");
    ASSERT_TRUE(ed.ClickControl(dlg, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dlg); }, 3000));

    CLayerDoc second;
    ASSERT_TRUE(SavedDocument(ed, "second", &second));
    ASSERT_TRUE(OneText(second, &text));
    EXPECT_STREQ(kSecondText, text->m_szText);
    EXPECT_STREQ(kSecondText, second.GetLayer(1)->m_szName);
    EXPECT_EQ(1, text->m_Style.vertical);
    // As far as the pointer went at 100 %, to the precision of the pointer's moves.
    EXPECT_NEAR(at.x + kDragBy.x, text->m_x, 6);
    EXPECT_NEAR(at.y + kDragBy.y, text->m_y, 6);
    const RECT secondRect = text->GetRect();
    EXPECT_GT(secondRect.bottom - secondRect.top, secondRect.right - secondRect.left) << "set upright";
    const std::string secondBmp = ed.Folder() + "second.bmp";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, secondBmp));
    ASSERT_TRUE(LoadPicture(secondBmp, &exported));
    EXPECT_GT(InkPixels(exported, secondRect), 20);
    EXPECT_EQ(0, InkPixels(exported, firstRect)) << "nothing left where the first text was";

    // Undo: the first text where it was; undo again: no text layer.
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    CLayerDoc undone;
    ASSERT_TRUE(SavedDocument(ed, "undo1", &undone));
    ASSERT_TRUE(OneText(undone, &text));
    EXPECT_STREQ(kFirstText, text->m_szText);
    EXPECT_STREQ(kFirstText, undone.GetLayer(1)->m_szName);
    EXPECT_EQ(at.x, text->m_x);
    EXPECT_EQ(at.y, text->m_y);
    EXPECT_EQ(0, text->m_Style.vertical);
    ed.Save(ShootWindow(ed.MainWindow(), false), "undo1");

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    CLayerDoc bare;
    ASSERT_TRUE(SavedDocument(ed, "undo2", &bare));
    EXPECT_EQ(1, bare.GetLayerCount());
    ed.Save(ShootWindow(ed.MainWindow(), false), "undo2");
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The editor's compiled resources: the string table's texts arrive as the GBK bytes of their
// characters, the class library shows the program's own wording, the drawn pictures load with
// their sizes, and the frame takes its title and icon from resource 128.
#include <gtest/gtest.h>

#include <string>

#include "TestApp.h"
#include "res/resource.h"

namespace {

std::string Loaded(UINT nID)
{
    char buf[256] = "";
    int n = ::LoadStringA(::GetModuleHandleA(nullptr), nID, buf, sizeof buf);
    return std::string(buf, n > 0 ? (size_t)n : 0);
}

TEST(StringTable, TextsLoadAsTheirGbkBytes)
{
    // the bytes spelled out, so that the check does not rest on how this file is compiled
    struct Case {
        UINT id;
        const char* bytes;
    } cases[] = {
        {AFX_IDS_APP_TITLE, "Fennlight"},
        {IDR_MAINFRAME, "Fennlight"},
        {IDS_SOCKETS_INIT_FAILED, "Failed to Init Windows Socket"},
        {AFX_IDP_PARSE_INT, "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3"},
        {AFX_IDP_PARSE_STRING_SIZE, "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xBB\xB3\xAC\xB9\xFD %1 \xB8\xF6\xD7\xD6\xB7\xFB\xA1\xA3"},
    };
    ASSERT_EQ(936u, ::GetACP()) << "the tests run in the target's code page";
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.bytes), Loaded(c.id)) << "string " << c.id;
    // and the same as this program's own literals
    EXPECT_EQ(std::string("请输入一个整数。"), Loaded(AFX_IDP_PARSE_INT));
    EXPECT_STREQ("Fennlight", AfxGetAppName());
}

class CNumberWnd : public CWnd {
public:
    int m_nValue = 0;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1, m_nValue);
        DDV_MinMaxInt(pDX, m_nValue, 1, 10);
    }
};

TEST(StringTable, DataExchangeRefusalsUseTheProgramsWording)
{
    CNumberWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "numbers", WS_POPUP, 0, 0, 200, 60, MainWnd().m_hWnd, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &wnd, 1));
    struct Case {
        const char* typed;
        const char* box;
    } cases[] = {
        {"abc", "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3"},
        {"50", "\xC7\xEB\xCA\xE4\xC8\xEB 1 \xB5\xBD 10 \xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA1\xA3"},
    };
    for (const Case& c : cases) {
        edit.SetWindowText(c.typed);
        MessageBoxAnswerer answer;
        EXPECT_FALSE(wnd.UpdateData(TRUE));
        ASSERT_EQ(1u, answer.boxes.size()) << c.typed;
        EXPECT_EQ(std::string(c.box), answer.boxes[0].text) << c.typed;
        EXPECT_EQ("Fennlight", answer.boxes[0].caption);
    }
    wnd.DestroyWindow();
}

TEST(DialogInitData, ChineseListItemsArriveAsTheirGbkBytes)
{
    // the crop panel's ratio combo (template 138, control 1028), filled from the template's data
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "lists", WS_POPUP, 0, 0, 200, 200, MainWnd().m_hWnd, nullptr));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 100, 150}, &host, 1028));
    AfxFillDialogInitData(host.m_hWnd, MAKEINTRESOURCEA(138));
    const char* items[] = {
        "\xB2\xBB\xCB\xF8\xB6\xA8\xB1\xC8\xC0\xFD", "\xD4\xAD\xCA\xBC\xB1\xC8\xC0\xFD",
        "4:3", "3:4", "3:2", "2:3", "\xD7\xD4\xB6\xA8\xD2\xE5",
    };
    ASSERT_EQ(7, (int)combo.SendMessage(CB_GETCOUNT)) << "every record's length is its stored bytes";
    for (int i = 0; i < 7; ++i) {
        char text[64] = "";
        combo.SendMessage(CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        EXPECT_EQ(std::string(items[i]), text) << "item " << i;
    }
    EXPECT_EQ(std::string("自定义"), std::string(items[6]));
    host.DestroyWindow();
}

TEST(Pictures, IconCursorAndToolBarImagesLoadWithTheirSizes)
{
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    HICON hIcon = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0);
    ASSERT_NE(nullptr, hIcon);
    ICONINFO ii = {};
    ASSERT_TRUE(::GetIconInfo(hIcon, &ii));
    BITMAP bm = {};
    ::GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(32, bm.bmWidth);
    ::DeleteObject(ii.hbmColor);
    ::DeleteObject(ii.hbmMask);
    ::DestroyIcon(hIcon);
    HICON hSmall = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(nullptr, hSmall);
    ::DestroyIcon(hSmall);

    HCURSOR hHand = theApp.LoadCursor(IDC_HAND_CURSOR);
    ASSERT_NE(nullptr, hHand);
    ICONINFO ci = {};
    ASSERT_TRUE(::GetIconInfo((HICON)hHand, &ci));
    EXPECT_FALSE(ci.fIcon);
    EXPECT_EQ(6u, ci.xHotspot);
    EXPECT_EQ(0u, ci.yHotspot);
    ::DeleteObject(ci.hbmColor);
    ::DeleteObject(ci.hbmMask);

    CToolBar bar;
    ASSERT_TRUE(bar.LoadToolBar(IDR_MAINFRAME));
    EXPECT_EQ(CSize(16, 15), bar.m_sizeImage);
    ASSERT_EQ(11, bar.GetCount());
    EXPECT_EQ((UINT)ID_FILE_NEW, bar.GetItemID(0));
    EXPECT_EQ(0u, bar.GetItemID(4));
    EXPECT_EQ(9, bar.CommandToIndex(ID_EDIT_UNDO));
    UINT nID, nStyle;
    int iImage;
    bar.GetButtonInfo(10, nID, nStyle, iImage);
    EXPECT_EQ((UINT)ID_EDIT_REDO, nID);
    EXPECT_EQ(8, iImage) << "images count the buttons only";
    bar.GetButtonInfo(4, nID, nStyle, iImage);
    EXPECT_EQ((UINT)TBBS_SEPARATOR, nStyle);
    EXPECT_EQ(-1, iImage);

    HBITMAP hImages = ::LoadBitmapA(hInst, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(nullptr, hImages);
    ::GetObjectA(hImages, sizeof bm, &bm);
    EXPECT_EQ(9 * 16, bm.bmWidth) << "one image per button";
    EXPECT_EQ(15, bm.bmHeight);
    ::DeleteObject(hImages);
}

class CPlainFrame : public CFrameWnd {};

TEST(Frame, LoadFrameTakesTitleAndIconOfResource128)
{
    CWnd* saved = theApp.m_pMainWnd;
    CPlainFrame* frame = new CPlainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    char title[64] = "";
    frame->GetWindowText(title, sizeof title);
    EXPECT_STREQ("Fennlight", title);
    EXPECT_NE(0u, (UINT_PTR)::GetClassLongPtrA(frame->m_hWnd, GCLP_HICON));
    frame->DestroyWindow();
    theApp.m_pMainWnd = saved;
}

}  // namespace

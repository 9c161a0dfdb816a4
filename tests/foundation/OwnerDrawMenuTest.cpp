// The owner-drawn menu: the template walk, accelerator alignment, mnemonics, colours and the
// check mark as plain functions; then a menu loaded from the tests' own resources: its tree,
// its tool-bar images, measuring, both looks drawn into bitmaps, and its destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MenuTestResource.h"
#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/AppContext.h"
#include "foundation/OwnerDrawMenu.h"

using testutil::DibCanvas;
using testutil::PixelOf;
using testutil::Pixels;

namespace {

// ---- plain functions ----

// Records what the walk asks for, with levels numbered in the order they are made.
struct RecordingBuilder {
    std::vector<std::string> events;
    int nextLevel = 1;
    static std::string Narrow(const wchar_t* t)
    {
        std::string s;
        for (; *t; ++t)
            s += (char)*t;
        return s;
    }
    int Popup(int parent, UINT flags, const wchar_t* text)
    {
        int level = nextLevel++;
        events.push_back("popup " + std::to_string(parent) + " " + Narrow(text) + " " + std::to_string(flags) +
                         " -> " + std::to_string(level));
        return level;
    }
    void Item(int level, UINT flags, UINT id, const wchar_t* text)
    {
        events.push_back("item " + std::to_string(level) + " " + Narrow(text) + " " + std::to_string(flags) + " " +
                         std::to_string(id));
    }
    void EndLevel(int level) { events.push_back("end " + std::to_string(level)); }
};

struct TemplateWriter {
    std::vector<BYTE> bytes{0, 0, 0, 0};  // version 0, items right after the header
    void Word(UINT w)
    {
        bytes.push_back((BYTE)w);
        bytes.push_back((BYTE)(w >> 8));
    }
    void Text(const char* t)
    {
        for (; *t; ++t)
            Word((BYTE)*t);
        Word(0);
    }
    void Popup(UINT flags, const char* t)
    {
        Word(flags | MF_POPUP);
        Text(t);
    }
    void Item(UINT flags, UINT id, const char* t)
    {
        Word(flags);
        Word(id);
        Text(t);
    }
};

TEST(MenuTemplateWalk, NestedDropDownsEndAtEveryLevel)
{
    TemplateWriter w;
    w.Popup(0, "A");
    w.Item(0, 1, "a1");
    w.Popup(MF_END, "B");     // last of A
    w.Item(MF_END, 2, "b1");  // ends B, and with it A
    w.Popup(MF_END, "C");     // last of the bar
    w.Popup(MF_END, "D");     // last of C
    w.Item(MF_GRAYED | MF_END, 3, "d1");
    RecordingBuilder b;
    ASSERT_TRUE(WalkMenuTemplate(w.bytes.data(), w.bytes.size(), 0, b));
    const std::vector<std::string> want = {
        "popup 0 A 16 -> 1", "item 1 a1 0 1", "popup 1 B 16 -> 2", "item 2 b1 0 2", "end 2", "end 1",
        "popup 0 C 16 -> 3", "popup 3 D 16 -> 4", "item 4 d1 1 3", "end 4", "end 3", "end 0",
    };
    EXPECT_EQ(want, b.events);

    // Cut anywhere, the walk stops at the end of the data instead of reading past it.
    for (size_t size = 0; size < w.bytes.size(); ++size) {
        RecordingBuilder cut;
        EXPECT_FALSE(WalkMenuTemplate(w.bytes.data(), size, 0, cut)) << size;
    }
}

std::vector<std::wstring> Aligned(std::vector<std::wstring> texts, int (*widthOf)(const std::wstring&))
{
    std::vector<std::wstring*> ptrs;
    for (std::wstring& t : texts)
        ptrs.push_back(&t);
    COwnerDrawMenu::AlignAcceleratorTexts(ptrs, widthOf);
    return texts;
}

// every character two units wide
int TwoUnitsEach(const std::wstring& s)
{
    return 2 * (int)s.size();
}

// spaces take no room at all, as in a font without a space glyph
int SpacesTakeNothing(const std::wstring& s)
{
    return 2 * (int)std::count_if(s.begin(), s.end(), [](wchar_t c) { return c != L' '; });
}

TEST(MenuAccelerators, LeftPartsPaddedToTheWidestPlusASpace)
{
    struct Case {
        std::vector<std::wstring> in, out;
    } cases[] = {
        // the widest left part with its space is 24
        {{L"&New\tCtrl+N", L"&Open a file\tCtrl+O", L"Plain", L"", L"A\tB\tC"},
         {L"&New         \tCtrl+N", L"&Open a file \tCtrl+O", L"Plain", L"", L"A            \tB\tC"}},
        // an item without a TAB is the widest: its whole text with a space sets the column
        {{L"A\tX", L"Long plain text"}, {L"A               \tX", L"Long plain text"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Aligned(c.in, TwoUnitsEach)) << c.in.size();

    // A space that does not widen the text: padding stops instead of running on for ever.
    const std::vector<std::wstring> texts = {L"&New\tCtrl+N", L"&Open\tCtrl+O"};
    EXPECT_EQ(texts, Aligned(texts, SpacesTakeNothing));
}

TEST(MenuMnemonic, FirstTextWithAmpersandAndTheLetter)
{
    const std::vector<const wchar_t*> texts = {L"&Save", L"&Open", L"Sep&arate", L"Print && &Quit", L"x&"};
    struct Case {
        UINT ch;
        int pos;
    } cases[] = {
        {'s', 0}, {'S', 0}, {'o', 1}, {'A', 2}, {'q', 3}, {'&', 3}, {'p', -1}, {'z', -1}, {0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pos, COwnerDrawMenu::FindMnemonicIn(texts, c.ch)) << (char)c.ch;
}

TEST(MenuColours, LightenColorMovesTowardsWhite)
{
    struct Case {
        COLORREF in;
        double x;
        COLORREF out;
    } cases[] = {
        {RGB(0, 100, 255), 0.35, RGB(89, 154, 255)},  // 0 + 89.25, 100 + 54.25
        {RGB(10, 36, 106), 0.85, RGB(218, 222, 232)},
        {RGB(128, 128, 128), 0.55, RGB(197, 197, 197)},
        {RGB(1, 2, 3), 1.0, RGB(255, 255, 255)},
        {RGB(1, 2, 3), 0.0, RGB(1, 2, 3)},
        {RGB(1, 2, 3), -0.5, RGB(1, 2, 3)},
        {RGB(1, 2, 3), 1.5, RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, COwnerDrawMenu::LightenColor(c.in, c.x)) << std::hex << c.in << " " << c.x;
}

TEST(MenuVersion, ClassesFromTheVersionWord)
{
    struct Case {
        DWORD version;
        int cls;
    } cases[] = {
        {0x80000003, 0},  // a 16-bit host
        {0x80000004, 1},  // Windows 95
        {0xC0000A04, 1},  // Windows 98
        {0x05280003, 2},  // NT 3.51
        {0x05650004, 3},  // NT 4
        {0x1DB10106, 3},  // 7
        {0x4A61000A, 3},  // 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cls, WindowsVersionClassOf(c.version)) << std::hex << c.version;
    EXPECT_EQ(GetWindowsVersionClass(), g_nWindowsVersionClass);
}

TEST(MenuMarks, CheckMarkColumnsAndRadioDot)
{
    DibCanvas canvas(20, 20);
    ::PatBlt(canvas.Hdc(), 0, 0, 20, 20, WHITENESS);
    CDC* pDC = CDC::FromHandle(canvas.Hdc());
    COwnerDrawMenu::DrawCheckMark(pDC, 5, 6, RGB(0, 0, 255));
    ::GdiFlush();
    const int tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int i = x - 5;
            const bool ink = i >= 0 && i < 7 && y >= 6 + tops[i] && y < 6 + tops[i] + 3;
            EXPECT_EQ(ink ? 0x0000FFu : 0xFFFFFFu, canvas.At(x, y)) << x << "," << y;
        }

    ::PatBlt(canvas.Hdc(), 0, 0, 20, 20, WHITENESS);
    COwnerDrawMenu::DrawRadioDot(pDC, 4, 4, RGB(255, 0, 0));
    ::GdiFlush();
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            if (canvas.At(x, y) == 0xFFFFFF)
                continue;
            EXPECT_TRUE(x >= 4 && x < 10 && y >= 4 && y < 10) << x << "," << y;
            ++inside;
        }
    EXPECT_EQ(0xFF0000u, canvas.At(6, 6));
    EXPECT_GE(inside, 16);
}

// ---- a loaded menu ----

// The device's capabilities as a palette screen (256 colours) would give them.
int WINAPI PaletteScreenCaps(HDC hDC, int nIndex)
{
    int v = ::GetDeviceCaps(hDC, nIndex);
    return nIndex == RASTERCAPS ? v | RC_PALETTE : v;
}

const int kItemWidth = 220;

// The menu font's extent of a wide text on the main window, as the menu measures.
int MenuTextWidth(const std::wstring& s)
{
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    EXPECT_TRUE(::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    HFONT hFont = ::CreateFontIndirectA(&ncm.lfMenuFont);
    HDC hDC = ::GetDC(MainWnd().m_hWnd);
    HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    SIZE ext = {0, 0};
    ::GetTextExtentPoint32W(hDC, s.c_str(), (int)s.size(), &ext);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(MainWnd().m_hWnd, hDC);
    ::DeleteObject(hFont);
    return ext.cx;
}

class LoadedMenuTest : public ::testing::Test {
protected:
    COwnerDrawMenu menu;
    COwnerDrawMenu* file = nullptr;
    COwnerDrawMenu* edit = nullptr;

    void SetUp() override
    {
        MainWnd();
        g_bFlatMenuColumnDistinct = 1;
        g_bFlatMenuColumnEqual = 1;
        ASSERT_EQ(1, menu.LoadMenu(IDR_TEST_MENU));
        file = Sub(&menu, 0);
        edit = Sub(&menu, 1);
        ASSERT_TRUE(file && edit);
    }
    void TearDown() override
    {
        COwnerDrawMenu::s_pfnGetDeviceCaps = ::GetDeviceCaps;
        g_pButtonSkin = nullptr;
        g_ButtonSkin.Free();
    }
    static COwnerDrawMenu* Sub(COwnerDrawMenu* pMenu, int pos)
    {
        CMenu* p = CMenu::FromHandlePermanent(::GetSubMenu(pMenu->m_hMenu, pos));
        return p && p->IsKindOf(RUNTIME_CLASS(COwnerDrawMenu)) ? static_cast<COwnerDrawMenu*>(p) : nullptr;
    }
    static COwnerDrawMenuItem* Item(COwnerDrawMenu* pMenu, int pos)
    {
        return (COwnerDrawMenuItem*)pMenu->m_MenuItems[pos];
    }
    static int ItemHeight(COwnerDrawMenu* pMenu, int pos)
    {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = ::GetMenuItemID(pMenu->m_hMenu, pos);
        mis.itemData = (ULONG_PTR)Item(pMenu, pos);
        pMenu->MeasureItem(&mis);
        return (int)mis.itemHeight;
    }
    // Draws item pos of pMenu at the top of the canvas, in the given state.
    static void Draw(COwnerDrawMenu* pMenu, int pos, UINT state, DibCanvas& canvas, int top = 0)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemID = ::GetMenuItemID(pMenu->m_hMenu, pos);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = (HWND)pMenu->m_hMenu;
        dis.hDC = canvas.Hdc();
        ::SetRect(&dis.rcItem, 0, top, kItemWidth, top + ItemHeight(pMenu, pos));
        dis.itemData = (ULONG_PTR)Item(pMenu, pos);
        pMenu->DrawItem(&dis);
        ::GdiFlush();
    }
    // A strip of three rows, each one colour (red, green, blue), as the button skin.
    static void LoadStrip()
    {
        ASSERT_EQ(0, g_ButtonSkin.Create(30, 24));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                g_ButtonSkin.PutPixel(x, y, CPixel::FromBGRA(y < 8 ? 0 : y < 16 ? 30 : 220, y < 8 ? 0 : y < 16 ? 190 : 0,
                                                             y < 8 ? 220 : y < 16 ? 20 : 0, 255));
        g_pButtonSkin = &g_ButtonSkin;
    }
    static int Count(const DibCanvas& canvas, int height, DWORD pixel)
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                n += canvas.At(x, y) == pixel;
        return n;
    }
    // The images of the tests' tool bar: a square of one colour inside a grey border.
    static void LoadPlainImages(CImageList& images)
    {
        ASSERT_TRUE(images.Create(IDR_TEST_TOOLBAR, 16, 1, RGB(192, 192, 192)));
    }
    // The colour in the middle of an item's own image.
    static DWORD ImageColour(const COwnerDrawMenuItem* pItem)
    {
        if (!pItem->m_pImages)
            return 0xFFFFFFFF;
        DibCanvas canvas(16, 15);
        ::PatBlt(canvas.Hdc(), 0, 0, 16, 15, BLACKNESS);
        ImageList_Draw(pItem->m_pImages->m_hImageList, pItem->m_nImageIndex, canvas.Hdc(), 0, 0, ILD_TRANSPARENT);
        ::GdiFlush();
        return canvas.At(8, 7);
    }
};

TEST_F(LoadedMenuTest, BuildsTheTreeWithAPlainBarAndOwnerDrawnDropDowns)
{
    ASSERT_EQ(2, ::GetMenuItemCount(menu.m_hMenu));
    ASSERT_EQ(2, menu.m_MenuItems.GetSize());
    const wchar_t* barTexts[] = {L"&File", L"编辑(&E)"};
    for (int i = 0; i < 2; ++i) {
        const UINT state = ::GetMenuState(menu.m_hMenu, (UINT)i, MF_BYPOSITION);
        EXPECT_EQ(0u, state & (MF_OWNERDRAW | MF_SEPARATOR)) << i;
        wchar_t text[64] = L"";
        ::GetMenuStringW(menu.m_hMenu, (UINT)i, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(barTexts[i], text);
        EXPECT_EQ((UINT)(MF_BYPOSITION | MF_STRING | MF_POPUP), Item(&menu, i)->m_nFlags);
    }

    struct Want {
        UINT id;  // 0: a separator, ~0: a drop-down
        const wchar_t* textStart;
    };
    const Want fileWant[] = {{ID_TEST_NEW, L"&New"}, {ID_TEST_OPEN, L"&Open a file..."}, {0, L""},
                             {~0u, L"&Recent"},      {ID_TEST_CHINESE, L"打开图片(&K)"}, {ID_TEST_EXIT, L"E&xit"}};
    ASSERT_EQ(6, ::GetMenuItemCount(file->m_hMenu));
    ASSERT_EQ(6, file->m_MenuItems.GetSize());
    for (int i = 0; i < 6; ++i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU | MIIM_ID;
        ASSERT_TRUE(::GetMenuItemInfoW(file->m_hMenu, (UINT)i, TRUE, &mii));
        EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << i;
        EXPECT_EQ((ULONG_PTR)Item(file, i), mii.dwItemData) << i;
        const std::wstring& text = Item(file, i)->m_szText;
        EXPECT_EQ(0u, text.find(fileWant[i].textStart)) << i;
        if (fileWant[i].id == ~0u) {
            EXPECT_TRUE(mii.hSubMenu != nullptr);
            EXPECT_TRUE(COwnerDrawMenu::IsOwnedMenu(mii.hSubMenu));
        } else {
            EXPECT_EQ(fileWant[i].id, mii.wID) << i;
            EXPECT_EQ(fileWant[i].id == 0, (mii.fType & MFT_SEPARATOR) != 0) << i;
        }
    }
    EXPECT_EQ(L"E&xit", Item(file, 5)->m_szText);
    EXPECT_TRUE(::GetMenuState(file->m_hMenu, ID_TEST_EXIT, MF_BYCOMMAND) & MF_GRAYED);
    COwnerDrawMenu* recent = Sub(file, 3);
    ASSERT_TRUE(recent);
    EXPECT_EQ(2, ::GetMenuItemCount(recent->m_hMenu));
    EXPECT_EQ(ID_TEST_RECENT2, ::GetMenuItemID(recent->m_hMenu, 1));

    // the items after a nested drop-down ended at three levels at once
    ASSERT_EQ(4, ::GetMenuItemCount(edit->m_hMenu));
    EXPECT_EQ(ID_TEST_PASTE, ::GetMenuItemID(edit->m_hMenu, 2));
    COwnerDrawMenu* more = Sub(edit, 3);
    ASSERT_TRUE(more);
    ASSERT_EQ(1, ::GetMenuItemCount(more->m_hMenu));
    COwnerDrawMenu* deeper = Sub(more, 0);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(ID_TEST_DEEP, ::GetMenuItemID(deeper->m_hMenu, 0));
    EXPECT_EQ(1, deeper->m_bSharedCheckImages);
    EXPECT_EQ(-1, deeper->m_nCheckedImage);

    CString text;
    EXPECT_TRUE(menu.GetMenuText(ID_TEST_DEEP, text, MF_BYCOMMAND));
    EXPECT_STREQ("Deep", text);
    EXPECT_TRUE(file->GetMenuText(4, text, MF_BYPOSITION));
    EXPECT_EQ(0, strncmp(text, "打开图片(&K)", strlen("打开图片(&K)")));
    EXPECT_STREQ("\tCtrl+K", strchr(text, '\t'));
    EXPECT_FALSE(menu.GetMenuText(ID_TEST_NOT_IN_MENU, text, MF_BYCOMMAND));

    COwnerDrawMenu missing;
    EXPECT_EQ(0, missing.LoadMenu(IDR_TEST_MISSING));
    EXPECT_TRUE(missing.m_hMenu == nullptr);
}

TEST_F(LoadedMenuTest, AcceleratorTextsStartAtOneColumn)
{
    // File has three items with accelerators, Edit two; with Chinese left parts of their own
    const COwnerDrawMenu* menus[] = {file, edit};
    for (const COwnerDrawMenu* pMenu : menus) {
        // The column: the widest left part (the whole text without a TAB) with one space after
        // it. The texts are padded already; the menu's own texts end in no space, so the left
        // parts without their trailing spaces are the ones loaded.
        int target = 0;
        std::vector<std::wstring> lefts;
        for (int i = 0; i < pMenu->m_MenuItems.GetSize(); ++i) {
            const std::wstring& t = ((COwnerDrawMenuItem*)pMenu->m_MenuItems[i])->m_szText;
            const size_t tab = t.find(L'\t');
            std::wstring left = tab == std::wstring::npos ? t : t.substr(0, tab);
            if (tab != std::wstring::npos) {
                lefts.push_back(left);
                left.erase(left.find_last_not_of(L' ') + 1);
            }
            target = std::max(target, MenuTextWidth(left + L" "));
        }
        ASSERT_GE(lefts.size(), 2u);
        for (const std::wstring& l : lefts) {
            // each padded until it reaches the column: one space less falls short of it
            ASSERT_FALSE(l.empty());
            EXPECT_EQ(L' ', l.back());
            EXPECT_GE(MenuTextWidth(l), target);
            EXPECT_LT(MenuTextWidth(l.substr(0, l.size() - 1)), target);
        }
    }
}

TEST_F(LoadedMenuTest, MnemonicRunsTheItemOfTheLetter)
{
    const UINT popup = MF_POPUP;
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('o', popup, file));
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('O', popup, file));
    EXPECT_EQ(MAKELRESULT(4, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('k', popup, file));
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('c', popup, edit));
    EXPECT_EQ(0, COwnerDrawMenu::FindMnemonic('q', popup, file));
    EXPECT_EQ(0, COwnerDrawMenu::FindMnemonic('o', 0, file));
    EXPECT_EQ(0, COwnerDrawMenu::FindMnemonic('o', popup, nullptr));

    // The system menu got an item behind the menu's back: the items are matched again first.
    COwnerDrawMenuItem* pNew = Item(file, 0);
    ASSERT_TRUE(::AppendMenuW(file->m_hMenu, MF_STRING, 9230, L"&Zoom"));
    // and a plain text replaced an owner-drawn one
    ASSERT_TRUE(::ModifyMenuW(file->m_hMenu, 1, MF_BYPOSITION | MF_STRING, ID_TEST_OPEN, L"Open &again"));
    EXPECT_EQ(MAKELRESULT(6, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('z', popup, file));
    ASSERT_EQ(7, file->m_MenuItems.GetSize());
    EXPECT_EQ(pNew, Item(file, 0));
    EXPECT_EQ(L"&Zoom", Item(file, 6)->m_szText);
    EXPECT_EQ(L"Open &again", Item(file, 1)->m_szText);
    EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('a', popup, file));
    for (int i = 0; i < 7; ++i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_DATA;
        ASSERT_TRUE(::GetMenuItemInfoW(file->m_hMenu, (UINT)i, TRUE, &mii));
        EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << i;
        EXPECT_EQ((ULONG_PTR)Item(file, i), mii.dwItemData) << i;
    }
    EXPECT_TRUE(Item(file, 2)->m_nFlags & MF_SEPARATOR);
    EXPECT_TRUE(Item(file, 3)->m_nFlags & MF_POPUP);
}

TEST_F(LoadedMenuTest, MatchingAgainAndNewImagesKeepWhatTheProgramEnabledAndChecked)
{
    const UINT kept = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK;
    auto state = [this](UINT pos) { return ::GetMenuState(file->m_hMenu, pos, MF_BYPOSITION) & 0xFF & kept; };
    // New greyed, Open checked, the drop-down greyed, the template's greyed Exit enabled, and
    // the Chinese item starting a new column
    ASSERT_NE((DWORD)-1, ::EnableMenuItem(file->m_hMenu, 0, MF_BYPOSITION | MF_GRAYED));
    ASSERT_NE((DWORD)-1, ::CheckMenuItem(file->m_hMenu, 1, MF_BYPOSITION | MF_CHECKED));
    ASSERT_NE((DWORD)-1, ::EnableMenuItem(file->m_hMenu, 3, MF_BYPOSITION | MF_GRAYED));
    ASSERT_NE((DWORD)-1, ::EnableMenuItem(file->m_hMenu, 5, MF_BYPOSITION | MF_ENABLED));
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ASSERT_TRUE(::GetMenuItemInfoW(file->m_hMenu, 4, TRUE, &mii));
    mii.fType |= MFT_MENUBREAK;
    ASSERT_TRUE(::SetMenuItemInfoW(file->m_hMenu, 4, TRUE, &mii));
    UINT want[6];
    for (UINT i = 0; i < 6; ++i)
        want[i] = state(i);
    EXPECT_EQ((UINT)MF_GRAYED, want[0]);
    EXPECT_EQ((UINT)MF_CHECKED, want[1]);
    EXPECT_EQ((UINT)MF_GRAYED, want[3]);
    EXPECT_EQ((UINT)MF_MENUBREAK, want[4]);
    EXPECT_EQ(0u, want[5]);

    // an item added behind the menu's back makes the next mnemonic match the items again
    ASSERT_TRUE(::AppendMenuW(file->m_hMenu, MF_STRING | MF_CHECKED, 9230, L"&Zoom"));
    EXPECT_EQ(MAKELRESULT(6, MNC_EXECUTE), COwnerDrawMenu::FindMnemonic('z', MF_POPUP, file));
    ASSERT_EQ(7, file->m_MenuItems.GetSize());
    for (UINT i = 0; i < 6; ++i) {
        EXPECT_EQ(want[i], state(i)) << i;
        EXPECT_EQ(want[i], Item(file, (int)i)->m_nFlags & kept) << i;
    }
    EXPECT_EQ((UINT)MF_CHECKED, state(6));

    // new images for the items afterwards undo nothing either
    CImageList plain;
    LoadPlainImages(plain);
    for (UINT id : {ID_TEST_NEW, ID_TEST_OPEN, ID_TEST_CHINESE, ID_TEST_EXIT})
        menu.ModifyItem(nullptr, id, &plain, 0);
    for (UINT i = 0; i < 6; ++i) {
        EXPECT_EQ(want[i], state(i)) << i;
        EXPECT_EQ(want[i], Item(file, (int)i)->m_nFlags & kept) << i;
    }
    // and a later change of state is not undone by the next image
    ASSERT_NE((DWORD)-1, ::EnableMenuItem(file->m_hMenu, 0, MF_BYPOSITION | MF_ENABLED));
    ASSERT_NE((DWORD)-1, ::EnableMenuItem(file->m_hMenu, 5, MF_BYPOSITION | MF_GRAYED));
    menu.ModifyItem(nullptr, ID_TEST_NEW, &plain, 1);
    menu.ModifyItem(nullptr, ID_TEST_EXIT, &plain, 1);
    EXPECT_EQ(0u, state(0));
    EXPECT_EQ((UINT)MF_GRAYED, state(5));
}

TEST_F(LoadedMenuTest, MeasuresSeparatorsAndTexts)
{
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_MENU;
    mis.itemData = (ULONG_PTR)Item(file, 2);
    file->MeasureItem(&mis);
    EXPECT_EQ((UINT)(::GetSystemMetrics(SM_CYMENU) / 2), mis.itemHeight);
    EXPECT_EQ(0u, mis.itemWidth);

    mis = {};
    mis.CtlType = ODT_MENU;
    mis.itemID = ID_TEST_CHINESE;
    mis.itemData = (ULONG_PTR)Item(file, 4);
    file->MeasureItem(&mis);
    EXPECT_EQ((UINT)(MenuTextWidth(Item(file, 4)->m_szText) + 2 * 16 + 1), mis.itemWidth);
    EXPECT_EQ((UINT)std::max(::GetSystemMetrics(SM_CYMENU), 15 + 4), mis.itemHeight);

    // Through the window: a drop-down item inside a drop-down reaches the menu that holds it.
    mis = {};
    mis.CtlType = ODT_MENU;
    mis.itemID = (UINT)(UINT_PTR)::GetSubMenu(edit->m_hMenu, 3);
    mis.itemData = (ULONG_PTR)Item(edit, 3);
    ::SendMessageA(MainWnd().m_hWnd, WM_INITMENUPOPUP, (WPARAM)edit->m_hMenu, 1);
    ::SendMessageA(MainWnd().m_hWnd, WM_MEASUREITEM, 0, (LPARAM)&mis);
    EXPECT_EQ((UINT)(MenuTextWidth(L"More") + 2 * 16 + 1), mis.itemWidth);
}

TEST_F(LoadedMenuTest, ToolbarStartingWithASeparatorGivesEachButtonItsOwnImage)
{
    ASSERT_EQ(1, menu.LoadToolbarImages(IDR_TEST_TOOLBAR));
    struct Case {
        COwnerDrawMenu* pMenu;
        int pos;
        int image;
        DWORD colour;
    } cases[] = {
        {file, 0, 0, 0xFF0000},  // New: the first button, after the separator: red
        {file, 1, 1, 0x00FF00},  // Open: lime
        {edit, 0, 2, 0x0000FF},  // Cut: blue, after a second separator
        {file, 4, -1, 0xFFFFFFFF},
        {edit, 1, -1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const COwnerDrawMenuItem* pItem = Item(c.pMenu, c.pos);
        EXPECT_EQ(c.image, pItem->m_nImage) << c.pos;
        EXPECT_EQ(c.image < 0 ? -1 : 0, pItem->m_nImageIndex) << c.pos;
        EXPECT_EQ(c.colour, ImageColour(pItem)) << c.pos;
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_DATA;
        ASSERT_TRUE(::GetMenuItemInfoW(c.pMenu->m_hMenu, (UINT)c.pos, TRUE, &mii));
        EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
        EXPECT_EQ((ULONG_PTR)pItem, mii.dwItemData);
    }
    // the border took the button face's place and was masked out
    DibCanvas canvas(16, 15);
    ::PatBlt(canvas.Hdc(), 0, 0, 16, 15, BLACKNESS);
    ImageList_Draw(Item(file, 0)->m_pImages->m_hImageList, 0, canvas.Hdc(), 0, 0, ILD_TRANSPARENT);
    ::GdiFlush();
    EXPECT_EQ(0u, canvas.At(0, 0));

    COwnerDrawMenu other;
    ASSERT_EQ(1, other.LoadMenu(IDR_TEST_MENU));
    EXPECT_EQ(0, other.LoadToolbarImages(IDR_TEST_MISSING));
    EXPECT_EQ(-1, Item(Sub(&other, 0), 0)->m_nImage);
}

TEST_F(LoadedMenuTest, FlatLookSelectionBarAndDisabledItems)
{
    LoadStrip();
    ASSERT_EQ(1, menu.LoadToolbarImages(IDR_TEST_TOOLBAR));
    CImageList plain;
    LoadPlainImages(plain);
    file->ModifyItem(nullptr, ID_TEST_EXIT, &plain, 0);  // red square, disabled
    const DWORD frame = PixelOf(0xDCB4B4), strip = 0x14BE1E;  // the middle row: red 20, green 190, blue 30

    const int h = ItemHeight(file, 0);
    DibCanvas canvas(kItemWidth, h);
    Draw(file, 0, ODS_SELECTED, canvas);
    EXPECT_EQ(frame, canvas.At(16 + 4, 0));
    EXPECT_EQ(frame, canvas.At(kItemWidth - 1, h - 1));
    EXPECT_EQ(strip, canvas.At(16 + 5, 1));
    EXPECT_EQ(strip, canvas.At(kItemWidth - 2, h - 2));
    EXPECT_EQ(strip, canvas.At(150, 2));
    EXPECT_EQ(0xFF0000u, canvas.At(3 + 8, (h - 15 - 4) / 2 + 2 + 7));  // the image at (3, o)

    // Disabled: never the selection bar, the text grey, the image embossed.
    const int hx = ItemHeight(file, 5);
    DibCanvas disabled(kItemWidth, hx);
    Draw(file, 5, ODS_SELECTED | ODS_GRAYED, disabled);
    EXPECT_EQ(0, Count(disabled, hx, frame));
    EXPECT_EQ(0, Count(disabled, hx, strip));
    EXPECT_EQ(0, Count(disabled, hx, 0xFF0000));
    const COLORREF c = ::GetSysColor(COLOR_3DFACE), b = ::GetSysColor(COLOR_MENU);
    const COLORREF grey =
        c != b ? ::GetSysColor(COLOR_GRAYTEXT) : COwnerDrawMenu::LightenColor(::GetSysColor(COLOR_GRAYTEXT), 0.55);
    EXPECT_GT(Count(disabled, hx, PixelOf(grey)), 0);
    EXPECT_EQ(0, Count(disabled, hx, PixelOf(::GetSysColor(COLOR_MENUTEXT))));
    // the red square (image pixels 1..14 x 1..13 at (2, o)) in the shadow colour, with the
    // highlight one pixel right and below it, and the image's border the column's colour
    const int o = (hx - 15 - 4) / 2 + 2;
    const COLORREF column = c == b ? COwnerDrawMenu::LightenColor(c, 0.35) : c;
    EXPECT_EQ(PixelOf(::GetSysColor(COLOR_BTNSHADOW)), disabled.At(2 + 7, o + 7));
    EXPECT_EQ(PixelOf(::GetSysColor(COLOR_BTNSHADOW)), disabled.At(2 + 1, o + 1));
    EXPECT_EQ(PixelOf(::GetSysColor(COLOR_BTNHIGHLIGHT)), disabled.At(2 + 15, o + 7));
    EXPECT_EQ(PixelOf(column), disabled.At(2, o));
    // the same item selected when enabled shows the bar
    Draw(file, 5, ODS_SELECTED, disabled);
    EXPECT_GT(Count(disabled, hx, strip), 0);

    // Without a strip only the frame is drawn.
    g_pButtonSkin = nullptr;
    DibCanvas bare(kItemWidth, h);
    ::PatBlt(bare.Hdc(), 0, 0, kItemWidth, h, BLACKNESS);
    Draw(file, 0, ODS_SELECTED, bare);
    EXPECT_EQ(frame, bare.At(20, 0));
    EXPECT_EQ(0u, bare.At(150, 2));
}

TEST_F(LoadedMenuTest, CheckedItemsWithoutImageShowMarkOrDot)
{
    const int h = ItemHeight(file, 4);
    const int m = (h - 15 - 4) / 2, o = m + 2;
    const DWORD text = PixelOf(::GetSysColor(COLOR_MENUTEXT));
    DibCanvas canvas(kItemWidth, h);
    Draw(file, 4, ODS_CHECKED, canvas);
    // the box at (2, o) with the mark's first column at the box's (8, 7)
    const int bx = 2 + 8, by = o + 7;
    EXPECT_EQ(PixelOf(::GetSysColor(COLOR_HIGHLIGHT)), canvas.At(2, o));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(text, canvas.At(bx + i, by + COwnerDrawMenu::kCheckMarkTops[i] + 1)) << i;
    EXPECT_EQ(PixelOf(COwnerDrawMenu::LightenColor(::GetSysColor(COLOR_HIGHLIGHT), 0.85)), canvas.At(bx, by));

    // an item with a checked-state bitmap of its own is a radio item: a dot instead
    CBitmap dot;
    ASSERT_TRUE(dot.CreateBitmap(13, 13, 1, 1, nullptr));
    ASSERT_TRUE(::SetMenuItemBitmaps(file->m_hMenu, ID_TEST_CHINESE, MF_BYCOMMAND, nullptr, (HBITMAP)dot.m_hObject));
    Draw(file, 4, ODS_CHECKED, canvas);
    EXPECT_EQ(text, canvas.At(bx + 3, by + 3));
    EXPECT_NE(text, canvas.At(bx + 6, by + 2));  // where the mark's tail would be
}

TEST_F(LoadedMenuTest, PaletteScreenOrClearedFlagsGiveTheClassicLook)
{
    LoadStrip();
    const DWORD frame = PixelOf(0xDCB4B4);
    const DWORD highlight = PixelOf(::GetSysColor(COLOR_HIGHLIGHT));
    const int h = ItemHeight(file, 0);
    COwnerDrawMenu::s_pfnGetDeviceCaps = PaletteScreenCaps;
    DibCanvas canvas(kItemWidth, h);
    Draw(file, 0, ODS_SELECTED, canvas);
    EXPECT_EQ(0, Count(canvas, h, frame));
    EXPECT_EQ(highlight, canvas.At(0, 0));  // no image, not checked: the bar covers the column
    EXPECT_EQ(highlight, canvas.At(150, 2));

    // In the classic look a disabled item still shows the bar, its text in the menu colour.
    const int hx = ItemHeight(file, 5);
    DibCanvas disabled(kItemWidth, hx);
    Draw(file, 5, ODS_SELECTED | ODS_GRAYED, disabled);
    EXPECT_EQ(highlight, disabled.At(150, 2));
    EXPECT_GT(Count(disabled, hx, PixelOf(::GetSysColor(COLOR_3DFACE))), 0);

    // No palette, but the flag of this colour case cleared: classic too.
    COwnerDrawMenu::s_pfnGetDeviceCaps = ::GetDeviceCaps;
    const bool distinct = ::GetSysColor(COLOR_3DFACE) != ::GetSysColor(COLOR_MENU);
    (distinct ? g_bFlatMenuColumnDistinct : g_bFlatMenuColumnEqual) = 0;
    Draw(file, 0, ODS_SELECTED, canvas);
    EXPECT_EQ(0, Count(canvas, h, frame));
    (distinct ? g_bFlatMenuColumnDistinct : g_bFlatMenuColumnEqual) = 1;
    Draw(file, 0, ODS_SELECTED, canvas);
    EXPECT_GT(Count(canvas, h, frame), 0);
}

TEST_F(LoadedMenuTest, DestroyMenuForgetsEveryDropDown)
{
    std::vector<HMENU> handles = {file->m_hMenu, edit->m_hMenu, ::GetSubMenu(file->m_hMenu, 3),
                                  ::GetSubMenu(edit->m_hMenu, 3)};
    handles.push_back(::GetSubMenu(handles.back(), 0));
    for (HMENU h : handles)
        EXPECT_TRUE(COwnerDrawMenu::IsOwnedMenu(h));
    const HMENU hBar = menu.m_hMenu;
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_TRUE(menu.m_hMenu == nullptr);
    EXPECT_EQ(0, menu.m_MenuItems.GetSize());
    EXPECT_EQ(0, menu.m_SubMenus.GetSize());
    EXPECT_FALSE(::IsMenu(hBar));
    for (HMENU h : handles) {
        EXPECT_FALSE(COwnerDrawMenu::IsOwnedMenu(h));
        EXPECT_TRUE(CMenu::FromHandlePermanent(h) == nullptr);
    }
}

// Each kind of item of a drop-down menu in both looks, for a person to look at.
TEST_F(LoadedMenuTest, Gallery)
{
    LoadStrip();
    ASSERT_EQ(1, menu.LoadToolbarImages(IDR_TEST_TOOLBAR));
    CImageList plain;
    LoadPlainImages(plain);
    file->ModifyItem(nullptr, ID_TEST_EXIT, &plain, 3);
    struct Row {
        int pos;
        UINT state;
    } rows[] = {
        {0, 0},           {0, ODS_SELECTED}, {1, ODS_CHECKED}, {2, 0}, {3, 0}, {4, 0}, {4, ODS_CHECKED},
        {4, ODS_SELECTED}, {5, ODS_GRAYED},  {5, ODS_GRAYED | ODS_SELECTED},
    };
    for (int look = 0; look < 2; ++look) {
        COwnerDrawMenu::s_pfnGetDeviceCaps = look == 0 ? ::GetDeviceCaps : PaletteScreenCaps;
        int height = 0;
        for (const Row& r : rows)
            height += ItemHeight(file, r.pos);
        DibCanvas canvas(kItemWidth, height);
        int top = 0;
        for (const Row& r : rows) {
            // the system keeps what an item drew before it was selected: draw that first
            Draw(file, r.pos, r.state & ~(UINT)ODS_SELECTED, canvas, top);
            Draw(file, r.pos, r.state, canvas, top);
            top += ItemHeight(file, r.pos);
        }
        Pixels p;
        p.width = kItemWidth;
        p.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kItemWidth; ++x)
                p.px.push_back(canvas.At(x, y));
        EXPECT_TRUE(testutil::SaveGallery(p, look == 0 ? "menu-flat" : "menu-classic"));
    }
}

}  // namespace

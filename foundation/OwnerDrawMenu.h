// The editor's own menus: every item of every drop-down menu is drawn by the program, with the
// image of the tool-bar button of the same command beside it, the accelerator text
// right-aligned and a selection bar cut from the button skin strip. The items of the menu bar
// itself stay plain text drawn by the system.
#pragma once

#include <string>
#include <vector>

#include "classlib/Afx.h"

// The kind of Windows we run on, from the version word: 0 a 16-bit Windows host, 1 Windows 95
// and its successors, 2 Windows NT 3.x, 3 Windows NT 4 and later.
int GetWindowsVersionClass();
int WindowsVersionClassOf(DWORD dwVersion);
// Computed once, during static initialisation.
extern const int g_nWindowsVersionClass;
// Classes 1 and 3 have the new shell: the image column is COLOR_3DFACE and items are measured
// with the menu font selected.
inline BOOL IsNewShell(int nVersionClass)
{
    return nVersionClass == 1 || nVersionClass == 3;
}

// The flat look is drawn on screens without a palette when the flag for the current colour
// case is set: one flag for screens whose image-column colour differs from COLOR_MENU, one for
// screens where they are equal. The main frame sets both when it is created.
extern int g_bFlatMenuColumnDistinct;
extern int g_bFlatMenuColumnEqual;
// In the classic look a disabled item is still highlighted when selected.
extern const int g_bMenuSelectDisabled;

// The item data that the system hands back with each owner-drawn item.
class COwnerDrawMenuItem {
public:
    COwnerDrawMenuItem() = default;
    ~COwnerDrawMenuItem();
    COwnerDrawMenuItem(const COwnerDrawMenuItem&) = delete;
    COwnerDrawMenuItem& operator=(const COwnerDrawMenuItem&) = delete;

    std::wstring m_szText;  // with "&" mnemonics and an optional TAB before the accelerator
    int m_nImageIndex = -1;  // in m_pImages: 0 when the item has an image
    int m_nImage = -1;       // -1: no image
    UINT m_nFlags = 0;
    UINT_PTR m_nID = 0;      // the command, or the drop-down menu's handle
    int m_bSynced = 0;
    CImageList* m_pImages = nullptr;  // the item's own one-image list
};

// Draws into a compatible bitmap of a rectangle and copies it back when destroyed, so that an
// item is never seen half drawn; a printer context is drawn on directly.
class CMenuMemDC : public CDC {
public:
    CMenuMemDC(CDC* pDC, const RECT& rc);
    ~CMenuMemDC() override;
    CMenuMemDC(const CMenuMemDC&) = delete;
    CMenuMemDC& operator=(const CMenuMemDC&) = delete;

private:
    CDC* m_pDC;
    CRect m_rc;
    BOOL m_bMemDC;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
};

// Walks a standard menu template (items from the header's offset on) with a stack of levels,
// telling the builder what to add. The builder gives:
//   Level Popup(Level parent, UINT flags, const wchar_t* text)  a drop-down item, its new level
//   void Item(Level level, UINT flags, UINT id, const wchar_t* text)
//   void EndLevel(Level level)                                  a level is complete
// MF_END is taken out of the flags handed on. FALSE when the template runs past its size or
// ends before its last level is closed.
template <class Builder, class Level>
BOOL WalkMenuTemplate(const BYTE* pData, size_t size, Level bottom, Builder& builder)
{
    if (!pData || size < 4)
        return FALSE;
    size_t at = 4 + (size_t)(pData[2] | pData[3] << 8);
    auto word = [&](UINT& w) {
        if (at + 2 > size)
            return false;
        w = (UINT)(pData[at] | pData[at + 1] << 8);
        at += 2;
        return true;
    };
    std::vector<Level> levels(1, bottom);
    std::vector<BOOL> ends(1, FALSE);
    while (!levels.empty()) {
        UINT flags = 0, id = 0;
        if (!word(flags))
            return FALSE;
        if (!(flags & MF_POPUP) && !word(id))
            return FALSE;
        // the text, zero-terminated, in 16-bit units
        std::wstring text;
        for (UINT ch;;) {
            if (!word(ch))
                return FALSE;
            if (ch == 0)
                break;
            text += (wchar_t)ch;
        }
        const BOOL bEnd = (flags & MF_END) != 0;
        flags &= ~(UINT)MF_END;
        if (flags & MF_POPUP) {
            if (bEnd)
                ends.back() = TRUE;
            Level sub = builder.Popup(levels.back(), flags, text.c_str());
            levels.push_back(sub);
            ends.push_back(FALSE);
        } else {
            builder.Item(levels.back(), flags, id, text.c_str());
            if (bEnd)
                ends.back() = TRUE;
            while (!levels.empty() && ends.back()) {
                builder.EndLevel(levels.back());
                levels.pop_back();
                ends.pop_back();
            }
        }
    }
    return TRUE;
}

class COwnerDrawMenu : public CMenu {
    DECLARE_DYNAMIC(COwnerDrawMenu)
public:
    COwnerDrawMenu();
    ~COwnerDrawMenu() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    // 1, or 0 when the resource is missing or the menu cannot be created.
    virtual BOOL LoadMenu(UINT nIDResource);
    virtual BOOL LoadMenu(LPCSTR lpszResourceName);
    virtual BOOL DestroyMenu();

    // Gives every item whose command has a button in tool bar nIDResource that button's
    // image; 1 when the tool bar and its bitmap loaded.
    BOOL LoadToolbarImages(UINT nIDResource);

    // The answer to WM_MENUCHAR for an owned drop-down menu.
    static LRESULT FindMnemonic(UINT nChar, UINT nFlags, CMenu* pMenu);
    // The position of the first text holding "&" and then the character (in lower case), or -1.
    static int FindMnemonicIn(const std::vector<const wchar_t*>& texts, UINT nChar);
    static BOOL IsOwnedMenu(HMENU hMenu);

    BOOL AppendItem(const wchar_t* lpszText, UINT nFlags, UINT_PTR nID);
    BOOL ModifyItem(const wchar_t* lpszText, UINT nID, CImageList* pImages, int nIndex);
    BOOL GetMenuText(UINT nItem, CString& rText, UINT nFlags);
    void SynchronizeMenu();

    // Pads the part before the TAB of every item that has one until it is as wide as the
    // widest left part followed by one space, so that the accelerators line up.
    void AlignAccelerators();
    template <class WidthOf>
    static void AlignAcceleratorTexts(const std::vector<std::wstring*>& texts, WidthOf widthOf)
    {
        int widest = 0;
        for (const std::wstring* t : texts) {
            size_t tab = t->find(L'\t');
            std::wstring left = tab == std::wstring::npos ? *t : t->substr(0, tab);
            left += L' ';
            int w = widthOf(left);
            if (w > widest)
                widest = w;
        }
        for (std::wstring* t : texts) {
            size_t tab = t->find(L'\t');
            if (tab == std::wstring::npos)
                continue;
            std::wstring left = t->substr(0, tab);
            // a font whose space takes no room can never reach the width: stop there
            for (int w = widthOf(left); w < widest;) {
                const int wider = widthOf(left + L' ');
                if (wider <= w)
                    break;
                left += L' ';
                w = wider;
            }
            *t = left + t->substr(tab);
        }
    }

    // Each channel moved the fraction x towards white, for 0 < x <= 1.
    static COLORREF LightenColor(COLORREF cr, double x);
    // The check mark's column i runs from y + top to y + top + 3 (end exclusive).
    static const int kCheckMarkTops[7];
    static void DrawCheckMark(CDC* pDC, int x, int y, COLORREF cr);
    static void DrawRadioDot(CDC* pDC, int x, int y, COLORREF cr);
    static void DrawEmbossed(CDC* pDC, int x, int y, CBitmap* pBitmap, COLORREF crBack);
    static void DrawFlatSelection(CDC* pDC, const RECT& rc);

    // How DrawItem asks whether the screen has a palette; replaceable so that the palette case
    // can be drawn anywhere.
    static int(WINAPI* s_pfnGetDeviceCaps)(HDC hDC, int nIndex);

    CPtrArray m_MenuItems;  // COwnerDrawMenuItem*, by position; owned
    CArray<HMENU, HMENU> m_SubMenus;
    int m_cxImage = 16;
    int m_cyImage = 15;
    COLORREF m_crBitmapBack = 0xC0C0C0;
    int m_bUseBitmapBack = 0;
    int m_nDisabledStyle = 0;
    CImageList* m_pCheckImages = nullptr;
    int m_bSharedCheckImages = 0;
    int m_nCheckedImage = -1;
    int m_nUncheckedImage = -1;
    int m_bLoadIcons = 0;

protected:
    void DrawFlatItem(LPDRAWITEMSTRUCT lpDIS);
    void DrawClassicItem(LPDRAWITEMSTRUCT lpDIS);
    void DrawItemText(CDC* pDC, const COwnerDrawMenuItem* pItem, const RECT& rcItem, COLORREF crText);
    COwnerDrawMenuItem* ItemAt(int nPos) const
    {
        return nPos >= 0 && nPos < m_MenuItems.GetSize() ? (COwnerDrawMenuItem*)m_MenuItems[nPos] : nullptr;
    }
    void ModifyItemIn(const wchar_t* lpszText, UINT nID, CImageList* pImages, int nIndex, std::vector<HMENU>& done);
    COwnerDrawMenuItem* FindCommand(UINT nID) const;
};

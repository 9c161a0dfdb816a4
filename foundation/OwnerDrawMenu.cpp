/*
 * Menus whose drop-down items are painted by the program, with images, check marks and aligned
 * shortcuts. LoadMenu walks a menu template, and MenuBuilder makes one COwnerDrawMenu for each
 * drop-down and appends items whose item data is the address of a COwnerDrawMenuItem. That pointer
 * comes back in MeasureItem and DrawItem, which paints the flat or the classic look.
 * LoadToolbarImages matches tool bar buttons to loaded items, so it must follow LoadMenu. A
 * file-wide handle list tells which drop-downs hang off such a menu, and DestroyMenu takes the
 * tree down.
 */
#include "foundation/OwnerDrawMenu.h"

#include <algorithm>
#include <cstddef>
#include <cwctype>

#include "foundation/AppContext.h"
#include "foundation/TopDownDib.h"

IMPLEMENT_DYNAMIC(COwnerDrawMenu, CMenu)

// ---- Windows version and look flags ----

int WindowsVersionClassOf(DWORD dwVersion)
{
    // The top bit is set on the Windows 9x family and clear on NT, and the low byte is the major
    // version: 0x80000004 gives 1, 0x0000000A gives 3.
    const BOOL bNotNT = (dwVersion & 0x80000000u) != 0;
    const int nMajor = (int)(dwVersion & 0xFF);
    if (bNotNT)
        return nMajor <= 3 ? 0 : 1;
    return nMajor <= 3 ? 2 : 3;
}

int GetWindowsVersionClass()
{
    return WindowsVersionClassOf(::GetVersion());
}

const int g_nWindowsVersionClass = GetWindowsVersionClass();
// DrawItem reads the first of these when the face and menu colours differ and the second when they
// are equal; 1 asks for the flat look.
int g_bFlatMenuColumnDistinct = 1;
int g_bFlatMenuColumnEqual = 0;
// Lets the classic look show the selection bar on greyed items too; the flat look does not consult
// it.
const int g_bMenuSelectDisabled = 1;

namespace {

// Drop-down menus made by any COwnerDrawMenu; user-interface thread only.
std::vector<HMENU>& OwnedMenus()
{
    // Allocated once and never freed, so a menu destroyed late in program exit still finds a live
    // list.
    static std::vector<HMENU>* p = new std::vector<HMENU>;
    return *p;
}

void ForgetOwnedMenu(HMENU h)
{
    std::vector<HMENU>& v = OwnedMenus();
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

BOOL NewShell()
{
    return IsNewShell(g_nWindowsVersionClass);
}

// The system menu font, or null.
HFONT CreateMenuFont()
{
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        // older systems know only the record without the padded border
        ncm.cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
        if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0))
            return nullptr;
    }
    // The caller owns the font and must select it out of the context before deleting it.
    return ::CreateFontIndirectA(&ncm.lfMenuFont);
}

// The main window's device context, or the screen's before there is one.
class MeasureDC {
public:
    MeasureDC()
    {
        CWnd* pMain = AfxGetMainWnd();
        m_hWnd = pMain ? pMain->m_hWnd : nullptr;
        m_hDC = ::GetDC(m_hWnd);
    }
    ~MeasureDC() { ::ReleaseDC(m_hWnd, m_hDC); }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC m_hDC;

private:
    HWND m_hWnd;
};

void FillColour(HDC hDC, const RECT& rc, COLORREF cr)
{
    HBRUSH hBrush = ::CreateSolidBrush(cr);
    ::FillRect(hDC, &rc, hBrush);
    ::DeleteObject(hBrush);
}

void FrameColour(HDC hDC, const RECT& rc, COLORREF cr)
{
    HBRUSH hBrush = ::CreateSolidBrush(cr);
    ::FrameRect(hDC, &rc, hBrush);
    ::DeleteObject(hBrush);
}

void DrawImage(const COwnerDrawMenuItem* pItem, HDC hDC, int x, int y)
{
    if (pItem->m_pImages && pItem->m_pImages->m_hImageList)
        ImageList_Draw(pItem->m_pImages->m_hImageList, pItem->m_nImageIndex, hDC, x, y, ILD_TRANSPARENT);
}

// The item's image over a colour, in a bitmap of the image's size, for embossing.
BOOL RenderImage(const COwnerDrawMenuItem* pItem, HDC hRefDC, int cx, int cy, COLORREF crBack, CBitmap& bitmap)
{
    HDC hMem = ::CreateCompatibleDC(hRefDC);
    if (!hMem)
        return FALSE;
    if (!bitmap.Attach(::CreateCompatibleBitmap(hRefDC, cx, cy))) {
        ::DeleteDC(hMem);
        return FALSE;
    }
    // The bitmap must be out of this context again before returning, because DrawEmbossed selects
    // it into another and a bitmap fits in one at a time.
    HGDIOBJ hOld = ::SelectObject(hMem, bitmap.m_hObject);
    RECT rc = {0, 0, cx, cy};
    FillColour(hMem, rc, crBack);
    DrawImage(pItem, hMem, 0, 0);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    return TRUE;
}

// Whether the item has a checked-state bitmap of its own, as radio items have.
BOOL HasCheckBitmap(HMENU hMenu, UINT nID)
{
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_CHECKMARKS;
    // FALSE makes nID a command rather than a position. A failed lookup counts as no bitmap, so
    // the item gets a tick instead of a dot.
    return ::GetMenuItemInfoW(hMenu, nID, FALSE, &mii) && mii.hbmpChecked != nullptr;
}

// The state the program gave the item at nPos (greyed, checked, column breaks): modifying an
// item sets its state from the flags given, so these go with every modification.
UINT ItemStateFlags(HMENU hMenu, UINT nPos)
{
    const UINT state = ::GetMenuState(hMenu, nPos, MF_BYPOSITION);
    // -1 means there is no such item; masking it would switch every state on.
    if (state == (UINT)-1)
        return 0;
    // For a drop-down the second byte holds its item count. The flags kept here all lie in the low
    // byte, so the count drops out.
    return state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
}

// The image column's and the background's colours of the flat look.
struct FlatColours {
    COLORREF c, b, column, back, h;
    FlatColours()
    {
        c = ::GetSysColor(NewShell() ? COLOR_3DFACE : COLOR_MENU);
        b = ::GetSysColor(COLOR_MENU);
        // With equal colours the column would not stand out, so it is lightened and the background
        // turns white: a channel of 192 becomes 192 + 0.35 * 63, cut to 214.
        if (c == b) {
            column = COwnerDrawMenu::LightenColor(c, 0.35);
            back = 0xFFFFFF;
        } else {
            column = c;
            back = b;
        }
        h = ::GetSysColor(COLOR_HIGHLIGHT);
    }
};

}  // namespace

// ---- item data and memory context ----

COwnerDrawMenuItem::~COwnerDrawMenuItem()
{
    // The list belongs to this item alone, as ModifyItemIn builds one for each item it changes.
    delete m_pImages;
}

// Sends drawing to an off-screen bitmap the size of rc, which the destructor copies to pDC, so pDC
// must outlive this object. The shifted window origin lets callers keep the target's coordinates:
// with rc.left at 20, x = 20 lands in bitmap column 0.
CMenuMemDC::CMenuMemDC(CDC* pDC, const RECT& rc) : m_pDC(pDC), m_rc(rc)
{
    m_bMemDC = !pDC->IsPrinting();
    if (m_bMemDC && CreateCompatibleDC(pDC) && m_bitmap.CreateCompatibleBitmap(pDC, m_rc.Width(), m_rc.Height())) {
        m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
        SetWindowOrg(m_rc.left, m_rc.top);
    } else {
        // a printer, or no memory for the bitmap: draw on the context itself
        if (m_hDC)
            DeleteDC();
        // From here m_hDC only borrows the target's handle, and the destructor must neither copy
        // nor delete it.
        m_bMemDC = FALSE;
        m_hDC = pDC->m_hDC;
    }
}

CMenuMemDC::~CMenuMemDC()
{
    // The old bitmap goes back in before the context is deleted, so m_bitmap, a member destroyed
    // after this body, is no longer selected anywhere.
    if (m_bMemDC) {
        ::BitBlt(m_pDC->m_hDC, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), m_hDC, m_rc.left, m_rc.top,
                 SRCCOPY);
        ::SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC();
    } else {
        m_hDC = nullptr;  // not ours
    }
}

// ---- the menu ----

int(WINAPI* COwnerDrawMenu::s_pfnGetDeviceCaps)(HDC, int) = ::GetDeviceCaps;

// Top of each of the tick's seven columns, left to right: down from 2 to 4, then up to 0.
// DrawCheckMark fills 3 pixels from each top, so the tick is 7 wide and 7 high.
const int COwnerDrawMenu::kCheckMarkTops[7] = {2, 3, 4, 3, 2, 1, 0};

COwnerDrawMenu::COwnerDrawMenu() = default;

COwnerDrawMenu::~COwnerDrawMenu()
{
    DestroyMenu();
}

BOOL COwnerDrawMenu::IsOwnedMenu(HMENU hMenu)
{
    const std::vector<HMENU>& v = OwnedMenus();
    return hMenu && std::find(v.begin(), v.end(), hMenu) != v.end();
}

BOOL COwnerDrawMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEA(nIDResource));
}

namespace {
// Builds the menus that the template walk describes.
struct MenuBuilder {
    COwnerDrawMenu* pRoot;
    BOOL bFailed = FALSE;
    COwnerDrawMenu* Popup(COwnerDrawMenu* pParent, UINT nFlags, const wchar_t* text)
    {
        auto* pSub = new COwnerDrawMenu;
        pSub->m_nUncheckedImage = pRoot->m_nUncheckedImage;
        pSub->m_nCheckedImage = pRoot->m_nCheckedImage;
        pSub->m_pCheckImages = pRoot->m_pCheckImages;
        // Keeps the drop-down's DestroyMenu from deleting the image list it borrows from the root.
        pSub->m_bSharedCheckImages = 1;
        // The new menu's handle doubles as the item's ID. A successful append also enters it in
        // the owned list, which is how the test below knows that a parent holds it.
        if (!pSub->CreatePopupMenu() || !pParent->AppendItem(text, nFlags, (UINT_PTR)pSub->m_hMenu))
            bFailed = TRUE;
        if (!pSub->m_hMenu || !COwnerDrawMenu::IsOwnedMenu(pSub->m_hMenu)) {
            // not reachable from the parent: nobody else would delete it
            delete pSub;
            pSub = nullptr;
        }
        // a null level takes the items below it nowhere
        return pSub;
    }
    void Item(COwnerDrawMenu* pLevel, UINT nFlags, UINT nID, const wchar_t* text)
    {
        if (!pLevel || !pLevel->AppendItem(text, nFlags, nID))
            bFailed = TRUE;
    }
    void EndLevel(COwnerDrawMenu* pLevel)
    {
        if (pLevel)
            pLevel->AlignAccelerators();
    }
};
}  // namespace

BOOL COwnerDrawMenu::LoadMenu(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = lpszResourceName ? ::FindResourceA(hInst, lpszResourceName, (LPCSTR)RT_MENU) : nullptr;
    HGLOBAL hData = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const BYTE* p = hData ? (const BYTE*)::LockResource(hData) : nullptr;
    if (!p)
        return FALSE;
    const size_t size = ::SizeofResource(hInst, hRes);
    HMENU hMenu = ::CreateMenu();
    if (!hMenu)
        return FALSE;
    // Until Attach succeeds no object owns the handle, so it is destroyed directly; later failures
    // go through DestroyMenu.
    if (!Attach(hMenu)) {
        ::DestroyMenu(hMenu);
        return FALSE;
    }
    MenuBuilder builder{this};
    if (!WalkMenuTemplate(p, size, this, builder) || builder.bFailed) {
        DestroyMenu();
        return FALSE;
    }
    // The menu bar stays plain: the system draws its items.
    for (int i = 0; i < m_MenuItems.GetSize(); ++i) {
        COwnerDrawMenuItem* pItem = ItemAt(i);
        // MF_POPUP has to stay, as it makes the system take m_nID for a drop-down's handle instead
        // of a command.
        UINT nFlags = MF_BYPOSITION | MF_STRING | (pItem->m_nFlags & MF_POPUP);
        ::ModifyMenuW(m_hMenu, (UINT)i, nFlags, pItem->m_nID, pItem->m_szText.c_str());
        pItem->m_nFlags = nFlags;
    }
    return TRUE;
}

BOOL COwnerDrawMenu::AppendItem(const wchar_t* lpszText, UINT nFlags, UINT_PTR nID)
{
    if (!m_hMenu)
        return FALSE;
    if (nID == 0)
        nFlags = (nFlags & MF_BYPOSITION) | MF_SEPARATOR | MF_OWNERDRAW;
    else
        nFlags |= MF_OWNERDRAW;
    auto* pItem = new COwnerDrawMenuItem;
    pItem->m_szText = lpszText ? lpszText : L"";
    pItem->m_nFlags = nFlags;
    pItem->m_nID = nID;
    // The system stores the address as item data, so pItem must live as long as the menu item. If
    // the append fails nothing is recorded, and a drop-down passed in stays with the caller.
    if (!::AppendMenuW(m_hMenu, nFlags, nID, (LPCWSTR)pItem)) {
        delete pItem;
        return FALSE;
    }
    if (nFlags & MF_POPUP) {
        OwnedMenus().push_back((HMENU)nID);
        // From now on DestroyMenu deletes the drop-down's object through this list.
        m_SubMenus.Add((HMENU)nID);
    }
    m_MenuItems.Add(pItem);
    return TRUE;
}

void COwnerDrawMenu::AlignAccelerators()
{
    std::vector<std::wstring*> texts;
    for (int i = 0; i < m_MenuItems.GetSize(); ++i)
        texts.push_back(&ItemAt(i)->m_szText);
    MeasureDC dc;
    HFONT hFont = CreateMenuFont();
    // The same font DrawItemText selects, so measured widths match the painted ones.
    HGDIOBJ hOld = hFont ? ::SelectObject(dc.m_hDC, hFont) : nullptr;
    AlignAcceleratorTexts(texts, [&dc](const std::wstring& s) {
        SIZE ext = {0, 0};
        ::GetTextExtentPoint32W(dc.m_hDC, s.c_str(), (int)s.size(), &ext);
        return (int)ext.cx;
    });
    if (hOld)
        ::SelectObject(dc.m_hDC, hOld);
    if (hFont)
        ::DeleteObject(hFont);
}

BOOL COwnerDrawMenu::DestroyMenu()
{
    // Handles leave the owned list before any menu is destroyed, since Windows may give a freed
    // handle value to a new menu.
    ForgetOwnedMenu(m_hMenu);
    for (int i = 0; i < m_SubMenus.GetSize(); ++i)
        ForgetOwnedMenu(m_SubMenus[i]);
    for (int i = 0; i < m_SubMenus.GetSize(); ++i) {
        CMenu* pSub = CMenu::FromHandlePermanent(m_SubMenus[i]);
        // Deleting the object runs its own DestroyMenu, which clears the levels below. A handle
        // with no COwnerDrawMenu behind it is passed over.
        if (pSub && pSub->IsKindOf(RUNTIME_CLASS(COwnerDrawMenu)))
            delete pSub;
    }
    m_SubMenus.RemoveAll();
    for (int i = 0; i < m_MenuItems.GetSize(); ++i)
        delete ItemAt(i);
    m_MenuItems.RemoveAll();
    // The drop-downs that share this list are gone by now, and only the menu that owns it deletes
    // it.
    if (!m_bSharedCheckImages)
        delete m_pCheckImages;
    // After a failed LoadMenu this method runs again from the destructor; the emptied arrays and
    // this null leave it nothing to free twice.
    m_pCheckImages = nullptr;
    return CMenu::DestroyMenu();
}

// ---- images from a tool bar ----

COwnerDrawMenuItem* COwnerDrawMenu::FindCommand(UINT nID) const
{
    // Depth first in menu order, so the earliest of several items with one command wins. A
    // drop-down's m_nID is a handle and is never compared with nID.
    for (int i = 0; i < m_MenuItems.GetSize(); ++i) {
        COwnerDrawMenuItem* pItem = ItemAt(i);
        if (pItem->m_nFlags & MF_POPUP) {
            CMenu* pSub = CMenu::FromHandlePermanent((HMENU)pItem->m_nID);
            if (pSub && pSub->IsKindOf(RUNTIME_CLASS(COwnerDrawMenu)))
                if (COwnerDrawMenuItem* p = static_cast<COwnerDrawMenu*>(pSub)->FindCommand(nID))
                    return p;
        } else if (!(pItem->m_nFlags & MF_SEPARATOR) && pItem->m_nID == nID) {
            return pItem;
        }
    }
    return nullptr;
}

BOOL COwnerDrawMenu::LoadToolbarImages(UINT nIDResource)
{
    // A temporary tool bar, never made visible, serves to read which button uses which image. It
    // is a child window, so the main window must exist first.
    CToolBar bar;
    BOOL bCreated = bar.Create(AfxGetMainWnd(), WS_CHILD | CBRS_TOP, AFX_IDW_TOOLBAR);
    if (!bCreated || !bar.LoadToolBar(nIDResource)) {
        if (bar.m_hWnd)
            bar.DestroyWindow();
        return FALSE;
    }
    CImageList images;
    BOOL bImages = images.Create(m_cxImage, m_cyImage, ILC_COLORDDB | ILC_MASK, 0, 4);
    if (bImages) {
        // A 16-colour bitmap gets the system's button colours in place of its standard greys,
        // black and white; any other is taken as it is.
        HINSTANCE hInst = AfxGetResourceHandle();
        HRSRC hRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), (LPCSTR)RT_BITMAP);
        HGLOBAL hData = hRes ? ::LoadResource(hInst, hRes) : nullptr;
        const BITMAPINFOHEADER* pbih = hData ? (const BITMAPINFOHEADER*)::LockResource(hData) : nullptr;
        CBitmap bitmap;
        if (pbih && ::SizeofResource(hInst, hRes) >= sizeof(BITMAPINFOHEADER) && pbih->biBitCount == 4)
            bitmap.LoadMappedBitmap(nIDResource);
        else if (pbih)
            bitmap.LoadBitmap(nIDResource);
        bImages = bitmap.m_hObject && images.Add(&bitmap, ::GetSysColor(COLOR_BTNFACE)) >= 0;
    }
    if (!bImages) {
        bar.DestroyWindow();
        return FALSE;
    }
    for (int i = 0; i < bar.GetCount(); ++i) {
        UINT nID = 0, nStyle = 0;
        int iImage = -1;
        bar.GetButtonInfo(i, nID, nStyle, iImage);
        if (nID == 0 || !FindCommand(nID))
            continue;
        // The button's own image, numbered over the buttons: its position would be off by
        // one for every separator before it.
        ModifyItem(nullptr, nID, &images, iImage);
    }
    // The items hold copies of their images, so neither the bar nor the local list is needed any
    // longer.
    bar.DestroyWindow();
    return TRUE;
}

BOOL COwnerDrawMenu::ModifyItem(const wchar_t* lpszText, UINT nID, CImageList* pImages, int nIndex)
{
    std::vector<HMENU> done;
    ModifyItemIn(lpszText, nID, pImages, nIndex, done);
    return TRUE;
}

void COwnerDrawMenu::ModifyItemIn(const wchar_t* lpszText, UINT nID, CImageList* pImages, int nIndex,
                                  std::vector<HMENU>& done)
{
    // Keeps a menu reached by two routes from being changed twice, and a loop of menus from
    // recursing without end.
    if (std::find(done.begin(), done.end(), m_hMenu) != done.end())
        return;
    done.push_back(m_hMenu);
    for (int i = 0; i < m_MenuItems.GetSize(); ++i) {
        COwnerDrawMenuItem* pItem = ItemAt(i);
        if (pItem->m_nFlags & MF_POPUP) {
            CMenu* pSub = CMenu::FromHandlePermanent((HMENU)pItem->m_nID);
            if (pSub && pSub->IsKindOf(RUNTIME_CLASS(COwnerDrawMenu)))
                static_cast<COwnerDrawMenu*>(pSub)->ModifyItemIn(lpszText, nID, pImages, nIndex, done);
            continue;
        }
        if ((pItem->m_nFlags & MF_SEPARATOR) || pItem->m_nID != nID)
            continue;
        if (lpszText)
            pItem->m_szText = lpszText;
        if (pImages && pImages->m_hImageList) {
            HICON hIcon = ImageList_GetIcon(pImages->m_hImageList, nIndex, ILD_NORMAL);
            if (hIcon) {
                int cx = m_cxImage, cy = m_cyImage;
                ICONINFO ii = {};
                // GetIconInfo makes new copies of both bitmaps, which have to be deleted here.
                if (::GetIconInfo(hIcon, &ii)) {
                    BITMAP bm = {};
                    if (ii.hbmColor && ::GetObjectA(ii.hbmColor, sizeof bm, &bm)) {
                        cx = bm.bmWidth;
                        cy = bm.bmHeight;
                    }
                    if (ii.hbmColor)
                        ::DeleteObject(ii.hbmColor);
                    if (ii.hbmMask)
                        ::DeleteObject(ii.hbmMask);
                }
                // The old image goes only once a new icon is in hand, so a failed
                // ImageList_GetIcon leaves the item's image as it was.
                delete pItem->m_pImages;
                pItem->m_pImages = new CImageList;
                if (pItem->m_pImages->Create(cx, cy, ILC_COLORDDB | ILC_MASK, 1, 1) &&
                    pItem->m_pImages->Add(hIcon) >= 0) {
                    // The private list holds one picture, so its index is 0, while m_nImage keeps
                    // the caller's number: tool bar image 7 gives 7 and 0. Drawing treats any
                    // m_nImage of 0 or more as having an image.
                    pItem->m_nImage = nIndex;
                    pItem->m_nImageIndex = 0;
                } else {
                    delete pItem->m_pImages;
                    pItem->m_pImages = nullptr;
                    pItem->m_nImage = -1;
                    pItem->m_nImageIndex = -1;
                }
                ::DestroyIcon(hIcon);
            }
        }
        pItem->m_nFlags = MF_OWNERDRAW | ItemStateFlags(m_hMenu, (UINT)i);
        // by position in the menu that holds it: another item of the same command in a
        // drop-down before it must not take its place
        ::ModifyMenuW(m_hMenu, (UINT)i, pItem->m_nFlags | MF_BYPOSITION, pItem->m_nID, (LPCWSTR)pItem);
    }
}

BOOL COwnerDrawMenu::GetMenuText(UINT nItem, CString& rText, UINT nFlags)
{
    const COwnerDrawMenuItem* pItem = (nFlags & MF_BYPOSITION) ? ItemAt((int)nItem) : FindCommand(nItem);
    if (!pItem)
        return FALSE;
    const std::wstring& w = pItem->m_szText;
    // The first conversion only measures and the second writes. With the length given, no
    // terminating zero is counted, so an empty text gives 0 and skips the second.
    int n = ::WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    LPSTR p = rText.GetBufferSetLength(n > 0 ? n : 0);
    int got = n > 0 ? ::WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), p, n, nullptr, nullptr) : 0;
    rText.ReleaseBuffer(got);
    return TRUE;
}

void COwnerDrawMenu::SynchronizeMenu()
{
    // Brings m_MenuItems back in line with the system's menu after items were added or removed
    // directly. Old items are reused by ID and keep their images, new positions get new items, and
    // old ones without a position are deleted last.
    CPtrArray old;
    old.Copy(m_MenuItems);
    for (int i = 0; i < old.GetSize(); ++i)
        ((COwnerDrawMenuItem*)old[i])->m_bSynced = 0;
    m_MenuItems.RemoveAll();
    const int n = ::GetMenuItemCount(m_hMenu);
    for (int pos = 0; pos < n; ++pos) {
        HMENU hSub = ::GetSubMenu(m_hMenu, pos);
        // GetMenuItemID cannot name a drop-down, so its handle stands in, as in AppendItem.
        UINT_PTR nID = hSub ? (UINT_PTR)hSub : (UINT_PTR)::GetMenuItemID(m_hMenu, pos);
        const UINT state = ::GetMenuState(m_hMenu, (UINT)pos, MF_BYPOSITION);
        COwnerDrawMenuItem* pItem = nullptr;
        for (int j = 0; j < old.GetSize() && !pItem; ++j) {
            auto* p = (COwnerDrawMenuItem*)old[j];
            // Each old item serves one position. Separators share ID 0, so three of them take
            // three different old items in turn.
            if (!p->m_bSynced && p->m_nID == nID)
                pItem = p;
        }
        if (!pItem) {
            pItem = new COwnerDrawMenuItem;
            pItem->m_nID = nID;
            old.Add(pItem);
        }
        // the item's kind as the menu has it now, and the state the program left it in: the
        // flags kept from loading would enable again what was greyed since, or uncheck it
        UINT nFlags = MF_BYPOSITION | MF_OWNERDRAW;
        if (hSub)
            nFlags |= MF_POPUP;
        else if (state != (UINT)-1 && (state & MF_SEPARATOR))
            nFlags |= MF_SEPARATOR;
        pItem->m_nFlags = nFlags | ItemStateFlags(m_hMenu, (UINT)pos);
        pItem->m_bSynced = 1;
        // the system's own text, where the item still has one (an item made plain again)
        int len = ::GetMenuStringW(m_hMenu, (UINT)pos, nullptr, 0, MF_BYPOSITION);
        if (len > 0) {
            std::wstring text((size_t)len + 1, L'\0');
            ::GetMenuStringW(m_hMenu, (UINT)pos, &text[0], len + 1, MF_BYPOSITION);
            text.resize(wcslen(text.c_str()));
            pItem->m_szText = text;
        }
        ::ModifyMenuW(m_hMenu, (UINT)pos, pItem->m_nFlags, nID, (LPCWSTR)pItem);
        m_MenuItems.Add(pItem);
    }
    for (int j = 0; j < old.GetSize(); ++j) {
        auto* p = (COwnerDrawMenuItem*)old[j];
        if (!p->m_bSynced)
            delete p;
    }
}

// ---- WM_MENUCHAR ----

int COwnerDrawMenu::FindMnemonicIn(const std::vector<const wchar_t*>& texts, UINT nChar)
{
    const wint_t want = std::towlower((wint_t)nChar);
    for (size_t i = 0; i < texts.size(); ++i) {
        const wchar_t* t = texts[i];
        if (!t)
            continue;
        // Tests the character after each ampersand: in "&Open" that is 'O'. One at the very end
        // has nothing after it and ends the search.
        for (const wchar_t* amp = wcschr(t, L'&'); amp && amp[1]; amp = wcschr(amp + 1, L'&'))
            if (std::towlower((wint_t)amp[1]) == want)
                return (int)i;
    }
    return -1;
}

LRESULT COwnerDrawMenu::FindMnemonic(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    // 0 is MNC_IGNORE, on which the system drops the key and beeps.
    if (!pMenu || !(nFlags & MF_POPUP))
        return 0;
    CMenu* pPermanent = CMenu::FromHandlePermanent(pMenu->m_hMenu);
    if (!pPermanent || !pPermanent->IsKindOf(RUNTIME_CLASS(COwnerDrawMenu)))
        return 0;
    auto* pOwn = static_cast<COwnerDrawMenu*>(pPermanent);
    // A different count shows that the menu was changed directly, and positions in m_MenuItems
    // would no longer fit it.
    if (::GetMenuItemCount(pOwn->m_hMenu) != pOwn->m_MenuItems.GetSize())
        pOwn->SynchronizeMenu();
    std::vector<const wchar_t*> texts;
    for (int i = 0; i < pOwn->m_MenuItems.GetSize(); ++i)
        texts.push_back(pOwn->ItemAt(i)->m_szText.c_str());
    int pos = FindMnemonicIn(texts, nChar);
    // The position goes in the low word and the action in the high one; position 3 gives
    // 0x00020003.
    return pos < 0 ? 0 : MAKELRESULT(pos, MNC_EXECUTE);
}

// ---- measuring and drawing ----

void COwnerDrawMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    const auto* pItem = (const COwnerDrawMenuItem*)lpMIS->itemData;
    if (!pItem)
        return;
    if (pItem->m_nFlags & MF_SEPARATOR) {
        lpMIS->itemHeight = (UINT)(::GetSystemMetrics(SM_CYMENU) / 2);
        lpMIS->itemWidth = 0;
        return;
    }
    MeasureDC dc;
    HFONT hFont = CreateMenuFont();
    HGDIOBJ hOld = hFont && NewShell() ? ::SelectObject(dc.m_hDC, hFont) : nullptr;
    SIZE ext = {0, 0};
    ::GetTextExtentPoint32W(dc.m_hDC, pItem->m_szText.c_str(), (int)pItem->m_szText.size(), &ext);
    if (hOld)
        ::SelectObject(dc.m_hDC, hOld);
    if (hFont)
        ::DeleteObject(hFont);
    // Leaves the width of an image on both sides of the text, plus 1: text of 100 with images 16
    // wide gives 133.
    lpMIS->itemWidth = (UINT)(ext.cx + 2 * m_cxImage + 1);
    // The extra 4 is two pixels above and below the image; at exactly that height the drawing code
    // gets m = 0 and o = 2.
    lpMIS->itemHeight = (UINT)std::max(::GetSystemMetrics(SM_CYMENU), m_cyImage + 4);
}

void COwnerDrawMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS || !lpDIS->itemData)
        return;
    // A palette device gets the classic look whatever the flags say.
    const BOOL bPalette = (s_pfnGetDeviceCaps(lpDIS->hDC, RASTERCAPS) & RC_PALETTE) != 0;
    const COLORREF c = ::GetSysColor(NewShell() ? COLOR_3DFACE : COLOR_MENU);
    const int bFlag = c != ::GetSysColor(COLOR_MENU) ? g_bFlatMenuColumnDistinct : g_bFlatMenuColumnEqual;
    if (!bPalette && bFlag == 1)
        DrawFlatItem(lpDIS);
    else
        DrawClassicItem(lpDIS);
}

COLORREF COwnerDrawMenu::LightenColor(COLORREF cr, double x)
{
    // Written as a negation so that a NaN is turned away too; outside the range the colour comes
    // back unchanged.
    if (!(x > 0 && x <= 1))
        return cr;
    // Moves a channel by the share x of its distance to 255 and cuts the fraction: 100 at 0.35
    // gives 154.25, so 154. With x at most 1 the result stays within a BYTE.
    auto up = [x](int v) { return (BYTE)(int)(v + x * (255 - v)); };
    return RGB(up(GetRValue(cr)), up(GetGValue(cr)), up(GetBValue(cr)));
}

void COwnerDrawMenu::DrawCheckMark(CDC* pDC, int x, int y, COLORREF cr)
{
    for (int i = 0; i < 7; ++i)
        pDC->FillSolidRect(x + i, y + kCheckMarkTops[i], 1, 3, cr);
}

void COwnerDrawMenu::DrawRadioDot(CDC* pDC, int x, int y, COLORREF cr)
{
    HBRUSH hBrush = ::CreateSolidBrush(cr);
    HPEN hPen = ::CreatePen(PS_SOLID, 1, cr);
    HGDIOBJ hOldBrush = ::SelectObject(pDC->m_hDC, hBrush);
    HGDIOBJ hOldPen = ::SelectObject(pDC->m_hDC, hPen);
    ::Ellipse(pDC->m_hDC, x, y, x + 6, y + 6);
    ::SelectObject(pDC->m_hDC, hOldPen);
    ::SelectObject(pDC->m_hDC, hOldBrush);
    ::DeleteObject(hPen);
    ::DeleteObject(hBrush);
}

// Draws a greyed relief of the bitmap. A one-bit mask separates ink from background; the ink is
// painted in the highlight colour one pixel down and right, then in the shadow colour on top, over
// crBack.
void COwnerDrawMenu::DrawEmbossed(CDC* pDC, int x, int y, CBitmap* pBitmap, COLORREF crBack)
{
    BITMAP bm = {};
    if (!pBitmap || !pBitmap->m_hObject || !::GetObjectA(pBitmap->m_hObject, sizeof bm, &bm))
        return;
    const int cx = bm.bmWidth, cy = bm.bmHeight;
    HDC hSrc = ::CreateCompatibleDC(pDC->m_hDC);
    HDC hMask = ::CreateCompatibleDC(pDC->m_hDC);
    HDC hWork = ::CreateCompatibleDC(pDC->m_hDC);
    // Copying colour into a one-bit bitmap gives 1 where a pixel equals the source's background
    // colour and 0 elsewhere, hence the SetBkColor before each copy below. SRCPAINT adds the
    // second match to the first.
    HBITMAP hMaskBmp = ::CreateBitmap(cx, cy, 1, 1, nullptr);
    HBITMAP hWorkBmp = ::CreateCompatibleBitmap(pDC->m_hDC, cx, cy);
    if (hSrc && hMask && hWork && hMaskBmp && hWorkBmp) {
        HGDIOBJ hOldSrc = ::SelectObject(hSrc, pBitmap->m_hObject);
        HGDIOBJ hOldMask = ::SelectObject(hMask, hMaskBmp);
        HGDIOBJ hOldWork = ::SelectObject(hWork, hWorkBmp);
        // background (1): the button face and the highlight; ink (0): everything else
        ::SetBkColor(hSrc, ::GetSysColor(COLOR_BTNFACE));
        ::BitBlt(hMask, 0, 0, cx, cy, hSrc, 0, 0, SRCCOPY);
        ::SetBkColor(hSrc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::BitBlt(hMask, 0, 0, cx, cy, hSrc, 0, 0, SRCPAINT);
        ::SetTextColor(hWork, 0);
        ::SetBkColor(hWork, 0xFFFFFF);
        // the pattern where the mask is ink, the work copy where it is background
        const DWORD kInkRop = 0x00B8074A;
        // The text and background colours set above turn mask bits into all-zero or all-one
        // pixels, as this bitwise operation needs.
        auto paintInk = [&](int dx, int dy, COLORREF cr) {
            HBRUSH hBrush = ::CreateSolidBrush(cr);
            HGDIOBJ hOld = ::SelectObject(hWork, hBrush);
            ::BitBlt(hWork, dx, dy, cx, cy, hMask, 0, 0, kInkRop);
            ::SelectObject(hWork, hOld);
            ::DeleteObject(hBrush);
        };
        RECT rc = {0, 0, cx, cy};
        FillColour(hWork, rc, crBack);
        // This copy goes to x + 1, y + 1. The later one at x, y covers all but its last column and
        // row, where ink shifted by one would fall outside the work bitmap.
        paintInk(0, 0, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::BitBlt(pDC->m_hDC, x + 1, y + 1, cx, cy, hWork, 0, 0, SRCCOPY);
        // The highlight must come before the shadow, which then wins where the two overlap and
        // covers the highlight left at 0, 0.
        paintInk(1, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        paintInk(0, 0, ::GetSysColor(COLOR_BTNSHADOW));
        ::BitBlt(pDC->m_hDC, x, y, cx, cy, hWork, 0, 0, SRCCOPY);
        ::SelectObject(hWork, hOldWork);
        ::SelectObject(hMask, hOldMask);
        ::SelectObject(hSrc, hOldSrc);
    }
    if (hWorkBmp)
        ::DeleteObject(hWorkBmp);
    if (hMaskBmp)
        ::DeleteObject(hMaskBmp);
    if (hWork)
        ::DeleteDC(hWork);
    if (hMask)
        ::DeleteDC(hMask);
    if (hSrc)
        ::DeleteDC(hSrc);
}

void COwnerDrawMenu::DrawFlatSelection(CDC* pDC, const RECT& rc)
{
    FrameColour(pDC->m_hDC, rc, 0xDCB4B4);
    const CLPImage* pStrip = g_pButtonSkin;
    if (!pStrip || !pStrip->m_pData)
        return;
    // The image is taken as three equal rows, a remainder being dropped: 64 lines give 21. Fewer
    // than 3 lines give 0 and leave the frame only.
    const int rowHeight = (int)pStrip->m_nHeight / 3;
    if (rowHeight <= 0)
        return;
    CRect inner(rc);
    inner.DeflateRect(1, 1);
    // the middle row alone
    DrawTopDownDib(pDC->m_hDC, inner.left, inner.top, inner.Width(), inner.Height(), pStrip->GetBuffer(0, rowHeight),
                   (int)pStrip->m_nWidth, rowHeight, HALFTONE);
}

void COwnerDrawMenu::DrawItemText(CDC* pDC, const COwnerDrawMenuItem* pItem, const RECT& rcItem, COLORREF crText)
{
    const std::wstring& text = pItem->m_szText;
    RECT rcText = {rcItem.left + m_cxImage + 9, rcItem.top - 1, rcItem.right, rcItem.bottom - 1};
    HFONT hFont = CreateMenuFont();
    HGDIOBJ hOldFont = hFont ? ::SelectObject(pDC->m_hDC, hFont) : nullptr;
    int oldMode = ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(pDC->m_hDC, crText);
    const size_t firstTab = text.find(L'\t');
    // The label runs to the first tab and the shortcut starts after the last; anything between is
    // not drawn. For "&Open", a tab and "Ctrl+O", nLeft is 5 and the shortcut starts at index 6.
    const int nLeft = (int)(firstTab == std::wstring::npos ? text.size() : firstTab);
    ::DrawTextW(pDC->m_hDC, text.c_str(), nLeft, &rcText, DT_SINGLELINE | DT_VCENTER);
    if (firstTab != std::wstring::npos) {
        const size_t lastTab = text.rfind(L'\t');
        RECT rcAccel = rcText;
        // Holds the shortcut an image's width from the right edge, out of the room MeasureItem
        // added.
        rcAccel.right -= m_cxImage;
        ::DrawTextW(pDC->m_hDC, text.c_str() + lastTab + 1, (int)(text.size() - lastTab - 1), &rcAccel,
                    DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    ::SetTextColor(pDC->m_hDC, oldColour);
    ::SetBkMode(pDC->m_hDC, oldMode);
    if (hOldFont)
        ::SelectObject(pDC->m_hDC, hOldFont);
    if (hFont)
        ::DeleteObject(hFont);
}

void COwnerDrawMenu::DrawFlatItem(LPDRAWITEMSTRUCT lpDIS)
{
    const auto* pItem = (const COwnerDrawMenuItem*)lpDIS->itemData;
    const FlatColours col;
    const BOOL bDisabled = (lpDIS->itemState & ODS_GRAYED) != 0;
    const BOOL bSelected = !bDisabled && (lpDIS->itemState & ODS_SELECTED) != 0;
    const BOOL bChecked = (lpDIS->itemState & ODS_CHECKED) != 0;
    const int cx = m_cxImage, cy = m_cyImage;
    const CRect rc(lpDIS->rcItem);
    // m centres a box of cy + 4 in the row and o is the image's top inside it: a row of 24 with an
    // image of 16 gives m = 2 and o = 4. The floor of 0 keeps a low row from a negative offset.
    const int m = std::max(0, (rc.Height() - cy - 4) / 2);
    const int o = m + 2;

    CDC* pTarget = CDC::FromHandle(lpDIS->hDC);
    // Greyed items are composed off screen and reach the target when pMem is deleted, so every way
    // out must delete it. For others it is null and the delete does nothing.
    CMenuMemDC* pMem = bDisabled ? new CMenuMemDC(pTarget, rc) : nullptr;
    CDC* pDC = pMem ? static_cast<CDC*>(pMem) : pTarget;
    HDC hDC = pDC->m_hDC;
    const CRect rcColumn(rc.left, rc.top, rc.left + cx + 5, rc.bottom);

    if (pItem->m_nFlags & MF_SEPARATOR) {
        FillColour(hDC, rc, col.back);
        FillColour(hDC, rcColumn, col.column);
        FrameColour(hDC, rcColumn, col.column);
        CRect rcLine(rc.left + cx + 9, rc.top + rc.Height() / 2, rc.right, rc.bottom);
        ::DrawEdge(hDC, &rcLine, EDGE_ETCHED, BF_TOP);
        delete pMem;
        return;
    }
    if (!bSelected) {
        FillColour(hDC, rc, col.back);
        FrameColour(hDC, rc, col.back);
        FillColour(hDC, rcColumn, col.column);
        FrameColour(hDC, rcColumn, col.column);
    } else {
        DrawFlatSelection(pDC, CRect(rc.left + cx + 4, rc.top, rc.right, rc.bottom));
    }

    if (pItem->m_nImage >= 0) {
        const CRect rcFrame(rc.left + 1, rc.top + m + 1, rc.left + cx + 3, rc.top + m + cy + 3);
        const CRect rcBox(rc.left, rc.top + m, rc.left + cx + 4, rc.top + m + cy + 4);
        FrameColour(hDC, rcFrame, col.column);
        if (bDisabled) {
            CBitmap bitmap;
            if (RenderImage(pItem, hDC, cx, cy, ::GetSysColor(COLOR_MENU), bitmap)) {
                FrameColour(hDC, rcBox, col.column);
                DrawEmbossed(pDC, rc.left + 2, rc.top + o, &bitmap, col.column);
            }
        } else {
            // Behind the image, a checked item gets a tinted box with a frame, an unchecked one is
            // cleared to the column's colour, and a selected, checked one gets the frame alone.
            if (!bSelected && bChecked) {
                CRect rcCheck(rc.left + 1, rc.top, rc.left + cx + 4, rc.bottom - (col.c != col.b ? 1 : 0));
                FillColour(hDC, rcCheck, LightenColor(col.h, 0.85));
                FrameColour(hDC, rcCheck, col.h);
            } else if (!bSelected) {
                CRect rcInside(rcFrame);
                rcInside.DeflateRect(1, 1);
                FillColour(hDC, rcInside, col.column);
                FrameColour(hDC, rcBox, col.column);
            } else if (NewShell() && bChecked) {
                FrameColour(hDC, CRect(rc.left, rc.top, rc.left + cx + 4, rc.bottom), col.h);
            }
            DrawImage(pItem, hDC, rc.left + 3, rc.top + o);
        }
    } else if (bChecked) {
        const CRect rcCheck(rc.left + 2, rc.top + o, rc.left + cx + 2, rc.top + m + cy + 2 + (col.c != col.b ? 1 : 0));
        FillColour(hDC, rcCheck, LightenColor(col.h, 0.85));
        FrameColour(hDC, rcCheck, col.h);
        // For menus hwndItem holds the menu's handle, not a window's.
        if (HasCheckBitmap((HMENU)lpDIS->hwndItem, lpDIS->itemID))
            DrawRadioDot(pDC, rcCheck.left + 8, rcCheck.top + 7, ::GetSysColor(COLOR_MENUTEXT));
        else
            DrawCheckMark(pDC, rcCheck.left + 8, rcCheck.top + 7, ::GetSysColor(COLOR_MENUTEXT));
    }

    COLORREF crText = ::GetSysColor(COLOR_MENUTEXT);
    // With equal colours the background is white, so the grey is lightened as well: 128 becomes
    // 197.
    if (bDisabled)
        crText = col.c != col.b ? ::GetSysColor(COLOR_GRAYTEXT) : LightenColor(::GetSysColor(COLOR_GRAYTEXT), 0.55);
    DrawItemText(pDC, pItem, rc, crText);
    delete pMem;
}

void COwnerDrawMenu::DrawClassicItem(LPDRAWITEMSTRUCT lpDIS)
{
    const auto* pItem = (const COwnerDrawMenuItem*)lpDIS->itemData;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    HDC hDC = pDC->m_hDC;
    const BOOL bNewShell = NewShell();
    const COLORREF c = ::GetSysColor(bNewShell ? COLOR_3DFACE : COLOR_MENU);
    const BOOL bDisabled = (lpDIS->itemState & ODS_GRAYED) != 0;
    const BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0 && (!bDisabled || g_bMenuSelectDisabled);
    const BOOL bChecked = (lpDIS->itemState & ODS_CHECKED) != 0;
    const BOOL bImage = pItem->m_nImage >= 0;
    const int cx = m_cxImage, cy = m_cyImage;
    const CRect rc(lpDIS->rcItem);
    const int m = std::max(0, (rc.Height() - cy - 4) / 2);
    const int o = m + 2;

    if (pItem->m_nFlags & MF_SEPARATOR) {
        FillColour(hDC, rc, c);
        CRect rcLine(rc.left, rc.top + rc.Height() / 2, rc.right, rc.bottom);
        ::DrawEdge(hDC, &rcLine, EDGE_ETCHED, BF_TOP);
        return;
    }
    COLORREF crText = ::GetSysColor(COLOR_MENUTEXT);
    if (!bSelected) {
        FillColour(hDC, rc, c);
    } else {
        CRect rcBar(rc);
        if (bImage || bChecked) {
            // the image column keeps the menu's colour
            rcBar.left = rc.left + cx + 5;
            FillColour(hDC, CRect(rc.left, rc.top, rcBar.left, rc.bottom), c);
        }
        FillColour(hDC, rcBar, ::GetSysColor(COLOR_HIGHLIGHT));
        crText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }

    // The image sits 2 pixels inside this box on every side, clear of the edge drawn round it.
    CRect rcBox(rc.left, rc.top + m, rc.left + cx + 4, rc.top + m + cy + 4);
    if (bImage) {
        if (bDisabled) {
            CBitmap bitmap;
            if (RenderImage(pItem, hDC, cx, cy, ::GetSysColor(COLOR_MENU), bitmap))
                DrawEmbossed(pDC, rc.left + 2, rc.top + o, &bitmap, c);
        } else {
            // Only the newer shell draws a box: sunken for a checked item, raised for one that is
            // merely selected.
            if (bSelected) {
                if (bNewShell) {
                    FillColour(hDC, rcBox, c);
                    ::DrawEdge(hDC, &rcBox, bChecked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
                }
            } else if (bChecked && bNewShell) {
                FillColour(hDC, rcBox, ::GetSysColor(COLOR_3DLIGHT));
                ::DrawEdge(hDC, &rcBox, BDR_SUNKENOUTER, BF_RECT);
            }
            DrawImage(pItem, hDC, rc.left + 2, rc.top + o);
        }
    } else if (bChecked) {
        CRect rcCheck(rc.left + 1, rc.top + o, rc.left + cx + 1, rc.top + m + cy + 2);
        FillColour(hDC, rcCheck, ::GetSysColor(bSelected || !bNewShell ? COLOR_MENU : COLOR_3DLIGHT));
        if (bNewShell)
            ::DrawEdge(hDC, &rcCheck, BDR_SUNKENOUTER, BF_RECT);
        if (HasCheckBitmap((HMENU)lpDIS->hwndItem, lpDIS->itemID))
            DrawRadioDot(pDC, rcCheck.left + 5, rcCheck.top + 4, ::GetSysColor(COLOR_MENUTEXT));
        else
            DrawCheckMark(pDC, rcCheck.left + 4, rcCheck.top + 4, ::GetSysColor(COLOR_MENUTEXT));
    }

    if (!bDisabled) {
        DrawItemText(pDC, pItem, rc, crText);
    } else if (bSelected) {
        DrawItemText(pDC, pItem, rc, c);
    } else {
        // Gives an engraved look: a light copy one pixel down and right, then the grey text. The
        // other order would let the light copy cover the grey.
        CRect rcShifted(rc);
        rcShifted.OffsetRect(1, 1);
        DrawItemText(pDC, pItem, rcShifted, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawItemText(pDC, pItem, rc, ::GetSysColor(COLOR_GRAYTEXT));
    }
}

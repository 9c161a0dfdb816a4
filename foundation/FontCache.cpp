/*
 * Creates GDI fonts on demand, keeps them until the cache is destroyed, and draws or measures text
 * with the selected one. SelectFont searches through FindFont first and creates a font only on a
 * miss. DrawString and MeasureString use the entry m_nCurrent indexes, so a successful SelectFont
 * must come before them; both put the device context's former font back.
 */
#include "foundation/FontCache.h"

#include <cstring>
#include <new>

CFontCache::CFontCache() : m_nCurrent(-1) {}

CFontCache::~CFontCache()
{
    // Entries are plain structs that the vector copies as it grows, so the cache, not the entry,
    // owns and deletes the fonts.
    for (FontCacheEntry& entry : m_Fonts)
        delete entry.font;
    m_Fonts.clear();
}

int CFontCache::SelectFont(LPCSTR lpszFace, int nHeight)
{
    int nIndex = FindFont(lpszFace, nHeight);
    if (nIndex >= 0) {
        m_nCurrent = nIndex;
        return 1;
    }
    FontCacheEntry entry;
    ::lstrcpynA(entry.face, lpszFace, sizeof(entry.face));
    entry.height = nHeight;
    // A first byte of 0x80 or more starts a double-byte name and selects the Chinese charset;
    // "Arial" starts with 0x41 and gets ANSI. The cast matters where char is signed.
    entry.charset = (BYTE)entry.face[0] >= 0x80 ? GB2312_CHARSET : ANSI_CHARSET;
    entry.font = new (std::nothrow) CFont;
    if (!entry.font)
        return 0;
    if (!entry.font->CreateFont(nHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, (BYTE)entry.charset,
                                OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, entry.face)) {
        delete entry.font;
        return 0;
    }
    // Added only once creation has succeeded, so a failed font is never found later.
    m_Fonts.push_back(entry);
    m_nCurrent = (int)m_Fonts.size() - 1;
    return 1;
}

int CFontCache::FindFont(LPCSTR lpszFace, int nHeight) const
{
    // Entries keep at most 31 bytes of the name: a longer name is compared as it was kept,
    // or it would never be found and every call would make another font.
    char face[sizeof(FontCacheEntry::face)];
    ::lstrcpynA(face, lpszFace, sizeof(face));
    for (size_t i = 0; i < m_Fonts.size(); ++i)
        if (m_Fonts[i].height == nHeight && ::lstrcmpiA(m_Fonts[i].face, face) == 0)
            return (int)i;
    return -1;
}

void CFontCache::DrawString(CDC* pDC, int x, int y, COLORREF color, LPCSTR lpszText, BOOL bShadow)
{
    // Nothing to draw with until a font has been made.
    if (m_nCurrent < 0)
        return;
    CFont* pOldFont = pDC->SelectObject(m_Fonts[(size_t)m_nCurrent].font);
    pDC->SetBkMode(TRANSPARENT);
    int nLen = (int)strlen(lpszText);
    // The shadow goes first, one pixel right and down, so that the text covers it.
    if (bShadow) {
        pDC->SetTextColor(0);
        pDC->TextOut(x + 1, y + 1, lpszText, nLen);
    }
    pDC->SetTextColor(color);
    pDC->TextOut(x, y, lpszText, nLen);
    pDC->SelectObject(pOldFont);
}

CSize CFontCache::MeasureString(CDC* pDC, LPCSTR lpszText)
{
    if (m_nCurrent < 0)
        return CSize(0, 0);
    CFont* pOldFont = pDC->SelectObject(m_Fonts[(size_t)m_nCurrent].font);
    CSize size = pDC->GetTextExtent(lpszText, (int)strlen(lpszText));
    pDC->SelectObject(pOldFont);
    return size;
}

// The GDI fonts that owner-drawn texts need, one per face and height, created once per run;
// draws and measures with the font chosen last.
#pragma once

#include <vector>

#include "classlib/Afx.h"

struct FontCacheEntry {
    char face[32];
    int height;
    int charset;
    CFont* font;
};

class CFontCache {
public:
    CFontCache();
    ~CFontCache();
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    // 1, or 0 when the font cannot be created (the current font then stays as it was).
    int SelectFont(LPCSTR lpszFace, int nHeight);
    int FindFont(LPCSTR lpszFace, int nHeight) const;
    void DrawString(CDC* pDC, int x, int y, COLORREF color, LPCSTR lpszText, BOOL bShadow);
    CSize MeasureString(CDC* pDC, LPCSTR lpszText);

    std::vector<FontCacheEntry> m_Fonts;
    int m_nCurrent;
};

extern CFontCache g_FontCache;

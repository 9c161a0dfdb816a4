// Drawing into 32-bit top-down bitmaps to read pixels back: a window's client area as it is
// shown or as it prints itself, or whatever a test draws on a memory device context.
#pragma once

#include "classlib/Afx.h"
#include "foundation/TopDownDib.h"
#include "lpimg/LPImageCodec.h"

#include <string>

#include <vector>

namespace testutil {

// A 32-bit top-down bitmap selected into a memory device context.
class DibCanvas {
public:
    DibCanvas(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO bmi = TopDownDibInfo(width, height);
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hBmp = ::CreateDIBSection(m_hDC, &bmi, DIB_RGB_COLORS, (void**)&m_bits, nullptr, 0);
        m_hOld = ::SelectObject(m_hDC, m_hBmp);
    }
    ~DibCanvas()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBmp);
        ::DeleteDC(m_hDC);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC Hdc() const { return m_hDC; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // 0x00RRGGBB, once what was drawn has been flushed (GdiFlush)
    DWORD At(int x, int y) const { return m_bits[(size_t)y * m_width + x] & 0xFFFFFF; }

private:
    int m_width, m_height;
    HDC m_hDC;
    HBITMAP m_hBmp;
    HGDIOBJ m_hOld;
    DWORD* m_bits = nullptr;
};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> px;  // 0x00RRGGBB
    DWORD At(int x, int y) const { return px[(size_t)y * width + x]; }
    bool operator==(const Pixels& o) const { return width == o.width && height == o.height && px == o.px; }
};

// A COLORREF (red in the low byte) as a bitmap pixel.
inline DWORD PixelOf(COLORREF c)
{
    return (DWORD)GetRValue(c) << 16 | (DWORD)GetGValue(c) << 8 | GetBValue(c);
}

// With bPrint the window draws itself into the bitmap (WM_PRINT with erasing); otherwise the
// client area is copied as it is shown now.
inline Pixels CaptureClient(HWND hWnd, bool bPrint)
{
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    Pixels out;
    if (rc.right <= 0 || rc.bottom <= 0)
        return out;
    DibCanvas canvas(rc.right, rc.bottom);
    if (bPrint) {
        ::SendMessageA(hWnd, WM_PRINT, (WPARAM)canvas.Hdc(), PRF_CLIENT | PRF_ERASEBKGND);
    } else {
        HDC hWndDC = ::GetDC(hWnd);
        ::BitBlt(canvas.Hdc(), 0, 0, rc.right, rc.bottom, hWndDC, 0, 0, SRCCOPY);
        ::ReleaseDC(hWnd, hWndDC);
    }
    ::GdiFlush();
    out.width = rc.right;
    out.height = rc.bottom;
    out.px.reserve((size_t)out.width * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.px.push_back(canvas.At(x, y));
    return out;
}

// Whether some pixel in [x0, x1) x [y0, y1) is dark in all three colours (text drawn in black).
inline bool HasDarkPixel(const Pixels& p, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            DWORD v = p.At(x, y);
            if ((v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && ((v >> 16) & 0xFF) < 0x60)
                return true;
        }
    return false;
}

// Saves the pixels as "gallery\<name>.png" beside the test program, for a person to look at
// how a control draws. Answers whether the file was written.
inline bool SaveGallery(const Pixels& p, const char* name)
{
    if (p.width <= 0 || p.height <= 0)
        return false;
    char exe[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    std::string dir(exe);
    dir.resize(dir.find_last_of('\\') + 1);
    dir += "gallery";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    CLPImage img;
    if (img.Create((UINT)p.width, (UINT)p.height) != 0)
        return false;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            img.PutPixel(x, y, CPixel::FromValue(p.At(x, y) | 0xFF000000u));
    CLPImageCodec codec;
    return codec.SaveFileWithAlpha((dir + "\\" + name + ".png").c_str(), &img) != 0;
}

}  // namespace testutil

// The skin that gives every window the same look: six colours the settings file can override,
// a 12-pixel font, the pattern brush of dialog backgrounds, an optional tile image for panel
// backgrounds, and a dithered gradient for captions, bars and slider channels.
#pragma once

#include "classlib/Afx.h"
#include "imaging/LPImage.h"

class CSkin {
public:
    CSkin();
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    // Colours from section "Int" of the settings file (or their defaults), the font and the
    // pattern brush of bitmap 283. 0 when the font cannot be made.
    int LoadColors();
    // The skin file of that name as the tile image; nonzero on success.
    int LoadImage(LPCSTR lpszFile);
    // Tiles the image from the rectangle's top-left corner, or fills with m_BackColor when
    // there is no tile image.
    void FillTiled(CDC* pDC, const RECT& rect);
    // A linear gradient, c0 at p0 and c1 at and beyond p1 (COLORREF values), with a light
    // random dither from the C library's rand.
    void GradientFill(CDC* pDC, const RECT& rect, POINT p0, POINT p1, COLORREF c0, COLORREF c1);

    int m_DarkColor;
    int m_LightColor;
    int m_FontColor;
    int m_BackDarkColor;
    int m_BackColor;
    int m_BackLightColor;
    CFont m_Font;
    CBrush m_PatternBrush;
    CLPImage m_TileImage;
};

// The skin file of that name (in the skin folder beside the program) read through the codec;
// nonzero on success.
int LoadSkinFile(LPCSTR lpszFile, CLPImage* pImage);

// The gradient's pixels for an image already made at the rectangle's size, p0 and p1 in the
// image's coordinates; nextRandom stands for rand (one call per pixel).
void SkinGradientPixels(CLPImage* image, POINT p0, POINT p1, COLORREF c0, COLORREF c1, int (*nextRandom)());

// Text into pixels: a text with its TextStyle becomes a BGRA image in the style's colour whose
// alpha is the glyph coverage, ready to be a text layer's pixels. Glyphs come from the system's
// GDI fonts, so this processor exists only in the Windows build and runs on the thread that
// owns the main window (it measures and draws through that window's device context).
#pragma once

#include "ImageProcessor.h"
#include "core/Layer.h"

#include <vector>

class CFont;

class CTextRender : public CImageProcessor {
public:
    CTextRender();
    ~CTextRender() override;

    // Parameter block: a TextStyle. The destination becomes the rendered block; the source must
    // exist with pixels (the common check) though it is never read. 0 or E_FAIL.
    HRESULT Process(const void* params) override;

    void SetFont(CFont* pFont);
    // One line in m_pFont, black on white, into dst at exactly the line's extent (the brush
    // panel's size label uses this on its own). The scale is always 1. Nonzero on success.
    int RenderLine(const char* text, CLPImage* dst, int scale = 1);

    // The steps of Process, in order.
    void SplitLines();
    SIZE MeasureText(CFont* pFont);
    int DrawLines(CFont* pFont, CLPImage* block);
    int RotateVertical(CLPImage* image);

    // The face Process asks for: the "@" form of a face named in a double-byte code page when
    // the style is vertical, otherwise the style's own face; always a terminated name that
    // fits a font's face field, cut on a character boundary.
    static void MakeFaceName(const TextStyle& style, char face[32]);

    CFont* m_pFont;                 // not owned
    TextStyle m_Style;              // the current run's style
    std::vector<char*> m_Lines;     // start of each line inside m_szText
    char m_szText[1024];            // the current run's text, cut into lines in place
};

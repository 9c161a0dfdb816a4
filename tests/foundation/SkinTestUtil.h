// What the skin tests share: the application skin made as the main frame makes it, with a
// pattern brush of a known colour should the editor's pattern bitmap not be there, and the tip
// popup's window.
#pragma once

#include "ContextTestUtil.h"
#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/AppContext.h"

namespace skintest {

// The colour of the application skin's pattern brush when the tests had to make it.
const COLORREF kTestPatternColor = RGB(0x5A, 0x7E, 0xA4);

inline void EnsureSkinWorld()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    contexttest::FreshProfile("skin-world.ini");
    g_AppContext.m_Skin.LoadColors();
    if (!g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle())
        g_AppContext.m_Skin.m_PatternBrush.CreateSolidBrush(kTestPatternColor);
    if (!g_HelpTip.m_hWnd)
        g_HelpTip.Create("", 0, 0, &MainWnd());
}

// What has been drawn on a canvas, flushed first.
inline testutil::Pixels Grab(const testutil::DibCanvas& canvas)
{
    ::GdiFlush();
    testutil::Pixels p;
    p.width = canvas.Width();
    p.height = canvas.Height();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.px.push_back(canvas.At(x, y));
    return p;
}

}  // namespace skintest

#include "foundation/Skin.h"

CSkin::CSkin()
    : m_DarkColor(0), m_LightColor(0), m_FontColor(0), m_BackDarkColor(0), m_BackColor(0), m_BackLightColor(0)
{
}

CSkin::~CSkin()
{
    m_TileImage.Free();
    m_PatternBrush.DeleteObject();
    m_Font.DeleteObject();
}

int CSkin::LoadColors() { return 0; }
int CSkin::LoadImage(LPCSTR) { return 0; }
void CSkin::FillTiled(CDC*, const RECT&) {}
void CSkin::GradientFill(CDC*, const RECT&, POINT, POINT, COLORREF, COLORREF) {}
void SkinGradientPixels(CLPImage*, POINT, POINT, COLORREF, COLORREF, int (*)()) {}

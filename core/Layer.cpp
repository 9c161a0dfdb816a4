/*
 * Holds a layer's pixels and place on the canvas, and packs its file data into byte blocks. An
 * image layer's block is just its kind; a text layer's adds the style and the text, so that
 * SetExtraData can restore an editable text. Trimming works in two stages: GetContentRect finds
 * the pixels that are not fully transparent, then TrimToContent cuts the image to them and moves
 * the layer so the picture looks the same.
 */
#include "Layer.h"

#include "imaging/ByteOrder.h"

#include <cstdlib>
#include <cstring>

void TextStyleToBytes(const TextStyle& s, BYTE out[TEXT_STYLE_BYTES])
{
    // The byte layout is fixed: six 4-byte fields fill 0 to 23, then colour at 24, face at 28,
    // charset at 60, size at 64 and the pointer slot at 68, which makes 72.
    const int32_t head[6] = {s.align, s.vertical, s.antialias, s.bold, s.italic, s.underline};
    for (int i = 0; i < 6; i++)
        PutLe32(out + 4 * i, (uint32_t)head[i]);
    memcpy(out + 24, s.color, 4);
    memcpy(out + 28, s.face, 32);
    PutLe32(out + 60, (uint32_t)s.charset);
    PutLe32(out + 64, (uint32_t)s.size);
    PutLe32(out + 68, 0);
}

void TextStyleFromBytes(const BYTE in[TEXT_STYLE_BYTES], TextStyle* s, char* ownerText)
{
    int32_t* head[6] = {&s->align, &s->vertical, &s->antialias, &s->bold, &s->italic, &s->underline};
    for (int i = 0; i < 6; i++)
        *head[i] = (int32_t)GetLe32(in + 4 * i);
    memcpy(s->color, in + 24, 4);
    memcpy(s->face, in + 28, 32);
    // Stored bytes need not hold a terminator, so the last one is forced and the face name ends
    // within its 32 bytes.
    s->face[31] = 0;
    s->charset = (int32_t)GetLe32(in + 60);
    s->size = (int32_t)GetLe32(in + 64);
    s->text = ownerText;
}

CLayer::CLayer()
    : m_x(0), m_y(0), m_pMask(nullptr), m_nOpacity(255), m_nBlendMode(0), m_bVisible(1), m_nKind(LAYER_KIND_IMAGE)
{
    // Every path that makes a layer names it; zeros keep the stored 32 bytes defined.
    memset(m_szName, 0, sizeof m_szName);
}

CLayer::~CLayer() {}

BOOL CLayer::GetExtraData(int* pSize, void** ppData)
{
    *pSize = 4;
    if (!ppData)
        return TRUE;
    BYTE* block = (BYTE*)malloc(4);
    *ppData = block;
    if (!block)
        return FALSE;
    PutLe32(block, (uint32_t)m_nKind);
    return TRUE;
}

void CLayer::SetName(const char* name)
{
    memset(m_szName, 0, sizeof m_szName);
    if (name)
        strncpy(m_szName, name, sizeof m_szName - 1);
}

RECT CLayer::GetRect() const
{
    RECT r = {m_x, m_y, m_x, m_y};
    if (m_Image.m_pData) {
        r.right = m_x + (LONG)m_Image.m_nWidth;
        r.bottom = m_y + (LONG)m_Image.m_nHeight;
    }
    return r;
}

// The result is in image pixels, not canvas ones, with right and bottom exclusive. It starts
// inverted so that the first visible pixel sets every side; without such a pixel it stays (w, h,
// 0, 0).
RECT CLayer::GetContentRect() const
{
    LONG w = (LONG)m_Image.m_nWidth, h = (LONG)m_Image.m_nHeight;
    RECT r = {w, h, 0, 0};
    if (!m_Image.m_pData)
        return r;
    for (LONG y = 0; y < h; y++) {
        const CPixel* row = m_Image.GetBuffer(0, y);
        for (LONG x = 0; x < w; x++) {
            if (!row[x].alpha)
                continue;
            if (x < r.left)
                r.left = x;
            if (x >= r.right)
                r.right = x + 1;
            if (y < r.top)
                r.top = y;
            r.bottom = y + 1;
        }
    }
    return r;
}

BOOL CLayer::TrimToContent()
{
    // A transparent 10 x 5 layer gives a width of 0 - 10, which as unsigned is 4294967286 and so
    // at least 10: the layer keeps its size instead of being cut to nothing.
    RECT c = GetContentRect();
    // Unsigned, so that the inverted rectangle of a fully transparent layer also passes.
    if ((UINT)(c.right - c.left) >= m_Image.m_nWidth && (UINT)(c.bottom - c.top) >= m_Image.m_nHeight)
        return TRUE;
    UINT w = (UINT)(c.right - c.left), h = (UINT)(c.bottom - c.top);
    CLPImage cut;
    if (cut.Create(w, h) != 0)
        return FALSE;
    for (UINT y = 0; y < h; y++)
        memcpy(cut.GetBuffer(0, (int)y), m_Image.GetBuffer(c.left, c.top + (int)y), (size_t)w * 4);
    // The layer changes only from here on, so a failed Create leaves it whole. Content starting at
    // column 3 of a layer at x = 20 moves the layer to x = 23.
    m_Image.SwapWith(cut);
    m_x += c.left;
    m_y += c.top;
    return TRUE;
}

CTextLayer::CTextLayer()
{
    m_nKind = LAYER_KIND_TEXT;
    memset(&m_Style, 0, sizeof m_Style);
    m_Style.align = -1;
    m_Style.antialias = 1;
    strcpy(m_Style.face, "Arial");
    m_Style.size = 16;
    memset(m_szText, 0, sizeof m_szText);
    m_Style.text = m_szText;
}

BOOL CTextLayer::GetExtraData(int* pSize, void** ppData)
{
    *pSize = EXTRA_BYTES;
    if (!ppData)
        return TRUE;
    BYTE* block = (BYTE*)calloc(EXTRA_BYTES, 1);
    *ppData = block;
    if (!block)
        return FALSE;
    PutLe32(block, (uint32_t)m_nKind);
    TextStyleToBytes(m_Style, block + 4);
    // 4 + 72 + 1024 makes the 1100 bytes; at most 1023 are text, so calloc's zeros always leave a
    // terminator.
    size_t n = strnlen(m_szText, MAX_TEXT);
    memcpy(block + 4 + TEXT_STYLE_BYTES, m_szText, n);
    return TRUE;
}

void CTextLayer::SetExtraData(const void* block)
{
    const BYTE* b = (const BYTE*)block;
    // The kind in the first 4 bytes is skipped, and the style's text pointer is aimed at this
    // layer's own buffer.
    TextStyleFromBytes(b + 4, &m_Style, m_szText);
    const char* text = (const char*)(b + 4 + TEXT_STYLE_BYTES);
    size_t n = strnlen(text, MAX_TEXT);
    memcpy(m_szText, text, n);
    memset(m_szText + n, 0, sizeof m_szText - n);
}

// Text rendering through GDI fonts, under Wine, where the test prefix maps "宋体" and its "@"
// form to the installed CJK font.
#include "engine/TextRender.h"

#include "classlib/Afx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

CWinApp theApp;

// Text is measured and drawn through the main window's device context: the tests have one.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char cmdLine[] = "";
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, cmdLine, SW_SHOWNORMAL));
        CWnd* pWnd = new CWnd;
        ASSERT_TRUE(pWnd->CreateEx(0, nullptr, "text render test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                   nullptr, nullptr));
        theApp.m_pMainWnd = pWnd;
    }
};
const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

// An ASCII-named face with ideographs, for what "宋体" must not be.
const char kLatinFace[] = "WenQuanYi Zen Hei";

TextStyle Style(const char* face, int size, const char* text)
{
    TextStyle s;
    memset(&s, 0, sizeof(s));
    s.align = -1;
    memcpy(s.face, face, std::min(strlen(face), sizeof(s.face) - 1));
    s.charset = DEFAULT_CHARSET;
    s.size = size;
    s.color[0] = 10;  // blue
    s.color[1] = 20;  // green
    s.color[2] = 30;  // red
    s.color[3] = 40;  // alpha, which must not reach the pixels
    s.text = const_cast<char*>(text);
    return s;
}

HRESULT Render(const TextStyle& style, CLPImage* dst, ProgressProc progress = nullptr)
{
    CLPImage src;
    if (src.Create(1, 1) != 0)
        return E_FAIL;
    CTextRender render;
    render.SetImages(&src, dst);
    render.SetProgressRange(0, 100);
    render.SetCallback(progress);
    return render.Process(&style);
}

// Bounding box of the pixels with any alpha; right < left when there are none.
RECT InkBox(const CLPImage& img)
{
    RECT r = {(LONG)img.m_nWidth, (LONG)img.m_nHeight, -1, -1};
    for (int y = 0; y < (int)img.m_nHeight; ++y)
        for (int x = 0; x < (int)img.m_nWidth; ++x)
            if (img.GetBuffer(x, y)->alpha) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

long InkSum(const CLPImage& img)
{
    long sum = 0;
    for (size_t i = 0; i < (size_t)img.m_nWidth * img.m_nHeight; ++i)
        sum += img.m_pData[i].alpha;
    return sum;
}

void ExpectStyleColour(const CLPImage& img)
{
    for (size_t i = 0; i < (size_t)img.m_nWidth * img.m_nHeight; ++i) {
        const CPixel& p = img.m_pData[i];
        ASSERT_TRUE(p.blue == 10 && p.green == 20 && p.red == 30) << "pixel " << i;
    }
}

std::vector<std::string> Lines(const CTextRender& r)
{
    std::vector<std::string> out;
    for (char* line : r.m_Lines)
        out.push_back(line);
    return out;
}

TEST(TextRenderTest, SplitsLinesAtEveryKindOfBreak)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\rcd", {"ab", "cd"}},
        {"ab\ncd", {"ab", "cd"}},
        {"ab\n", {"ab"}},
        {"ab\n\ncd", {"ab", "", "cd"}},
        {"ab\r\r\ncd", {"ab", "", "cd"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"中文\n宋体", {"中文", "宋体"}},
    };
    for (const Case& c : cases) {
        CTextRender r;
        r.m_Style.text = const_cast<char*>(c.text);
        r.SplitLines();
        EXPECT_EQ(Lines(r), c.lines) << "text \"" << c.text << "\"";
    }
}

TEST(TextRenderTest, SplitKeepsAtMost1023BytesOfText)
{
    std::string text(1100, 'x');
    text[500] = '\n';
    CTextRender r;
    r.m_Style.text = &text[0];
    r.SplitLines();
    std::vector<std::string> lines = Lines(r);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 500u);
    EXPECT_EQ(lines[1].size(), 1023u - 501u);
}

TEST(TextRenderTest, EmptyTextGivesATransparentBlock)
{
    struct Case {
        int antialias;
        UINT size;
    } cases[] = {{0, 10}, {1, 3}};
    for (const Case& c : cases) {
        TextStyle s = Style("宋体", 20, "");
        s.antialias = c.antialias;
        CLPImage dst;
        ASSERT_EQ(Render(s, &dst), 0);
        EXPECT_EQ(dst.m_nWidth, c.size);
        EXPECT_EQ(dst.m_nHeight, c.size);
        EXPECT_EQ(InkSum(dst), 0);
        ExpectStyleColour(dst);
    }
}

// Hard-edged text must stay hard-edged whatever the desktop's smoothing setting: any partial
// coverage would be a fringe.
TEST(TextRenderTest, TextWithoutSmoothingHasOnlyFullOrNoCoverage)
{
    BOOL was = FALSE;
    ::SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &was, 0);
    ::SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);

    TextStyle s = Style("宋体", 24, "中文 Ag\n宋体");
    CLPImage dst;
    HRESULT hr = Render(s, &dst);
    ::SystemParametersInfoA(SPI_SETFONTSMOOTHING, was, nullptr, 0);
    ASSERT_EQ(hr, 0);

    int full = 0;
    for (size_t i = 0; i < (size_t)dst.m_nWidth * dst.m_nHeight; ++i) {
        BYTE a = dst.m_pData[i].alpha;
        ASSERT_TRUE(a == 0 || a == 255) << "alpha " << (int)a << " at " << i;
        full += a == 255;
    }
    EXPECT_GT(full, 100);
    ExpectStyleColour(dst);
    // The block's 10 extra rows lie below the last line.
    RECT ink = InkBox(dst);
    EXPECT_LT(ink.bottom, (LONG)dst.m_nHeight - 10);
}

TEST(TextRenderTest, SmoothedTextIsAThirdOfTheWorkBlock)
{
    TextStyle s = Style("宋体", 40, "一Ag\n二");
    s.antialias = 1;
    s.bold = 1;
    CLPImage dst;
    ASSERT_EQ(Render(s, &dst), 0);

    // The work block in the same font at three times the size.
    CFont font;
    ASSERT_TRUE(font.CreateFont(120, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                                ANTIALIASED_QUALITY, VARIABLE_PITCH, "宋体"));
    CTextRender r;
    r.m_Style = s;
    r.SplitLines();
    SIZE size = r.MeasureText(&font);
    ASSERT_EQ(dst.m_nWidth, (UINT)size.cx / 3);
    ASSERT_EQ(dst.m_nHeight, (UINT)size.cy / 3);
    CLPImage work;
    ASSERT_EQ(work.Create((UINT)size.cx, (UINT)size.cy), 0);
    memset(work.m_pData, 0xFF, work.m_nSize);
    ASSERT_EQ(r.DrawLines(&font, &work), 1);

    // Each pixel's alpha is the truncated mean of the coverage (255 - red) of its 3 x 3 block.
    int mismatches = 0, partial = 0, full = 0, truncated = 0;
    for (int y = 0; y < (int)dst.m_nHeight; ++y)
        for (int x = 0; x < (int)dst.m_nWidth; ++x) {
            int sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    sum += 255 - work.GetBuffer(3 * x + i, 3 * y + j)->red;
            const int a = dst.GetBuffer(x, y)->alpha;
            if (a != sum / 9 && ++mismatches <= 5)
                ADD_FAILURE() << "alpha " << a << " at (" << x << ", " << y << "), block sum " << sum;
            partial += a > 0 && a < 255;
            full += a == 255;
            truncated += sum % 9 >= 5;
        }
    EXPECT_EQ(mismatches, 0);
    // The text gives the formula something to get wrong: solid strokes (all nine work pixels
    // black), soft edges, and sums that rounding would carry up.
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 20);
    EXPECT_GT(truncated, 0);
    ExpectStyleColour(dst);
}

// An empty line is measured as one space: under Wine an empty string measures 0 pixels high.
// Every line of one font is as high as the font, so three lines add three times what one adds.
TEST(TextRenderTest, EmptyLineIsAsHighAsAnyOther)
{
    CLPImage one, three;
    ASSERT_EQ(Render(Style("宋体", 20, "a"), &one), 0);
    ASSERT_EQ(Render(Style("宋体", 20, "a\n\nb"), &three), 0);
    ASSERT_GT(one.m_nHeight, 10u);
    EXPECT_EQ(three.m_nHeight - 10, 3 * (one.m_nHeight - 10));
}

// Each line is laid into the block at its offset, clipped at the block's right and bottom.
TEST(TextRenderTest, DrawLinesAlignsAndClipsEachLine)
{
    CFont font;
    ASSERT_TRUE(font.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                                NONANTIALIASED_QUALITY, VARIABLE_PITCH, "宋体"));
    CTextRender r;
    r.m_Style = Style("宋体", 20, "一二三\n\n一");
    r.SplitLines();
    ASSERT_EQ(r.m_Lines.size(), 3u);
    r.SetFont(&font);
    CLPImage line[3];
    ASSERT_TRUE(r.RenderLine(r.m_Lines[0], &line[0]));
    ASSERT_TRUE(r.RenderLine(" ", &line[1]));  // an empty line is drawn as one space
    ASSERT_TRUE(r.RenderLine(r.m_Lines[2], &line[2]));
    const int w0 = (int)line[0].m_nWidth;
    const int w1 = (int)line[1].m_nWidth;
    const int w2 = (int)line[2].m_nWidth;
    const int lineH = (int)line[0].m_nHeight;
    ASSERT_GT(w0, w2 + 4);

    struct Case {
        int align;
        int blockW;
        int blockH;
        int x[3];
    } cases[] = {
        {-1, w0, 3 * lineH + 10, {0, 0, 0}},
        {1, w0, 3 * lineH + 10, {0, w0 - w1, w0 - w2}},
        {0, w0 + 1, 3 * lineH + 10, {0, (w0 + 1 - w1) / 2, (w0 + 1 - w2) / 2}},  // one pixel wider: offset 0
        {0, w0 + 3, 3 * lineH + 10, {1, (w0 + 3 - w1) / 2, (w0 + 3 - w2) / 2}},
        {5, w0 + 3, 3 * lineH + 10, {0, 0, 0}},  // an unknown alignment is left
        // lines wider than the block start at 0; the block ends inside the second line
        {1, w2 - 3, lineH + 5, {0, std::max(0, w2 - 3 - w1), 0}},
        {0, w2 - 3, lineH + 5, {0, std::max(0, (w2 - 3 - w1) / 2), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("align " + std::to_string(c.align) + " width " + std::to_string(c.blockW));
        r.m_Style.align = c.align;
        CLPImage block;
        ASSERT_EQ(block.Create((UINT)c.blockW, (UINT)c.blockH), 0);
        memset(block.m_pData, 0xFF, block.m_nSize);
        ASSERT_EQ(r.DrawLines(&font, &block), 1);

        // What the block must hold: white, with each line's pixels at (x, y).
        std::vector<DWORD> want((size_t)c.blockW * c.blockH, 0xFFFFFFFFu);
        int y = 0;
        for (int n = 0; n < 3 && y < c.blockH; ++n) {
            for (int row = 0; row < (int)line[n].m_nHeight && y + row < c.blockH; ++row)
                for (int col = 0; col < (int)line[n].m_nWidth && c.x[n] + col < c.blockW; ++col)
                    want[(size_t)(y + row) * c.blockW + c.x[n] + col] = line[n].GetPixel(col, row);
            y += (int)line[n].m_nHeight;
        }
        std::vector<DWORD> got(block.m_nSize / 4);
        memcpy(got.data(), block.m_pData, block.m_nSize);
        EXPECT_TRUE(got == want);
    }
}

TEST(TextRenderTest, RotationTurnsTheTopRowIntoTheRightColumn)
{
    // A B        E C A
    // C D   ->   F D B
    // E F
    CLPImage img;
    ASSERT_EQ(img.Create(2, 3), 0);
    const char* in = "ABCDEF";
    for (int i = 0; i < 6; ++i)
        img.m_pData[i] = CPixel::FromValue((DWORD)in[i]);
    CTextRender r;
    ASSERT_TRUE(r.RotateVertical(&img));
    ASSERT_EQ(img.m_nWidth, 3u);
    ASSERT_EQ(img.m_nHeight, 2u);
    std::string out;
    for (int i = 0; i < 6; ++i)
        out += (char)img.m_pData[i].Value();
    EXPECT_EQ(out, "ECAFDB");
}

TEST(TextRenderTest, VerticalStylesUseTheAtFormOfDoubleByteFaces)
{
    const std::string longFace = std::string("宋x") + [] {
        std::string s;
        for (int i = 0; i < 14; ++i)
            s += "宋";
        return s;
    }();  // 31 bytes
    ASSERT_EQ(longFace.size(), 31u);
    struct Case {
        std::string face;
        int vertical;
        std::string want;
    } cases[] = {
        {"Arial", 1, "Arial"},
        {"宋体", 1, "@宋体"},
        {"宋体", 0, "宋体"},
        {"@宋体", 1, "@宋体"},
        // "@" and 31 bytes do not fit: the last whole character goes.
        {longFace, 1, "@" + longFace.substr(0, 29)},
        {longFace, 0, longFace},
    };
    for (const Case& c : cases) {
        TextStyle s = Style(c.face.c_str(), 20, "");
        s.vertical = c.vertical;
        char face[32];
        memset(face, 'z', sizeof(face));
        CTextRender::MakeFaceName(s, face);
        EXPECT_EQ(std::string(face), c.want) << c.face << " vertical " << c.vertical;
    }

    // A face that fills all 32 bytes without a terminator keeps the whole characters that fit.
    TextStyle s = Style("", 20, "");
    for (int i = 0; i < 16; ++i)
        memcpy(s.face + 2 * i, "宋", 2);
    char face[32];
    CTextRender::MakeFaceName(s, face);
    EXPECT_EQ(strlen(face), 30u);
}

// "一" is one horizontal stroke. Drawn vertically in a double-byte face it stays upright (the
// "@" face turns the glyph, the block turns it back); in an ASCII-named face it lies on its side.
// Three of them stack downwards, each taking its own place.
TEST(TextRenderTest, VerticalTextStandsIdeographsUpright)
{
    struct Case {
        const char* face;
        int vertical;
        bool wide;
    } cases[] = {
        {"宋体", 0, true},
        {"宋体", 1, true},
        {kLatinFace, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " vertical " + std::to_string(c.vertical));
        TextStyle s = Style(c.face, 40, "一");
        s.vertical = c.vertical;
        CLPImage dst;
        ASSERT_EQ(Render(s, &dst), 0);
        RECT ink = InkBox(dst);
        ASSERT_GE(ink.right, ink.left);
        LONG w = ink.right - ink.left + 1, h = ink.bottom - ink.top + 1;
        EXPECT_EQ(w > 3 * h, c.wide) << w << " x " << h;
        EXPECT_EQ(h > 3 * w, !c.wide) << w << " x " << h;
    }

    TextStyle s = Style("宋体", 40, "一一一");
    s.vertical = 1;
    CLPImage dst;
    ASSERT_EQ(Render(s, &dst), 0);
    EXPECT_GT(dst.m_nHeight, dst.m_nWidth);
    RECT ink = InkBox(dst);
    EXPECT_GT(ink.bottom - ink.top, 50);
}

TEST(TextRenderTest, BoldUnderlineAndItalicChangeTheGlyphs)
{
    CLPImage plain;
    ASSERT_EQ(Render(Style(kLatinFace, 40, "Il"), &plain), 0);
    RECT plainInk = InkBox(plain);

    TextStyle bold = Style(kLatinFace, 40, "Il");
    bold.bold = 1;
    CLPImage b;
    ASSERT_EQ(Render(bold, &b), 0);
    EXPECT_GT(InkSum(b), InkSum(plain) * 5 / 4);

    // The underline is a row inked across the text, below the letters.
    TextStyle under = Style(kLatinFace, 40, "Il");
    under.underline = 1;
    CLPImage u;
    ASSERT_EQ(Render(under, &u), 0);
    int fullRows = 0;
    for (int y = plainInk.bottom + 1; y < (int)u.m_nHeight; ++y) {
        int inked = 0;
        for (int x = 0; x < (int)u.m_nWidth; ++x)
            inked += u.GetBuffer(x, y)->alpha != 0;
        fullRows += inked >= (int)(plainInk.right - plainInk.left);
    }
    EXPECT_GT(fullRows, 0);

    // The upright "I" has its left edge in one column from top to bottom; slanted, the top
    // stands right of the bottom.
    auto leftEdge = [](const CLPImage& img, int y) {
        for (int x = 0; x < (int)img.m_nWidth; ++x)
            if (img.GetBuffer(x, y)->alpha)
                return x;
        return -1;
    };
    TextStyle italic = Style(kLatinFace, 40, "Il");
    italic.italic = 1;
    CLPImage it;
    ASSERT_EQ(Render(italic, &it), 0);
    RECT itInk = InkBox(it);
    EXPECT_EQ(leftEdge(plain, plainInk.top + 2), leftEdge(plain, plainInk.bottom - 2));
    EXPECT_GT(leftEdge(it, itInk.top + 2), leftEdge(it, itInk.bottom - 2) + 3);
}

std::vector<int> g_progress;
int RecordProgress(int kind, int value)
{
    if (kind == 1)
        g_progress.push_back(value);
    return 0;
}

TEST(TextRenderTest, ReportsProgressPerLine)
{
    g_progress.clear();
    CLPImage dst;
    ASSERT_EQ(Render(Style("宋体", 20, "a\nb\nc"), &dst, RecordProgress), 0);
    EXPECT_EQ(g_progress, (std::vector<int>{5, 10, 10, 40, 70, 100}));
}

TEST(TextRenderTest, RefusesWhatItCannotDraw)
{
    TextStyle s = Style("宋体", 20, "text");
    CLPImage dst;

    // No source picture: the common check refuses, as it does for every processor.
    CTextRender noSource;
    noSource.SetImages(nullptr, &dst);
    EXPECT_EQ(noSource.Process(&s), E_FAIL);

    // Without a main window there is no device context to measure with.
    CTextRender line;
    CFont font;
    ASSERT_TRUE(font.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_STROKE_PRECIS,
                                CLIP_STROKE_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH, "宋体"));
    line.SetFont(&font);
    CWnd* pMain = theApp.m_pMainWnd;
    theApp.m_pMainWnd = nullptr;
    HRESULT hr = Render(s, &dst);
    CLPImage lineImage;
    int drawn = line.RenderLine("text", &lineImage);
    theApp.m_pMainWnd = pMain;
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(drawn, 0);

    // Another thread finds the application's main window too, but it belongs to this thread:
    // drawing through it from there would race with its painting.
    HRESULT workerHr = S_OK;
    std::thread worker([&] {
        CLPImage workerDst;
        workerHr = Render(s, &workerDst);
    });
    worker.join();
    EXPECT_EQ(workerHr, E_FAIL);
}

}  // namespace

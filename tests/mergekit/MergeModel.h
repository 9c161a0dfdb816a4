// What the layer-document library should make of a document, worked out here on plain
// integers from its formulas (not through the core's blending), and the documents and streams
// the tests feed it.
#pragma once

#include "tests/common/TestUtil.h"
#include "tests/core/DocTestUtil.h"

#include "core/LayerDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mergemodel {

using Px = std::array<int, 4>;  // blue, green, red, alpha

struct Layer {
    int x = 0, y = 0, w = 0, h = 0;
    int opacity = 255, mode = 0;
    bool visible = true;
    std::vector<Px> px;
    Px& At(int cx, int cy) { return px[(size_t)cy * w + cx]; }
};

inline Layer FromLayer(const CLayer& l)
{
    Layer r;
    r.x = l.m_x;
    r.y = l.m_y;
    r.opacity = l.m_nOpacity;
    r.mode = l.m_nBlendMode;
    r.visible = l.m_bVisible != 0;
    if (l.m_Image.m_pData) {
        r.w = (int)l.m_Image.m_nWidth;
        r.h = (int)l.m_Image.m_nHeight;
        for (int i = 0; i < r.w * r.h; i++) {
            const CPixel& p = l.m_Image.m_pData[i];
            r.px.push_back({p.blue, p.green, p.red, p.alpha});
        }
    }
    return r;
}

inline std::vector<Layer> FromDoc(const CLayerDoc& doc)
{
    std::vector<Layer> v;
    for (int i = 0; i < doc.GetLayerCount(); i++)
        v.push_back(FromLayer(*doc.GetLayer(i)));
    return v;
}

// The blend table: a lower, b upper value of one colour.
inline int Blend(int a, int b, int mode)
{
    switch (mode) {
    case 1: return std::min(a, b);
    case 2: return std::max(a, b);
    case 5: return (a * b + 127) / 255;
    case 6: return 255 - ((255 - a) * (255 - b) + 127) / 255;
    case 10: return std::abs(a - b);
    default: return b;
    }
}

// Calls f(destination pixel, layer pixel) for every layer pixel that falls on a dw x dh picture.
template <class F>
void ForCovered(std::vector<Px>& dst, int dw, int dh, Layer& l, F f)
{
    for (int ly = 0; ly < l.h; ly++)
        for (int lx = 0; lx < l.w; lx++) {
            int x = l.x + lx, y = l.y + ly;
            if (x >= 0 && y >= 0 && x < dw && y < dh)
                f(dst[(size_t)y * dw + x], l.At(lx, ly));
        }
}

// The library's reduction of layers with current index k on a canvas of cw x ch: the folded
// background, the current layer and the combined upper layer (hidden layers taking no part).
inline std::vector<Layer> Reduce(std::vector<Layer> in, int k, int cw, int ch)
{
    std::vector<Layer> out;
    Layer bg = in[0];
    for (int i = 1; i < k; i++) {
        if (!in[i].visible)
            continue;
        const int mode = in[i].mode, op = in[i].opacity;
        ForCovered(bg.px, bg.w, bg.h, in[i], [&](Px& d, const Px& s) {
            const int a = (op * s[3]) / 255;
            for (int c = 0; c < 3; c++)
                d[c] = (d[c] * (255 - a) + Blend(d[c], s[c], mode) * a) / 255;
            d[3] = 255;
        });
    }
    out.push_back(bg);
    if (k >= 1)
        out.push_back(in[k]);
    if (k + 1 < (int)in.size()) {
        Layer up = in[k + 1];
        up.x = up.y = 0;
        up.w = cw;
        up.h = ch;
        up.opacity = 255;
        up.mode = 0;
        up.visible = true;
        up.px.assign((size_t)cw * ch, Px{0, 0, 0, 0});
        for (size_t i = k + 1; i < in.size(); i++) {
            if (!in[i].visible)
                continue;
            const int mode = in[i].mode, op = in[i].opacity;
            ForCovered(up.px, cw, ch, in[i], [&](Px& d, const Px& s) {
                const int a = (op * s[3]) / 255;
                if (a == 0)
                    return;
                const int A = (a * 255 + (255 - a) * d[3]) / 255;
                const int w = a * 255 / A;
                for (int c = 0; c < 3; c++)
                    d[c] = (w * Blend(d[c], s[c], mode) + d[c] * (255 - w) + 127) / 255;
                d[3] = A;
            });
        }
        out.push_back(up);
    }
    return out;
}

// The editor's merge of whole layers: the background as opaque colour, then each visible layer.
inline std::vector<Px> Composite(std::vector<Layer> layers)
{
    Layer& bg = layers[0];
    std::vector<Px> d = bg.px;
    for (Px& p : d)
        p[3] = 255;
    for (size_t i = 1; i < layers.size(); i++) {
        if (!layers[i].visible)
            continue;
        const int mode = layers[i].mode, op = layers[i].opacity;
        ForCovered(d, bg.w, bg.h, layers[i], [&](Px& dp, const Px& s) {
            const int g = (s[3] * op + 127) / 255;
            for (int c = 0; c < 3; c++) {
                const int b = Blend(dp[c], s[c], mode);
                dp[c] = g == 255 ? b : (dp[c] * (255 - g) + b * g + 127) / 255;
            }
        });
    }
    return d;
}

// A picture's colours against expected pixels (alpha not compared).
inline void ExpectColours(const std::vector<Px>& expected, const unsigned char* got, const std::string& what)
{
    for (size_t i = 0; i < expected.size(); i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(expected[i][c], got[4 * i + c]) << what << ": pixel " << i << " colour " << c;
}

// A test document of `layers` layers on a 5 x 4 canvas with current index `current`: the
// computed blend modes and some that composite as normal, opacities from 1 to 255, partial and
// zero alpha, and layers that stick out of the canvas on every side.
inline void BuildDoc(CLayerDoc& doc, int layers, int current)
{
    doctest::MakeBackground(doc, 5, 4, 0);
    CLPImage& bg = doc.GetLayer(0)->m_Image;
    for (int i = 0; i < 20; i++)
        bg.m_pData[i] = CPixel::FromBGRA((BYTE)(i * 13), (BYTE)(200 - i * 7), (BYTE)(60 + i * 9), (BYTE)(i * 11));
    static const int modes[] = {5, 0, 6, 10, 1, 2, 7, 5, 6};
    static const int opacities[] = {128, 255, 200, 77, 255, 1, 160, 255, 90};
    static const int alphas[] = {255, 128, 0, 200, 255, 31, 255, 90, 254};
    for (int i = 1; i < layers; i++) {
        CLayer* l = doctest::MakeLayer((i * 3) % 7 - 2, i % 4 - 1, 3 + i % 2, 3, 0);
        for (int p = 0; p < (int)(l->m_Image.m_nWidth * l->m_Image.m_nHeight); p++)
            l->m_Image.m_pData[p] = CPixel::FromBGRA((BYTE)(i * 37 + p * 53), (BYTE)(i * 91 + p * 29),
                                                     (BYTE)(i * 17 + p * 71), (BYTE)alphas[(p + i) % 9]);
        l->m_nBlendMode = (BYTE)modes[i % 9];
        l->m_nOpacity = (BYTE)opacities[i % 9];
        doc.InsertLayer(l, i - 1);
    }
    doc.SetCurLayerIndex(current);
}

// Writes the document as a stream with the core's writer; the file's path.
inline std::string WriteStream(CLayerDoc& doc, const std::string& name)
{
    std::string path = testutil::ScratchPath(name);
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_TRUE(f != nullptr);
    if (f) {
        EXPECT_TRUE(doc.Write(f));
        fclose(f);
    }
    return path;
}

inline std::string WriteBytes(const std::vector<unsigned char>& bytes, const std::string& name)
{
    std::string path = testutil::ScratchPath(name);
    EXPECT_TRUE(testutil::WriteFileBytes(path, bytes));
    return path;
}

}  // namespace mergemodel

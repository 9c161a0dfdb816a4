// The matte of a photograph in front of a saturated backdrop (blue or green screen): each
// pixel's chroma weighed by how close its hue is to the key's, cut and stretched at a
// histogram threshold, spill removed, edges refined by projecting each edge colour between
// the key and a local foreground colour, then the alpha levels. Run by CBlueMatting.
#pragma once

#include "BlueMatting.h"
#include "ImageProcessor.h"

class CColorKeyMatting : public CImageProcessor {
public:
    CColorKeyMatting();
    ~CColorKeyMatting() override;

    // Source and destination set with SetImages. Returns 0 or E_FAIL. With bJpegOptimize the
    // source pointer is left pointing at the smoothed copy; a rerun without SetImages still
    // starts from the caller's picture, not from that copy.
    HRESULT Process(const void* params) override;

    BlueMattingParams m_params;
    CLPImage m_smoothed;   // chroma-smoothed copy of the source
    CPixel m_keyHsb;       // key colour: brightness, saturation, hue in bytes 0, 1, 2
    int32_t m_gauss[256];  // hue weight by circular hue distance
    BYTE m_softCurve[256];
    CLPChannel m_hue;      // each pixel's hue on the 0..255 circle
    CLPChannel m_alpha;    // after a run: alpha after the soft curve, before refinement and levels

    // Shared with CBlueMatting.
    static void BuildSoftCurve(BYTE curve[256]);
    static void ApplyAlphaLevels(CLPImage* image, int low, int high);
    // The table ApplyAlphaLevels maps every alpha byte through; false when the levels
    // change nothing (0 and 255).
    static bool BuildAlphaLevels(BYTE table[256], int low, int high);
    // Hue byte of a colour: red 0, green 85, blue 170.
    static int HueOf(int r, int g, int b);
    // Circular distance of two hue bytes, 0..128.
    static int HueDistance(int a, int b)
    {
        int d = a > b ? a - b : b - a;
        return d > 128 ? 256 - d : d;
    }

private:
    // The picture the caller gave, kept while the source pointer points at m_smoothed.
    CLPImage* m_pCallerSrc = nullptr;

    bool SmoothChroma();
    void BuildHueWeights();
    bool KeyAlpha(int keyHue);
    void RemoveSpill(int keyHue);
    bool RefineEdges(int keyHue);
};

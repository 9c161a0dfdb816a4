// The matte of a photograph in front of a saturated backdrop (blue or green screen): each
// pixel's chroma weighed by how close its hue is to the key's, cut and stretched at a
// histogram threshold, spill removed, edges refined by projecting each edge colour between
// the key and a local foreground colour, then the alpha levels. Run by CBlueMatting.
#pragma once

#include "BlueMatting.h"
#include "ImageProcessor.h"

#include <vector>

// Un-mixing the key colour K out of a pixel: C = aF + (1 - a)K solved for F, each of blue,
// green and red, truncated toward zero and held to 0..255. Each colour value at each alpha
// has one answer; the answers for an alpha are worked out with the same division when the
// alpha first turns up, and looked up after that. Shared with CBlueMatting.
class CUnmixTable {
public:
    // False when there is no memory for the table; callers then divide themselves.
    bool Init(CPixel key);
    // Works out every alpha's answers now: Row then only reads, so threads may share it.
    void MakeAll()
    {
        for (int a = 1; a < 256; ++a)
            Row(a);
    }
    // Blue, green and red of alpha a (1..255): 3 x 256 answers by colour value.
    const BYTE* Row(int a)
    {
        BYTE* row = m_table.data() + (size_t)a * 768;
        if (!m_made[a])
            Make(a, row);
        return row;
    }

    // Every alpha's answers, alpha a's at a * 768 (after MakeAll), with four bytes to spare
    // at the end.
    const BYTE* Table() const { return m_table.data(); }

private:
    static BYTE ClampUnmixed(int v) { return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v)); }
    void Make(int a, BYTE* row);
    std::vector<BYTE> m_table;
    bool m_made[256] = {};
    int m_key[3] = {0, 0, 0};
};

class CColorKeyMatting : public CImageProcessor {
public:
    CColorKeyMatting();
    ~CColorKeyMatting() override;

    // Source and destination set with SetImages. Returns 0 or E_FAIL. With bJpegOptimize the
    // source pointer is left pointing at the smoothed copy; a rerun without SetImages still
    // starts from the caller's picture, not from that copy.
    HRESULT Process(const void* params) override;
    // The step's own abort flag, and that of the processor that runs it: the worker thread
    // cancels the job it was given, which is CBlueMatting, not this step.
    int TestAbort() override;

    // The processor whose cancel stops this step as well; NULL: only the step's own flag.
    CImageProcessor* m_pAbortOwner = nullptr;
    BlueMattingParams m_params;
    CLPImage m_smoothed;   // chroma-smoothed copy of the source
    CPixel m_keyHsb;       // key colour: brightness, saturation, hue in bytes 0, 1, 2
    int32_t m_gauss[256];  // hue weight by circular hue distance
    BYTE m_softCurve[256];
    CLPChannel m_hue;      // each pixel's hue on the 0..255 circle
    CLPChannel m_alpha;    // after a run: alpha after the soft curve, before refinement and levels
    // Work channels of the edge refinement, kept between runs of the same size; free for
    // CBlueMatting's clean-up once a run is over.
    CLPChannel m_edges, m_edgesBlurred;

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
    bool RemoveSpill(int keyHue);
    bool RefineEdges(int keyHue);
};

/*
 * Works out where the rows of a layer list and their parts lie, what a point hits, where a dragged
 * row lands, and what each row shows. All rectangles come from one table of offsets moved to the
 * row's origin, so drawing and hit testing agree. Thumbnails take two steps: the layer is sampled
 * into a work square and hashed, then the samples are blended and reduced. The row list runs the
 * second step only when the hash or the other inputs differ from those stored with the row, and it
 * looks at the document only when its change counter has moved.
 */
#include "canvas/LayerRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/Layer.h"
#include "core/LayerDoc.h"
#include "imaging/LeadByte.h"
#include "imaging/Resize.h"

namespace {

// Part rectangles relative to the row's origin; w is the pane's client width.
RECT PartOffsets(int part, int w)
{
    // Offsets from the right edge follow the pane's width: at w = 195 the row is 173 wide and,
    // from an origin at x = 22, ends at 195. The row is 44 high in a step of 45, which leaves one
    // pixel between neighbours.
    switch (part) {
    case LRP_ROW:
        return RECT{0, 0, w - 22, 44};
    case LRP_THUMB:
        return RECT{5, 5, 39, 39};
    case LRP_NAME:
        return RECT{44, 4, w - 64, 18};
    case LRP_EYE:
        return RECT{41, 26, 56, 41};
    case LRP_BLEND:
        return RECT{56, 24, 89, 40};
    case LRP_BLEND_ARROW:
        return RECT{89, 24, 99, 40};
    case LRP_OPACITY:
        return RECT{106, 24, 139, 40};
    case LRP_OPACITY_ARROW:
        return RECT{139, 24, 149, 40};
    case LRP_MOVE_UP:
        return RECT{w - 54, 4, w - 38, 20};
    default:
        return RECT{w - 38, 4, w - 22, 20};
    }
}

bool Holds(const RECT& r, POINT p)
{
    // Right and bottom edges are outside, so parts that share an edge, such as the blend box and
    // its arrow at x = 89, never both hold a point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

int LayerListGeometry::ClampScroll(int offset, int clientHeight) const
{
    // Ten rows are 452 pixels high, so in a client area of 200 the offset may reach 252. A list
    // that fits gives a negative difference, raised to 0.
    const int most = std::max(0, ListHeight() - clientHeight);
    return std::max(0, std::min(offset, most));
}

BOOL LayerListGeometry::RowOrigin(int row, BOOL client, POINT* origin) const
{
    if (row < 0 || row >= count)
        return FALSE;
    origin->x = LAYER_ROW_LEFT;
    // Row 0 lies at the bottom: with three rows, row 2 starts at y = 2, row 1 at 47 and row 0 at
    // 92.
    origin->y = (count - 1 - row) * LAYER_ROW_HEIGHT + LAYER_LIST_MARGIN;
    if (row == current) {
        origin->x -= 1;
        origin->y -= 2;
    }
    if (client)
        origin->y -= scroll;
    return TRUE;
}

BOOL LayerListGeometry::RowRect(int row, BOOL client, RECT* rect) const
{
    return PartRect(LRP_ROW, row, client, rect);
}

BOOL LayerListGeometry::HasPart(int part, int row) const
{
    if (row < 0 || row >= count)
        return FALSE;
    switch (part) {
    case LRP_EYE:
    case LRP_BLEND:
    case LRP_BLEND_ARROW:
    case LRP_OPACITY:
    case LRP_OPACITY_ARROW:
        return row >= 1;
    case LRP_MOVE_UP:
        return row >= 1 && row < count - 1;
    case LRP_MOVE_DOWN:
        return row >= 2;
    default:
        return TRUE;
    }
}

BOOL LayerListGeometry::PartRect(int part, int row, BOOL client, RECT* rect) const
{
    POINT o;
    // The range check on part must stay, because PartOffsets gives the move-down rectangle for any
    // value it does not list.
    if (part < 0 || part >= LRP_COUNT || !HasPart(part, row) || !RowOrigin(row, client, &o))
        return FALSE;
    RECT r = PartOffsets(part, width);
    r.left += o.x;
    r.right += o.x;
    r.top += o.y;
    r.bottom += o.y;
    if (part == LRP_ROW && row == current)
        r.left -= 3;
    *rect = r;
    return TRUE;
}

int LayerListGeometry::RowAt(POINT client) const
{
    // The current row is shifted up by 2 and so overlaps the row above by one pixel; going upward
    // from row 0 lets the current row win. With three rows and row 1 current, y = 45 lies in both
    // rows 1 and 2 and gives 1.
    for (int i = 0; i < count; i++) {
        RECT r;
        if (RowRect(i, TRUE, &r) && Holds(r, client))
            return i;
    }
    return -1;
}

int LayerListGeometry::HitPart(POINT client, int row, int nameTextWidth) const
{
    RECT r;
    if (!RowRect(row, TRUE, &r) || !Holds(r, client))
        return -1;
    static const int order[] = {LRP_BLEND_ARROW, LRP_OPACITY_ARROW, LRP_EYE, LRP_MOVE_UP, LRP_MOVE_DOWN};
    for (int part : order)
        if (PartRect(part, row, TRUE, &r) && Holds(r, client))
            return part;
    if (PartRect(LRP_NAME, row, TRUE, &r)) {
        // A text width of 0 or less leaves an empty rectangle, so the click falls through to the
        // row. Text wider than the box is cut at the box's right edge.
        r.right = std::min<LONG>(r.right, r.left + std::max(0, nameTextWidth));
        if (Holds(r, client))
            return LRP_NAME;
    }
    return LRP_ROW;
}

int LayerGapFromY(int count, int contentY)
{
    // y / 45 to the nearest whole number; content y is never far below 0, but a drag above the
    // list gives a negative y, which rounds the same way.
    const int q = contentY >= 0 ? (contentY + LAYER_ROW_HEIGHT / 2) / LAYER_ROW_HEIGHT
                                : -((-contentY + LAYER_ROW_HEIGHT / 2) / LAYER_ROW_HEIGHT);
    // With three rows, y = 50 gives q = 1 and gap 2; y = -30 gives q = -1, so 4, which is cut to
    // gap 3 above the top row.
    return std::max(0, std::min(count, count - q));
}

int LayerDropTarget(int count, int dragged, int gap)
{
    // Taking the row out shifts the rows above it down by one. In a list of five, row 1 dropped
    // into gap 4 lands at 3, while row 3 dropped into gap 1 lands at 1. Row 1 dropped into gap 1
    // or 2 gives 1, its own place, and so -1.
    const int target = dragged < gap ? gap - 1 : gap;
    if (target <= 0 || dragged <= 0 || dragged > count - 1 || target > count - 1 || target == dragged)
        return -1;
    return target;
}

int OpacityPercent(int opacity)
{
    // 100 / 255 as the double one unit above it in its last place, so that 255 gives exactly
    // 100 after truncation.
    return (int)(opacity * 0.3921568627450981);
}

const char* BlendModeKey(int mode)
{
    switch (mode) {
    case 1:
        return "bm_darken";
    case 2:
        return "bm_lighten";
    case 5:
        return "bm_mul";
    case 6:
        return "bm_screen";
    case 10:
        return "bm_dif";
    default:
        return "bm_normal";
    }
}

int FitNameBytes(const char* name, int maxWidth, int (*width)(const char*, int, void*), void* context)
{
    // The character boundaries from the start, so that a trail byte is never taken for a lead.
    std::vector<int> ends;
    for (int i = 0; name[i];) {
        i += (int)CharBytes(name + i);
        ends.push_back(i);
    }
    int n = ends.empty() ? 0 : ends.back();
    // Text exactly maxWidth wide is shortened too. The result is 0 when not even the first
    // character fits, and width is never called with 0 bytes.
    while (n > 0 && width(name, n, context) >= maxWidth) {
        ends.pop_back();
        n = ends.empty() ? 0 : ends.back();
    }
    return n;
}

namespace {

// Where the canvas lies in the 64 x 64 work square: the scale (canvas pixels per work pixel)
// and the bands at the sides (dx) or above and below (dy). The exact ratio, so that the whole
// canvas shows whatever its size, small ones included.
struct ThumbPlacement {
    double scale;
    int dx;
    int dy;
};

ThumbPlacement PlaceCanvas(int W, int H)
{
    ThumbPlacement p{1.0, 0, 0};
    // An empty canvas keeps scale 1 and no bands, which avoids a division by zero below.
    if (W <= 0 || H <= 0)
        return p;
    if (W >= H) {
        p.scale = W / (double)LAYER_THUMB_WORK;
        // A 400 x 200 canvas has scale 6.25 and dy = 200 / 12.5 = 16, so it fills work rows 16 to
        // 47.
        p.dy = (int)((W - H) / (2 * p.scale) + 0.5);
    } else {
        p.scale = H / (double)LAYER_THUMB_WORK;
        p.dx = (int)((H - W) / (2 * p.scale) + 0.5);
    }
    return p;
}

// The layer pixels the thumbnail is made of, one per work pixel (row 0 at the top): covered[k]
// is 0 where the layer does not reach. The hash tells whether they changed.
uint64_t SampleLayer(const CLayerDoc* doc, int index, CPixel* samples, BYTE* covered)
{
    const CLayer* layer = doc->GetLayer(index);
    const CLPImage& img = layer->m_Image;
    const int lw = (int)img.m_nWidth, lh = (int)img.m_nHeight;
    const ThumbPlacement p = PlaceCanvas(doc->m_nWidth, doc->m_nHeight);
    const int n = LAYER_THUMB_WORK;
    // Only covered is cleared. The sample buffer may still hold the previous layer's pixels, so a
    // sample counts only where covered is 1.
    memset(covered, 0, (size_t)n * n);
    uint64_t hash = 1469598103934665603ULL;
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            int x, y;
            if (index == 0) {
                // The background is placed by the canvas alone; its own m_x and m_y are not used.
                if (r < p.dy || r > n - 1 - p.dy || c < p.dx || c > n - 1 - p.dx)
                    continue;
                x = (int)((c - p.dx) * p.scale);
                y = (int)((r - p.dy) * p.scale);
            } else {
                const double u = (c - p.dx) * p.scale, v = (r - p.dy) * p.scale;
                // The bounds are tested before the conversion to int, which drops the fraction: a
                // point half a pixel left of the layer would otherwise become column 0 and be
                // drawn.
                if (u < layer->m_x || u >= layer->m_x + (double)lw || v < layer->m_y || v >= layer->m_y + (double)lh)
                    continue;
                x = (int)(u - layer->m_x);
                y = (int)(v - layer->m_y);
            }
            // Needed for the background above all, whose image may be smaller than the canvas it
            // is sampled by.
            if (x < 0 || y < 0 || x >= lw || y >= lh)
                continue;
            const int k = r * n + c;
            samples[k] = *img.GetBuffer(x, y);
            covered[k] = 1;
            // The cell number k goes in with the colour, so the same pixels at other places give a
            // different hash in practice.
            hash = (hash ^ ((uint64_t)samples[k].Value() + (uint64_t)k * 0x9E3779B97F4A7C15ULL)) * 1099511628211ULL;
        }
    }
    return hash;
}

BOOL BuildThumbnail(const CLayerDoc* doc, int index, const CPixel* samples, const BYTE* covered, CLPImage* thumb)
{
    const int n = LAYER_THUMB_WORK;
    CLPImage work;
    if (work.Create(n, n) != 0 || thumb->Create(LAYER_THUMB_SIZE, LAYER_THUMB_SIZE) != 0)
        return FALSE;
    const CLayer* layer = doc->GetLayer(index);
    const int a0 = layer->m_nOpacity;
    for (int r = 0; r < n; r++) {
        // stored bottom-up
        CPixel* row = work.GetBuffer(0, n - 1 - r);
        for (int c = 0; c < n; c++) {
            const int k = r * n + c;
            CPixel& d = row[c];
            if (index == 0) {
                // The background is copied as it is, without its alpha or opacity; cells it does
                // not cover turn white.
                d = covered[k] ? samples[k] : CPixel::FromValue(0xFFFFFFFF);
                continue;
            }
            d = CPixel::FromValue(((c / 8 + r / 8) & 1) ? 0xFFCCCCCC : 0xFFFFFFFF);
            if (!covered[k])
                continue;
            const CPixel s = samples[k];
            // Layer opacity scales the pixel's alpha: 255 at opacity 128 gives a = 128, and black
            // over a white cell then becomes (0 + 255 * 127 + 127) / 255 = 127. The 127 added
            // rounds to nearest. The cell's own alpha is left alone.
            const int a = s.alpha * a0 / 255;
            d.blue = (BYTE)((s.blue * a + d.blue * (255 - a) + 127) / 255);
            d.green = (BYTE)((s.green * a + d.green * (255 - a) + 127) / 255);
            d.red = (BYTE)((s.red * a + d.red * (255 - a) + 127) / 255);
        }
    }
    return ResizeImageRect(&work, thumb, LAYER_THUMB_SIZE, LAYER_THUMB_SIZE, 0, 0, -1, -1) == 1;
}

bool HasPixels(const CLayer* layer)
{
    return layer && layer->m_Image.m_pData && layer->m_Image.m_nWidth > 0 && layer->m_Image.m_nHeight > 0;
}

}  // namespace

BOOL MakeLayerThumbnail(const CLayerDoc* doc, int index, CLPImage* thumb)
{
    // SampleLayer and BuildThumbnail use the layer unchecked, so this test has to come first.
    if (!doc || !HasPixels(doc->GetLayer(index)))
        return FALSE;
    std::vector<CPixel> samples((size_t)LAYER_THUMB_WORK * LAYER_THUMB_WORK);
    std::vector<BYTE> covered(samples.size());
    SampleLayer(doc, index, samples.data(), covered.data());
    return BuildThumbnail(doc, index, samples.data(), covered.data(), thumb);
}

CLayerRowList::~CLayerRowList()
{
    // The list owns its rows, which Refresh allocates one by one.
    for (LayerRowItem* row : m_Rows)
        delete row;
}

BOOL CLayerRowList::UpdateRow(const CLayerDoc* doc, int i, LayerRowItem* row)
{
    const CLayer* layer = doc->GetLayer(i);
    row->visible = layer->m_bVisible;
    // A longer name is cut to 31 bytes and the terminator.
    snprintf(row->name, sizeof row->name, "%s", layer->m_szName);
    row->blendMode = layer->m_nBlendMode;
    row->opacity = layer->m_nOpacity;
    if (!HasPixels(layer)) {
        row->hasThumb = FALSE;
        return FALSE;
    }
    const CLPImage& img = layer->m_Image;
    // What changes the thumbnail besides the sampled pixels. The first entry is i == 0 rather than
    // i, because only the background is drawn differently.
    const int key[8] = {i == 0, (int)img.m_nWidth, (int)img.m_nHeight, layer->m_x, layer->m_y, layer->m_nOpacity,
                        doc->m_nWidth, doc->m_nHeight};
    std::vector<CPixel>& samples = m_Samples;
    std::vector<BYTE>& covered = m_Covered;
    samples.resize((size_t)LAYER_THUMB_WORK * LAYER_THUMB_WORK);
    covered.resize(samples.size());
    const uint64_t hash = SampleLayer(doc, i, samples.data(), covered.data());
    // The hash catches pixels edited in place, where the layer, its buffer and the key all stay
    // the same.
    if (row->hasThumb && row->layer == layer && row->pixels == img.m_pData && memcmp(row->key, key, sizeof key) == 0 &&
        row->sampleHash == hash)
        return TRUE;
    // Cleared before the build writes into the row's image, so that a failed build cannot pass for
    // a valid thumbnail at the next refresh.
    row->hasThumb = FALSE;
    if (!BuildThumbnail(doc, i, samples.data(), covered.data(), &row->thumbnail))
        return FALSE;
    row->layer = layer;
    row->pixels = img.m_pData;
    memcpy(row->key, key, sizeof key);
    row->sampleHash = hash;
    row->hasThumb = TRUE;
    m_nMade++;
    return TRUE;
}

int CLayerRowList::Refresh(CLayerDoc* doc)
{
    // The second pass runs only after the current index was corrected; the limit of two prevents
    // an endless loop if the document does not accept the correction.
    for (int pass = 0; pass < 2; pass++) {
        if (!doc || doc->m_nChangeCount == m_nSeenChange)
            return 0;
        m_nSeenChange = doc->m_nChangeCount;
        m_nMade = 0;
        const int count = doc->GetLayerCount();
        m_nCurrent = count > 0 ? doc->GetCurLayerIndex() : -1;
        // Surplus rows go from the end, so the rest keep their index and can keep their
        // thumbnails.
        while ((int)m_Rows.size() > count) {
            delete m_Rows.back();
            m_Rows.pop_back();
        }
        for (int i = 0; i < count; i++) {
            if (i == (int)m_Rows.size()) {
                LayerRowItem* row = new (std::nothrow) LayerRowItem;
                if (!row)
                    return 0;
                m_Rows.push_back(row);
            }
            // A layer without pixels keeps its row, without a thumbnail; a thumbnail that
            // cannot be made for want of memory stops the rebuild here.
            if (!UpdateRow(doc, i, m_Rows[i]) && HasPixels(doc->GetLayer(i)))
                return 0;
        }
        if (count == 0 || (m_nCurrent >= 0 && m_nCurrent <= count - 1))
            return 1;
        // Row 0 exists here, since an empty document has already returned.
        doc->SetCurLayerIndex(0);
        doc->OnLayersChanged();
        // A document whose counter does not move when told (a plain layer document) is
        // rebuilt once more all the same.
        if (doc->m_nChangeCount == m_nSeenChange)
            m_nSeenChange = -1;
    }
    return 1;
}

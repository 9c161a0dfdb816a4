// What the layer pane shows, without a window: the rows of the layer list (one per layer, the
// top layer at the top) with their thumbnails, where each row and each of its parts lies, which
// row and part a point hits, and where a dragged row lands. The pane draws and handles input
// from these; they are built natively too, for the tests and the benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CLayerDoc;

enum {
    LAYER_ROW_HEIGHT = 45,   // pixels from one row's top to the next
    LAYER_ROW_LEFT = 22,     // x of every row's origin: right of the button strip and its shadow
    LAYER_LIST_MARGIN = 2,   // the list is count * 45 + 2 pixels high
    LAYER_THUMB_SIZE = 32,
    LAYER_THUMB_WORK = 64,   // thumbnails are sampled at twice their size and halved
};

// The parts of a row, in the order a click tries them.
enum LayerRowPart {
    LRP_ROW,
    LRP_THUMB,
    LRP_NAME,
    LRP_EYE,
    LRP_BLEND,
    LRP_BLEND_ARROW,
    LRP_OPACITY,
    LRP_OPACITY_ARROW,
    LRP_MOVE_UP,
    LRP_MOVE_DOWN,
    LRP_COUNT
};

// The list's geometry: count rows in a pane whose client area is width pixels wide, the
// current row standing out, scrolled down by scroll pixels. Content y runs from the top of the
// list; client y = content y - scroll.
struct LayerListGeometry {
    int count = 0;
    int width = 195;  // until the pane has a size: the row's right edge at 173
    int current = -1;
    int scroll = 0;

    int ListHeight() const { return count * LAYER_ROW_HEIGHT + LAYER_LIST_MARGIN; }
    // The scroll offset kept within 0..(list height - client height), 0 when the list fits.
    int ClampScroll(int offset, int clientHeight) const;
    // FALSE for a row outside 0..count - 1. The current row's origin is moved by (-1, -2).
    BOOL RowOrigin(int row, BOOL client, POINT* origin) const;
    // The row's rectangle; the current row's starts 3 pixels further left.
    BOOL RowRect(int row, BOOL client, RECT* rect) const;
    // Whether a row has that part: eye, blend and opacity boxes only above the background,
    // move up below the top row, move down on rows 2 and above.
    BOOL HasPart(int part, int row) const;
    // FALSE for a row outside the list or a part the row does not have.
    BOOL PartRect(int part, int row, BOOL client, RECT* rect) const;
    // The first row, from row 0 upward, whose client rectangle holds the point; -1 for none.
    int RowAt(POINT client) const;
    // The part a click at the client point acts on in that row, in the order a click tries
    // them (blend arrow, opacity arrow, eye, move up, move down, name); the name counts only
    // over its text, nameTextWidth pixels from the name box's left. LRP_ROW for the rest of the
    // row; -1 outside it.
    int HitPart(POINT client, int row, int nameTextWidth) const;
};

// The gap between rows nearest to the content y: count - round(y / 45), within 0..count. Gap k
// lies between row k - 1 below and row k above; gap 0 under the background.
int LayerGapFromY(int count, int contentY);
// Where a row dragged into a gap goes: the gap's row, or one lower when the row moves up past
// itself. -1 when nothing moves: the background neither moves nor is passed, and a drop into
// one of the row's own gaps leaves it where it is.
int LayerDropTarget(int count, int dragged, int gap);

// The opacity as the pane writes it, in whole per cent: 255 gives 100, 128 50, 127 49, 1 0.
int OpacityPercent(int opacity);
// The text key of a blend mode's name; the modes that composite as normal show "bm_normal".
const char* BlendModeKey(int mode);
// Bytes of name that fit: whole characters are dropped from the end while what is left is at
// least maxWidth wide, as width (text, bytes) measures it. Never splits a double-byte character.
int FitNameBytes(const char* name, int maxWidth, int (*width)(const char*, int, void*), void* context);

// The 32 x 32 thumbnail of layer index: the canvas reduced to fit a square, centred with bands
// at the sides or above and below, the layer laid over a checkerboard (the background over
// white) with its opacity. Rows are stored bottom-up, as a device-independent bitmap of
// positive height wants them. FALSE when the layer has no pixels or an image cannot be made.
BOOL MakeLayerThumbnail(const CLayerDoc* doc, int index, CLPImage* thumb);

// One row of the list: what the pane shows of layer i.
struct LayerRowItem {
    CLPImage thumbnail;
    char name[32] = "";
    int opacity = 255;
    int blendMode = 0;
    int visible = 1;
    // What the thumbnail was made from: when the layer, its placement, its opacity, the canvas
    // and the pixels that the thumbnail samples are all the same, it is kept.
    const void* layer = nullptr;
    const void* pixels = nullptr;
    int key[8] = {};
    uint64_t sampleHash = 0;
    BOOL hasThumb = FALSE;
};

// The rows of a document, rebuilt when its change counter moves. A row's thumbnail is made
// again only when what it shows changed, so a change to one layer of many costs one thumbnail.
class CLayerRowList {
public:
    // 0 when the counter has not moved since the last look (or a row could not be built, then
    // with the rows built so far), 1 after a rebuild. A current layer index outside the list is
    // set to 0 in the document, which is told of the change, and the rows are built again.
    int Refresh(CLayerDoc* doc);

    int GetCount() const { return (int)m_Rows.size(); }
    int GetCurrent() const { return m_nCurrent; }
    LayerRowItem* GetRow(int i) { return i >= 0 && i < (int)m_Rows.size() ? m_Rows[i] : nullptr; }
    // Thumbnails made by the last Refresh (the others were kept).
    int GetThumbnailsMade() const { return m_nMade; }
    ~CLayerRowList();

private:
    std::vector<LayerRowItem*> m_Rows;
    int m_nSeenChange = -1;
    int m_nCurrent = -1;
    int m_nMade = 0;
    // What a layer's thumbnail samples, kept between rows so that a refresh allocates nothing.
    std::vector<CPixel> m_Samples;
    std::vector<BYTE> m_Covered;
    BOOL UpdateRow(const CLayerDoc* doc, int i, LayerRowItem* row);
};

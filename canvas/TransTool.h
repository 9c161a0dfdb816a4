// The free transform tool: the crop tool's frame put on the current layer's content, always
// in rotation mode, so that dragging inside moves it, outside turns it about its pivot, the
// corners and edges scale it (held to the layer's ratio until the panel says otherwise) and,
// with free shape, the corners distort it. The layer's own picture and place stay untouched
// until applied. While the frame is shown the layer is hidden and its content drawn through the
// frame into the canvas's display image; applying resamples the content through the frame's
// inverse map with the warp, as one history step, and leaves the tool.
#pragma once

#include "canvas/CropTool.h"

class CLayer;

class CTransTool : public CCropTool {
public:
    CTransTool();

    // Refuses the background ("transerr"); otherwise the transform begins.
    BOOL Activate() override;
    // Shows the layer again as it was, when no transform was applied.
    BOOL Deactivate() override;
    // The panel's apply button.
    void Apply() override;
    void OnPanelChanged() override;
    int OnLButtonDblClk(UINT nFlags, int x, int y) override;
    // Without a layer to transform (a transform dropped), a press draws no frame.
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    // The preview, in every state.
    int OnViewChanged() override;

    // The frame on the current layer's content, the layer hidden.
    void BeginTransform();
    // Resamples the layer through the frame and records the step; FALSE when it could not.
    BOOL DoApply();

    CLayer* m_pLayer;
    // The content's rectangle on the canvas, where the frame began.
    RECT m_rcLayer;

private:
    // The layer being transformed, when it is still the document's as the transform left it:
    // whatever changed the document meanwhile (an undo, a delete or merge) may have freed it,
    // and another layer may have taken its address. Otherwise the transform is dropped and
    // NULL answered.
    CLayer* TransformedLayer();
    // Ends the transform; a layer that is still the document's is shown again as it was.
    void DropTransform();
    // The picture transformed: the layer's content, or the whole layer when that is all of it.
    CLPImage& Source(CLayer* layer);
    // Copies the layer's pixels under the frame's first rectangle into the content.
    void CutContent();

    // The layer's whole rectangle when the transform began: any other means it was changed.
    RECT m_rcWhole;
    // Whether the layer was shown when the transform began, for when it is left unapplied.
    int m_bWasVisible;
    // The layer's content cut out when it has transparent margins; empty otherwise.
    CLPImage m_Content;

    // The document's change counter when the transform last changed the document.
    int m_nLastChange;
};

// The layer document the editor shows: the layers plus their merged picture (the composite),
// kept up to date by the merge thread so that editing never waits for compositing. The
// composite's alpha bytes are the selection mask (0 everywhere without a selection), which is
// how the canvas finds where to draw the marching ants.
#pragma once

#include "IViewSource.h"
#include "imaging/LPImage.h"
#include "LayerDoc.h"
#include "MergeThread.h"
#include "imaging/WinTypes.h"

class CCompositeDoc : public IViewSource, public CLayerDoc {
public:
    // With bUseThread the merge thread starts at once and waits for requests; without it the
    // owner composes the document itself (MergeLayers).
    explicit CCompositeDoc(BOOL bUseThread);
    ~CCompositeDoc() override;

    int SetView(IImageView* view) override;
    BOOL Draw(CLPImage* viewBuffer) override;
    SIZE GetSize() override;
    BOOL DrawScaled(CLPImage* dst, int width, int height) override;

    int OnLayersChanged() override;
    void Lock(BOOL bLock) override;

    // Quick look of a rectangle while the user drags: a coarse merge (every step-th pixel)
    // copied into the composite's colours; the next full merge replaces it.
    BOOL UpdatePreviewRect(RECT rect, int step);
    // Bit (i mod 32) for every visible layer i whose rectangle holds the canvas point.
    DWORD GetLayersAtPoint(int x, int y);
    CLPImage* GetComposite() { return &m_Composite; }

    BOOL m_bUseThread;
    IImageView* m_pView;
    CLPImage m_Composite;
    CMergeThread m_MergeThread;

private:
    // Points the thread at this document and asks it for a merge.
    void RequestMerge();
};

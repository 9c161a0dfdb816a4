// The document of cut-out mode: a working copy of the layer being cut out, the matte the
// cut-out methods build for it, the outer and inner contour regions the user marks, and how
// the canvas previews the cut-out (over a colour, a checkerboard, a picture, as a grey matte,
// or the untouched layer).
#pragma once

#include "IViewSource.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CLayerDoc;

enum MatteBackground {
    MATTE_BK_COLOR = 1,
    MATTE_BK_CHECKER = 2,
    MATTE_BK_PICTURE = 3,
    MATTE_BK_MATTE = 4,   // black, the matte drawn as grey
    MATTE_BK_SOURCE = 5,  // the unchanged source layer
};

class CMatteDoc : public IViewSource {
public:
    CMatteDoc();
    virtual ~CMatteDoc();
    CMatteDoc(const CMatteDoc&) = delete;
    CMatteDoc& operator=(const CMatteDoc&) = delete;

    int SetView(IImageView* view) override;
    BOOL Draw(CLPImage* viewBuffer) override;
    SIZE GetSize() override;
    BOOL DrawScaled(CLPImage* dst, int width, int height) override;

    // Starts cutting out doc's current layer: a deep copy of its image becomes the work image.
    BOOL BeginLayer(CLayerDoc* doc);
    // Takes a keyed picture (colour with the cut-out in its alpha) as the document's work image
    // and its alpha, made square, as the matte: either both or, when memory runs out, neither
    // (FALSE, the document as it was). The picture's buffer itself becomes the work image and
    // result is left empty: no second copy of a photograph in a 32-bit process.
    BOOL TakeKeyedResult(CLPImage* result);
    // Frees the matte, both contour masks and the work image; the preview settings, the
    // background picture and the source stay.
    void Reset();

    CLPChannel* GetMatte() { return &m_Matte; }
    CLPChannel* GetOuterMask() { return &m_OuterMask; }
    CLPChannel* GetInnerMask() { return &m_InnerMask; }
    CLPImage* GetWorkImage() { return &m_WorkImage; }
    CLPImage* GetSourceImage() { return m_pSourceImage; }
    void SetSourceImage(CLPImage* image) { m_pSourceImage = image; }

    // Raises the change counter and has the view draw again.
    int SetModified();

    // The three drawing steps over a temporary image that holds rect of the work image.
    void FillBackground(CLPImage* temp, RECT rect);
    void CompositeWork(CLPImage* temp, RECT rect);
    void MasksToAlpha(CLPImage* temp, RECT rect);

    CLPImage m_WorkImage;
    CLPImage* m_pSourceImage;
    CLPChannel m_Matte;
    CLPChannel m_OuterMask;
    CLPChannel m_InnerMask;
    IImageView* m_pView;
    int m_nChangeCount;
    int m_nBkMode;
    BYTE m_BkColor[4];  // blue, green, red, alpha
    BOOL m_bCheckerGrey;
    CLPImage m_BkPicture;
    BOOL m_bShowInner;
    BOOL m_bShowOuter;

private:
    void FillChecker(CLPImage* temp, RECT rect) const;
    BOOL FillPicture(CLPImage* temp, RECT rect) const;
};

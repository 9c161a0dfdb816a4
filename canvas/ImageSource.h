// The plainest picture the canvas can show: one 32-bit image the source holds itself. The JPEG
// quality preview owns one beside its own canvas, writes the decoded preview into m_Image and
// refreshes the canvas. Nothing of it carries marching ants.
#pragma once

#include "core/IImageView.h"
#include "core/IViewSource.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CImageSource : public IViewSource {
public:
    IImageView* m_pView = nullptr;  // the canvas showing the picture; NULL until SetView
    CLPImage m_Image;               // the picture shown, filled by the owner

    int SetView(IImageView* view) override;
    // Resamples the part of m_Image the view's origin and zoom show into the whole buffer and
    // clears the buffer's alpha. FALSE, with the buffer untouched, when nothing of the picture
    // is in view.
    BOOL Draw(CLPImage* viewBuffer) override;
    SIZE GetSize() override;
    BOOL DrawScaled(CLPImage* dst, int width, int height) override;

    virtual ~CImageSource();
};

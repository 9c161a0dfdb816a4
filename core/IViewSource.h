// What the canvas draws: the composite document while editing, the matte document while
// cutting out, a plain picture in the JPEG preview. The canvas calls these in this order of
// slots; the interface has no virtual destructor (an implementation that needs one adds it
// after these operations in its own class).
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class IImageView;

class IViewSource {
public:
    // Remembers the view that shows the source (NULL: none). Returns 0.
    virtual int SetView(IImageView* view) = 0;
    // Fills the view buffer, which the view has made at its image rectangle's size, with the
    // picture region the view's origin and zoom show; the buffer's alpha is the marching-ants
    // input.
    virtual BOOL Draw(CLPImage* viewBuffer) = 0;
    // The picture's size in image pixels; (0, 0) when there is none.
    virtual SIZE GetSize() = 0;
    // The whole picture resampled into dst at width x height (the navigator's thumbnail).
    virtual BOOL DrawScaled(CLPImage* dst, int width, int height) = 0;

protected:
    ~IViewSource() = default;
};

// Mergekit: lets a host program edit one layer of a layered picture that the editor wrote as a
// layer-document stream. This is the header a host includes; it needs nothing else of ours.
//
// Calling order: CreateMergekitInstance; FromFile (must answer nonzero); GetImageForEdit; copy
// the pixels and edit the copy; MaybeChanged with the copy, as often as wanted; delete the
// object through CComplexImageUtils (the interface has no virtual destructor).
//
// Buffers handed out stay the library's and live until the next call that changes them or the
// object's destruction. GetImageForEdit hands out the layer's own pixels: an edit made in them
// directly is not seen as a change.
//
// The class and INTERNAL_IMAGE, returned by value, are a C++ binary interface: a host built
// with another compiler can rely on CreateMergekitInstance and the first three virtual slots
// only so far as its compiler lays out and calls them the same way.
#pragma once

#if defined(MERGEKIT_EXPORTS)
#if defined(_WIN32)
#define MERGEKIT_API __declspec(dllexport)
#else
#define MERGEKIT_API __attribute__((visibility("default")))
#endif
#elif defined(MERGEKIT_STATIC) || !defined(_WIN32)
#define MERGEKIT_API
#else
#define MERGEKIT_API __declspec(dllimport)
#endif

class CLayerDoc;

// A picture passed by value in both directions: 4 bytes a pixel (blue, green, red, alpha), rows
// top-down, each row exactly width * 4 bytes; pixels points at the first byte of the top row.
struct INTERNAL_IMAGE {
    int width;
    int height;
    unsigned char* pixels;
};

// What a host programs against: three virtual slots, in this order.
class IComplexImageUtils {
public:
    virtual INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited) = 0;
    virtual INTERNAL_IMAGE GetImageForEdit() = 0;
    virtual int FromFile(char* path) = 0;

protected:
    // Not virtual, so it takes no slot; protected, so no host deletes through the interface.
    ~IComplexImageUtils() {}
};

class MERGEKIT_API CComplexImageUtils : public IComplexImageUtils {
public:
    CComplexImageUtils();
    // Two objects owning one document and one composite would both free them.
    CComplexImageUtils(const CComplexImageUtils&) = delete;
    CComplexImageUtils& operator=(const CComplexImageUtils&) = delete;

    // The merged picture after writing the edit into the current layer; the input itself when
    // the edit was not taken (no document, another size, a failed merge).
    INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited) override;
    // The current layer's own image; (0, 0, NULL) without a document or a layer.
    INTERNAL_IMAGE GetImageForEdit() override;
    // 1 when the whole stream was read (up to its link chunk) and merged, and it replaced the
    // picture held before; 0 otherwise, and the object is left as it was.
    int FromFile(char* path) override;
    virtual ~CComplexImageUtils();

protected:
    // Reduces the document to at most three layers (below, current, above) and caches the
    // composite. 1 on success.
    int Merge();

    CLayerDoc* m_pDoc;              // owned; NULL before the first FromFile that succeeds
    int m_nCompositeWidth;
    int m_nCompositeHeight;
    unsigned char* m_pComposite;    // owned; width * height * 4 bytes; NULL before a merge
};

// A new object without a document; NULL when memory runs out.
extern "C" MERGEKIT_API CComplexImageUtils* CreateMergekitInstance();

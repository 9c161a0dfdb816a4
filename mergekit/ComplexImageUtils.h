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
// The class and INTERNAL_IMAGE, returned by value, are a C++ binary interface laid out as
// Microsoft's compiler lays out and calls it, so that hosts built with it work too. Such a host
// declares the class with the three operations (the first two returning INTERNAL_IMAGE by
// value) and then a virtual destructor, as this header does for that compiler. It passes the
// address of a returned INTERNAL_IMAGE after the object (the ...Into slots below) and deletes
// the object by calling the fourth slot with the delete flags (ScalarDeletingDestructor). The
// library also exports the members under that compiler's names (Mergekit-x86.def,
// Mergekit-x64.def).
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

// Member functions of 32-bit Windows hosts take the object in ECX and remove their stack
// arguments themselves; MinGW's g++ does so for members by default, this only says it.
#if defined(_WIN32) && defined(__i386__) && defined(__GNUC__)
#define MERGEKIT_THISCALL __attribute__((thiscall))
#else
#define MERGEKIT_THISCALL
#endif

class CLayerDoc;

// A picture passed by value in both directions: 4 bytes a pixel (blue, green, red, alpha), rows
// top-down, each row exactly width * 4 bytes; pixels points at the first byte of the top row.
struct INTERNAL_IMAGE {
    int width;
    int height;
    unsigned char* pixels;
};

// What a host programs against: three virtual slots, in this order. A host built with
// Microsoft's compiler declares the first two as returning INTERNAL_IMAGE by value; that
// compiler passes the object first and the address where the result goes after it, and the
// callee answers with that address. g++ would pass the result's address first, so to g++ the
// slots are declared with the address as an argument, which compiles to that same call, and
// GCC callers reach them through MaybeChanged and GetImageForEdit below.
class IComplexImageUtils {
public:
#if defined(_MSC_VER)
    virtual INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited) = 0;
    virtual INTERNAL_IMAGE GetImageForEdit() = 0;
    virtual int FromFile(char* path) = 0;
#else
    virtual INTERNAL_IMAGE* MERGEKIT_THISCALL MaybeChangedInto(INTERNAL_IMAGE* result, INTERNAL_IMAGE edited) = 0;
    virtual INTERNAL_IMAGE* MERGEKIT_THISCALL GetImageForEditInto(INTERNAL_IMAGE* result) = 0;
    virtual int MERGEKIT_THISCALL FromFile(char* path) = 0;

    INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited)
    {
        INTERNAL_IMAGE result;
        MaybeChangedInto(&result, edited);
        return result;
    }
    INTERNAL_IMAGE GetImageForEdit()
    {
        INTERNAL_IMAGE result;
        GetImageForEditInto(&result);
        return result;
    }
#endif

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

#if defined(_MSC_VER)
    INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited) override;
    INTERNAL_IMAGE GetImageForEdit() override;
    int FromFile(char* path) override;
    // That compiler makes the fourth slot of this itself: ScalarDeletingDestructor below.
    virtual ~CComplexImageUtils();
#else
    // The merged picture after writing the edit into the current layer; the input itself when
    // the edit was not taken (no document, another size, a failed merge).
    INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited);
    // The current layer's own image; (0, 0, NULL) without a document or a layer.
    INTERNAL_IMAGE GetImageForEdit();
    // 1 when the whole stream was read (up to its link chunk) and merged, and it replaced the
    // picture held before; 0 otherwise, and the object is left as it was.
    int MERGEKIT_THISCALL FromFile(char* path) override;

    // The first two slots: the two above, the result stored at result, which they answer.
    INTERNAL_IMAGE* MERGEKIT_THISCALL MaybeChangedInto(INTERNAL_IMAGE* result, INTERNAL_IMAGE edited) override;
    INTERNAL_IMAGE* MERGEKIT_THISCALL GetImageForEditInto(INTERNAL_IMAGE* result) override;

    // The fourth virtual slot, the destructor as a host built with Microsoft's compiler calls
    // it: destroys the object, frees it with the library's allocator when bit 0 of flags is
    // set, and returns it.
    virtual void* MERGEKIT_THISCALL ScalarDeletingDestructor(unsigned flags);
    // After it, so that g++'s two entries for it (destroy; destroy and free) come fifth and
    // sixth, where no host of the other compiler looks. GCC callers delete the object with
    // delete, which frees it in the library too.
    virtual ~CComplexImageUtils();
#endif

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

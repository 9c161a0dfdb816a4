// The library as a host program built elsewhere uses it: loaded by name at run time, the
// factory found by its plain name, the three operations called through an interface declared
// here on its own, and the object deleted through the class of the library's header.
#include "tests/mergekit/MergeModel.h"

#include "mergekit/ComplexImageUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace mergemodel;

// Declared with external linkage, as in a host's own header: in an unnamed namespace the
// compiler would know that nothing here derives from the interface and call its pure slots.
namespace host {

struct HostImage {
    int width;
    int height;
    unsigned char* pixels;
};

class IHostImageUtils {
public:
    virtual HostImage MaybeChanged(HostImage edited) = 0;
    virtual HostImage GetImageForEdit() = 0;
    virtual int FromFile(char* path) = 0;

protected:
    ~IHostImageUtils() {}
};

}  // namespace host

using host::HostImage;
using host::IHostImageUtils;

namespace {

// The library, loaded once for the test program.
class Library {
public:
    Library()
    {
#ifdef _WIN32
        m_h = LoadLibraryA(MERGEKIT_LIBRARY);
#else
        m_h = dlopen(MERGEKIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    bool Loaded() const { return m_h != nullptr; }
    void* Find(const char* name) const
    {
        if (!m_h)
            return nullptr;
#ifdef _WIN32
        return reinterpret_cast<void*>(GetProcAddress(m_h, name));
#else
        return dlsym(m_h, name);
#endif
    }

private:
#ifdef _WIN32
    HMODULE m_h;
#else
    void* m_h;
#endif
};

const Library& Lib()
{
    static Library lib;
    return lib;
}

// One object from the library's factory.
class HostObject {
public:
    HostObject()
    {
        typedef CComplexImageUtils* (*CreateFn)();
        CreateFn create = reinterpret_cast<CreateFn>(Lib().Find("CreateMergekitInstance"));
        m_p = create ? create() : nullptr;
    }
    ~HostObject() { delete m_p; }
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
    bool Made() const { return m_p != nullptr; }
    IHostImageUtils* operator->() const { return reinterpret_cast<IHostImageUtils*>(m_p); }

private:
    CComplexImageUtils* m_p;
};

}  // namespace

TEST(MergekitHost, ExportsTheFactoryAndTheImageTypes)
{
    ASSERT_TRUE(Lib().Loaded()) << MERGEKIT_LIBRARY;
    EXPECT_TRUE(Lib().Find("CreateMergekitInstance"));
    // The image-type members shared with the editor, by their compiler-given names; the rest
    // of the core stays inside the library.
    EXPECT_TRUE(Lib().Find("_ZN8CLPImage6CreateEjj"));
    EXPECT_TRUE(Lib().Find("_ZN8CLPImage20ComputeLaplasToAlphaEv"));
    EXPECT_TRUE(Lib().Find("_ZN12C16BitBitmap21ConvertToSimpleBitmapEP8CLPImagei"));
    EXPECT_FALSE(Lib().Find("_Z11MergeLayersP9CLayerDocP8CLPImagei"));
}

TEST(MergekitHost, NothingToEditBeforeAFileIsRead)
{
    HostObject kit;
    ASSERT_TRUE(kit.Made());
    HostImage none = kit->GetImageForEdit();
    EXPECT_EQ(0, none.width);
    EXPECT_EQ(0, none.height);
    EXPECT_FALSE(none.pixels);
    unsigned char px[4] = {1, 2, 3, 4};
    HostImage in = {1, 1, px};
    HostImage out = kit->MaybeChanged(in);
    EXPECT_EQ(px, out.pixels);
}

// Opens a document, edits its current layer as a host would and checks every picture handed
// back against the formulas: the reduction, the edit written in (weighted by the selection
// inside it, nothing outside it, alpha kept) and the merge.
TEST(MergekitHost, EditsTheCurrentLayerAndMergesItBack)
{
    const struct { const char* name; int layers; int current; bool selection; } cases[] = {
        {"current 3 of 6", 6, 3, false},
        {"current 3 of 6, a selection; the layer's bottom row is off the canvas", 6, 3, true},
        {"current is the background, a selection", 4, 0, true},
        {"current on top, its left column off the canvas, a selection", 6, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerDoc src;
        BuildDoc(src, c.layers, c.current);
        if (c.selection) {
            ASSERT_EQ(0, src.m_SelMask.Create(5, 4));
            static const BYTE masks[] = {0, 255, 128, 1, 254, 77, 200};
            for (int i = 0; i < 20; i++)
                src.m_SelMask.m_pData[i] = masks[i % 7];
        }
        std::vector<Layer> model = Reduce(FromDoc(src), c.current, 5, 4);
        Layer& cur = model[c.current == 0 ? 0 : 1];
        std::string path = WriteStream(src, "host.stream");

        HostObject kit;
        ASSERT_TRUE(kit.Made());
        ASSERT_EQ(1, kit->FromFile(&path[0]));
        HostImage layer = kit->GetImageForEdit();
        ASSERT_EQ(cur.w, layer.width);
        ASSERT_EQ(cur.h, layer.height);
        ASSERT_TRUE(layer.pixels);

        // The layer's own buffer handed back: no change, the composite made when the file was read.
        HostImage merged = kit->MaybeChanged(layer);
        ASSERT_EQ(5, merged.width);
        ASSERT_EQ(4, merged.height);
        ASSERT_NE(layer.pixels, merged.pixels);
        ExpectColours(Composite(model), merged.pixels, "unchanged");
        unsigned char* composite = merged.pixels;

        // A copy with only its alpha changed is no change either.
        const size_t bytes = (size_t)layer.width * layer.height * 4;
        std::vector<unsigned char> copy(layer.pixels, layer.pixels + bytes);
        for (size_t i = 3; i < bytes; i += 4)
            copy[i] ^= 0x5A;
        HostImage alphaOnly = {layer.width, layer.height, copy.data()};
        EXPECT_EQ(composite, kit->MaybeChanged(alphaOnly).pixels);
        ExpectColours(Composite(model), composite, "alpha only");

        // New colours everywhere.
        for (size_t i = 0; i < bytes; i++)
            if (i % 4 != 3)
                copy[i] = (unsigned char)(copy[i] * 7 + i + 40);
        for (int y = 0; y < cur.h; y++)
            for (int x = 0; x < cur.w; x++) {
                Px& o = cur.At(x, y);
                const unsigned char* n = &copy[4 * ((size_t)y * cur.w + x)];
                const int cx = cur.x + x, cy = cur.y + y;
                const bool inMask = cx >= 0 && cy >= 0 && cx < 5 && cy < 4;
                if (c.selection && !inMask)
                    continue;
                const int m = c.selection ? src.m_SelMask.m_pData[cy * 5 + cx] : 255;
                for (int ch = 0; ch < 3; ch++)
                    o[ch] = c.selection ? (n[ch] * m + o[ch] * (255 - m)) / 255 : n[ch];
            }
        HostImage edited = {layer.width, layer.height, copy.data()};
        merged = kit->MaybeChanged(edited);
        EXPECT_EQ(composite, merged.pixels) << "the composite is reused in place";
        ExpectColours(Composite(model), merged.pixels, "edited");
        HostImage after = kit->GetImageForEdit();
        ASSERT_EQ(layer.pixels, after.pixels);
        for (size_t i = 0; i < cur.px.size(); i++)
            for (int ch = 0; ch < 4; ch++)
                ASSERT_EQ(cur.px[i][ch], after.pixels[4 * i + ch]) << "layer pixel " << i << " byte " << ch;

        // An edit of another size is not taken: the host gets its own picture back.
        HostImage wider = {layer.width + 1, layer.height, copy.data()};
        HostImage back = kit->MaybeChanged(wider);
        EXPECT_EQ(copy.data(), back.pixels);
        EXPECT_EQ(layer.width + 1, back.width);
        EXPECT_EQ(layer.height, back.height);
    }
}

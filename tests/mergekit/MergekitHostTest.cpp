// The library as a host program built elsewhere uses it: loaded by name at run time, the
// factory found by its plain name, the three operations called through an interface declared
// here on its own, and the object deleted through the class of the library's header.
#include "tests/mergekit/MergeModel.h"

#include "mergekit/ComplexImageUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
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

// The first two slots as g++ must declare them to make the call the library takes: the object,
// then the address of the result.
class IHostImageUtils {
public:
    virtual HostImage* MaybeChangedInto(HostImage* result, HostImage edited) = 0;
    virtual HostImage* GetImageForEditInto(HostImage* result) = 0;
    virtual int FromFile(char* path) = 0;

    HostImage MaybeChanged(HostImage edited)
    {
        HostImage result;
        HostImage* got = MaybeChangedInto(&result, edited);
        EXPECT_EQ(&result, got) << "MaybeChanged answers with the result's address";
        return result;
    }
    HostImage GetImageForEdit()
    {
        HostImage result;
        HostImage* got = GetImageForEditInto(&result);
        EXPECT_EQ(&result, got) << "GetImageForEdit answers with the result's address";
        return result;
    }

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
#ifdef _WIN32
    HMODULE Handle() const { return m_h; }
#endif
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

// Every name the library exports, sorted.
std::vector<std::string> ExportedNames()
{
    std::vector<std::string> names;
#ifdef _WIN32
    // From the export directory of the module as it is loaded.
    const BYTE* base = reinterpret_cast<const BYTE*>(Lib().Handle());
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress)
        return names;
    const IMAGE_EXPORT_DIRECTORY* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const DWORD* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; i++)
        names.push_back(reinterpret_cast<const char*>(base + nameRvas[i]));
    // A host could also reach an entry by its number alone.
    const DWORD* entries = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    DWORD used = 0;
    for (DWORD i = 0; i < exports->NumberOfFunctions; i++)
        used += entries[i] != 0;
    if (used != exports->NumberOfNames)
        names.push_back("(" + std::to_string(used - exports->NumberOfNames) + " entries without a name)");
#else
    // The defined global symbols of the shared object's dynamic symbol table, from its file.
    std::vector<unsigned char> file;
    if (!testutil::ReadFileBytes(MERGEKIT_LIBRARY, &file) || file.size() < sizeof(ElfW(Ehdr)))
        return names;
    const unsigned char* at = file.data();
    const ElfW(Ehdr)* eh = reinterpret_cast<const ElfW(Ehdr)*>(at);
    if (eh->e_shoff + (size_t)eh->e_shnum * sizeof(ElfW(Shdr)) > file.size())
        return names;
    const ElfW(Shdr)* sections = reinterpret_cast<const ElfW(Shdr)*>(at + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; i++) {
        const ElfW(Shdr)& sh = sections[i];
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= eh->e_shnum || sh.sh_offset + sh.sh_size > file.size())
            continue;
        const ElfW(Shdr)& strings = sections[sh.sh_link];
        const ElfW(Sym)* syms = reinterpret_cast<const ElfW(Sym)*>(at + sh.sh_offset);
        for (size_t j = 0; j < sh.sh_size / sizeof(ElfW(Sym)); j++) {
            const int binding = syms[j].st_info >> 4;
            if (syms[j].st_shndx == SHN_UNDEF || binding == STB_LOCAL || syms[j].st_name >= strings.sh_size)
                continue;
            names.push_back(reinterpret_cast<const char*>(at + strings.sh_offset + syms[j].st_name));
        }
    }
#endif
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The whole export table: the plain-named factory, the library's class with its virtual table,
// and every member of the image types shared with the editor, the small ones defined in their
// class included. Nothing else: no part of the core, and no type record of the standard library
// that a host built with another runtime could pick up in place of its own.
TEST(MergekitHost, ExportsTheFactoryTheClassAndTheImageTypesOnly)
{
    ASSERT_TRUE(Lib().Loaded()) << MERGEKIT_LIBRARY;
    std::vector<std::string> expected = {
        "CreateMergekitInstance",
        // CComplexImageUtils
        "_ZN18CComplexImageUtilsC1Ev", "_ZN18CComplexImageUtilsC2Ev", "_ZN18CComplexImageUtilsD0Ev",
        "_ZN18CComplexImageUtilsD1Ev", "_ZN18CComplexImageUtilsD2Ev", "_ZN18CComplexImageUtils8FromFileEPc",
        "_ZN18CComplexImageUtils15GetImageForEditEv", "_ZN18CComplexImageUtils12MaybeChangedE14INTERNAL_IMAGE",
        "_ZN18CComplexImageUtils5MergeEv", "_ZN18CComplexImageUtils24ScalarDeletingDestructorEj",
        "_ZN18CComplexImageUtils16MaybeChangedIntoEP14INTERNAL_IMAGES0_",
        "_ZN18CComplexImageUtils19GetImageForEditIntoEP14INTERNAL_IMAGE",
        "_ZTV18CComplexImageUtils", "_ZTI18CComplexImageUtils",
        // CLPImage
        "_ZN8CLPImageC1Ev", "_ZN8CLPImageC2Ev", "_ZN8CLPImageD0Ev", "_ZN8CLPImageD1Ev", "_ZN8CLPImageD2Ev",
        "_ZN8CLPImage6CreateEjj", "_ZN8CLPImage4FreeEv", "_ZN8CLPImage13DuplicateFromEPKS_",
        "_ZN8CLPImage17CreateNewInstanceEv", "_ZN8CLPImage8SwapWithERS_", "_ZNK8CLPImage9GetBufferEii",
        "_ZNK8CLPImage8GetPixelEii", "_ZNK8CLPImage9GetPixel2Eii", "_ZN8CLPImage8PutPixelEii6CPixel",
        "_ZNK8CLPImage12GetSafePixelEii", "_ZNK8CLPImage7GetSizeERjS0_", "_ZNK8CLPImage15GetAreaByteSizeEv",
        "_ZN8CLPImage11ChannelFromEPK10CLPChanneli", "_ZN8CLPImage16BuildGrayChannelEv",
        "_ZNK8CLPImage15GetAveragePixelEv", "_ZN8CLPImage20ComputeLaplasToAlphaEv",
        "_ZN8CLPImage12LoadFromFileEPKc", "_ZNK8CLPImage10SaveToFileEPKc", "_ZTV8CLPImage", "_ZTI8CLPImage",
        // C16BitPixel
        "_ZNK11C16BitPixel8GetPixelEv", "_ZN11C16BitPixelaSE6CPixel", "_ZNK11C16BitPixeleqERKS_",
        "_ZNK11C16BitPixelneERKS_", "_ZNK11C16BitPixel7GetGrayEv",
        // C16BitBitmap
        "_ZN12C16BitBitmapC1Ev", "_ZN12C16BitBitmapC2Ev", "_ZN12C16BitBitmapD0Ev", "_ZN12C16BitBitmapD1Ev",
        "_ZN12C16BitBitmapD2Ev", "_ZN12C16BitBitmap4FreeEv", "_ZN12C16BitBitmap6CreateEii",
        "_ZNK12C16BitBitmap9GetBufferEii", "_ZNK12C16BitBitmap8GetPixelEii", "_ZNK12C16BitBitmap12SafeGetPixelEii",
        "_ZN12C16BitBitmap21ConvertToSimpleBitmapEP8CLPImagei", "_ZN12C16BitBitmap13SaveToBmpFileEPKc",
        "_ZN12C16BitBitmap23ConvertFromSimpleBitmapEP8CLPImagei", "_ZN12C16BitBitmap15SmoothInChannelEPtii",
        "_ZN12C16BitBitmap12SmartConvertEP8CLPImage", "_ZN12C16BitBitmap11ConvertLineEP11C16BitPixelPK6CPixelii",
        "_ZTV12C16BitBitmap", "_ZTI12C16BitBitmap",
    };
#if defined(_WIN32) && defined(_WIN64)
    // The class's members under Microsoft's compiler's names, for hosts built with it.
    for (const char* name :
         {"??0CComplexImageUtils@@QEAA@XZ", "??1CComplexImageUtils@@UEAA@XZ",
          "?MaybeChanged@CComplexImageUtils@@UEAA?AUINTERNAL_IMAGE@@U2@@Z",
          "?GetImageForEdit@CComplexImageUtils@@UEAA?AUINTERNAL_IMAGE@@XZ", "?FromFile@CComplexImageUtils@@UEAAHPEAD@Z",
          "?Merge@CComplexImageUtils@@IEAAHXZ", "??_7CComplexImageUtils@@6B@"})
        expected.push_back(name);
#elif defined(_WIN32)
    for (const char* name :
         {"??0CComplexImageUtils@@QAE@XZ", "??1CComplexImageUtils@@UAE@XZ",
          "?MaybeChanged@CComplexImageUtils@@UAE?AUINTERNAL_IMAGE@@U2@@Z",
          "?GetImageForEdit@CComplexImageUtils@@UAE?AUINTERNAL_IMAGE@@XZ", "?FromFile@CComplexImageUtils@@UAEHPAD@Z",
          "?Merge@CComplexImageUtils@@IAEHXZ", "??_7CComplexImageUtils@@6B@"})
        expected.push_back(name);
#else
    // An ELF type record keeps its class's name in a symbol of its own.
    for (const char* name : {"_ZTS18CComplexImageUtils", "_ZTS8CLPImage", "_ZTS12C16BitBitmap"})
        expected.push_back(name);
#endif
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> got = ExportedNames();
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    for (const std::string& name : missing)
        ADD_FAILURE() << "not exported: " << name;
    for (const std::string& name : extra)
        ADD_FAILURE() << "exported but not ours to give: " << name;
    for (const std::string& name : expected)
        EXPECT_TRUE(Lib().Find(name.c_str())) << name;
}

// The fourth slot, which hosts built with Microsoft's compiler call to delete the object: with
// bit 0 of the flags it destroys and frees (the sanitizers' leak check sees an object left
// behind, and a free of the wrong memory), without it only destroys, for storage the caller
// owns. It answers with the object either way.
TEST(MergekitHost, TheDeletingDestructorSlotFreesOnlyWhenAsked)
{
    typedef CComplexImageUtils* (*CreateFn)();
    CreateFn create = reinterpret_cast<CreateFn>(Lib().Find("CreateMergekitInstance"));
    ASSERT_TRUE(create);
    std::string path = testutil::FixturePath("mergekit_byhand.stream");
    CComplexImageUtils* kit = create();
    ASSERT_TRUE(kit);
    ASSERT_EQ(1, kit->FromFile(&path[0]));
    EXPECT_EQ(static_cast<void*>(kit), kit->ScalarDeletingDestructor(1));

    alignas(CComplexImageUtils) unsigned char storage[sizeof(CComplexImageUtils)];
    CComplexImageUtils* own = new (storage) CComplexImageUtils;
    ASSERT_EQ(1, own->FromFile(&path[0]));
    EXPECT_EQ(static_cast<void*>(own), own->ScalarDeletingDestructor(0));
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

// A host program built the way Microsoft's compiler builds one (clang's msvc target, lld-link),
// with no header or library of that compiler's: it declares the library's class as the host's
// own header would, from the documented interface, and the few system functions it calls. No C
// runtime either: its entry point is HostMain, and it exits with 0 when every check passed.
//
// It links Mergekit.dll through an import library made from the library's .def file of that
// compiler's names, loads it by name and takes the factory by its plain name, then opens a
// document, edits its current layer, checks the pictures, and deletes objects through the
// class: the compiler calls the fourth virtual slot for that.

typedef unsigned long DWORD;
typedef void* HANDLE;

extern "C" {
__declspec(dllimport) HANDLE __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(HANDLE module, const char* name);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned code);
__declspec(dllimport) DWORD __stdcall GetProcessHeaps(DWORD count, HANDLE* heaps);
__declspec(dllimport) int __stdcall HeapLock(HANDLE heap);
__declspec(dllimport) int __stdcall HeapUnlock(HANDLE heap);
}

struct PROCESS_HEAP_ENTRY {
    void* lpData;
    DWORD cbData;
    unsigned char cbOverhead;
    unsigned char iRegionIndex;
    unsigned short wFlags;
    union {
        struct {
            HANDLE hMem;
            DWORD dwReserved[3];
        } Block;
        struct {
            DWORD dwCommittedSize;
            DWORD dwUnCommittedSize;
            void* lpFirstBlock;
            void* lpLastBlock;
        } Region;
    };
};
extern "C" __declspec(dllimport) int __stdcall HeapWalk(HANDLE heap, PROCESS_HEAP_ENTRY* entry);

// The library's interface, as documented: three operations, then the destructor.
struct INTERNAL_IMAGE {
    int width;
    int height;
    unsigned char* pixels;
};

class IComplexImageUtils {
public:
    virtual INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited) = 0;
    virtual INTERNAL_IMAGE GetImageForEdit() = 0;
    virtual int FromFile(char* path) = 0;
};

class __declspec(dllimport) CComplexImageUtils : public IComplexImageUtils {
public:
    CComplexImageUtils();
    virtual INTERNAL_IMAGE MaybeChanged(INTERNAL_IMAGE edited);
    virtual INTERNAL_IMAGE GetImageForEdit();
    virtual int FromFile(char* path);
    virtual ~CComplexImageUtils();

protected:
    int Merge();

    void* m_pDoc;
    int m_nCompositeWidth;
    int m_nCompositeHeight;
    unsigned char* m_pComposite;
};

// The class's virtual table, exported under its decorated name.
extern "C" __declspec(dllimport) void* const VirtualTable[] asm("??_7CComplexImageUtils@@6B@");

inline void* operator new(decltype(sizeof 0), void* at) noexcept
{
    return at;
}

namespace {

int g_failures;

void Print(const char* text)
{
    int n = 0;
    while (text[n])
        n++;
    DWORD written;
    WriteFile(GetStdHandle((DWORD)-11), text, (DWORD)n, &written, nullptr);
}

// Numbers stay within 32 bits: 64-bit division would need the run-time library on 32-bit code.
void PrintNumber(long v)
{
    char buf[16];
    char* p = buf + sizeof buf;
    *--p = 0;
    const bool negative = v < 0;
    unsigned long u = negative ? 0 - (unsigned long)v : (unsigned long)v;
    do
        *--p = (char)('0' + u % 10);
    while (u /= 10);
    if (negative)
        *--p = '-';
    Print(p);
}

void Check(bool ok, const char* what)
{
    if (ok)
        return;
    g_failures++;
    Print("FAILED: ");
    Print(what);
    Print("\n");
}

void CheckEqual(long got, long want, const char* what)
{
    if (got == want)
        return;
    Check(false, what);
    Print("  got ");
    PrintNumber(got);
    Print(", expected ");
    PrintNumber(want);
    Print("\n");
}

// Blue, green and red of a picture against the expected ones, pixel by pixel.
void CheckColours(const INTERNAL_IMAGE& img, const unsigned char* bgr, int count, const char* what)
{
    for (int i = 0; i < count; i++)
        for (int c = 0; c < 3; c++)
            CheckEqual(img.pixels[4 * i + c], bgr[3 * i + c], what);
}

// Bytes in use in all of the process's heaps, the library's run-time library's included.
long BusyBytes()
{
    HANDLE heaps[64];
    DWORD n = GetProcessHeaps(64, heaps);
    if (n > 64)
        n = 64;
    long busy = 0;
    for (DWORD i = 0; i < n; i++) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY e;
        e.lpData = nullptr;
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & 4)  // PROCESS_HEAP_ENTRY_BUSY
                busy += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy;
}

#if defined(__i386__)
// One call of a 32-bit member function by hand: the object in ECX, the stack arguments pushed
// last to first. Answers how many bytes the callee left on the stack: 0 when it removed exactly
// its own arguments, as the convention asks.
struct MemberCall {
    void* fn;
    void* self;
    int count;
    unsigned args[4];
    unsigned result;
};

int BytesLeftOnStack(MemberCall* c)
{
    int left;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "movl 8(%%ebx), %%eax\n"
        "1:\n\t"
        "testl %%eax, %%eax\n\t"
        "jz 2f\n\t"
        "decl %%eax\n\t"
        "pushl 12(%%ebx,%%eax,4)\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "movl 4(%%ebx), %%ecx\n\t"
        "call *(%%ebx)\n\t"
        "movl %%eax, 28(%%ebx)\n\t"
        "movl %%esi, %%edx\n\t"
        "subl %%esp, %%edx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=d"(left)
        : "b"(c)
        : "eax", "ecx", "esi", "memory", "cc");
    return left;
}

// Every slot the host uses, called by hand: each removes its own arguments (the hidden result
// pointer included), and the results arrive where the host's compiler looks for them.
void CheckStackBalance(CComplexImageUtils* kit)
{
    void* const* table = *reinterpret_cast<void* const* const*>(kit);
    INTERNAL_IMAGE image = {0, 0, nullptr};

    MemberCall get = {table[1], kit, 1, {(unsigned)&image}, 0};
    CheckEqual(BytesLeftOnStack(&get), 0, "GetImageForEdit leaves the stack as it found it");
    CheckEqual(get.result, (unsigned)&image, "GetImageForEdit answers with the result's address");
    CheckEqual(image.width, 1, "GetImageForEdit through its slot");

    INTERNAL_IMAGE merged = {0, 0, nullptr};
    MemberCall maybe = {table[0], kit, 4, {(unsigned)&merged, 1, 1, (unsigned)image.pixels}, 0};
    CheckEqual(BytesLeftOnStack(&maybe), 0, "MaybeChanged leaves the stack as it found it");
    CheckEqual(maybe.result, (unsigned)&merged, "MaybeChanged answers with the result's address");
    CheckEqual(merged.width, 1, "MaybeChanged through its slot");

    char missing[] = "no such file.stream";
    MemberCall from = {table[2], kit, 1, {(unsigned)missing}, 7};
    CheckEqual(BytesLeftOnStack(&from), 0, "FromFile leaves the stack as it found it");
    CheckEqual(from.result, 0, "FromFile of a missing file");

    // The destructor, flags 0: destroyed and not freed, for the host's own storage below.
    static unsigned char storage[sizeof(CComplexImageUtils)];
    CComplexImageUtils* own = new (storage) CComplexImageUtils;
    MemberCall del = {(*reinterpret_cast<void* const* const*>(own))[3], own, 1, {0}, 0};
    CheckEqual(BytesLeftOnStack(&del), 0, "the deleting destructor leaves the stack as it found it");
    CheckEqual(del.result, (unsigned)own, "the deleting destructor answers with the object");
}
#endif

}  // namespace

extern "C" int HostMain()
{
    // The document: a background of (100,100,100); a multiply layer (200,50,0) at opacity 128;
    // the current layer, black; (10,20,30) at alpha 128 and a screen layer (100,100,100) at
    // opacity 200 above it. Worked by hand: below folds to (88,59,49); above combines to
    // (94,101,107) at coverage 227, which over black shows (84,90,95).
    char path[] = "mergekit_byhand.stream";

    HANDLE module = LoadLibraryA("Mergekit.dll");
    Check(module != nullptr, "Mergekit.dll loads by name");
    typedef CComplexImageUtils* (*CreateFn)();
    CreateFn create = module ? (CreateFn)GetProcAddress(module, "CreateMergekitInstance") : nullptr;
    Check(create != nullptr, "CreateMergekitInstance is found by its plain name");
    if (!create)
        ExitProcess(1);

    CComplexImageUtils* kit = create();
    Check(kit != nullptr, "CreateMergekitInstance makes an object");
    if (!kit)
        ExitProcess(1);
    Check(*reinterpret_cast<void* const* const*>(kit) == VirtualTable,
          "the object's table is the one exported under Microsoft's name");

    // Through the virtual slots, as a host calls them.
    INTERNAL_IMAGE none = kit->GetImageForEdit();
    Check(none.width == 0 && none.height == 0 && none.pixels == nullptr, "nothing to edit before a file is read");
    CheckEqual(kit->FromFile(path), 1, "FromFile reads the document");
    INTERNAL_IMAGE layer = kit->GetImageForEdit();
    CheckEqual(layer.width, 1, "the current layer's width");
    CheckEqual(layer.height, 1, "the current layer's height");
    if (!layer.pixels)
        ExitProcess(1);
    static const unsigned char black[] = {0, 0, 0};
    CheckColours(layer, black, 1, "the current layer's pixels");

    INTERNAL_IMAGE merged = kit->MaybeChanged(layer);
    CheckEqual(merged.width, 1, "the composite's width");
    CheckEqual(merged.height, 1, "the composite's height");
    if (!merged.pixels)
        ExitProcess(1);
    static const unsigned char unchanged[] = {84, 90, 95};
    CheckColours(merged, unchanged, 1, "the composite of the unchanged layer");

    // An edit: (200,100,50) under the upper layer's (94,101,107) at 227.
    unsigned char copy[4] = {200, 100, 50, 255};
    INTERNAL_IMAGE edit = {1, 1, copy};
    INTERNAL_IMAGE after = kit->MaybeChanged(edit);
    Check(after.pixels == merged.pixels, "the composite is reused in place");
    static const unsigned char edited[] = {106, 101, 101};
    CheckColours(after, edited, 1, "the composite after the edit");

    // The same members by their exported names, called directly.
    INTERNAL_IMAGE direct = kit->CComplexImageUtils::GetImageForEdit();
    Check(direct.pixels == layer.pixels, "GetImageForEdit by its exported name");
    CheckEqual(direct.pixels[0], 200, "the edit is in the current layer");
    INTERNAL_IMAGE again = kit->CComplexImageUtils::MaybeChanged(edit);
    Check(again.pixels == merged.pixels, "MaybeChanged by its exported name");
    CheckColours(again, edited, 1, "the composite by MaybeChanged's exported name");
    CheckEqual(kit->CComplexImageUtils::FromFile(path), 1, "FromFile by its exported name");

#if defined(__i386__)
    CheckStackBalance(kit);
#endif
    delete kit;

    // A constructor and destructor by their exported names, on storage of the host's own.
    {
        alignas(8) static unsigned char storage[sizeof(CComplexImageUtils)];
        CComplexImageUtils* own = new (storage) CComplexImageUtils;
        Check(*reinterpret_cast<void* const* const*>(own) == VirtualTable, "the constructor sets the table");
        Check(own->GetImageForEdit().pixels == nullptr, "a constructed object has no document");
        CheckEqual(own->FromFile(path), 1, "FromFile on the host's own object");
        own->CComplexImageUtils::~CComplexImageUtils();
    }

    // delete frees the object, its document and its composite: a few hundred objects made,
    // loaded and deleted leave the heaps as they were. Destroying without freeing (the same
    // slot, flags 0, which is what an explicit destructor call compiles to) shows that the
    // count sees the objects themselves.
    const int rounds = 500;
    for (int warm = 0; warm < 2; warm++) {
        CComplexImageUtils* p = create();
        p->FromFile(path);
        delete p;
    }
    long before = BusyBytes();
    for (int i = 0; i < rounds; i++) {
        CComplexImageUtils* p = create();
        CheckEqual(p->FromFile(path), 1, "FromFile in the deletion rounds");
        delete p;
    }
    const long kept = BusyBytes() - before;
    before = BusyBytes();
    for (int i = 0; i < rounds; i++) {
        CComplexImageUtils* p = create();
        p->FromFile(path);
        p->~CComplexImageUtils();
    }
    const long leaked = BusyBytes() - before;
    const long objects = (long)rounds * sizeof(CComplexImageUtils);
    Check(leaked >= objects, "objects destroyed but not freed stay in the heap");
    Check(kept < objects / 4, "deleted objects are freed");
    if (leaked < objects || kept >= objects / 4) {
        Print("  bytes kept after delete: ");
        PrintNumber(kept);
        Print(", after destroying only: ");
        PrintNumber(leaked);
        Print("\n");
    }

    Print(g_failures ? "msvc host: FAILED\n" : "msvc host: all checks passed\n");
    ExitProcess(g_failures ? 1 : 0);
}

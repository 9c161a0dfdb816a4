/*
 * Runs a filter DLL on a picture through one shared record. Run fills the record and calls the
 * entry point selector by selector. Advance, reached through the record's callback or from Run's
 * loop, turns the rectangles the filter named into pointers to freshly filled buffers. What the
 * filter leaves in m_out reaches the picture only after a start or continue call that returned 0.
 * Load must have succeeded before Run or Call.
 */
#include "FilterHost.h"

#include <string.h>

namespace host {

namespace {

// The host's callbacks carry no context: the host running a filter is the one.
FilterHost* g_pCurrent = nullptr;

const unsigned char kGuard = 0xA5;

bool Empty(const FilterRect& r) { return r.bottom <= r.top || r.right <= r.left; }

}  // namespace

Picture Pattern(int w, int h, int planes)
{
    Picture p;
    p.w = w;
    p.h = h;
    p.planes = planes;
    p.pixels.resize((size_t)w * h * planes);
    // The cast keeps the low byte: x 30, y 10, c 1 gives 210 + 130 + 50 = 390, stored as 134. The
    // fourth plane stays within 128 to 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < planes; ++c)
                p.At(x, y)[c] = (uint8_t)(c == 3 ? 128 + ((x + y) & 127) : x * 7 + y * 13 + c * 50);
    return p;
}

FilterHost::~FilterHost()
{
    if (m_hLib)
        ::FreeLibrary(m_hLib);
}

bool FilterHost::Load(const char* path)
{
    m_hLib = ::LoadLibraryA(path);
    if (!m_hLib)
        return false;
    m_pEntry = (FilterEntryProc)(void*)::GetProcAddress(m_hLib, "PluginMain");
    return m_pEntry != nullptr;
}

FilterErr FilterHost::AdvanceState() { return g_pCurrent ? g_pCurrent->Advance() : -1; }

void FilterHost::UnlockHandle(FilterHandle) { ++g_pCurrent->m_nUnlocks; }

FilterErr FilterHost::Advance()
{
    ++m_nAdvances;
    Picture& pic = *m_pPic;
    const FilterRect in = m_rec.inRect, out = m_rec.outRect;
    // This host hands over whole rows of all planes; a filter asking for less gets an error.
    const int rowBytes = pic.w * pic.planes + m_nRowPadding;
    auto fill = [&](std::vector<uint8_t>& buf) {
        // Width 8, 4 planes and padding 12 give rows of 44 bytes: 32 come from the picture, 12
        // stay 0xEE.
        buf.assign((size_t)rowBytes * pic.h, 0xEE);  // padding the filter must not carry over
        for (int y = 0; y < pic.h; ++y)
            memcpy(buf.data() + (size_t)y * rowBytes, pic.At(0, y), (size_t)pic.w * pic.planes);
    };
    auto whole = [&](const FilterRect& r) { return r.top == 0 && r.left == 0 && r.bottom == pic.h && r.right == pic.w; };
    if (!Empty(in)) {
        if (!whole(in) || m_rec.inLoPlane != 0 || m_rec.inHiPlane != pic.planes - 1)
            return -1;
        fill(m_in);
        m_rec.inData = m_in.data();
        m_rec.inRowBytes = rowBytes;
    } else {
        m_rec.inData = nullptr;
    }
    if (!Empty(out)) {
        if (!whole(out) || m_rec.outLoPlane != 0 || m_rec.outHiPlane != pic.planes - 1)
            return -1;
        // The output starts as the picture, so pixels the filter doesn't write come back
        // unchanged.
        fill(m_out);
        m_rec.outData = m_out.data();
        m_rec.outRowBytes = rowBytes;
        m_bOutputAsked = true;
    } else {
        // m_out keeps its old bytes here; the null pointer stops takeOutput from copying them
        // again.
        m_rec.outData = nullptr;
    }
    return 0;
}

int16_t FilterHost::Call(int16_t selector)
{
    g_pCurrent = this;
    int16_t result = 0;
    // Each call gets a fresh copy, so a filter's change to the data word doesn't reach the next
    // call.
    intptr_t data = m_nDataWord;
    m_pEntry(selector, &m_rec, &data, &result);
    return result;
}

int16_t FilterHost::Run(Picture& pic)
{
    m_pPic = &pic;
    // Clears the rectangles of an earlier run, which would otherwise count as requests.
    m_rec = FilterRecord();
    m_handleProcs = FilterHandleProcs();
    m_handleProcs.handleProcsVersion = 1;
    m_handleProcs.numHandleProcs = 8;
    m_handleProcs.unlockProc = &FilterHost::UnlockHandle;
    m_rec.handleProcs = &m_handleProcs;
    m_rec.advanceState = &FilterHost::AdvanceState;
    m_rec.imageSize.v = (int16_t)pic.h;
    m_rec.imageSize.h = (int16_t)pic.w;
    m_rec.planes = (int16_t)pic.planes;
    m_rec.filterRect = FilterRect{0, 0, (int16_t)pic.h, (int16_t)pic.w};
    m_rec.wholeSize = m_rec.imageSize;
    m_rec.maxSpace = 1 << 20;
    m_rec.bufferSpace = 1 << 20;
    m_rec.imageMode = 3;  // RGB
    m_rec.supportsPadding = 1;
    // The zero length byte set next makes ErrorText empty until the filter writes a text; the
    // guard bytes behind it show an overrun.
    memset(m_errorString, kGuard, sizeof m_errorString);
    m_errorString[0] = 0;
    m_rec.errorString = m_errorString;
    m_in.clear();
    m_out.clear();
    m_bOutputAsked = false;

    // What the filter wrote into the output area becomes the picture after each call.
    auto takeOutput = [&] {
        if (!m_rec.outData || m_out.empty())
            return;
        const int rowBytes = pic.w * pic.planes + m_nRowPadding;
        for (int y = 0; y < pic.h; ++y)
            memcpy(pic.At(0, y), m_out.data() + (size_t)y * rowBytes, (size_t)pic.w * pic.planes);
    };
    int16_t r = Call(kFilterSelectorPrepare);
    if (r == 0 && (r = Call(kFilterSelectorStart)) == 0)
        takeOutput();
    // A host asks again while the filter names an area to work on.
    for (int i = 0; r == 0 && i < 100 && !(Empty(m_rec.inRect) && Empty(m_rec.outRect) && Empty(m_rec.maskRect)); ++i) {
        // Refills the buffers from the picture, which already holds the previous call's output.
        // After 100 rounds the loop ends even if the filter still names an area, and finish
        // follows.
        if (Advance() != 0)
            return -1;
        if ((r = Call(kFilterSelectorContinue)) == 0)
            takeOutput();
    }
    if (r == 0)
        r = Call(kFilterSelectorFinish);
    return r;
}

std::string FilterHost::ErrorText() const
{
    // The first byte is the length, at most 255, so the text can't run past the first 256 bytes.
    return std::string((const char*)m_errorString + 1, m_errorString[0]);
}

bool FilterHost::ErrorGuardIntact() const
{
    for (size_t i = 256; i < sizeof m_errorString; ++i)
        if (m_errorString[i] != kGuard)
            return false;
    return true;
}

}  // namespace host

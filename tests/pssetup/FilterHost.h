// Our own filter host for the plug-ins' tests: loads a .8bf, fills the filter record as a host
// does for a whole-image filter, hands over a picture, runs the filter's selectors in the
// host's order and takes back the picture the filter wrote.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "pssetup/plugins/FilterInterface.h"

namespace host {

// A picture of planes bytes a pixel (R, G, B and, with 4, the transparency), rows packed.
struct Picture {
    int w = 0, h = 0, planes = 4;
    std::vector<uint8_t> pixels;

    uint8_t* At(int x, int y) { return pixels.data() + ((size_t)y * w + x) * planes; }
    const uint8_t* At(int x, int y) const { return pixels.data() + ((size_t)y * w + x) * planes; }
};

// A picture whose every byte differs from its neighbours', so that swapped channels or
// shifted rows show.
Picture Pattern(int w, int h, int planes);

class FilterHost {
public:
    FilterHost() = default;
    ~FilterHost();
    FilterHost(const FilterHost&) = delete;
    FilterHost& operator=(const FilterHost&) = delete;

    bool Load(const char* path);
    FilterEntryProc Entry() const { return m_pEntry; }

    // Extra bytes the host puts after each row of its buffers.
    int m_nRowPadding = 0;
    // The data word the host hands to every call (a handle the plug-in must give back).
    intptr_t m_nDataWord = 0;

    // Applies the filter to pic: prepare, start, continue while the filter asks, finish. What
    // the filter wrote into the output area becomes the picture, unless a selector failed.
    // Returns the first nonzero result, or 0.
    int16_t Run(Picture& pic);

    // One call as the host makes it; the record as it stands.
    int16_t Call(int16_t selector);
    FilterRecord& Record() { return m_rec; }

    // The text of the error string the plug-in filled in ("" when none).
    std::string ErrorText() const;
    // The bytes the host keeps after the 256-byte error string untouched.
    bool ErrorGuardIntact() const;

    int m_nUnlocks = 0;
    int m_nAdvances = 0;
    bool m_bOutputAsked = false;  // some advanceState asked for an output area

private:
    HMODULE m_hLib = nullptr;
    FilterEntryProc m_pEntry = nullptr;
    FilterRecord m_rec = {};
    FilterHandleProcs m_handleProcs = {};
    unsigned char m_errorString[256 + 16] = {};
    Picture* m_pPic = nullptr;
    std::vector<uint8_t> m_in, m_out;

    static FilterErr AdvanceState();
    static void UnlockHandle(FilterHandle h);
    FilterErr Advance();
};

}  // namespace host

// Row and column checksums of an image or a channel, so that the box changed since the last
// recorded step is found without keeping a copy of the pixels.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

struct CDiffCache {
    int* m_pRows;     // 2 x height: the reference sums, then the current sums
    int* m_pCols;     // 2 x width, the same arrangement
    int m_nHeight;
    int m_nWidth;
    BOOL m_bValid;

    CDiffCache();
    ~CDiffCache();
    CDiffCache(const CDiffCache&) = delete;
    CDiffCache& operator=(const CDiffCache&) = delete;
    // Caches move (the layer history keeps one per layer and shifts them with the layers).
    CDiffCache(CDiffCache&& other) noexcept;
    CDiffCache& operator=(CDiffCache&& other) noexcept;

    // Builds the sums from the source; FALSE (and not valid) without a buffer or memory.
    BOOL InitFromImage(const CLPImage* src);
    BOOL InitFromChannel(const CLPChannel* src);
    // The box of rows and columns whose sums changed since the last Init or Diff, which
    // become the new reference: (0,0,0,0) nothing changed; (-1,0,0,0) the size changed (the
    // cache is then rebuilt from the source).
    RECT DiffImage(const CLPImage* src);
    RECT DiffChannel(const CLPChannel* src);
    // Computes the current sums (the second half of each array).
    void SumImage(const CLPImage* src);
    void SumChannel(const CLPChannel* src);
    void Free();
};

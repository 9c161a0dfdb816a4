// The filter plug-in interface as the photo host calls it: the entry point, its selectors, the
// filter record and the two host callbacks the plug-ins use. Declared by us from the published
// description of the interface (version 4.0): every field up to the last one the plug-ins touch
// (errorString) is listed in its place, because the host owns the record and reads it back at
// the same offsets; fields we never use keep their place under their interface names.
//
// The host is a 32-bit program, so the layout that matters is the 32-bit one; the offsets are
// checked below for that build. The 64-bit build exists only for our tests, whose host reads
// the same declaration.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t FilterErr;

// Selectors, the first argument of the entry point.
enum {
    kFilterSelectorAbout = 0,
    kFilterSelectorParameters = 1,
    kFilterSelectorPrepare = 2,
    kFilterSelectorStart = 3,
    kFilterSelectorContinue = 4,
    kFilterSelectorFinish = 5,
};

// The result that makes the host show the text the plug-in put into errorString.
enum { kErrReportString = -30904 };

typedef struct FilterPoint { int16_t v, h; } FilterPoint;
typedef struct FilterRect { int16_t top, left, bottom, right; } FilterRect;
typedef struct FilterRGB { uint16_t red, green, blue; } FilterRGB;
typedef struct FilterMonitor {
    int32_t gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
} FilterMonitor;

// An opaque block of host memory.
typedef struct FilterHandleTag* FilterHandle;

// The host's callbacks use the C calling convention.
typedef FilterErr (*FilterAdvanceStateProc)(void);
typedef void (*FilterUnlockHandleProc)(FilterHandle h);
typedef void (*FilterAnyProc)(void);

typedef struct FilterHandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    FilterAnyProc newProc;
    FilterAnyProc disposeProc;
    FilterAnyProc getSizeProc;
    FilterAnyProc setSizeProc;
    FilterAnyProc lockProc;
    FilterUnlockHandleProc unlockProc;
    FilterAnyProc recoverSpaceProc;
    FilterAnyProc disposeRegularHandleProc;
} FilterHandleProcs;

typedef struct FilterRecord {
    int32_t serialNumber;
    FilterAnyProc abortProc;
    FilterAnyProc progressProc;
    FilterHandle parameters;
    FilterPoint imageSize;  // v = rows, h = columns
    int16_t planes;
    FilterRect filterRect;
    FilterRGB background;
    FilterRGB foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    FilterRect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    FilterRect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    uint8_t isFloating;
    uint8_t haveMask;
    uint8_t autoMask;
    FilterRect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t backColor[4];
    uint8_t foreColor[4];
    uint32_t hostSig;
    FilterAnyProc hostProc;
    int16_t imageMode;
    int32_t imageHRes;  // 16.16 fixed point
    int32_t imageVRes;
    FilterPoint floatCoord;
    FilterPoint wholeSize;
    FilterMonitor monitor;
    void* platformData;
    void* bufferProcs;
    void* resourceProcs;
    FilterAnyProc processEvent;
    FilterAnyProc displayPixels;
    FilterHandleProcs* handleProcs;
    uint8_t supportsDummyChannels;
    uint8_t supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    FilterAdvanceStateProc advanceState;
    uint8_t supportsAbsolute;
    uint8_t wantsAbsolute;
    FilterAnyProc getPropertyObsolete;
    uint8_t cannotUndo;
    uint8_t supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    char samplingSupport;
    char reservedByte;
    int32_t inputRate;  // 16.16 fixed point
    int32_t maskRate;
    FilterAnyProc colorServices;
    int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
    int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
    int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks, absNonLayerPlanes;
    int16_t inPreDummyPlanes, inPostDummyPlanes, outPreDummyPlanes, outPostDummyPlanes;
    int32_t inColumnBytes, inPlaneBytes, outColumnBytes, outPlaneBytes;
    void* imageServicesProcs;
    void* propertyProcs;
    int16_t inTileHeight, inTileWidth;
    FilterPoint inTileOrigin;
    int16_t absTileHeight, absTileWidth;
    FilterPoint absTileOrigin;
    int16_t outTileHeight, outTileWidth;
    FilterPoint outTileOrigin;
    int16_t maskTileHeight, maskTileWidth;
    FilterPoint maskTileOrigin;
    void* descriptorParameters;
    unsigned char* errorString;  // 256 bytes: a length byte and up to 255 characters
} FilterRecord;

#if defined(__cplusplus) && defined(_WIN32) && !defined(_WIN64)
// The offsets the 32-bit host reads.
static_assert(offsetof(FilterRecord, imageSize) == 16, "filter record layout");
static_assert(offsetof(FilterRecord, maxSpace) == 44, "filter record layout");
static_assert(offsetof(FilterRecord, inRect) == 52, "filter record layout");
static_assert(offsetof(FilterRecord, inData) == 76, "filter record layout");
static_assert(offsetof(FilterRecord, maskRect) == 96, "filter record layout");
static_assert(offsetof(FilterRecord, handleProcs) == 208, "filter record layout");
static_assert(offsetof(FilterRecord, advanceState) == 224, "filter record layout");
static_assert(offsetof(FilterRecord, inputPadding) == 238, "filter record layout");
static_assert(offsetof(FilterRecord, inputRate) == 248, "filter record layout");
static_assert(offsetof(FilterRecord, errorString) == 360, "filter record layout");
static_assert(offsetof(FilterHandleProcs, unlockProc) == 24, "handle procs layout");
#endif

// The entry point, exported undecorated under this name (the name the property list gives).
typedef void (*FilterEntryProc)(int16_t selector, FilterRecord* pRecord, intptr_t* pData, int16_t* pResult);

#ifdef __cplusplus
}
#endif

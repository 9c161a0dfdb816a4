// The byte layouts of the layer-document stream, and the pieces of it that the histories
// store on their own (a layer's record and extra block). Every field is written and read one
// by one, little-endian, so that every build of the program reads every other's files.
#pragma once

#include "Layer.h"
#include "WinTypes.h"

#include <cstdint>
#include <cstdio>

enum {
    DOCSTREAM_HEADER_BYTES = 20,
    DOCSTREAM_VERSION = 10,
    DOCCHUNK_HEADER_BYTES = 8,
    LAYER_RECORD_BYTES = 56,
    IMAGE_EXTRA_BYTES = 4,
};

enum DocChunkType {
    DOCCHUNK_LAYER = 1,
    DOCCHUNK_MASK = 2,
    DOCCHUNK_SELECTION = 3,
    DOCCHUNK_LINKS = 4,
};

struct DOCSTREAM_HEADER {
    uint32_t size;        // 20
    BYTE version;         // 10
    BYTE layerCount;      // low 8 bits
    BYTE maskCount;       // low 8 bits
    BYTE currentLayer;    // low 8 bits
    BYTE hasSelection;
    uint32_t width;
    uint32_t height;
};

struct DOCCHUNK_HEADER {
    BYTE type;
    uint32_t length;      // payload bytes, the header not included
};

// One layer's attributes as files keep them.
struct LAYER_RECORD {
    int32_t x;
    int32_t y;
    BYTE visible;
    char name[32];        // always zero-terminated after reading
    BYTE opacity;
    BYTE blendMode;
    uint32_t width;
    uint32_t height;
    uint32_t extraSize;
};

// Little-endian fields at the stream's position; FALSE on a short write or read.
BOOL StreamWriteU32(FILE* fp, uint32_t value);
BOOL StreamWriteI32(FILE* fp, int32_t value);
BOOL StreamWriteI16(FILE* fp, int16_t value);
BOOL StreamWriteBytes(FILE* fp, const void* data, size_t count);
BOOL StreamReadU32(FILE* fp, uint32_t* value);
BOOL StreamReadI32(FILE* fp, int32_t* value);
BOOL StreamReadBytes(FILE* fp, void* data, size_t count);

// The 56-byte record of a layer whose extra block has extraSize bytes.
void LayerToRecord(const CLayer& layer, uint32_t extraSize, LAYER_RECORD* record);
BOOL WriteLayerRecord(FILE* fp, const LAYER_RECORD& record);
BOOL ReadLayerRecord(FILE* fp, LAYER_RECORD* record);
// The same record in a 56-byte memory block (for payloads already read into memory).
void LayerRecordToBytes(const LAYER_RECORD& record, BYTE out[LAYER_RECORD_BYTES]);
void LayerRecordFromBytes(const BYTE in[LAYER_RECORD_BYTES], LAYER_RECORD* record);

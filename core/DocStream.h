// The byte layouts of the layer-document stream, and the pieces of it that the histories
// store on their own (a layer's record and extra block). Every field is written and read one
// by one, little-endian, so that every build of the program reads every other's files.
#pragma once

#include "Layer.h"
#include "imaging/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <functional>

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

// Reading a stream chunk by chunk. The editor's reader and the layer-document library's walk
// the chunks in the one loop below and read every header, record and payload through these, so
// that both refuse the same broken files before allocating or copying anything. They differ
// only in what they make of a layer chunk.

class CLayerDoc;

// One chunk's payload; reads never go past its stated length.
class DocChunkReader {
public:
    DocChunkReader(FILE* fp, uint32_t length) : m_fp(fp), m_left(length) {}
    uint64_t Left() const { return m_left; }
    bool Read(void* data, size_t count)
    {
        if (count > m_left)
            return false;
        m_left -= count;
        return StreamReadBytes(m_fp, data, count) != FALSE;
    }
    bool ReadU32(uint32_t* value);
    bool Skip(uint64_t count);
    // Passes over what the chunk holds past the part that was read.
    bool SkipRest() { return Skip(m_left); }

private:
    FILE* m_fp;
    uint64_t m_left;
};

// The header: its size field, the rest of the 20 bytes, and header bytes past them skipped.
// FALSE for a short header, a size that no writer of ours would give, or a canvas larger than
// the program can hold (RasterWithinLimit; an empty document's canvas may be 0 x 0).
BOOL ReadDocStreamHeader(FILE* fp, DOCSTREAM_HEADER* head);
// The next chunk's header. FALSE for a short read (the stream's end), and for a payload longer
// than any chunk can need or, where the file can tell, longer than what is left of the file.
BOOL ReadDocChunkHeader(FILE* fp, DOCCHUNK_HEADER* chunk);
// A mask or selection payload (width, height, width x height bytes) into ch. With canvas (its
// width and height) the channel must have exactly that size, as the selection must. A zero area
// leaves the channel without a buffer. FALSE when the payload is short or ch cannot be created.
BOOL ReadChannelPayload(DocChunkReader& in, CLPChannel* ch, const uint32_t canvas[2]);
// The record at the start of a layer payload; FALSE unless the payload holds it and its stated
// extra block.
BOOL ReadLayerRecordFrom(DocChunkReader& in, LAYER_RECORD* record);
// Whether the record's pixels fit in left bytes (what follows the extra block): *pixels gets
// width x height. A layer without pixels is 0 x 0; one side 0 alone is refused.
BOOL LayerPixelsFit(const LAYER_RECORD& record, uint64_t left, uint64_t* pixels);
// Whether the canvas the stream claimed is one its rasters fill: the background covers the
// canvas in every document the editor writes, so the canvas of a document with layers may be
// no larger than the largest layer, mask or selection read. Checked once the stream is read,
// before anything (a new layer, a merge) is made at the canvas size.
BOOL DocCanvasFilled(const CLayerDoc& doc);
// Name, opacity, blend mode, offset and visible flag from the record.
void LayerFromRecord(const LAYER_RECORD& record, CLayer* layer);
// The link chunk: for each of the first layerCount layers of doc, an i16 mask index; only values
// naming one of doc's channels link. FALSE when the payload is short of those layers.
BOOL ReadDocLinks(DocChunkReader& in, int layerCount, CLayerDoc* doc);

// The chunks after the header, into doc: each layer chunk through readLayer (false ends the
// reading as broken), masks appended, the selection at the canvas size, and the link chunk,
// which ends the stream. What a chunk holds past its content, and a chunk of a kind we do not
// know, is passed over, so the stream ends where it was written. TRUE only when the link chunk
// was read whole and the canvas is one the stream's rasters fill.
BOOL ReadDocChunks(FILE* fp, const DOCSTREAM_HEADER& head, CLayerDoc* doc,
                   const std::function<bool(DocChunkReader& in)>& readLayer);

// JPEG through libjpeg-turbo: decoding straight into BGRA rows (CMYK files converted here),
// encoding with a chosen quality, chroma subsampling and resolution.
#include "Formats.h"

#include <csetjmp>
#include <cstdio>

// windows.h has a "boolean" of its own; keep the library's under another name.
#define boolean jpeg_boolean
#include <jerror.h>
#include <jpeglib.h>
#undef boolean

namespace lpimg {

namespace {

// A progressive file may hold any number of scans; beyond this many it is a decoding trap,
// not a photograph.
const int kMaxScans = 1000;

struct ErrorTrap {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void OnError(j_common_ptr c)
{
    longjmp(((ErrorTrap*)c->err)->jump, 1);
}

void OnMessage(j_common_ptr c, int level)
{
    // A file that ends early, a scan cut short by the next marker (a frame larger than its
    // data) and undecodable data are reported only as warnings; we refuse such files instead
    // of handing back a picture padded with grey or garbled.
    const int code = c->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE))
        longjmp(((ErrorTrap*)c->err)->jump, 1);
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr c)
{
    if (c->is_decompressor && ((j_decompress_ptr)c)->input_scan_number > kMaxScans)
        longjmp(((ErrorTrap*)c->err)->jump, 1);
}

void InstallTrap(ErrorTrap* trap)
{
    jpeg_std_error(&trap->mgr);
    trap->mgr.error_exit = OnError;
    trap->mgr.emit_message = OnMessage;
    trap->mgr.output_message = OnOutput;
}

// Whether the file is long enough for the picture its frame declares. Every block of 8 x 8
// samples costs at least one bit of entropy-coded data (its DC difference) in the first scan
// that carries its component, and a complete picture has at least one component in full: the
// component with the fewest blocks bounds the data a real file of this size holds. Checked
// before the raster is allocated, since the decoder itself finds missing data only row by row.
// Arithmetic coding has no such floor (a flat block can cost far less than a bit): those files
// are held to the program's limit alone, and one cut short is refused as it is decoded.
bool DataCanFill(const jpeg_decompress_struct& c, size_t size)
{
    if (c.arith_code)
        return true;
    uint64_t fewest = UINT64_MAX;
    for (int i = 0; i < c.num_components; ++i) {
        const uint64_t blocks = (uint64_t)c.comp_info[i].width_in_blocks * c.comp_info[i].height_in_blocks;
        if (blocks < fewest)
            fewest = blocks;
    }
    return c.num_components > 0 && (uint64_t)size * 8 >= fewest;
}

// Kept free of objects with destructors: a decoding error leaves through longjmp.
bool DecodeInto(const BYTE* data, size_t size, CLPImage* image)
{
    jpeg_decompress_struct c;
    ErrorTrap trap;
    jpeg_progress_mgr progress;
    c.err = &trap.mgr;
    InstallTrap(&trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    progress.progress_monitor = OnProgress;
    c.progress = &progress;
    jpeg_mem_src(&c, const_cast<BYTE*>(data), (unsigned long)size);
    // A progressive or multi-scan file is decoded whole into the library's own buffer of
    // coefficients, two bytes a sample: that working copy is held to what the largest picture we
    // take needs, with up to four components at full resolution, and a little for the library's
    // own pools.
    c.mem->max_memory_to_use = (long)MAX_RASTER_PIXELS * 8 + (64L << 20);
    jpeg_read_header(&c, TRUE);
    if (!SizeAcceptable(c.image_width, c.image_height) || !DataCanFill(c, size)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    if (c.output_width != c.image_width || c.output_height != c.image_height ||
        !CreateChecked(image, c.output_width, c.output_height)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    JSAMPARRAY scratch = cmyk ? (*c.mem->alloc_sarray)((j_common_ptr)&c, JPOOL_IMAGE, c.output_width * 4, 1) : nullptr;
    const bool inverted = c.saw_Adobe_marker;
    while (c.output_scanline < c.output_height) {
        CPixel* out = image->GetBuffer(0, (int)c.output_scanline);
        JSAMPROW row = cmyk ? scratch[0] : (JSAMPROW)out;
        if (jpeg_read_scanlines(&c, &row, 1) != 1) {
            jpeg_destroy_decompress(&c);
            return false;
        }
        if (cmyk) {
            for (JDIMENSION x = 0; x < c.output_width; ++x) {
                const BYTE* s = row + 4 * x;
                int cc = s[0], m = s[1], y = s[2], k = s[3];
                if (!inverted) {
                    cc = 255 - cc;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                out[x] = CPixel::FromBGRA((BYTE)(y * k / 255), (BYTE)(m * k / 255), (BYTE)(cc * k / 255), 255);
            }
        }
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return true;
}

bool EncodeTo(FILE* f, const CLPImage* image, int quality, bool fullChroma, int dpi)
{
    jpeg_compress_struct c;
    ErrorTrap trap;
    c.err = &trap.mgr;
    InstallTrap(&trap);
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = image->m_nWidth;
    c.image_height = image->m_nHeight;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (fullChroma) {
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    if (dpi > 0) {
        c.density_unit = 1;  // dots per inch
        c.X_density = c.Y_density = (UINT16)(dpi > 65535 ? 65535 : dpi);
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = (JSAMPROW)image->GetBuffer(0, (int)c.next_scanline);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

}  // namespace

bool DecodeJpeg(const BYTE* data, size_t size, CLPImage* image)
{
    return DecodeInto(data, size, image) || Fail(image);
}

bool EncodeJpeg(const char* path, const CLPImage* image, int quality, bool fullChroma, int dpi)
{
    if (image->m_nWidth == 0 || image->m_nHeight == 0 || image->m_nWidth > JPEG_MAX_DIMENSION ||
        image->m_nHeight > JPEG_MAX_DIMENSION)
        return false;
    return WriteNewFile(path, [&](FILE* f) { return EncodeTo(f, image, quality, fullChroma, dpi); });
}

}  // namespace lpimg

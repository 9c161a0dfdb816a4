/*
 * Turns a description of an image into the bytes of a PSD file held in memory, so that tests need
 * no files made elsewhere. Build writes the header, the layer section and the merged image in file
 * order, with EncodePlane compressing each channel and PackRow each run-length row. Sections whose
 * length comes first are built in a buffer of their own and then appended. Some fields of the
 * description make a count, length or compression label disagree with the data, which gives
 * malformed files for a reader to handle.
 */
#include "tests/core/PsdBuilder.h"

#include <algorithm>

#include <zlib.h>

namespace psdtest {

namespace {

// Byte buffer that writes numbers with the high byte first. u8 keeps the low 8 bits, which u16 and
// u32 rely on.
struct Out {
    std::vector<uint8_t> b;
    void u8(int v) { b.push_back((uint8_t)v); }
    void u16(int v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v)
    {
        u16((int)(v >> 16));
        u16((int)(v & 0xFFFF));
    }
    void add(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
    void add(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
};

// The stored bytes of one plane (compression field included).
std::vector<uint8_t> EncodePlane(const std::vector<uint8_t>& plane, int w, int h, int depth, int compression,
                                 int label = -1)
{
    std::vector<uint8_t> wide;
    // The plane holds one byte per sample at either depth. At 16 bits it becomes the high byte and
    // a low byte is made up: 5A, C9, 38 for the first three samples.
    for (size_t i = 0; i < plane.size(); i++) {
        wide.push_back(plane[i]);
        if (depth == 16)
            wide.push_back((uint8_t)(0x5A + 0x6F * i));  // so that row differences borrow
    }
    Out o;
    // A label of 0 or more replaces the compression number in the file, while the data is still
    // encoded as compression says.
    o.u16(label >= 0 ? label : compression);
    size_t rowBytes = (size_t)w * (depth / 8);
    if (compression == 2 || compression == 3) {
        if (compression == 3) {  // each sample less the one before it in its row, from the right
            // Testing rowBytes first matters for a plane of zero width, where the step of the loop
            // would be 0.
            for (size_t r = 0; rowBytes && r + rowBytes <= wide.size(); r += rowBytes) {
                uint8_t* row = wide.data() + r;
                // Going from the right keeps the left neighbour unchanged until it has been used:
                // 10 13 11 becomes 10 3 254.
                for (int x = w - 1; x > 0; x--) {
                    if (depth == 8) {
                        row[x] = (uint8_t)(row[x] - row[x - 1]);
                    } else {
                        // The two bytes are joined before subtracting, so a borrow reaches the
                        // high byte: 0538 less 05C9 is stored as FF6F.
                        unsigned d = ((unsigned)row[2 * x] << 8 | row[2 * x + 1]) -
                                     ((unsigned)row[2 * x - 2] << 8 | row[2 * x - 1]);
                        row[2 * x] = (uint8_t)(d >> 8);
                        row[2 * x + 1] = (uint8_t)d;
                    }
                }
            }
        }
        uLongf size = compressBound((uLong)wide.size());
        std::vector<uint8_t> z(size);
        compress(z.data(), &size, wide.data(), (uLong)wide.size());
        // compress has set size to the length really used, so the rest of the worst-case buffer is
        // cut off.
        z.resize(size);
        o.add(z);
        return o.b;
    }
    if (compression != 1) {
        o.add(wide);
        return o.b;
    }
    // All rows are packed before anything is written, because the table of row lengths comes ahead
    // of the rows. The plane must hold h full rows.
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < h; y++)
        rows.push_back(PackRow(std::vector<uint8_t>(wide.begin() + y * rowBytes, wide.begin() + (y + 1) * rowBytes)));
    for (const auto& r : rows)
        o.u16((int)r.size());
    for (const auto& r : rows)
        o.add(r);
    return o.b;
}

}  // namespace

// Packs one row as runs and literals: 1 2 2 3 becomes 0 1, 255 2, 0 3. An empty row gives no
// bytes.
std::vector<uint8_t> PackRow(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            run++;
        if (run >= 2) {
            // A run of 2 is written as 255 and the longest, 128, as 129; literals use 0 to 127, so
            // 128 never appears as a count.
            out.push_back((uint8_t)(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // A literal stops before two equal bytes, which the next pass takes as a run. The last
        // byte of the row has no neighbour to compare and joins the literal.
        while (i + lit < row.size() && lit < 128 && (i + lit + 1 >= row.size() || row[i + lit] != row[i + lit + 1]))
            lit++;
        out.push_back((uint8_t)(lit - 1));
        out.insert(out.end(), row.begin() + i, row.begin() + i + lit);
        i += lit;
    }
    return out;
}

// The values run on from row to row and wrap at 256: Ramp(3, 2, 250, 3) gives 250 253 0 3 6 9.
std::vector<uint8_t> Ramp(int w, int h, int base, int step)
{
    std::vector<uint8_t> p((size_t)w * h);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = (uint8_t)(base + (int)i * step);
    return p;
}

std::vector<uint8_t> Build(const File& f)
{
    Out o;
    o.add(std::string("8BPS"));
    o.u16(f.version);
    for (int i = 0; i < 6; i++)
        o.u8(0);
    o.u16(f.channels);
    o.u32((uint32_t)f.height);
    o.u32((uint32_t)f.width);
    o.u16(f.depth);
    o.u16(f.mode);
    o.u32(0);  // colour mode data
    o.u32(6);  // image resources: a few bytes to skip
    o.add(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});

    if (f.noLayerSection) {
        o.u32(0);
    } else {
        Out info;
        int count = (int)f.layers.size();
        // Changes the stored count only; the records of all layers are still written.
        if (f.countOverride >= 0)
            count = f.countOverride;
        // A negative count is stored in 16-bit two's complement, so 2 layers become FFFE.
        info.u16(f.negativeCount ? (0x10000 - count) & 0xFFFF : count);
        // Channel data is collected here, since it follows the records of all layers, in the order
        // the channels were listed.
        std::vector<std::vector<uint8_t>> data;
        for (const Layer& l : f.layers) {
            info.u32((uint32_t)l.top);
            info.u32((uint32_t)l.left);
            info.u32((uint32_t)l.bottom);
            info.u32((uint32_t)l.right);
            info.u16((int)l.channels.size());
            for (const Channel& c : l.channels) {
                // Channel -2 is the layer's mask and takes its size from the mask's rectangle, not
                // the layer's.
                bool mask = c.id == -2;
                int w = mask ? l.maskRight - l.maskLeft : l.right - l.left;
                int h = mask ? l.maskBottom - l.maskTop : l.bottom - l.top;
                std::vector<uint8_t> enc = EncodePlane(c.plane, w, h, f.depth, c.compression, c.label);
                // A negative delta cuts the data and the stored length follows it; a positive one
                // only raises the length. With 20 bytes, -5 gives 15 and 15, +5 gives 20 stored
                // bytes and a length of 25.
                if (c.lengthDelta < 0)
                    enc.resize((size_t)std::max<long>(0, (long)enc.size() + c.lengthDelta));
                data.push_back(enc);
                info.u16(c.id & 0xFFFF);
                info.u32((uint32_t)(enc.size() + (c.lengthDelta > 0 ? c.lengthDelta : 0)));
            }
            info.add(std::string("8BIM"));
            info.add(l.key);
            info.u8(l.opacity);
            info.u8(0);
            info.u8(l.flags);
            info.u8(0);
            Out extra;
            extra.u32((uint32_t)l.maskLength);
            if (l.maskLength >= 16) {
                extra.u32((uint32_t)l.maskTop);
                extra.u32((uint32_t)l.maskLeft);
                extra.u32((uint32_t)l.maskBottom);
                extra.u32((uint32_t)l.maskRight);
                for (int i = 16; i < l.maskLength; i++)
                    extra.u8(0);
            }
            extra.u32(8);  // blending ranges
            for (int i = 0; i < 2; i++) {
                extra.u16(0x00);
                extra.u16(0xFFFF);
            }
            // The length byte counts towards the padding: a name of 3 letters needs none, one of 4
            // letters gets 3 zeros.
            size_t nameStart = extra.b.size();
            extra.u8((int)l.name.size());
            extra.add(l.name);
            while ((extra.b.size() - nameStart) % 4)
                extra.u8(0);
            if (l.blockBeforeName) {  // one of 4 bytes, one of 1 byte and a pad byte it does not count
                extra.add(std::string("8BIMlyid"));
                extra.u32(4);
                extra.u32(7);
                extra.add(std::string("8BIMxxxx"));
                extra.u32(1);
                extra.u8(1);
                extra.u8(0);
            }
            extra.add(std::string("8BIMluni"));
            // The length leaves out the padding: 3 characters give a length of 10, followed by 12
            // bytes.
            extra.u32((uint32_t)(4 + 2 * l.unicodeName.size()));
            extra.u32((uint32_t)l.unicodeName.size());
            for (uint16_t c : l.unicodeName)
                extra.u16(c);
            if (l.unicodeName.size() % 2)
                extra.u16(0);  // blocks are padded to a multiple of 4 bytes
            info.u32((uint32_t)extra.b.size());
            info.add(extra.b);
        }
        for (const auto& d : data)
            info.add(d);
        // The extra 12 bytes are the inner length field and the 8 bytes of the mask info at the
        // end. The delta goes into the inner length only, so the two can contradict each other.
        o.u32((uint32_t)(4 + info.b.size() + 4 + 4));
        o.u32((uint32_t)((int)info.b.size() + f.layerInfoDelta));
        o.add(info.b);
        o.u32(4);  // global layer mask info
        o.u32(0);
    }

    // The compression is written once for the whole merged image, so the two bytes that
    // EncodePlane puts before each plane are skipped below.
    o.u16(f.mergedCompression);
    std::vector<std::vector<uint8_t>> planes;
    for (const auto& p : f.merged)
        planes.push_back(EncodePlane(p, f.width, f.height, f.depth, f.mergedCompression));
    if (f.mergedCompression == 1) {
        // all row counts first, then all rows
        for (const auto& p : planes)
            o.add(std::vector<uint8_t>(p.begin() + 2, p.begin() + 2 + 2 * f.height));
        for (const auto& p : planes)
            o.add(std::vector<uint8_t>(p.begin() + 2 + 2 * f.height, p.end()));
    } else {
        for (const auto& p : planes)
            o.add(std::vector<uint8_t>(p.begin() + 2, p.end()));
    }
    return o.b;
}

}  // namespace psdtest

/*
 * Builds picture files in memory and looks for their colours in a shot. QuartersBmp paints with
 * the same four constants that ShowsQuarters and ShowsAnyQuarter search for, so both sides change
 * together. BrokenPicture supplies input for the failing case.
 */
#include "Pictures.h"

#include "Editor.h"

namespace e2e {

using testutil::PutLE16;
using testutil::PutLE32;

std::vector<unsigned char> QuartersBmp(int w, int h)
{
    // BMP rows are padded to a multiple of 4 bytes: for w = 5, 15 bytes become 16.
    const unsigned stride = ((unsigned)w * 3 + 3) & ~3u;
    const unsigned pixelBytes = stride * (unsigned)h;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    PutLE32(b, 54 + pixelBytes);
    PutLE32(b, 0);
    PutLE32(b, 54);
    PutLE32(b, 40);
    PutLE32(b, (unsigned)w);
    PutLE32(b, (unsigned)h);  // bottom-up rows
    PutLE16(b, 1);
    PutLE16(b, 24);
    PutLE32(b, 0);  // BI_RGB
    PutLE32(b, pixelBytes);
    PutLE32(b, 2835);
    PutLE32(b, 2835);
    PutLE32(b, 0);
    PutLE32(b, 0);
    // The positive height in the header means the last row is stored first. With an odd size the
    // right and bottom quarters get the extra pixel.
    for (int row = h - 1; row >= 0; --row) {
        size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            bool right = x >= w / 2, bottom = row >= h / 2;
            DWORD c = bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
            // Lowest byte first gives the B, G, R order of the file: kRed is stored as 3C 28 E0.
            b.push_back((unsigned char)(c & 0xFF));
            b.push_back((unsigned char)((c >> 8) & 0xFF));
            b.push_back((unsigned char)((c >> 16) & 0xFF));
        }
        while (b.size() - start < stride)
            b.push_back(0);
    }
    return b;
}

// The canvas may scale the picture, and its edges may be blended; the inside of each quarter
// keeps its colour.
const int kTolerance = 6;

// Checks presence, then position with 2 pixels of slack, then fill: a 10 x 10 box needs 90
// matching pixels. why is written only on failure.
bool ShowsQuarters(const Shot& shot, std::string* why)
{
    const DWORD colours[4] = {kRed, kGreen, kBlue, kYellow};
    const char* names[4] = {"red", "green", "blue", "yellow"};
    ColourBox box[4];
    for (int i = 0; i < 4; ++i) {
        box[i] = FindColour(shot, colours[i], kTolerance);
        if (box[i].count < 16) {
            *why = std::string("no ") + names[i] + " quarter on the canvas";
            return false;
        }
    }
    // top left, top right, bottom left, bottom right
    if (!(box[0].box.right <= box[1].box.left + 2 && box[2].box.right <= box[3].box.left + 2 &&
          box[0].box.bottom <= box[2].box.top + 2 && box[1].box.bottom <= box[3].box.top + 2)) {
        *why = "the quarters are not where the picture has them";
        return false;
    }
    // each quarter is a filled rectangle, not scattered pixels of a like colour
    for (int i = 0; i < 4; ++i)
        if (box[i].count < box[i].Width() * box[i].Height() * 9 / 10) {
            *why = std::string("the ") + names[i] + " quarter is not one block";
            return false;
        }
    return true;
}

bool ShowsAnyQuarter(const Shot& shot)
{
    for (DWORD c : {kRed, kGreen, kBlue, kYellow})
        if (FindColour(shot, c, kTolerance).count > 0)
            return true;
    return false;
}

std::vector<unsigned char> BrokenPicture()
{
    const char text[] = "\x89PNG\r\n\x1a\nthis is no picture at all, only a few words of text";
    // The - 1 drops the literal's terminating zero.
    return std::vector<unsigned char>(text, text + sizeof text - 1);
}

}  // namespace e2e

// Writes a saved cut-out history block to start the cut-out history's fuzzing from: a 16 x 12
// work image, then steps of every kind (the work image, the matte made and changed in a box,
// the contour masks marked and freed, a snapshot asked for).
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "imaging/TempFile.h"

#include <cstdio>
#include <cstring>

namespace {

void Fill(CLPChannel& ch, int x0, int y0, int x1, int y1, BYTE v)
{
    if (!ch.m_pData) {
        if (ch.Create(16, 12) != 0)
            return;
        memset(ch.m_pData, 0, ch.m_nSize);
    }
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            *ch.GetPixelPtr(x, y) = v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s output\n", argv[0]);
        return 2;
    }
    CMatteDoc doc;
    CCutoutHistory history;
    if (!history.InitInFolder(GetTempFolder().c_str()) || doc.m_WorkImage.Create(16, 12) != 0)
        return 1;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++)
            doc.m_WorkImage.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 16), 255, (BYTE)(y * 20), 255));
    history.AddStep(&doc, CUTOUT_STEP_WORK, 0, "open");
    Fill(doc.m_Matte, 0, 0, 16, 12, 128);
    history.AddStep(&doc, CUTOUT_STEP_PARTS, CUTOUT_MATTE, "matte");
    Fill(doc.m_Matte, 3, 2, 7, 6, 255);
    history.AddStep(&doc, CUTOUT_STEP_PARTS, CUTOUT_MATTE, "matte box");
    Fill(doc.m_OuterMask, 0, 0, 16, 2, 255);
    Fill(doc.m_InnerMask, 6, 5, 9, 9, 255);
    history.AddStep(&doc, CUTOUT_STEP_PARTS, CUTOUT_INNER | CUTOUT_OUTER, "marks");
    history.AddStep(&doc, HISTORY_SNAPSHOT, 0, "snapshot");
    doc.m_InnerMask.Free();
    doc.m_WorkImage.PutPixel(1, 1, CPixel::FromValue(0xFF0000FF));
    history.AddStep(&doc, CUTOUT_STEP_PARTS, CUTOUT_ALL, "all");
    history.AddStep(&doc, CUTOUT_STEP_WORK, 0, "work");
    FILE* out = fopen(argv[1], "wb");
    if (!out)
        return 1;
    const BOOL saved = history.SaveToStream(out);
    return fclose(out) == 0 && saved ? 0 : 1;
}

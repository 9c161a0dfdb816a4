#include "JpegSizeTest.h"

#include "lpimg/LPImageCodec.h"
#include "imaging/TempFile.h"

#include <cstdio>
#include <string>

CJpegSizeTest::CJpegSizeTest() : m_nQuality(0), m_nCompressedSize(0), m_bReload(1) {}

CJpegSizeTest::~CJpegSizeTest() {}

long CJpegSizeTest::GetFileLength(const char* path)
{
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    long size = 0;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    fclose(f);
    return size < 0 ? 0 : size;
}

HRESULT CJpegSizeTest::Process(const void* params)
{
    if (!params || !ImageRunReady())
        return E_FAIL;
    m_nQuality = *(const int32_t*)params;
    if (m_bReload && !CopySourceToDest())
        return 8;

    // A name of this run's own: two editors testing at once must not measure or show each
    // other's file.
    std::string path;
    bool ok = CreateUniqueTempFile("JpegTest", ".jpg", &path);
    if (ok) {
        CLPImageCodec codec;
        ok = codec.SaveJpegFile(path.c_str(), m_pSrcImage, m_nQuality, 72) != 0;
        if (ok) {
            m_nCompressedSize = (int)GetFileLength(path.c_str());
            if (m_bReload) {
                ReportProgress(50);
                ok = codec.LoadFile(path.c_str(), m_pDstImage) != 0;
            }
        }
        // whatever happened, nothing is left behind in the temporary folder
        remove(path.c_str());
    }
    ReportProgress(100);
    return ok ? 0 : E_FAIL;
}

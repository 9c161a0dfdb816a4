/*
 * Holds the state a run works on and supplies default operations. A caller sets images or
 * channels, a callback and a progress range, then calls the matching process method; overrides
 * report through ReportProgress and poll TestAbort. The defaults do no pixel work and only check
 * that the inputs are set.
 */
#include "ImageProcessor.h"

#include "imaging/WorkBuffer.h"

#include <cstring>
#include <stdexcept>

// Until SetProgressRange is called the range is 0 to 0, so any percentage is reported as 0.
CImageProcessor::CImageProcessor()
    : m_pSrcImage(nullptr),
      m_pDstImage(nullptr),
      m_pSrcChannel(nullptr),
      m_pDstChannel(nullptr),
      m_pfnProgress(nullptr),
      m_nProgressLo(0),
      m_nProgressHi(0),
      m_bAbort(0),
      m_nRunResult(0)
{
}

CImageProcessor::~CImageProcessor() {}

ProgressProc CImageProcessor::GetCallback()
{
    return m_pfnProgress;
}

void CImageProcessor::SetProgressRange(int lo, int hi)
{
    m_nProgressLo = lo;
    m_nProgressHi = hi;
}

void CImageProcessor::SetCallback(ProgressProc fn)
{
    m_pfnProgress = fn;
}

void CImageProcessor::ReportProgress(int percent)
{
    if (!m_pfnProgress)
        return;
    // 32-bit results; the product is formed wide so that an odd range cannot overflow.
    int64_t span = (int64_t)m_nProgressHi - m_nProgressLo;
    // Maps 0 to 100 onto the range: with 10 to 30, 50 percent gives 10 + 50 * 20 / 100 = 20.
    int32_t value = (int32_t)((int64_t)m_nProgressLo + (int64_t)percent * span / 100);
    m_pfnProgress(1, value);
}

int CImageProcessor::TestAbort()
{
    // Reading also clears the flag, so one Abort is seen by one call; whoever gets 1 must stop or
    // remember it.
    return m_bAbort.exchange(0) ? 1 : 0;
}

void CImageProcessor::Abort()
{
    m_bAbort.store(1);
}

HRESULT CImageProcessor::Process(const void*)
{
    return ImageRunReady() ? 0 : E_FAIL;
}

void CImageProcessor::AddInput(void* p)
{
    size_t n = m_inputs.size();
    if (engine::TryResize(m_inputs, n + 1))
        m_inputs[n] = p;
}

void CImageProcessor::ClearInputs()
{
    m_inputs.clear();
}

void CImageProcessor::SetImages(CLPImage* src, CLPImage* dst)
{
    m_pSrcImage = src;
    m_pDstImage = dst;
}

HRESULT CImageProcessor::ProcessChannel(const void*)
{
    return ChannelRunReady() ? 0 : E_FAIL;
}

void CImageProcessor::AddOutput(void* p)
{
    size_t n = m_outputs.size();
    if (engine::TryResize(m_outputs, n + 1))
        m_outputs[n] = p;
}

void CImageProcessor::ClearOutputs()
{
    m_outputs.clear();
}

void CImageProcessor::SetChannels(CLPChannel* src, CLPChannel* dst)
{
    m_pSrcChannel = src;
    m_pDstChannel = dst;
}

int CImageProcessor::CopySourceToDest()
{
    if (!m_pSrcImage || !m_pDstImage || !m_pSrcImage->m_pData)
        return 0;
    // In place the pixels are already there, and returning here keeps Create away from the buffer
    // being read.
    if (m_pSrcImage == m_pDstImage)
        return 1;
    if (m_pDstImage->Create(m_pSrcImage->m_nWidth, m_pSrcImage->m_nHeight) != 0)
        return 0;
    memcpy(m_pDstImage->m_pData, m_pSrcImage->m_pData, (size_t)m_pSrcImage->m_nWidth * m_pSrcImage->m_nHeight * 4);
    return 1;
}

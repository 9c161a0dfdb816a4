/*
 * Builds a feathered matte in two buffers: a local work channel takes the shrunk or plain copy of
 * the source, and the destination takes its blur. For the inside-only option the work channel is
 * then refilled with a wide blur of the source, whose values weigh source against feathered result
 * pixel by pixel. Any failing step ends the run with E_FAIL, perhaps with the destination already
 * written.
 */
#include "MaskFeather.h"

#include "GaussBlur.h"
#include "MaskExpand.h"

CMaskFeather::CMaskFeather() : m_params{0, FALSE, FALSE} {}

CMaskFeather::~CMaskFeather() {}

HRESULT CMaskFeather::ProcessChannel(const void* params)
{
    if (!ChannelRunReady() || !params || m_pSrcChannel == m_pDstChannel)
        return E_FAIL;
    m_params = *(const FeatherParams*)params;
    CLPChannel* src = m_pSrcChannel;
    CLPChannel* dst = m_pDstChannel;

    CLPChannel work;
    if (m_params.bShrinkFirst) {
        CMaskExpand shrink;
        const int radius = -1;
        shrink.SetChannels(src, &work);
        if (shrink.ProcessChannel(&radius) != 0)
            return E_FAIL;
    } else if (!work.CopyFrom(src)) {
        return E_FAIL;
    }
    ReportProgress(40);

    if (m_params.nRadius > 0) {
        CGaussBlur blur;
        const double sigma = m_params.nRadius;
        blur.SetChannels(&work, dst);
        if (blur.ProcessChannel(&sigma) != 0)
            return E_FAIL;
    } else if (!dst->CopyFrom(&work)) {
        return E_FAIL;
    }
    ReportProgress(60);

    // The weights come from the matte as it was, not shrunk, blurred wide enough to tell the
    // subject's inside from the fringe around it. Only the inside-only blend reads them.
    if (m_params.bInsideOnly) {
        CGaussBlur blur;
        const double sigma = 4.0;
        // Reusing work is possible only now, once the destination holds its own result.
        blur.SetChannels(src, &work);
        if (blur.ProcessChannel(&sigma) != 0)
            return E_FAIL;
    }
    ReportProgress(80);

    if (m_params.bInsideOnly) {
        const BYTE* s = src->m_pData;
        const BYTE* p = work.m_pData;
        BYTE* d = dst->m_pData;
        const size_t n = (size_t)src->m_nWidth * src->m_nHeight;
        for (size_t i = 0; i < n; ++i) {
            const int a = p[i];
            // The weight climbs from 0 at 65 to 256 at 128: a = 97 gives 4 * 32 = 128, so s = 200
            // and d = 100 mix to 150.
            const int wgt = a >= 128 ? 256 : (a >= 66 ? 4 * (a - 65) : 0);
            d[i] = (BYTE)(((256 - wgt) * s[i] + wgt * d[i]) / 256);
        }
    }
    ReportProgress(100);
    return 0;
}

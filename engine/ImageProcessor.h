// The common base of every image operation: source and destination, progress reporting and
// the abort flag. A processor never owns what it is given; the caller keeps the images,
// channels and parameter block alive until the run has returned.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Progress callback: (kind, value). Processors only report kind 1, progress.
typedef int (*ProgressProc)(int kind, int value);

// How the worker thread tells an object that is not a window about a job: kind 0 with the
// mapped progress value while it runs, kind 1 with the job's tag when it has finished.
// Called on the worker thread.
class IJobNotify {
public:
    virtual void OnJobNotify(int kind, int value) = 0;

protected:
    ~IJobNotify() {}
};

class CImageProcessor {
public:
    CImageProcessor();

    // The slot order of these virtual operations is part of the processor's interface.
    virtual ProgressProc GetCallback();
    virtual void SetProgressRange(int lo, int hi);
    virtual void SetCallback(ProgressProc fn);
    virtual void ReportProgress(int percent);
    virtual int TestAbort();
    virtual void Abort();
    virtual HRESULT Process(const void* params);
    virtual void AddInput(void* p);
    virtual void ClearInputs();
    virtual void SetImages(CLPImage* src, CLPImage* dst);
    virtual HRESULT ProcessChannel(const void* params);
    virtual void AddOutput(void* p);
    virtual void ClearOutputs();
    virtual void SetChannels(CLPChannel* src, CLPChannel* dst);
    virtual ~CImageProcessor();

    // Creates the destination image at the source's size and copies the source into it.
    int CopySourceToDest();

    CImageProcessor(const CImageProcessor&) = delete;
    CImageProcessor& operator=(const CImageProcessor&) = delete;

    CLPImage* m_pSrcImage;
    CLPImage* m_pDstImage;
    std::vector<void*> m_inputs;
    CLPChannel* m_pSrcChannel;
    CLPChannel* m_pDstChannel;
    std::vector<void*> m_outputs;
    ProgressProc m_pfnProgress;
    int32_t m_nProgressLo;
    int32_t m_nProgressHi;
    // Written by the user-interface thread, read by the worker.
    std::atomic<int32_t> m_bAbort;
    // What the last run of this processor on the worker thread answered, stored before its
    // completion is reported: the owner reads its own job's result when the notice comes,
    // whatever job has run on the worker since.
    std::atomic<int32_t> m_nRunResult;

protected:
    bool ImageRunReady() const { return m_pSrcImage && m_pDstImage && m_pSrcImage->m_pData; }
    bool ChannelRunReady() const { return m_pSrcChannel && m_pDstChannel && m_pSrcChannel->m_pData; }
};

// What the selection and retouch dialogs add to their job dialog base: the job runs with the
// worker's modal progress dialog, in which Esc stops it, and the processor notes that stop.
#pragma once

#include <atomic>

#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "panels/DefaultProcDlg.h"

// A processor that notes whether the user stopped its run. Some processors never look at the
// stop request and end as if nothing had been asked; others answer a stop as a failure. Either
// way the dialog that started the job learns from this what the user wanted.
template <typename Processor>
class CStoppableJob : public Processor {
public:
    void Abort() override
    {
        m_bStopped = 1;
        Processor::Abort();
    }
    // Cleared by the dialog before each start.
    std::atomic<int> m_bStopped{0};
};

// Starts job for dlg as the base's StartJob does, but with the modal progress dialog: the user
// sees the progress and can stop the job with Esc, and cannot use the dialog meanwhile. Its
// notice reaches dlg, whose OnJobDone may already have run when this returns.
inline int StartJobWithProgress(CDefaultProcDlg* dlg, CImageProcessor* job, const void* params, BOOL bChannel)
{
    dlg->m_pJob = job;
    CProcessThread* worker = g_AppContext.Worker();
    return bChannel ? worker->StartChannelJob(dlg->m_hWnd, job, params, 0, 0, 100, 0)
                    : worker->StartJob(dlg->m_hWnd, job, params, 0, 0, 100, 0);
}

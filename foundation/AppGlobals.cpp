// The application's global objects, defined in the one order their lifetimes need: the
// button strip before the context that loads it; the context before the font cache and the
// worker thread, so that at the end of the run the worker has stopped before the documents
// and histories it works on are destroyed. The application object comes before all of them
// (its profile file name must outlive the context's destructor). The status bar's lock comes
// first: the worker may report progress until it has stopped.
#include "engine/ProcessThread.h"
#include "foundation/AppContext.h"
#include "foundation/FontCache.h"
#include "foundation/ProgressStatusBar.h"

CCriticalSection g_StatusBarLock;
CLPImage g_ButtonSkin;
CLPImage* g_pButtonSkin = nullptr;
CAppContext g_AppContext;
CHelpTipWnd& g_HelpTip = g_AppContext.m_HelpTip;
CFontCache g_FontCache;
CProcessThread g_ProcessThread;

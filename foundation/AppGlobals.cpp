// The application's global objects, defined in the one order their lifetimes need: the
// button strip before the context that loads it; the context before the font cache and the
// worker thread, so that at the end of the run the worker has stopped before the documents
// and histories it works on are destroyed. The application object comes before all of them
// (its profile file name must outlive the context's destructor, which writes the colour): it
// is constructed at priority 200, these at 300, so that the order holds whichever library the
// linker puts first; within this file they keep the order in which they are defined. The
// pointer and the reference need no construction. The status bar's lock comes first: the
// worker may report progress until it has stopped. The button strip, a plain picture that only
// the context's start fills, is made before the splash window and the application object
// (priority 198), where the program's list of global objects puts it.
#include "foundation/AppContext.h"
#include "foundation/FontCache.h"
#include "foundation/ProcessThread.h"
#include "foundation/ProgressStatusBar.h"

CCriticalSection g_StatusBarLock __attribute__((init_priority(300)));
CLPImage g_ButtonSkin __attribute__((init_priority(198)));
CLPImage* g_pButtonSkin = nullptr;
CAppContext g_AppContext __attribute__((init_priority(300)));
CHelpTipWnd& g_HelpTip = g_AppContext.m_HelpTip;
CFontCache g_FontCache __attribute__((init_priority(300)));
CProcessThread g_ProcessThread __attribute__((init_priority(300)));

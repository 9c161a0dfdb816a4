#include "foundation/ProgressStatusBar.h"

CProgressStatusBar* g_pStatusBar = nullptr;

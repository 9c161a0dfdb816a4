#include "foundation/ProgressStatusBar.h"

CProgressStatusBar* g_pStatusBar = nullptr;

// Placeholder until the status bar itself is written: the context already forwards to it.
void CProgressStatusBar::SetProgress(int) {}

// Resource ids of the canvas tests' own script, kept clear of the editor's (res/resource.h).
#pragma once

#define IDD_PANELTEST 9300
#define IDD_PANELTEST_WIDE 9301
// A template that does not exist: a panel on it cannot be created.
#define IDD_PANELTEST_MISSING 9399

#define IDC_PANELTEST_BUTTON 9310

// Resource ids of the job dialog base's test, kept clear of the editor's own (res/resource.h).
#pragma once

#define IDD_JOBDLG_TEST 9300
#define IDC_JOBDLG_VALUE 9301

// The installer's own resources.
#pragma once

#define IDD_FENNSETUP_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_PLUGIN_PATH 1000
#define IDC_BROWSE 1001
#define IDC_AUTO_SEARCH 1002

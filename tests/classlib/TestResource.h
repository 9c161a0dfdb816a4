// Resource ids of the class library tests.
#pragma once

#define IDD_PLAIN 100
#define IDD_DDX 101
#define IDD_CREATE 102

#define IDC_INT 1001
#define IDC_DOUBLE 1002
#define IDC_TEXT 1003
#define IDC_CHECK 1004
#define IDC_COMBO 1005
#define IDC_SLIDER 1006
#define IDC_COUNTED 1007
#define IDC_LABEL 1008
#define IDD_LISTS 103
#define IDC_LIST 1009

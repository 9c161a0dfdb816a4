// Resource ids of the skin tests, kept clear of the editor's own (res/resource.h).
#pragma once

#define IDD_SKINTEST 9100
#define IDI_SKINTEST_RED 9101
#define IDI_SKINTEST_GREEN 9102
#define IDI_SKINTEST_RED_IMAGE 9121
#define IDI_SKINTEST_GREEN_IMAGE 9122

#define IDC_SKINTEST_CHECK 9110
#define IDC_SKINTEST_EDIT 9111
#define IDC_SKINTEST_LABEL 9112
#define IDC_SKINTEST_LIST 9113
#define IDC_SKINTEST_BOUND 9114

// Resource ids of the menu tests' own script (MenuTest.rc), clear of the editor's.
#pragma once

#define IDR_TEST_MENU 9200
#define IDR_TEST_TOOLBAR 9201
#define IDR_TEST_MISSING 9299

#define ID_TEST_NEW 9210
#define ID_TEST_OPEN 9211
#define ID_TEST_RECENT1 9212
#define ID_TEST_RECENT2 9213
#define ID_TEST_CHINESE 9214
#define ID_TEST_EXIT 9215
#define ID_TEST_CUT 9216
#define ID_TEST_COPY 9217
#define ID_TEST_PASTE 9218
#define ID_TEST_DEEP 9219
#define ID_TEST_NOT_IN_MENU 9220

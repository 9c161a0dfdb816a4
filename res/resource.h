// Resource ids of the editor (res/Fennlight.rc). Included by the resource script and by C++.
#pragma once

// The frame: its menu, icon, title string, tool-bar images and tool-bar resource.
#define IDR_MAINFRAME 128
#define IDS_SOCKETS_INIT_FAILED 104
#define IDC_HAND_CURSOR 135

// The skin's pictures that live in the program: the dialog background pattern (304 x 52, 24 bits)
// and the slider thumb (16 x 16).
#define IDB_DIALOG_PATTERN 283
#define IDI_SLIDER_THUMB 286

// Strings of the class library that the program words itself.
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif
#ifndef AFX_IDP_PARSE_INT
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#endif

// Commands that have a tool-bar image (tool bar 128, for the menus).
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_PRINT 57607
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_EDIT_REDO 57644

// Dialogs.
#define IDD_PROPERTY_BAR 137
#define IDD_PROCESS_PROGRESS 190
#define IDD_HELP_TIP 242

// The custom ratio and input box dialogs and their controls.
#define IDD_CUSTOM_RATIO 258
#define IDC_RATIO_WIDTH 1065
#define IDC_RATIO_HEIGHT 1066
#define IDD_INPUT_BOX 296
#define IDC_INPUT_TEXT 1191
#define IDC_INPUT_PROMPT 1192

// The canvas size, image size and new image dialogs and their controls.
#define IDD_IMAGE_SIZE 225
#define IDD_CANVAS_SIZE 227
#define IDD_NEW_IMAGE 269
#define IDC_KEEP_RATIO 1062
#define IDC_RESAMPLE_METHOD 1063
#define IDC_SIZE_WIDTH 1065
#define IDC_SIZE_HEIGHT 1066
#define IDC_SYMMETRIC 1068
#define IDC_EXTEND_TOP 1069
#define IDC_EXTEND_LEFT 1070
#define IDC_EXTEND_BOTTOM 1071
#define IDC_EXTEND_RIGHT 1072
#define IDC_FILL_COLOR 1073

// The save-and-export and JPEG quality dialogs, their controls and icons.
#define IDD_SAVE_EXPORT 241
#define IDI_SAVE_PROJECT 243
#define IDI_SAVE_JPG 244
#define IDI_SAVE_PNG 245
#define IDI_SAVE_PSD 291
#define IDC_SAVE_PROJECT 1088
#define IDC_SAVE_PNG 1089
#define IDC_SAVE_JPG 1090
#define IDC_SAVE_BMP 1091
#define IDC_SAVE_TIF 1092
#define IDC_SAVE_TGA 1093
#define IDC_SAVE_PSD 1094
#define IDC_SAVE_HEAD_PROJECT 1095
#define IDC_SAVE_HEAD_FLAT 1096
#define IDC_SAVE_HEAD_LAYER 1097
#define IDC_SAVE_BACK 1098
#define IDC_SAVE_HISTORY 1111
#define IDD_JPEG_QUALITY 255
#define IDC_JPEG_PREVIEW 1085
#define IDC_JPEG_SLIDER 1112
#define IDC_JPEG_PERCENT 1113
#define IDC_JPEG_HIGHCOLOR 1114
#define IDC_JPEG_SIZE 1115

// The floating selection bar, its buttons and icons, and the auxiliary dialog.
#define IDD_AUX_DIALOG 161
#define IDD_SELOPS_BAR 274
#define IDC_SELBAR_DELETE 1010
#define IDC_SELBAR_SELECT_NONE 1140
#define IDC_SELBAR_DELETE_OUTSIDE 1142
#define IDC_SELBAR_FILL 1143
#define IDC_SELBAR_INPAINT 1144
#define IDC_SELBAR_STROKE 1145
#define IDI_SELBAR_SELECT_NONE 196
#define IDI_SELBAR_DELETE 270
#define IDI_SELBAR_DELETE_OUTSIDE 271
#define IDI_SELBAR_FILL 272
#define IDI_SELBAR_INPAINT 273
#define IDI_SELBAR_STROKE 279

// The splash window and About box.
#define IDD_SPLASH 100

// The tip pane and the HTML tip dialog.

// The tool box.

// The main frame, its menus, bars and the workspace.

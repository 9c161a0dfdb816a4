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

// The side-panel stack.
#define IDI_PANE_EXPANDED 139
#define IDI_PANE_COLLAPSED 144

// The splash window and About box.
#define IDD_SPLASH 100

// The tip pane and the HTML tip dialog.
#define IDD_TAB_WIZARD 147
#define IDC_WIZARD_AUTOPOPUP 1004
#define IDD_HTML_TIP 250
#define IDC_HTMLTIP_BROWSER 1103
#define IDC_HTMLTIP_NOMORE 1105

// The tool box.
#define IDI_TOOLBOX_ENTER_CUTOUT 148
#define IDI_TOOLBOX_BUILD_SELECTION 159
#define IDI_TOOLBOX_SMALL_BUTTON 160
#define IDI_TOOLBOX_LEAVE_CUTOUT 281

// The main frame, its menus, bars and the workspace.
// Menus of the three states: no document, a document open, cut-out mode (IDR_MAINFRAME is the
// second). The tool-bar dialog bar and its buttons.
#define IDR_MENU_CUTOUT 228
#define IDR_MENU_EMPTY 229
#define IDD_TOOLBAR_BAR 130
#define IDC_TOOLBAR_OPEN 1000
#define IDC_TOOLBAR_SAVE 1001
#define IDC_TOOLBAR_HELP 1148
// The workspace's hide button: the panel shown (drawn with the side-panel stack) and hidden.
#define IDI_PANEL_SHOWN 139
#define IDI_PANEL_HIDDEN 140
// The frame's commands besides the tool-bar ones above.
#define ID_FILE_CLOSE 57602
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#endif
#define ID_HELP_FINDER 57670
#define ID_LAYER_MERGE_DOWN 32771
#define ID_LAYER_FLATTEN 32772
#define ID_EDIT_IN_PHOTO_PROGRAM 32773
#define ID_IMAGE_SIZE 32774
#define ID_CANVAS_SIZE 32775
#define ID_CONFIRM_RETURN 32776
#define ID_CANCEL_RETURN 32777
#define ID_SELECT_ALL 32778
#define ID_SELECT_NONE 32779
#define ID_SELECT_INVERSE 32780
#define ID_SELECT_FEATHER 32781
#define ID_ROTATE_LEFT 32782
#define ID_ROTATE_RIGHT 32783
#define ID_FLIP_HORIZONTAL 32784
#define ID_FLIP_VERTICAL 32785
#define ID_SELECT_FILL 32786
#define ID_PROMPT_SETTINGS 32787
#define ID_LAYER_NEW 32789
#define ID_LAYER_EXPORT 32790
#define ID_LAYER_DELETE 32791
#define ID_LAYER_OPEN 32792
#define ID_COMMUNITY_SITE 32795
#define ID_SELECT_DELETE 32797
#define ID_SELECT_DELETE_OUTSIDE 32798
#define ID_INSTALL_PLUGINS 32799
#define ID_SELECT_EXPAND 32800
#define ID_SELECT_SHRINK 32801
#define ID_CUTOUT_FEATHER 32803
#define ID_SELECT_INPAINT 32805
#define ID_SELECT_STROKE 32806
#define ID_LENS_BLUR 32807
#define ID_WHATS_NEW 32809
#define ID_WEB_SITE 32811
#define ID_CONTOUR_OPTIMISE 32812
#define ID_SELECT_SEGMENT_DEFLATE 32813

// The single-colour cut-out: the background picker's icon and cursors (pick; a click restores).
#define IDI_BK_PICKER 179
#define IDC_PICK_CURSOR 183
#define IDC_RESTORE_CURSOR 185

// The cut-out method chooser and its controls.
#define IDD_MATTING_METHOD 151
#define IDC_METHOD_NONE 1005
#define IDC_METHOD_MONOCOLOR 1006
#define IDC_METHOD_INOUT 1007
#define IDC_METHOD_DIFFERENCE 1008
#define IDC_METHOD_FRAME 1158
#define IDC_METHOD_BATCH 1160
#define IDC_METHOD_BATCH_LABEL 1177

// The batch single-colour cut-out dialog and its controls.
#define IDD_BATCH_PURE 287
#define IDC_BATCH_SWATCH 1146
#define IDC_BATCH_LIST 1161
#define IDC_BATCH_ADD 1162
#define IDC_BATCH_REMOVE 1163
#define IDC_BATCH_KEY_SOURCE 1164
#define IDC_BATCH_PREVIEW 1165
#define IDC_BATCH_REVIEW 1166
#define IDC_BATCH_OUT_DIR 1167
#define IDC_BATCH_BROWSE 1168
#define IDC_BATCH_RENAME 1169
#define IDC_BATCH_PREFIX 1170
#define IDC_BATCH_PROGRESS 1171

// The single-colour-backdrop pane, its controls and its level markers.
#define IDD_TAB_BLUEMATTING 200
#define IDC_BLUE_APPLY 1021
#define IDC_BLUE_FEATHER 1022
#define IDC_BLUE_TOLERANCE 1032
#define IDC_BLUE_NEXT 1172
#define IDC_BLUE_SHADOW 1178
#define IDC_BLUE_TABS 1187
#define IDC_BLUE_BACKCALC 1188
#define IDC_BLUE_JPEG 1189
#define IDC_BLUE_CLEANUP_TEXT 1190
#define IDI_LEVEL_LOW 294
#define IDI_LEVEL_HIGH 295

// The mask pane (a placeholder that is never shown).
#define IDD_TAB_MASK 143

// The selection wizard, the after-open wizard, the prompt settings and the lens blur dialogs.
#define IDD_SEL_WIZARD 186
#define IDC_SELWIZ_SEL_ONLY 3
#define IDC_SELWIZ_CHANGE_BK 1023
#define IDC_SELWIZ_DELETE_BK 1024
#define IDC_SELWIZ_SEPARATE 1025
#define IDC_SELWIZ_COPY 1026
#define IDC_SELWIZ_KEEP_SEL 1027
#define IDC_SELWIZ_TO_CHANNEL 1028
#define IDC_SELWIZ_BLUR_BK 1029
#define IDD_AFTER_OPEN_WIZARD 246
#define IDI_AFTEROPEN_BACKGROUND 247
#define IDI_AFTEROPEN_FOREGROUND 248
#define IDC_AFTEROPEN_BACKGROUND 1099
#define IDC_AFTEROPEN_FOREGROUND 1100
#define IDC_AFTEROPEN_DONT_ASK 1101
#define IDD_PROMPT_SETTINGS 249
#define IDC_PROMPT_AFTER_OPEN 1102
#define IDC_PROMPT_PURE_BK 1122
#define IDC_PROMPT_DBSEL 1123
#define IDC_PROMPT_CHECK_RESULT 1126
#define IDD_LENS_BLUR 284
#define IDC_LENS_RADIUS 1075
#define IDC_LENS_THRESHOLD 1076
#define IDC_LENS_DEPTH_MODE 1149
#define IDC_LENS_DEPTH_VIEW 1150
#define IDC_LENS_FOCUS 1151
#define IDC_LENS_BOKEH 1152
#define IDC_LENS_STRENGTH 1156
#define IDC_LENS_PREVIEW_EDGE 1158

// The layer pane, its rename edit and opacity popup, and the history pane; their icons.
#define IDD_TAB_LAYER 141
#define IDD_TAB_HISTORY 142
#define IDD_LAYER_OPACITY 205
#define IDI_LAYER_EYE 194
#define IDI_LAYER_NEW 195
#define IDI_LAYER_DELETE 196  // the same picture as the selection bar's
#define IDI_LAYER_MERGE_DOWN 197
#define IDI_LAYER_OPEN 204
#define IDB_HISTORY_ICONS 206
#define IDI_LAYER_MOVE_UP 207
#define IDI_LAYER_SAVE 280

// The smart inpaint, fill, expand or shrink, feather, cut-out feather and stroke dialogs, and
// the print dialog, with their controls.
#define IDD_INPAINT 268
#define IDC_INPAINT_FEATHER 1137
#define IDD_FILL 238
#define IDC_FILL_OPACITY 1020
#define IDC_FILL_OPACITY_TEXT 1080
#define IDD_EXPAND 259
#define IDC_EXPAND_RADIUS 1128
#define IDC_RADIUS_SPIN 1131
#define IDD_FEATHER 230
#define IDC_FEATHER_RADIUS 1074
#define IDC_FEATHER_SLIDER 1075
#define IDD_CUTOUT_FEATHER 260
#define IDC_CUTOUT_KEEP_DETAILS 1134
#define IDC_CUTOUT_SHRINK 1135
#define IDD_STROKE 278
#define IDC_STROKE_WIDTH 1016
#define IDC_STROKE_OPACITY 1145
#define IDC_STROKE_OPACITY_SPIN 1132
#define IDC_STROKE_SWATCH 1146
#define IDD_PRINT_IMAGE 239
#define IDC_PRINT_WIDTH 1065
#define IDC_PRINT_HEIGHT 1066
#define IDC_PRINT_HALIGN 1083
#define IDC_PRINT_VALIGN 1084
#define IDC_PRINT_PREVIEW 1085
#define IDC_PRINT_WIDTH_SPIN 1087
#define IDC_PRINT_HEIGHT_SPIN 1088

// The desaturate, smart-adjust, clone stamp and inner-contour sampling tools: their icons, the
// clone stamp's and the smart adjust's cursors, the smart adjust's panel with its buttons.
#define IDI_CLONE_TOOL 231
#define IDC_CLONE_PICK_CURSOR 232
#define IDI_INJECT_TOOL 233
#define IDI_SMARTADJ_TOOL 234
#define IDD_PROP_SMARTADJ 235
#define IDC_SMARTADJ_BACK_CURSOR 236
#define IDI_DESAT_TOOL 265
// The mode buttons show the selection panel's add and subtract pictures (the same icons).
#define IDI_SMARTADJ_RAISE 175
#define IDI_SMARTADJ_LOWER 176
#define IDC_SMARTADJ_MODE0 1008
#define IDC_SMARTADJ_MODE1 1009
#define IDC_SMARTADJ_MODE2 1010
#define IDC_SMARTADJ_FORE 1076
#define IDC_SMARTADJ_BACK 1077
// The brush tools: their option panels' empty template, their icons, and the brush settings
// dialog with its controls.
#define IDD_NULL_PANEL 161  // the same empty template as the auxiliary dialog's
#define IDI_ERASE_TOOL 162
#define IDI_PAINT_TOOL 180
#define IDD_BRUSH 163
#define IDC_BRUSH_SIZE_SLIDER 1013
#define IDC_BRUSH_HARDNESS_SLIDER 1014
#define IDC_BRUSH_OPACITY_SLIDER 1015
#define IDC_BRUSH_SIZE 1016
#define IDC_BRUSH_HARDNESS 1017
#define IDC_BRUSH_OPACITY 1018
#define IDC_BRUSH_LIST_PLACE 1127

// The zoom tool (icon, cursors by mode) with its panel (template, buttons, their icons); the
// eyedropper uses the background picker's icon and pick cursor.
#define IDI_ZOOM_TOOL 177
#define IDC_ZOOM_OUT_CURSOR 132
#define IDC_ZOOM_PAN_CURSOR 133
#define IDC_ZOOM_IN_CURSOR 134
#define IDD_PROP_ZOOM 182
#define IDC_ZOOM_OUT 1017
#define IDC_ZOOM_IN 1018
#define IDC_ZOOM_PAN 1019
#define IDI_ZOOM_OUT 191
#define IDI_ZOOM_IN 192
#define IDI_ZOOM_PAN 193

// The selection tools: the mode panel (template and buttons, their icons), the tools' icons
// and their cursors.
#define IDD_PROP_SEL 152
#define IDC_SEL_NEW 1008
#define IDC_SEL_ADD 1009
#define IDC_SEL_SUBTRACT 1010
#define IDI_SEL_NEW 174
#define IDI_SEL_ADD 175
#define IDI_SEL_SUBTRACT 176
#define IDI_RECT_SEL 170
#define IDI_ROUND_SEL 171
#define IDI_FREE_SEL 172
#define IDC_LASSO_CURSOR 168
#define IDC_LASSO_ADD_CURSOR 261
#define IDC_LASSO_SUBTRACT_CURSOR 262
#define IDC_SEL_ADD_CURSOR 263
#define IDC_SEL_SUBTRACT_CURSOR 264

// The inside/outside contour pane.
#define IDD_TAB_INOUT 299
#define IDC_INOUT_SHOW_OUTER 1193
#define IDC_INOUT_SHOW_INNER 1194
#define IDC_INOUT_OPTIMIZE 1195
// The polygon tools' icons and cursors.
#define IDI_POLYGON_SEL 153
#define IDI_OUT_POLYGON_SEL 156
#define IDI_IN_POLYGON_SEL 157
#define IDI_MODIFY_POLYGON_SEL 158
#define IDC_POLYGON_ADD_CURSOR 164
#define IDC_POLYGON_SUBTRACT_CURSOR 165
#define IDC_POLYGON_CLOSE_CURSOR 166
#define IDC_POLYGON_CURSOR 167

// The magic wand: its icon in the tool box and its cursors of the modes new, add, subtract.
#define IDI_MAGIC_SEL 173
#define IDC_WAND_CURSOR 201
#define IDC_WAND_ADD_CURSOR 202
#define IDC_WAND_SUBTRACT_CURSOR 203

// The text tool: its icon, its empty panel (which only places the dialog), the text dialog with
// its controls and button icons, and the cursor outside the text box while a text is edited.
#define IDI_TEXT_TOOL 210
#define IDD_PROP_TEXT 212
#define IDD_TEXT_TOOL 213
#define IDI_TEXT_LEFT 215
#define IDI_TEXT_CENTRE 216
#define IDI_TEXT_RIGHT 217
#define IDI_TEXT_BOLD 218
#define IDI_TEXT_ITALIC 219
#define IDI_TEXT_UNDERLINE 220
#define IDI_TEXT_ANTIALIAS 221
#define IDC_TEXT_COMMIT_CURSOR 222
#define IDC_TEXT_SIZE 1016
#define IDC_TEXT_FONT 1037
#define IDC_TEXT_VERTICAL 1052
#define IDC_TEXT_BOLD 1053
#define IDC_TEXT_ITALIC 1054
#define IDC_TEXT_UNDERLINE 1055
#define IDC_TEXT_LEFT 1056
#define IDC_TEXT_CENTRE 1057
#define IDC_TEXT_RIGHT 1058
#define IDC_TEXT_ANTIALIAS 1059
#define IDC_TEXT_EDIT 1060
#define IDC_TEXT_COLOR 1061

// The crop tool: its icon and cursors (drawing a frame, rotating one; a frame is moved with the
// hand, 133), its panel (template, apply button with its icon, free-shape check, ratio combo).
#define IDI_CROP_TOOL 149
#define IDC_CROP_CURSOR 150
#define IDC_CROP_MOVE_CURSOR 133  // the zoom tool's pan cursor
#define IDC_CROP_ROTATE_CURSOR 187
#define IDD_PROP_CROP 138
#define IDC_CROP_APPLY 150
#define IDC_CROP_FREE_SHAPE 1002
#define IDC_CROP_RATIO 1028
#define IDI_CROP_APPLY 199

// The move and free transform tools' icons in the tool box.
#define IDI_MOVE_TOOL 208
#define IDI_TRANS_TOOL 189

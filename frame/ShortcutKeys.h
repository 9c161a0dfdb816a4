// The main frame's keyboard shortcuts and the rules that enable its commands, as plain tables:
// the frame reads the keyboard and the documents and asks here what a key does or whether a
// command may run.
#pragma once

#include "classlib/Afx.h"
#include "res/resource.h"

// What a key does.
enum ShortcutAction {
    SHORTCUT_PASS = 0,     // not the frame's: the key goes on to the focused window
    SHORTCUT_COMMAND,      // runs the command string
    SHORTCUT_OPEN,         // the frame's open, print, save and close
    SHORTCUT_PRINT,
    SHORTCUT_SAVE,
    SHORTCUT_CLOSE,
    SHORTCUT_CLEAR_TOOL,   // deselects the current tool
    SHORTCUT_SELECT_LAYER, // runs "Doc_SelectLayer('%d')" with the digit
};

struct ShortcutResult {
    int action;           // ShortcutAction
    const char* command;  // SHORTCUT_COMMAND: the command string
    int digit;            // SHORTCUT_SELECT_LAYER: 0 .. 9
    BOOL typed;           // a Ctrl key without a shortcut: the frame's hidden-note check sees it
};

// The key vk pressed in cut-out mode or not, with Ctrl and Shift held or not.
ShortcutResult LookupShortcut(BOOL bCutout, BOOL bCtrl, BOOL bShift, UINT vk);

// What the enable rules look at.
struct FrameUiState {
    BOOL cutout;          // the canvas shows the matte document
    int count;            // layers of the document
    int current;          // index of the current layer
    BOOL selection;       // the selection mask has a buffer
    BOOL pending;         // a crop or transform frame awaits confirmation
    BOOL clipboardDib;    // the clipboard holds CF_DIB
    BOOL hasMatte;        // the matte document has a matte
    BOOL showsDocument;   // the canvas shows a document
    BOOL currentVisible;  // the current layer's visible flag
};

// Whether the frame's command id is enabled. Commands whose piece of the program is not
// there yet answer FALSE, whatever the state; so do ids the frame does not know.
BOOL IsFrameCommandEnabled(UINT nID, const FrameUiState& state);

// Whether the shortcut r waits while a crop or transform frame is pending, as its command's
// menu item does: open, save, cut and copy. Such a key is taken and does nothing.
BOOL IsShortcutHeldByFrame(const ShortcutResult& r, const FrameUiState& state);

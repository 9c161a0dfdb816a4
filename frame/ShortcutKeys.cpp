#include "frame/ShortcutKeys.h"

namespace {

// The keys of the equals-and-plus and the minus signs on the main block.
const UINT VK_EQUALS_PLUS = 187;
const UINT VK_MINUS_SIGN = 189;

ShortcutResult Pass()
{
    ShortcutResult r = {SHORTCUT_PASS, nullptr, 0, FALSE};
    return r;
}

ShortcutResult Do(int action, const char* command = nullptr)
{
    ShortcutResult r = {action, command, 0, FALSE};
    return r;
}

}  // namespace

ShortcutResult LookupShortcut(BOOL bCutout, BOOL bCtrl, BOOL bShift, UINT vk)
{
    switch (vk) {
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return Pass();
    default:
        break;
    }

    if (bCutout) {
        // The matte has its own tools and keys: only zoom and history are the frame's.
        if (!bCtrl)
            return Pass();
        switch (vk) {
        case '0': return Do(SHORTCUT_COMMAND, "UI_ZoomFit");
        case 'Y': return Do(SHORTCUT_COMMAND, "UI_HistoryForward");
        case 'Z': return Do(SHORTCUT_COMMAND, "UI_HistoryBackward");
        case VK_EQUALS_PLUS: return Do(SHORTCUT_COMMAND, "UI_ZoomIn");
        case VK_MINUS_SIGN: return Do(SHORTCUT_COMMAND, "UI_ZoomOut");
        default: return Pass();
        }
    }

    BOOL typed = FALSE;
    if (bCtrl) {
        switch (vk) {
        case VK_DELETE: return Do(SHORTCUT_COMMAND, "Doc_DelectInv");
        case '0': return Do(SHORTCUT_COMMAND, "UI_ZoomFit");
        case 'A': return Do(SHORTCUT_COMMAND, "Doc_SelectAll");
        case 'C': return Do(SHORTCUT_COMMAND, "UI_Copy");
        case 'D': return Do(SHORTCUT_COMMAND, "Doc_SelectNone");
        case 'O': return Do(SHORTCUT_OPEN);
        case 'P': return Do(SHORTCUT_PRINT);
        case 'S': return Do(SHORTCUT_SAVE);
        case 'V': return Do(SHORTCUT_COMMAND, "Doc_Paste");
        case 'W': return Do(SHORTCUT_CLOSE);
        case 'X': return Do(SHORTCUT_COMMAND, "Doc_Cut");
        case 'Y': return Do(SHORTCUT_COMMAND, "UI_HistoryForward");
        case 'Z': return Do(SHORTCUT_COMMAND, "UI_HistoryBackward");
        case VK_EQUALS_PLUS: return Do(SHORTCUT_COMMAND, "UI_ZoomIn");
        case VK_MINUS_SIGN: return Do(SHORTCUT_COMMAND, "UI_ZoomOut");
        case 'I':
            if (bShift)
                return Do(SHORTCUT_COMMAND, "Doc_SelectInverse");
            break;
        default:
            break;
        }
        // No shortcut: the hidden-note check sees the key, then it counts as a plain key.
        typed = TRUE;
    }

    ShortcutResult r = Pass();
    if (vk >= '0' && vk <= '9' && bShift) {
        r = Do(SHORTCUT_SELECT_LAYER);
        r.digit = (int)(vk - '0');
    } else if (vk == VK_ESCAPE) {
        r = Do(SHORTCUT_CLEAR_TOOL);
    } else if (vk == VK_DELETE) {
        r = Do(SHORTCUT_COMMAND, "Doc_Delect");
    }
    r.typed = typed;
    return r;
}

BOOL IsFrameCommandEnabled(UINT nID, const FrameUiState& s)
{
    const BOOL layers = s.count > 0;
    switch (nID) {
    // always
    case ID_FILE_NEW:
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_LAYER_EXPORT:
    case ID_SELECT_ALL:
    case ID_CONFIRM_RETURN:
    case ID_CANCEL_RETURN:
    case ID_WEB_SITE:
    case ID_COMMUNITY_SITE:
    case ID_HELP_FINDER:
    case IDC_TOOLBAR_HELP:
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
    case ID_PROMPT_SETTINGS:
    case ID_INSTALL_PLUGINS:
    // the contour optimisation does nothing without both contour marks
    case ID_CONTOUR_OPTIMISE:
        return TRUE;

    case ID_FILE_OPEN:
    case IDC_TOOLBAR_OPEN:
        return !s.cutout && !s.pending;
    case ID_FILE_SAVE:
    case IDC_TOOLBAR_SAVE:
        return layers && !s.pending;
    case ID_FILE_CLOSE:
        return layers;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        return s.selection && !s.pending;
    case ID_EDIT_PASTE:
        return s.clipboardDib;
    case ID_IMAGE_SIZE:
    case ID_CANVAS_SIZE:
    case ID_LAYER_NEW:
    case ID_LAYER_OPEN:
        return layers && !s.pending;
    case ID_ROTATE_LEFT:
    case ID_ROTATE_RIGHT:
        return s.current != 0 && !s.pending;
    // A flip under a pending crop or transform frame would change the pixels the frame is
    // about to be applied to; with no layer there is nothing to flip.
    case ID_FLIP_HORIZONTAL:
    case ID_FLIP_VERTICAL:
        return layers && !s.pending;
    case ID_LAYER_MERGE_DOWN:
    case ID_LAYER_DELETE:
        return s.current > 0 && !s.pending;
    case ID_LAYER_FLATTEN:
        return s.count >= 2 && !s.pending;
    // the background layer's blur; with no layer there is nothing to blur
    case ID_LENS_BLUR:
        return layers && s.current == 0;
    case ID_SELECT_NONE:
    case ID_SELECT_INVERSE:
    case ID_SELECT_DELETE:
    case ID_SELECT_DELETE_OUTSIDE:
    case ID_SELECT_SEGMENT_DEFLATE:
    case ID_SELECT_FEATHER:
    case ID_SELECT_EXPAND:
    case ID_SELECT_SHRINK:
    case ID_SELECT_STROKE:
        return s.selection;
    case ID_SELECT_FILL:
        return s.selection && !s.pending;
    case ID_SELECT_INPAINT:
        return s.selection && s.current == 0;
    case ID_FILE_PRINT:
        return layers;
    case ID_CUTOUT_FEATHER:
        return s.hasMatte;

    // Not in the program yet: the photo program and the what's-new page.
    case ID_EDIT_IN_PHOTO_PROGRAM:
    case ID_WHATS_NEW:
    default:
        return FALSE;
    }
}

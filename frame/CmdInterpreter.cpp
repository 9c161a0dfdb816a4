#include "frame/CmdInterpreter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "foundation/AppContext.h"
#include "frame/Clipboard.h"
#include "frame/FrameCommands.h"
#include "frame/SelectionCommands.h"
#include "canvas/ImageView.h"
#include "lpimg/ImageFileFilter.h"
#include "lpimg/LPImageCodec.h"
#include "panels/FileChooser.h"
#include "panels/FillDlg.h"
#include "panels/InpaintDlg.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

CCompositeDoc* Doc()
{
    return &g_AppContext.m_CompositeDoc;
}

// Integer argument i; a missing one reads 0.
int IntArg(const CmdCall& call, size_t i)
{
    return i < call.args.size() ? atoi(call.args[i].text) : 0;
}

// A command's change recorded; the command's answer, 0.
int Changed(CCompositeDoc* doc, int type, int param, const char* key)
{
    RecordChange(doc, type, param, key);
    return 0;
}

int FlipCurrent(CCompositeDoc* doc, bool horizontal)
{
    CLayer* layer = doc->GetCurLayer();
    // Without a layer (or its pixels) there is nothing to mirror and nothing to record.
    if (!layer || !layer->m_Image.m_pData)
        return 0;
    CLPImage& img = layer->m_Image;
    const int w = (int)img.m_nWidth, h = (int)img.m_nHeight;
    {
        CDocLockScope lock(doc);
        if (horizontal) {
            for (int y = 0; y < h; y++) {
                CPixel* row = img.GetBuffer(0, y);
                std::reverse(row, row + w);
            }
        } else {
            for (int y = 0; y < h / 2; y++)
                std::swap_ranges(img.GetBuffer(0, y), img.GetBuffer(0, y) + w, img.GetBuffer(0, h - 1 - y));
        }
    }
    return Changed(doc, HIS_LAYER_PIXELS, doc->GetCurLayerIndex(), horizontal ? "His_FlipH" : "His_FlipV");
}

int RotateCurrent(CCompositeDoc* doc, bool clockwise)
{
    const int current = doc->GetCurLayerIndex();
    CLayer* layer = doc->GetCurLayer();
    if (!layer || !layer->m_Image.m_pData)
        return E_FAIL;
    const CLPImage& old = layer->m_Image;
    const int ow = (int)old.m_nWidth, oh = (int)old.m_nHeight;
    CLPImage turned;
    if (turned.Create((UINT)oh, (UINT)ow) != 0)
        return E_FAIL;
    for (int y = 0; y < ow; y++) {
        CPixel* row = turned.GetBuffer(0, y);
        for (int x = 0; x < oh; x++)
            row[x] = clockwise ? *old.GetBuffer(y, oh - 1 - x) : *old.GetBuffer(ow - 1 - y, x);
    }
    {
        CDocLockScope lock(doc);
        layer->m_Image.SwapWith(turned);
        if (current == 0) {
            // The background sets the canvas; a selection of the old canvas no longer fits it
            // (the same as replaying this step does).
            doc->UpdateSizeFromBackground();
        }
    }
    return Changed(doc, HIS_LAYER_BOTH, current, clockwise ? "His_RotateRight" : "His_RotateLeft");
}

int DeleteLayerCmd(CCompositeDoc* doc, const CmdCall& call)
{
    const int i = IntArg(call, 0);
    // The background is not deleted this way.
    if (i < 1 || i > doc->GetLayerCount() - 1)
        return E_FAIL;
    doc->DeleteLayer(i);
    return Changed(doc, HIS_LAYER_DELETED, i, "His_deletelayer");
}

int LayerLocateChange(CCompositeDoc* doc, const CmdCall& call)
{
    const int from = IntArg(call, 0), to = IntArg(call, 1);
    const int last = doc->GetLayerCount() - 1;
    if (from < 1 || from > last || to < 1 || to > last || from == to)
        return E_FAIL;
    doc->MoveLayer(from, to);
    // The step that replays a move: old place in the low half, new place in the high half.
    return Changed(doc, HIS_LAYER_MOVED, (from & 0xFFFF) | (to << 16), "His_layerlocatechange");
}

int LayerPropertyChange(CCompositeDoc* doc, const CmdCall& call)
{
    int index = 0, prop = 0;
    if (call.args.size() < 3 || !ParseSignedInt(call.args[0].text, &index) ||
        !ParseSignedInt(call.args[1].text, &prop))
        return E_FAIL;
    CLayer* layer = doc->GetLayer(index);
    if (!layer || prop < 0 || prop > 4)
        return E_FAIL;
    const char* value = call.args[2].text;
    int number = 0, x = 0, y = 0;
    if (prop == 0) {
        // "x,y": both halves need a number.
        const char* comma = strchr(value, ',');
        char left[CMD_ARG_MAX + 1] = "";
        if (!comma)
            return E_FAIL;
        memcpy(left, value, (size_t)(comma - value));
        if (!ParseSignedInt(left, &x) || !ParseSignedInt(comma + 1, &y))
            return E_FAIL;
    } else if (prop != 2 && !ParseSignedInt(value, &number)) {
        return E_FAIL;
    }
    {
        CDocLockScope lock(doc);
        switch (prop) {
        case 0:
            layer->m_x = x;
            layer->m_y = y;
            break;
        case 1:
            layer->m_bVisible = number != 0 ? 1 : 0;
            break;
        case 2:
            layer->SetName(value);
            break;
        case 3:
            layer->m_nOpacity = (BYTE)(number & 0xFF);
            break;
        default:
            layer->m_nBlendMode = (BYTE)(number & 0xFF);
            break;
        }
    }
    return Changed(doc, HIS_LAYER_ATTRIB, index, "His_layerpropertychange");
}

int MergeDownLayer(CCompositeDoc* doc, const CmdCall& call)
{
    const int i = IntArg(call, 0);
    // The merge itself answers "done" for the background or a layer that is not there, which
    // would leave no layer current and record a step of nothing.
    if (i < 1 || i > doc->GetLayerCount() - 1 || !doc->MergeDown(i))
        return E_FAIL;
    doc->SetCurLayerIndex(i - 1);
    return Changed(doc, HIS_FULL_SNAPSHOT, i, "His_mergedownlayer");
}

int NewLayer(CCompositeDoc* doc, const CmdCall& call)
{
    const int i = IntArg(call, 0);
    if (!doc->InsertNewLayer(i, LAYER_KIND_IMAGE))
        return E_FAIL;
    return Changed(doc, HIS_LAYER_NEW, i, "His_newlayer");
}

int OpenDocument()
{
    CString path;
    if (!ChooseFile(TRUE, g_AppContext.GetText("openfiletype"), FrameCommands()->GetWindow(), &path))
        return E_FAIL;
    return LoadImageOrProject(path);
}

int OpenLayer(CCompositeDoc* doc, const CmdCall& call)
{
    const int i = IntArg(call, 0);
    const int count = doc->GetLayerCount();
    // The picture goes above layer i - 1, which must be there: never below the background.
    if (i < 1 || i > count)
        return E_FAIL;
    CString path;
    // A layer is made of a picture: project documents and PSD files bring layers of their own
    // and are opened as documents.
    if (!ChooseFile(TRUE, kImageFileFilter, FrameCommands()->GetWindow(), &path))
        return E_FAIL;
    if (!doc->ImportImageAsLayer(path, i - 1)) {
        ShowCannotOpen();
        return E_FAIL;
    }
    if (doc->GetLayerCount() == count) {
        // An empty layer took the picture itself: no layer was inserted, so the step is that
        // layer's new pixels (and size), and the current layer stays.
        return Changed(doc, HIS_LAYER_BOTH, i - 1, "His_openlayer");
    }
    doc->SetCurLayerIndex(i);
    return Changed(doc, HIS_LAYER_INSERTED, i, "His_openlayer");
}

int SetCurLayer(CCompositeDoc* doc, const CmdCall& call)
{
    const int i = IntArg(call, 0);
    if (i == doc->GetCurLayerIndex() || i < 0 || i >= doc->GetLayerCount())
        return E_FAIL;
    {
        CDocLockScope lock(doc);
        doc->SetCurLayerIndex(i);
    }
    return Changed(doc, HIS_CURRENT_LAYER, 0, "His_curlayer");
}

int History(const char* name, const CmdCall& call)
{
    IFrameCommands* frame = FrameCommands();
    const BOOL cutout = frame->IsCutoutMode();
    CHistoryFile* history = cutout ? (CHistoryFile*)g_AppContext.m_pCutoutHistory
                                   : (CHistoryFile*)g_AppContext.m_pLayerHistory;
    enum { NONE, FORWARD, BACKWARD, JUMP } what = NONE;
    if (_stricmp(name, "UI_HistoryForward") == 0)
        what = FORWARD;
    else if (_stricmp(name, "UI_HistoryBackward") == 0)
        what = BACKWARD;
    else if (_stricmp(name, "UI_HistoryJumpTo") == 0)
        what = JUMP;
    if (what != NONE) {
        frame->ClearTool();
        BOOL ok = FALSE;
        if (history) {
            if (what == FORWARD)
                ok = history->Redo();
            else if (what == BACKWARD)
                ok = history->Undo();
            else
                ok = history->JumpTo(IntArg(call, 0));
        }
        if (!ok)
            return E_FAIL;
    }
    if (cutout)
        g_AppContext.m_MatteDoc.SetModified();
    else
        Doc()->OnLayersChanged();
    frame->RefreshToolButtons();
    return 0;
}

int Zoom(const char* name)
{
    CImageView* canvas = FrameCommands()->GetCanvas();
    if (!canvas)
        return 0;
    const BOOL in = _stricmp(name, "UI_ZoomIn") == 0, out = _stricmp(name, "UI_ZoomOut") == 0;
    if (in || out) {
        const RECT area = canvas->GetViewArea();
        canvas->ZoomAtPoint(in, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
    } else if (_stricmp(name, "UI_ZoomFit") == 0) {
        canvas->ZoomToFit();
    }
    return 0;
}

}  // namespace

void ShowCannotOpen()
{
    const CString text = g_AppContext.GetText("can't open");
    CWnd* owner = FrameCommands()->GetWindow();
    if (owner && owner->GetSafeHwnd())
        owner->MessageBox(text, nullptr, MB_OK);
    else
        AfxMessageBox(text, MB_OK);
}

BOOL ParseSignedInt(const char* text, int* value)
{
    if (!text || !value)
        return FALSE;
    const char* p = text;
    while (*p && !isdigit((unsigned char)*p))
        p++;
    if (!*p)
        return FALSE;
    const bool negative = p > text && p[-1] == '-';
    long long n = 0;
    for (; isdigit((unsigned char)*p); p++)
        if (n <= INT_MAX)
            n = n * 10 + (*p - '0');
    if (negative)
        n = -n;
    *value = (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n));
    return TRUE;
}

BOOL AdoptDocument(CLayerDoc* made)
{
    CCompositeDoc* doc = Doc();
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    if (!history || !history->Reset())
        return FALSE;
    {
        CDocLockScope lock(doc);
        doc->TakeContentFrom(made);
    }
    history->AddStep(doc, HIS_FULL_SNAPSHOT, 0, g_AppContext.GetTextBuf("His_open"));
    doc->OnLayersChanged();
    return TRUE;
}

int LoadImageOrProject(const char* path)
{
    CCompositeDoc* doc = Doc();
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    // Whatever fails leaves the document, its history and its path as they were: the file is
    // read aside and replaces the document only when it was read whole.
    if (path && history) {
        const UINT kind = CLPImageCodec::GetFileType(path);
        if (kind == LPKIND_PROJECT) {
            // The project brings its own history, or starts one with a first snapshot.
            if (LoadProject(doc, history, path, g_AppContext.GetTextBuf("His_open"))) {
                // No path: saving asks for a name again.
                g_AppContext.m_szDocPath[0] = 0;
                doc->OnLayersChanged();
                return 0;
            }
        } else if (kind != LPKIND_CANNOT_OPEN) {
            CLayerDoc loaded;
            if (loaded.OpenImageFile(path) && AdoptDocument(&loaded)) {
                snprintf(g_AppContext.m_szDocPath, sizeof g_AppContext.m_szDocPath, "%s", path);
                return 0;
            }
        }
    }
    ShowCannotOpen();
    return E_FAIL;
}

BOOL CCmdInterpreter::ParseCall(const char* text, CmdCall* call)
{
    if (!text || !call)
        return FALSE;
    call->name[0] = 0;
    call->args.clear();
    // Callers build their strings from short fixed formats; longer ones are refused, not cut.
    const size_t length = strlen(text);
    if (length > CMD_TEXT_MAX)
        return FALSE;
    char work[CMD_TEXT_MAX + 1];
    memcpy(work, text, length + 1);

    char* open = strchr(work, '(');
    const size_t nameLength = open ? (size_t)(open - work) : length;
    if (nameLength > CMD_NAME_MAX)
        return FALSE;
    memcpy(call->name, work, nameLength);
    call->name[nameLength] = 0;
    if (!open)
        return TRUE;

    // The character after "(" stands for the first opening quote, whatever it is.
    if (!open[1])
        return FALSE;
    const char* p = open + 2;
    for (;;) {
        while (IsBlank(*p))
            p++;
        CmdArg arg;
        size_t n = 0;
        // A doubled quote inside an argument is one quote of its text (QuoteCmdText).
        while (*p && n < CMD_ARG_MAX && (*p != '\'' || p[1] == '\'')) {
            arg.text[n++] = *p;
            p += *p == '\'' ? 2 : 1;
        }
        arg.text[n] = 0;
        // The text ended, or the argument is longer than a field holds.
        if (*p != '\'' || p[1] == '\'')
            return FALSE;
        call->args.push_back(arg);
        p++;
        while (IsBlank(*p))
            p++;
        if (*p == ')')
            return TRUE;
        if (!*p)
            return FALSE;
        if (*p == ',')
            p++;
        while (*p && *p != '\'')
            p++;
        if (!*p)
            return FALSE;
        p++;
    }
}

int CCmdInterpreter::Execute(const char* command)
{
    CmdCall call;
    if (!ParseCall(command, &call))
        return -1;
    for (char* c = call.name; *c; c++)
        *c = (char)toupper((unsigned char)*c);
    if (_strnicmp(call.name, "DOC", 3) == 0)
        return RunDocCommand(call);
    if (_strnicmp(call.name, "UI", 2) == 0)
        return RunUiCommand(call);
    return 0;
}

int CCmdInterpreter::RunDocCommand(const CmdCall& call)
{
    CCompositeDoc* doc = Doc();
    const char* name = call.name;
    const DWORD colour = (DWORD)g_AppContext.m_ForeColor;
    if (strlen(name) < 5)
        return 0;
    // Every document command records a step: the tool's own comes first.
    FrameCommands()->FinishToolWork();
    // Any name with C or P in fifth place cuts or pastes.
    if (name[4] == 'C')
        return ClipboardCut(doc, colour) ? 0 : E_FAIL;
    if (name[4] == 'P')
        return ClipboardPaste(doc) ? 0 : E_FAIL;

    if (_stricmp(name, "Doc_Delect") == 0)
        return DeleteSelection(doc, colour) ? 0 : E_FAIL;
    if (_stricmp(name, "Doc_DelectInv") == 0)
        return DeleteOutsideSelection(doc, colour) ? 0 : E_FAIL;
    if (_stricmp(name, "Doc_DeleteLayer") == 0)
        return DeleteLayerCmd(doc, call);
    if (_stricmp(name, "Doc_FlatImage") == 0)
        return doc->Flatten() ? Changed(doc, HIS_FULL_SNAPSHOT, 0, "His_flatimage") : E_FAIL;
    if (_stricmp(name, "Doc_FlipH") == 0)
        return FlipCurrent(doc, true);
    if (_stricmp(name, "Doc_FlipV") == 0)
        return FlipCurrent(doc, false);
    if (_stricmp(name, "Doc_LayerLocateChange") == 0)
        return LayerLocateChange(doc, call);
    if (_stricmp(name, "Doc_LayerPropertyChange") == 0)
        return LayerPropertyChange(doc, call);
    if (_stricmp(name, "Doc_MergeDownLayer") == 0)
        return MergeDownLayer(doc, call);
    if (_stricmp(name, "Doc_NewLayer") == 0)
        return NewLayer(doc, call);
    if (_stricmp(name, "Doc_Open") == 0)
        return OpenDocument();
    if (_stricmp(name, "Doc_OpenLayer") == 0)
        return OpenLayer(doc, call);
    if (_stricmp(name, "Doc_RotateRight") == 0)
        return RotateCurrent(doc, true);
    if (_stricmp(name, "Doc_RotateLeft") == 0)
        return RotateCurrent(doc, false);
    if (_stricmp(name, "Doc_SelectAll") == 0)
        return SelectAll(doc) ? 0 : E_FAIL;
    if (_stricmp(name, "Doc_SelectNone") == 0)
        return SelectNone(doc) ? 0 : E_FAIL;
    if (_stricmp(name, "Doc_SelectInverse") == 0)
        return InvertSelection(doc) ? 0 : E_FAIL;
    if (_stricmp(name, "Doc_SetCurLayer") == 0)
        return SetCurLayer(doc, call);
    if (_stricmp(name, "Doc_SelectSegmentDeflate") == 0)
        return SmartShrinkSelection(doc) ? 0 : E_FAIL;
    // The dialogs record their own steps; what they answer is not the command's.
    if (_stricmp(name, "Doc_FillSelection") == 0) {
        CFillDlg dlg(FrameCommands()->GetWindow());
        dlg.DoModal();
        return 0;
    }
    if (_stricmp(name, "Doc_SmartInpaint") == 0) {
        CInpaintDlg dlg(FrameCommands()->GetWindow());
        dlg.DoModal();
        return 0;
    }
    return 0;
}

int CCmdInterpreter::RunUiCommand(const CmdCall& call)
{
    const char* name = call.name;
    if (strlen(name) < 4)
        return 0;
    switch (name[3]) {
    case 'C':
        ClipboardCopy(Doc());
        return 0;
    case 'H':
        return History(name, call);
    case 'Z':
        return Zoom(name);
    default:
        return 0;
    }
}

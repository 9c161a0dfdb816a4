/*
 * Puts the shared application context into a known state for the frame's tests and reads it back
 * as plain values. The document builders first make sure the context is ready, replace the layers
 * under the document lock, then restart the layer history and announce the change, so a test
 * begins with one step and nothing to undo. Snapshots copy pixels and selection bytes out of the
 * document, which lets a test compare before and after a command. File dialogs are answered by
 * swapping a global function pointer for the lifetime of one object.
 */
#include "FrameTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <sstream>

#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "panels/FileChooser.h"
#include "tests/common/TestUtil.h"

namespace frametest {

void EnsureContext()
{
    if (g_AppContext.FindText("His_open") < 0)
        g_AppContext.LoadDefaultTexts();
    if (!g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle())
        g_AppContext.m_Skin.LoadColors();
    if (!g_AppContext.m_pLayerHistory) {
        // The global pointer is set only after InitInFolder succeeds, so a failed attempt leaves
        // it null and the next call tries again.
        CLayerHistory* history = new (std::nothrow) CLayerHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pLayerHistory = history;
    }
    if (!g_AppContext.m_pCutoutHistory) {
        CCutoutHistory* history = new (std::nothrow) CCutoutHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pCutoutHistory = history;
    }
    // Pictures are opened here as by a user who switched the after-open wizard off; the tests
    // of the wizard switch it on for themselves.
    g_AppContext.WriteInt("AfterOpenWizard", 0);
}

void ResetDocument(int w, int h, DWORD fill)
{
    EnsureContext();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        // The scope ends the lock before the history step is recorded and OnLayersChanged runs.
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        doc.m_SelMask.Free();
        ASSERT_TRUE(doc.CreateFilled(w, h, fill));
    }
    g_AppContext.m_szDocPath[0] = 0;
    RecordFirstStep();
    doc.OnLayersChanged();
}

// Reset comes first so that the step added here is the only one.
void RecordFirstStep()
{
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Reset());
    ASSERT_GT(g_AppContext.m_pLayerHistory->AddStep(&g_AppContext.m_CompositeDoc, 255, 0, "open"), 0);
}

namespace {

void FillLayer(CLayer* layer, int w, int h, DWORD base, BYTE alpha)
{
    ASSERT_EQ(0, layer->m_Image.Create((UINT)w, (UINT)h));
    // The factor y * 16 + x differs for each pixel while w is at most 16. With base 0x102030 and
    // alpha 255, pixel (2, 1) has factor 18, adds 0x122436 and becomes 0xFF224466. Alpha is ORed
    // in, so the sum must stay below 0x01000000.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            layer->m_Image.PutPixel(x, y, CPixel::FromValue((base + (DWORD)(y * 16 + x) * 0x010203u) | (DWORD)alpha << 24));
}

}  // namespace

void MakeThreeLayers(const std::function<void(CCompositeDoc&)>& prepare)
{
    EnsureContext();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(6, 4, 0));
        FillLayer(doc.GetLayer(0), 6, 4, 0x102030, 255);
        CLayer* one = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        CLayer* two = doc.InsertNewLayer(1, LAYER_KIND_IMAGE);
        ASSERT_TRUE(one && two);
        FillLayer(one, 3, 2, 0x405060, 255);
        one->m_x = 1;
        one->m_y = 1;
        FillLayer(two, 4, 3, 0x706050, 200);
        // Covers columns 3 to 6 and rows 2 to 4, while the canvas ends at column 5 and row 3, so
        // one column and one row lie outside.
        two->m_x = 3;
        two->m_y = 2;
        two->m_nOpacity = 180;
        two->m_nBlendMode = 5;
        strcpy(two->m_szName, "top");
        doc.SetCurLayerIndex(2);
        // Runs with the lock held and before the first step is recorded, so its changes belong to
        // the starting state and undo cannot remove them. An empty std::function would throw if
        // called.
        if (prepare)
            prepare(doc);
    }
    g_AppContext.m_szDocPath[0] = 0;
    RecordFirstStep();
    doc.OnLayersChanged();
}

bool LayerState::operator==(const LayerState& o) const
{
    return x == o.x && y == o.y && w == o.w && h == o.h && visible == o.visible && opacity == o.opacity &&
           mode == o.mode && kind == o.kind && name == o.name && pixels == o.pixels;
}

bool DocState::operator==(const DocState& o) const
{
    return width == o.width && height == o.height && current == o.current && layers == o.layers &&
           selection == o.selection && selBytes == o.selBytes;
}

// Leaves out kind, pixels and selection bytes, so two unequal states can give the same text.
std::string DocState::Describe() const
{
    std::ostringstream s;
    s << width << "x" << height << " current " << current << (selection ? " selection" : "") << " layers:";
    for (const LayerState& l : layers)
        s << " [" << l.name << " " << l.w << "x" << l.h << "@" << l.x << "," << l.y << " v" << l.visible << " o"
          << l.opacity << " m" << l.mode << "]";
    return s.str();
}

// Takes no lock itself. A layer without pixel data keeps its size but gets an empty pixel list.
DocState Capture(const CLayerDoc& doc)
{
    DocState s;
    s.width = doc.m_nWidth;
    s.height = doc.m_nHeight;
    s.current = doc.GetCurLayerIndex();
    for (int i = 0; i < doc.GetLayerCount(); i++) {
        const CLayer* layer = doc.GetLayer(i);
        LayerState l;
        l.x = layer->m_x;
        l.y = layer->m_y;
        l.w = (int)layer->m_Image.m_nWidth;
        l.h = (int)layer->m_Image.m_nHeight;
        l.visible = layer->m_bVisible;
        l.opacity = layer->m_nOpacity;
        l.mode = layer->m_nBlendMode;
        l.kind = layer->m_nKind;
        l.name = layer->m_szName;
        if (layer->m_Image.m_pData)
            for (int k = 0; k < l.w * l.h; k++)
                l.pixels.push_back(layer->m_Image.m_pData[k].Value());
        s.layers.push_back(l);
    }
    // A selection counts as present when the mask has a buffer, even if its bytes are all zero.
    s.selection = doc.m_SelMask.m_pData != nullptr;
    if (s.selection)
        s.selBytes.assign(doc.m_SelMask.m_pData, doc.m_SelMask.m_pData + doc.m_SelMask.m_nSize);
    return s;
}

std::string StepText(int type, int param, const char* name)
{
    return std::to_string(type) + "," + std::to_string(param) + "," + name;
}

std::vector<std::string> Steps()
{
    std::vector<std::string> steps;
    const CLayerHistory* h = g_AppContext.m_pLayerHistory;
    for (int i = 0; i < h->GetStepCount(); i++)
        steps.push_back(StepText((int)h->GetStep(i).nType, (int)h->GetStep(i).nParam, h->GetStep(i).szName));
    return steps;
}

int CurrentStep()
{
    return g_AppContext.m_pLayerHistory->GetCurrent();
}

namespace {
// The hook is a plain function without a context argument, so Choose finds its object here. Only
// one answerer may live at a time, since the destructor clears this pointer.
FileChooserAnswer* g_pChooserAnswer = nullptr;
}

// The initialiser list saves the previous hook before the body replaces it.
FileChooserAnswer::FileChooserAnswer(std::string path) : m_Path(std::move(path)), m_pOld((void*)g_pfnChooseFile)
{
    g_pChooserAnswer = this;
    g_pfnChooseFile = Choose;
}

FileChooserAnswer::~FileChooserAnswer()
{
    g_pfnChooseFile = (PFN_CHOOSE_FILE)m_pOld;
    g_pChooserAnswer = nullptr;
}

BOOL FileChooserAnswer::Choose(BOOL bOpen, LPCSTR lpszFilter, CWnd*, CString* pPath, LPCSTR)
{
    FileChooserAnswer* self = g_pChooserAnswer;
    // Save requests are answered as cancelled and are not counted.
    if (!self || !bOpen)
        return FALSE;
    // Counted before the empty-path test, so a cancelled open dialog also shows in m_nAsked.
    self->m_nAsked++;
    self->m_LastFilter = lpszFilter ? lpszFilter : "";
    if (self->m_Path.empty())
        return FALSE;
    *pPath = self->m_Path.c_str();
    return TRUE;
}

// Returns the full path, or an empty string when the image cannot be created or saved, so callers
// can test the result.
std::string WritePictureFile(const char* name, int w, int h, const std::function<DWORD(int, int)>& value)
{
    CLPImage img;
    if (img.Create((UINT)w, (UINT)h) != 0)
        return std::string();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.PutPixel(x, y, CPixel::FromValue(value(x, y)));
    const std::string path = testutil::ScratchPath(name);
    return img.SaveToFile(path.c_str()) == 0 ? path : std::string();
}

}  // namespace frametest

// The layered picture: an ordered list of layers (index 0 is the background, drawn first as
// opaque colour; its image sets the canvas size), the mask channels layers may link, one
// selection mask and the canvas size.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "Layer.h"
#include "imaging/WinTypes.h"

#include <cstdio>
#include <vector>

class CLayerDoc {
public:
    std::vector<CLayer*> m_Layers;   // bottom first; owned
    CLPChannel m_SelMask;            // canvas size; no buffer: no selection
    std::vector<CLPChannel*> m_Masks;  // owned; layers link them through m_pMask
    int m_nWidth;
    int m_nHeight;
    int m_nCurLayer;
    int m_nChangeCount;

    CLayerDoc();
    CLayerDoc(const CLayerDoc&) = delete;
    CLayerDoc& operator=(const CLayerDoc&) = delete;

    // Called by whoever changed the document; the composite document recomposes on it and
    // raises the change counter, whose new value it returns. The plain document does nothing.
    virtual int OnLayersChanged() { return m_nChangeCount; }
    // The document as a layer-document stream at the file's position: Read when bLoad, else
    // Write. FALSE for no file.
    virtual BOOL Serialize(FILE* fp, BOOL bLoad);
    // The document lock: TRUE takes it, FALSE releases it. Recursive for the holding thread.
    // A document that no other thread reads needs none.
    virtual void Lock(BOOL /*bLock*/) {}
    virtual ~CLayerDoc();

    void RemoveAll();
    int GetLayerCount() const { return (int)m_Layers.size(); }
    CLayer* GetLayer(int index) const;
    CLayer** GetLayerArray() { return m_Layers.empty() ? nullptr : &m_Layers[0]; }
    int GetCurLayerIndex() const { return m_nCurLayer; }
    void SetCurLayerIndex(int index) { m_nCurLayer = index; }
    CLayer* GetCurLayer() const { return GetLayer(m_nCurLayer); }
    int FindLayer(const CLayer* layer) const;
    int FindLayerByImage(const CLPImage* image) const;
    int GetMaskCount() const { return (int)m_Masks.size(); }
    CLPChannel* GetMask(int index) const;
    void MakeLayerName(char* buffer) const;

    CLayer* InsertNewLayer(int index, int kind);
    void InsertLayer(CLayer* layer, int index);
    BOOL DuplicateLayer(int index);
    void DeleteLayer(int index);
    // Moves the layer at from to place to; the layers between shift by one place. Both places
    // must be layers of the document.
    void MoveLayer(int from, int to);
    void DeleteLayerPtr(CLayer* layer);
    CLPChannel* AddMask();
    void RemoveMask(CLPChannel* mask);
    BOOL CreateFilled(int width, int height, DWORD colour);

    // Replaces the document by one picture or PSD file. On failure the document is left as
    // it was.
    BOOL OpenImageFile(const char* path);
    BOOL ImportImageAsLayer(const char* path, int index);

    BOOL ResizeCanvas(UINT w, UINT h, int dx, int dy, DWORD fill);
    BOOL ResizeCanvasAnchored(UINT w, UINT h, DWORD fill, int hAnchor, int vAnchor);
    void UpdateSizeFromBackground();
    BOOL TrimLayers();

    BOOL MergeDown(int index);
    BOOL Flatten();

    // The layer-document stream: Write appends it at the file's position (FALSE on a short
    // write, leaving a partial stream); Read replaces the document by the stream at the
    // position (FALSE when the stream ends early or is broken, keeping what was read before).
    BOOL Write(FILE* fp);
    BOOL Read(FILE* fp);
    // Reads one stream from a file under the document lock.
    BOOL LoadFromFile(const char* path);

    // Moves every layer, mask, the selection and the canvas size of other into this
    // document, whose own content is deleted first; the current layer becomes 0. The caller
    // holds the lock.
    void TakeContentFrom(CLayerDoc* other);
};

// Holds a document's lock for a scope.
class CDocLockScope {
public:
    explicit CDocLockScope(CLayerDoc* doc) : m_pDoc(doc) { m_pDoc->Lock(TRUE); }
    ~CDocLockScope() { m_pDoc->Lock(FALSE); }
    CDocLockScope(const CDocLockScope&) = delete;
    CDocLockScope& operator=(const CDocLockScope&) = delete;

private:
    CLayerDoc* m_pDoc;
};

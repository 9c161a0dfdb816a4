// Opening and importing picture files. Kept apart from the document's list operations so
// that a program linking the document alone does not pull in the codecs and the PSD reader.
#include "LayerDoc.h"
#include "PsdReader.h"
#include "lpimg/LPImageCodec.h"

#include <new>

BOOL CLayerDoc::OpenImageFile(const char* path)
{
    // The file is read into a document of its own and only a complete read replaces this
    // one: an unreadable file must not cost the user the picture they have open.
    CLayerDoc scratch;
    UINT kind = CLPImageCodec::GetFileType(path);
    if (kind == LPKIND_CANNOT_OPEN)
        return FALSE;
    if (kind == LPKIND_PSD) {
        CPsdReader* reader = new (std::nothrow) CPsdReader;
        if (!reader)
            return FALSE;
        BOOL ok = reader->Read(path, &scratch);
        delete reader;
        if (!ok)
            return FALSE;
    } else {
        CLayer* layer = new (std::nothrow) CLayer;
        if (!layer)
            return FALSE;
        CLPImageCodec codec;
        if (!codec.LoadFile(path, &layer->m_Image)) {
            delete layer;
            return FALSE;
        }
        scratch.MakeLayerName(layer->m_szName);
        scratch.m_Layers.push_back(layer);
        scratch.m_nWidth = (int)layer->m_Image.m_nWidth;
        scratch.m_nHeight = (int)layer->m_Image.m_nHeight;
    }
    CDocLockScope lock(this);
    TakeContentFrom(&scratch);
    return TRUE;
}

BOOL CLayerDoc::ImportImageAsLayer(const char* path, int index)
{
    CLayer* target = GetLayer(index);
    if (!target)
        return FALSE;
    CLPImageCodec codec;
    if (index > 0) {
        RECT content = target->GetContentRect();
        if (content.right <= content.left) {
            // An empty layer takes the picture itself; its offset and name stay. Decoded
            // aside first so that a bad file leaves the layer as it was.
            CLPImage picture;
            if (!codec.LoadFile(path, &picture))
                return FALSE;
            CDocLockScope lock(this);
            target->m_Image.SwapWith(picture);
            return TRUE;
        }
    }
    CLayer* layer = new (std::nothrow) CLayer;
    if (!layer)
        return FALSE;
    MakeLayerName(layer->m_szName);
    if (!codec.LoadFile(path, &layer->m_Image)) {
        delete layer;
        return FALSE;
    }
    InsertLayer(layer, index);
    return TRUE;
}

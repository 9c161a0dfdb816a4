#include "DocStream.h"
#include "LayerDoc.h"

// Placeholders until the stream is written.
BOOL CLayer::Serialize(FILE*, BOOL) { return FALSE; }
BOOL CLayerDoc::Serialize(FILE*, BOOL) { return FALSE; }

#include "foundation/FontCache.h"

CFontCache::CFontCache() : m_nCurrent(-1) {}
CFontCache::~CFontCache() {}

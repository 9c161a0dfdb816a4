#include "foundation/AppContext.h"

CAppContext::CAppContext()
    : m_CompositeDoc(TRUE)
{
}

CAppContext::~CAppContext() {}

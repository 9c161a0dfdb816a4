#include "foundation/AppContext.h"

#include "CutoutHistory.h"

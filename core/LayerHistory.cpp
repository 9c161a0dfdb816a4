#include "LayerHistory.h"

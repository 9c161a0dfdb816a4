// The processors' switch for the processor's wider instructions (AVX2): the imaging layer's,
// which merging and the resizes share (imaging/Cpu.h).
#pragma once

#include "imaging/Cpu.h"

namespace engine {

using imaging::AllowAvx2;
using imaging::UseAvx2;

}  // namespace engine

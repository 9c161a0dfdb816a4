// Whether the row loops use the processor's wider instructions (AVX2) where they have them:
// asked of the processor once, at run time. SSE2 stays the floor: every loop with an AVX2
// form gives the same bytes by its SSE2 form, which tests and benchmarks can choose instead.
// Here, below the documents and the engine, so that merging and the resizes share the switch
// with the processors.
#pragma once

// Marks a function compiled for AVX2; call it only when UseAvx2() is true.
#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define FL_HAVE_AVX2 1
#define FL_AVX2 __attribute__((target("avx2")))
#endif

namespace imaging {

// True when the processor and the system have AVX2 and it has not been turned off.
bool UseAvx2();
// Turns the AVX2 forms off (false) or back on where the processor has them; not while a
// loop that asked runs.
void AllowAvx2(bool allow);

}  // namespace imaging

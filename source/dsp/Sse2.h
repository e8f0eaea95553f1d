#pragma once

// SSE2 is part of every x86-64 target (and of 32-bit x86 builds that ask for it); elsewhere the
// stages that use it fall back to plain code that gives the same results.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define KELVO_DSP_SSE2 1
#else
#define KELVO_DSP_SSE2 0
#endif

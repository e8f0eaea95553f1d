#pragma once

#include "controls/knobframes/KnobShadingMath.h"

// AVX2 for the knob renderers, on the processors that have it: whether it may be used, and how
// functions that use it are marked.
//
// Nothing compiled for AVX2 may run before the processor is known to have it (see
// avx2ShadingAvailable), so every such function is compiled for AVX2 on its own
// (VAREVID_KNOB_AVX2_FUNCTION) rather than the file or the project for it: the shared inline code
// other files call stays plain x86-64. MSVC compiles AVX2 intrinsics anywhere and needs no marking.
// Fused multiply-adds are not allowed (the target is "avx2" alone): they would round differently
// from the SSE2 lanes whose results the AVX2 code has to reproduce.
#if VAREVID_KNOB_SSE2 && (defined(__x86_64__) || defined(_M_X64))
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#define VAREVID_KNOB_AVX2 1
#if defined(__GNUC__) || defined(__clang__)
#define VAREVID_KNOB_AVX2_FUNCTION __attribute__ ((target ("avx2")))
#else
#define VAREVID_KNOB_AVX2_FUNCTION
#endif
#else
#define VAREVID_KNOB_AVX2 0
#endif

#include <juce_core/juce_core.h>

namespace varevid::knob
{
#if VAREVID_KNOB_AVX2
/** Whether the operating system saves the 256-bit registers across thread switches: without
    that an AVX2 instruction faults even where the processor has it. JUCE's feature flags on
    Windows and macOS come from the processor alone, so this is asked of the processor's own
    record of what the system enabled (OSXSAVE, then XCR0's SSE and AVX state bits). */
inline bool systemSavesAvxState() noexcept
{
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid (info, 1);
    if ((info[2] & (1 << 27)) == 0)
        return false;
    return (_xgetbv (0) & 6) == 6;
#else
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & (1u << 27)) == 0)
        return false;
    unsigned int low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 6u) == 6u;
#endif
}

/** Whether this processor runs the AVX2 code; asked once per process. */
inline bool avx2ShadingAvailable()
{
    static const bool available = juce::SystemStats::hasAVX2() && systemSavesAvxState();
    return available;
}
#endif
} // namespace varevid::knob

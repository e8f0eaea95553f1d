#pragma once

// For the few small functions of the sample loops that must be inlined into their callers for the
// loops to keep their values in registers, where the compiler's own estimate would not inline them.
#if defined(_MSC_VER)
#define KELVO_ALWAYS_INLINE __forceinline
#else
#define KELVO_ALWAYS_INLINE inline __attribute__ ((always_inline))
#endif

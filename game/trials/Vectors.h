#pragma once

// Whether the trial counts use the processor's 16-byte vectors (SSE2, which every
// amd64 processor has). Elsewhere, and in a build with ORV_PLAIN (which CI builds so
// that this path is tested too), the word-at-a-time code does the same work.

#if defined(__SSE2__) && !defined(ORV_PLAIN)
#define ORV_SSE2 1
#include <emmintrin.h>
#else
#define ORV_SSE2 0
#endif

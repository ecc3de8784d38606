// The lane kernel with AVX-512: sixteen 32-bit lanes a vector and the 64-bit
// multiply that AVX2 lacks; one draw a step, which measured a little faster here
// than two.
#include <immintrin.h>

#define TALLIMO_LANE_TARGET "avx512f,avx512bw,avx512dq,avx512vl"
#define TALLIMO_LANE_BYTES 64
#define TALLIMO_LANE_GROUPS 2
#define TALLIMO_LANE_ANY(m) (_mm512_test_epi64_mask((__m512i)(m), (__m512i)(m)) != 0)
#define TALLIMO_LANE_MULTIPLY64 true
#define TALLIMO_LANE_MULTIPLY32(a, b) (((a)&kLow32) * ((b)&kLow32))
#define TALLIMO_LANE_PAIRS false
#define TALLIMO_LANE_COUNT detail::LanesAvx512
#define TALLIMO_LANE_WALK detail::WalkLanesAvx512
#include "lane_kernel.h"

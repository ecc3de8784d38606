// The lane kernel with AVX2: eight 32-bit lanes a vector, both draws of each output
// in a step, since the mix is dear without a 64-bit multiply.
#include <immintrin.h>

#define TALLIMO_LANE_TARGET "avx2"
#define TALLIMO_LANE_BYTES 32
#define TALLIMO_LANE_GROUPS 2
#define TALLIMO_LANE_ANY(m) (_mm256_testz_si256((__m256i)(m), (__m256i)(m)) == 0)
#define TALLIMO_LANE_MULTIPLY64 false
#define TALLIMO_LANE_MULTIPLY32(a, b) (TWide) _mm256_mul_epu32((__m256i)(a), (__m256i)(b))
#define TALLIMO_LANE_PAIRS true
#define TALLIMO_LANE_COUNT detail::LanesAvx2
#define TALLIMO_LANE_WALK detail::WalkLanesAvx2
#include "lane_kernel.h"

/*
 * Instantiates the reference fill for TRandom, which the header declares extern.
 */
#include "generator_reference.h"

namespace tallimo {

template std::uint64_t FillPuzzleReference<TRandom>(TPuzzle &, int, int, TRandom &);

} // namespace tallimo

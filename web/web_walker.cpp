// A walker of the web's plain search (web_search.h): a worker of its own runs this
// small build and walks the chunks the game's worker hands it.

#include "chunk_walk.h"
#include "random.h"
#include "web_search.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

std::array<double, tallimo::web::kRecordHead + tallimo::kRecorded> record;

} // namespace

// Walks draws [begin, end) of the search whose first draw stands at the position
// (stateHigh, stateLow, hasLow) and returns its record: kRecordHead values, then the
// first starts, min(attempts, kRecorded) of them.
extern "C" EMSCRIPTEN_KEEPALIVE const double *tallimo_walk(int size, int numbers, double stateHigh,
                                                           double stateLow, int hasLow,
                                                           double begin, double end)
{
    using namespace tallimo;
    const auto state =
        (static_cast<std::uint64_t>(stateHigh) << 32U) | static_cast<std::uint64_t>(stateLow);
    const TRandom base = TRandom::At({state, hasLow != 0});
    TChunkWalk walk;
    WalkChunk(size, numbers, base, static_cast<std::uint64_t>(begin),
              static_cast<std::uint64_t>(end), walk);
    record[0] = static_cast<double>(walk.attempts);
    record[1] = static_cast<double>(walk.exit);
    record[2] = static_cast<double>(walk.successAt);
    record[3] = walk.success ? 1 : 0;
    const std::size_t recorded = std::min<std::uint64_t>(walk.attempts, kRecorded);
    for (std::size_t k = 0; k < recorded; ++k)
        record[web::kRecordHead + k] = static_cast<double>(walk.starts[k]);
    return record.data();
}

// A walker of the web's plain search (web_search.h): a worker of its own runs this
// small build and walks the chunks the game's worker hands it.

#include "chunk_walk.h"
#include "fill_cases.h"
#include "random.h"
#include "web_search.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

std::array<double, tallimo::web::kRecordHead + tallimo::kRecorded + tallimo::kOverlap + 1> record;

} // namespace

// The record of the chunk walked last: kRecordHead values, then the first starts,
// min(attempts, kRecorded) of them, then the pastCount starts past the chunk. Its layout is this
// file's and web_search.h's alone: the walker's driver copies as many values as tallimo_walk says.
extern "C" EMSCRIPTEN_KEEPALIVE const double *tallimo_record()
{
    return record.data();
}

// Walks draws [begin, end) of the search whose first draw stands at the position
// (stateHigh, stateLow, hasLow) into the record; returns the record's length.
extern "C" EMSCRIPTEN_KEEPALIVE int tallimo_walk(int size, int numbers, double stateHigh,
                                                 double stateLow, int hasLow, double begin,
                                                 double end)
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
    record[4] = static_cast<double>(walk.pastCount);
    record[5] = walk.pastSuccess ? 1 : 0;
    const std::size_t recorded = std::min<std::uint64_t>(walk.attempts, kRecorded);
    double *next = record.data() + web::kRecordHead;
    next = std::copy(walk.starts.begin(), walk.starts.begin() + recorded, next);
    next = std::copy(walk.past.begin(), walk.past.begin() + walk.pastCount, next);
    return static_cast<int>(next - record.data());
}

// Walks a little of every case that goes wide, once at start: the engines make a
// function's optimized code only once it has run for a while, so a walker's first
// chunks would otherwise run unoptimized, many times slower (24 to 50 ms for a chunk
// of 3 ms in Chromium), and the first New that goes wide would wait for them.
extern "C" EMSCRIPTEN_KEEPALIVE void tallimo_warm()
{
    using namespace tallimo;
    constexpr std::uint64_t kWarmDraws = 65536;
    const TRandom base(1);
    TChunkWalk walk;
    for (const TFillCase &fillCase : kFillCases)
        if (fillCase.wideChunkDraws != 0)
            WalkChunk(fillCase.size, fillCase.numbers, base, 0, kWarmDraws, walk);
}

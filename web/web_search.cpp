#include "web_search.h"

#include "chunk_walk.h"
#include "fill_cases.h"

#include <emscripten/bind.h>

#include <algorithm>
#include <vector>

using emscripten::val;

namespace tallimo::web {

namespace {

// A message to a walker and back costs tens of microseconds, and waking an idle walker
// more, so a chunk is several times the native pool's: about a millisecond of one core.
// Measured in headless Chromium on 15 cores (make bench-web), chunks of 1, 2, 4 and 8
// times the native pool's: 4 was best or near it for every case. 5 x 5, N = 3 takes
// under a millisecond on this worker alone, less than its first round of messages.
constexpr std::uint64_t kMessageChunkFactor = 4;

} // namespace

std::optional<std::uint64_t> MessageChunkDraws(int size, int numbers)
{
    const TFillCase *fillCase = FindFillCase(size, numbers);
    if (fillCase == nullptr || fillCase->wideChunkDraws == 0 || (size == 5 && numbers == 3))
        return std::nullopt;
    return fillCase->wideChunkDraws * kMessageChunkFactor;
}

TPlainSearch::TPlainSearch(int size, int numbers, const TRandom &random, std::uint64_t chunkDraws)
    : size_(size), numbers_(numbers), base_(random.State()), chunkDraws_(chunkDraws),
      commit_(size, numbers, random, chunkDraws)
{
}

val TPlainSearch::Request() const
{
    val request = val::object();
    request.set("size", size_);
    request.set("numbers", numbers_);
    request.set("stateHigh", static_cast<double>(base_.state >> 32U));
    request.set("stateLow", static_cast<double>(base_.state & 0xFFFFFFFFU));
    request.set("hasLow", base_.hasLow);
    request.set("chunkDraws", static_cast<double>(chunkDraws_));
    return request;
}

bool TPlainSearch::Commit(const val &record)
{
    if (record.isNull() || record.isUndefined())
        return commit_.Commit(nullptr);
    const std::vector<double> values = emscripten::convertJSArrayToNumberVector<double>(record);
    if (values.size() < kRecordHead)
        return commit_.Commit(nullptr); // not a record of this build's walkers
    TChunkWalk walk;
    walk.attempts = static_cast<std::uint64_t>(values[0]);
    walk.exit = static_cast<std::uint64_t>(values[1]);
    walk.successAt = static_cast<std::uint64_t>(values[2]);
    walk.success = values[3] != 0;
    walk.pastCount =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(values[4]), walk.past.size());
    walk.pastSuccess = values[5] != 0;
    const std::size_t recorded = std::min<std::uint64_t>(walk.attempts, kRecorded);
    if (values.size() != kRecordHead + recorded + walk.pastCount)
        return commit_.Commit(nullptr); // not a record of this build's walkers
    const auto number = [](double value) { return static_cast<std::uint64_t>(value); };
    const auto starts = values.begin() + kRecordHead;
    std::transform(starts, starts + static_cast<std::ptrdiff_t>(recorded), walk.starts.begin(),
                   number);
    std::transform(starts + static_cast<std::ptrdiff_t>(recorded), values.end(), walk.past.begin(),
                   number);
    return commit_.Commit(&walk);
}

} // namespace tallimo::web

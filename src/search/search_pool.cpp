#include "search_pool.h"

#include "fill_cases.h"
#include "generator.h"
#include "lane_walk.h"
#include "search_pool_impl.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tallimo {

template class TBasicSearchPool<TNoPoolHooks>;

// The attempt count is geometric, so a search that has not succeeded yet expects
// as many attempts as at its start: if going wide pays at all, it pays from the
// first attempt.
std::optional<TSearchTuning> DefaultTuning(int size, int numbers)
{
    const TFillCase *fillCase = FindFillCase(size, numbers);
    if (fillCase == nullptr || fillCase->wideChunkDraws == 0)
        return std::nullopt;
    // Lanes walk many chunks per thread at once, so they take shorter ones: the
    // chunks in flight stay a small part of the search.
    const std::uint64_t laneDraws = LaneChunkDraws(*fillCase, ChosenLaneWalk().kernel, true);
    if (laneDraws == 0)
        return TSearchTuning{fillCase->wideChunkDraws, 0, false};
    return TSearchTuning{laneDraws};
}

unsigned HardwareCpus()
{
    return std::max(std::thread::hardware_concurrency(), 1U);
}

bool StartThread(std::thread &thread, std::function<void()> run)
{
    try {
        thread = std::thread(std::move(run));
        return true;
    } catch (const std::system_error &) {
        return false; // EAGAIN: out of threads or of a pids limit
    }
}

void GeneratePuzzle(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level, TRandom &random,
                    TSearchPool &pool)
{
    iNumbers = DrawNumbers(size, level, random);
    pool.Fill(aPuzzle, iNumbers, size, random);
    ComputeSums(aPuzzle, size);
}

} // namespace tallimo

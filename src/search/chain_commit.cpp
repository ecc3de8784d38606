/*
 * Follows the one chain of attempts that starts at the base source, one chunk of draws per Commit,
 * and takes over a chunk's recorded walk from where the chain meets it. Positions are counted in
 * draws from the base. Commit takes the chunks in order until it returns true; Finish then replays
 * the successful attempt from its first draw.
 */
#include "chain_commit.h"

#include "attempt_walk.h"
#include "fill_cases.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace tallimo {

namespace {

// Function pointers to the compile-time cases, chosen once per chain from the run-time size and N.
struct TCaseSteps {
    bool (*step)(TRandom &);
    void (*replay)(TPuzzle &, TRandom &);
};

TCaseSteps StepsOf(int size, int numbers)
{
    TCaseSteps steps{};
    [[maybe_unused]] const bool listed = WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        steps = {&attempt::Step<Size, Numbers>, &attempt::Replay<Size, Numbers>};
    });
    assert(listed);
    return steps;
}

} // namespace

void WalkChunk(int size, int numbers, const TRandom &base, std::uint64_t begin, std::uint64_t end,
               TChunkWalk &walk)
{
    [[maybe_unused]] const bool listed = WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        WalkChunk<Size, Numbers>(base, begin, end, walk);
    });
    assert(listed);
}

TChainCommit::TChainCommit(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws)
    : base_(base), chunkDraws_(std::max<std::uint64_t>(chunkDraws, 1)), chain_(base)
{
    const TCaseSteps steps = StepsOf(size, numbers);
    step_ = steps.step;
    replay_ = steps.replay;
}

bool TChainCommit::Commit(const TChunkWalk *walk)
{
    assert(!found_);
    ++counts_.chunks;
    if (walk == nullptr)
        ++counts_.stolen;
    const std::uint64_t end = (committed_ + 1) * chunkDraws_;
    ++committed_;
    const bool entered = trueAt_ < end; // else an attempt of the chain spans the chunk
    const std::size_t recorded =
        walk != nullptr
            ? static_cast<std::size_t>(std::min<std::uint64_t>(walk->attempts, kRecorded))
            : 0;
    std::size_t j = 0;
    while (trueAt_ < end) {
        // Both positions only move forward, so j never has to go back.
        while (j < recorded && walk->starts[j] < trueAt_)
            ++j;
        if (j < recorded && walk->starts[j] == trueAt_) {
            // From an equal start the draws are the same, so the walk's remaining attempts are the
            // chain's: met at j = 3 of 10, it adds 7.
            attempts_ += walk->attempts - j;
            if (walk->success) {
                foundAt_ = walk->successAt;
                found_ = true;
                return true;
            }
            trueAt_ = walk->exit;
            chain_ = base_;
            chain_.Skip(trueAt_);
            return false;
        }
        ++attempts_;
        ++counts_.ownAttempts;
        if (step_(chain_)) {
            foundAt_ = trueAt_;
            found_ = true;
            return true;
        }
        // A failed step leaves the source at the next attempt's first draw, perhaps beyond this
        // chunk.
        trueAt_ = TRandom::DrawsBetween(base_.State(), chain_.State());
    }
    if (entered && walk != nullptr)
        ++counts_.unmet;
    return false;
}

std::uint64_t TChainCommit::Finish(TPuzzle &aPuzzle, TRandom &random) const
{
    assert(found_);
    random = base_;
    random.Skip(foundAt_);
    replay_(aPuzzle, random);
    return attempts_;
}

} // namespace tallimo

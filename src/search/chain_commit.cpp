/*
 * Follows the true chain of attempts through the chunks in stream order, using attempt code
 * compiled for the given size and N. Commit takes each start from what Join kept of an earlier
 * walk, which Known hands out one by one, and steps chain_ itself once that runs out. Finish needs
 * a success found by Commit and replays it.
 */
#include "chain_commit.h"

#include "attempt_walk.h"
#include "fill_cases.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace tallimo {

namespace {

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
    // With chunks of 100 draws and committed_ at 2 before the call, end is 300: a trueAt_ of 320
    // skips the loop, adding no attempts and no unmet chunk.
    const bool entered = trueAt_ < end; // else an attempt of the chain spans the chunk
    const std::size_t recorded =
        walk != nullptr
            ? static_cast<std::size_t>(std::min<std::uint64_t>(walk->attempts, kRecorded))
            : 0;
    std::size_t j = 0;
    while (trueAt_ < end) {
        // Both lists of starts ascend, so j never has to go back.
        while (j < recorded && walk->starts[j] < trueAt_)
            ++j;
        if (j < recorded && walk->starts[j] == trueAt_) {
            // Attempts past the recorded starts count too: 300 attempts met at j = 3 add 297, a
            // success included.
            attempts_ += walk->attempts - j;
            if (walk->success) {
                foundAt_ = walk->successAt;
                found_ = true;
                return true;
            }
            Join(*walk);
            return false;
        }
        ++attempts_;
        const TKnown known = Known();
        // Known has already moved trueAt_ to the next start, and chain_ stays behind.
        if (known == TKnown::kFailed)
            continue;
        if (known == TKnown::kUnknown)
            ++counts_.ownAttempts;
        // The order matters: after kSucceeded chain_ may not stand at trueAt_, so it must not be
        // stepped.
        if (known == TKnown::kSucceeded || step_(chain_)) {
            foundAt_ = trueAt_;
            found_ = true;
            return true;
        }
        trueAt_ = TRandom::DrawsBetween(base_.State(), chain_.State());
    }
    if (entered && walk != nullptr)
        ++counts_.unmet;
    return false;
}

// The true chain goes on as the walk it met: from its exit, with the starts it walked
// past its chunk's end.
void TChainCommit::Join(const TChunkWalk &walk)
{
    trueAt_ = walk.exit;
    assert(walk.pastCount == 0 || walk.past[0] == trueAt_);
    known_ = walk.past;
    knownCount_ = walk.pastCount;
    knownAt_ = 0;
    knownSuccess_ = walk.pastSuccess;
    // Otherwise Known places chain_ when it reaches the last known start, which saves a skip here.
    if (knownCount_ == 0) {
        chain_ = base_;
        chain_.Skip(trueAt_);
    }
}

// The attempt at trueAt_ as the last walk joined knows it: every one it knows but
// the last failed, and the last succeeded or was not walked.
TChainCommit::TKnown TChainCommit::Known()
{
    if (knownAt_ >= knownCount_)
        return TKnown::kUnknown;
    if (knownAt_ + 1 < knownCount_) {
        trueAt_ = known_[++knownAt_];
        return TKnown::kFailed;
    }
    // Emptying the list makes later calls return kUnknown at once, leaving chain_ where step_ put
    // it.
    knownCount_ = 0;
    if (knownSuccess_)
        return TKnown::kSucceeded;
    chain_ = base_;
    chain_.Skip(trueAt_);
    return TKnown::kUnknown;
}

std::uint64_t TChainCommit::Finish(TPuzzle &aPuzzle, TRandom &random) const
{
    assert(found_);
    // Starts from base_ because chain_ may lag behind foundAt_ or stand past the success.
    random = base_;
    random.Skip(foundAt_);
    replay_(aPuzzle, random);
    return attempts_;
}

} // namespace tallimo

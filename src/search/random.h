#pragma once

#include <cassert>
#include <cstdint>

namespace tallimo {

// SplitMix64 (Steele, Lea, Flood 2014): one 64-bit add and a mix per output, so it
// is fast, small to copy and gives the same sequence with every standard library.
struct TSplitMix64 {
    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

    static std::uint64_t Mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

// The inverse of an odd number mod 2^64, by Newton's iteration: each step doubles
// the bits that are right.
constexpr std::uint64_t InverseMod64(std::uint64_t odd)
{
    std::uint64_t x = odd;
    for (int i = 0; i < 6; ++i)
        x *= 2 - odd * x;
    return x;
}

// Each output serves two draws, its high half and then its low half, which halves
// the cost of a draw. Bounded draws use Lemire's multiply-shift with rejection,
// which is exactly uniform over [0, n).
//
// Every Draw moves one position on, also when its raw value is rejected: the
// replacement comes from a side stream keyed by that position, not from the next
// one. So k draws always move k positions whatever their values, and Skip can jump
// over draws whose values nobody looks at. A raw value is rejected with
// probability (2^32 mod n) / 2^32, below 1e-9 for n <= 6.
//
// The mix is a parameter so that tests can choose the outputs and force the
// rejection path at known positions; the game uses TRandom.
template <class TMix> class TBasicRandom {
public:
    explicit TBasicRandom(std::uint64_t seed = 0) : state_(seed) {}

    void Seed(std::uint64_t seed)
    {
        state_ = seed;
        low_ = 0;
        hasLow_ = false;
    }

    // Where the sequence stands; equal positions have equal futures.
    struct TPosition {
        std::uint64_t state;
        bool hasLow;
        friend bool operator==(const TPosition &, const TPosition &) = default;
    };
    TPosition State() const { return {state_, hasLow_}; }

    // The source at a position taken with State(), as another process may be handed
    // it: a waiting low half is always the low half of the current state's output.
    static TBasicRandom At(const TPosition &position)
    {
        TBasicRandom random(position.state);
        if (position.hasLow) {
            random.low_ = static_cast<std::uint32_t>(Mix64(position.state));
            random.hasLow_ = true;
        }
        return random;
    }

    // The next 32 raw bits.
    std::uint32_t Next32()
    {
        if (hasLow_) {
            hasLow_ = false;
            return low_;
        }
        state_ += kGamma;
        const std::uint64_t z = Mix64(state_);
        low_ = static_cast<std::uint32_t>(z);
        hasLow_ = true;
        return static_cast<std::uint32_t>(z >> 32);
    }

    // Uniform integer in [0, n).
    int Draw(int n)
    {
        assert(n > 0);
        const std::uint32_t raw = Next32();
        return Bounded(raw, static_cast<std::uint32_t>(n), Key());
    }

    // Two draws in a row from [0, n), as Draw twice, with one mix whichever half
    // comes first: without a waiting low half they are one output's two halves;
    // with one, they are that half and the next output's high half, whose low half
    // then waits.
    void DrawTwo(int n, unsigned &first, unsigned &second)
    {
        assert(n > 0);
        const std::uint64_t previous = state_;
        state_ += kGamma;
        const std::uint64_t z = Mix64(state_);
        const auto high = static_cast<std::uint32_t>(z >> 32);
        const auto low = static_cast<std::uint32_t>(z);
        const std::uint32_t x1 = hasLow_ ? low_ : high;
        const std::uint32_t x2 = hasLow_ ? high : low;
        const std::uint64_t key1 = hasLow_ ? 2 * previous + 1 : 2 * state_;
        const std::uint64_t key2 = hasLow_ ? 2 * state_ : 2 * state_ + 1;
        low_ = low;
        const auto bound = static_cast<std::uint32_t>(n);
        first = static_cast<unsigned>(Bounded(x1, bound, key1));
        second = static_cast<unsigned>(Bounded(x2, bound, key2));
    }

    // The position after `draws` more calls of Draw, without their values.
    void Skip(std::uint64_t draws)
    {
        if (draws == 0)
            return;
        if (hasLow_) {
            hasLow_ = false;
            --draws;
        }
        state_ += draws / 2 * kGamma;
        if (draws % 2 != 0) {
            state_ += kGamma;
            low_ = static_cast<std::uint32_t>(Mix64(state_));
            hasLow_ = true;
        }
    }

    // How many draws lead from one position to a later one: positions are counted
    // in outputs of kGamma, so the difference of states times kGamma's inverse
    // (mod 2^64) is exact.
    static std::uint64_t DrawsBetween(const TPosition &from, const TPosition &to)
    {
        const std::uint64_t outputs = (to.state - from.state) * kGammaInverse;
        return 2 * outputs - (to.hasLow ? 1U : 0U) + (from.hasLow ? 1U : 0U);
    }

    // The position one draw earlier.
    void Back()
    {
        if (hasLow_) {
            hasLow_ = false;
            state_ -= kGamma;
        } else {
            low_ = static_cast<std::uint32_t>(Mix64(state_));
            hasLow_ = true;
        }
    }

    static constexpr std::uint64_t kGamma = TMix::kGamma;
    static constexpr std::uint64_t kGammaInverse = InverseMod64(kGamma);
    static_assert(kGamma * kGammaInverse == 1, "the step must be odd");

private:
    static std::uint64_t Mix64(std::uint64_t z) { return TMix::Mix(z); }

    // Names the position just drawn: 2 * state for a high half, one more for a low.
    std::uint64_t Key() const { return 2 * state_ + (hasLow_ ? 0 : 1); }

    static int Bounded(std::uint32_t raw, std::uint32_t bound, std::uint64_t key)
    {
        std::uint64_t product = std::uint64_t{raw} * bound;
        if (static_cast<std::uint32_t>(product) < bound) {
            const std::uint32_t threshold = (0U - bound) % bound;
            if (static_cast<std::uint32_t>(product) < threshold)
                product = Redraw(bound, threshold, key);
        }
        return static_cast<int>(product >> 32);
    }

    // Rejection continued on a side stream: the position's key through a different
    // mix (the MurmurHash3 finaliser) with a different step, so it never walks the
    // main sequence.
    static std::uint64_t Redraw(std::uint32_t bound, std::uint32_t threshold, std::uint64_t side)
    {
        for (;;) {
            side += 0xD1B54A32D192ED03ULL;
            std::uint64_t z = side;
            z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDULL;
            z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ULL;
            z ^= z >> 33;
            const std::uint64_t product = (z >> 32) * bound;
            if (static_cast<std::uint32_t>(product) >= threshold)
                return product;
        }
    }

    std::uint64_t state_;
    std::uint32_t low_ = 0; // the waiting low half, while hasLow_
    bool hasLow_ = false;
};

using TRandom = TBasicRandom<TSplitMix64>;
static_assert(TRandom::kGammaInverse == 0xF1DE83E19937733DULL);

// Milliseconds of a monotonic clock: the once-per-run seed of the shipped program.
std::uint64_t TickCountMs();

} // namespace tallimo

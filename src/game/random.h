#pragma once

#include <cassert>
#include <cstdint>

namespace tallimo {

// SplitMix64 (Steele, Lea, Flood 2014): one 64-bit add and a mix per output, so it
// is fast, small to copy and gives the same sequence with every standard library.
// Bounded draws use Lemire's multiply-shift with rejection, which is exactly
// uniform over [0, n).
//
// Every Draw advances the state by exactly one step, also when its raw value is
// rejected: the replacement comes from a side stream keyed by that state, not from
// the next state. So k draws always move the state by k * kGamma, whatever their
// values, and Skip can jump over draws whose values nobody looks at. A raw value
// is rejected with probability (2^32 mod n) / 2^32, below 1e-9 for n <= 6, so
// the sequence is that of plain SplitMix64 with multiply-shift almost everywhere.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed = 0) : state_(seed) {}

    void Seed(std::uint64_t seed) { state_ = seed; }
    std::uint64_t State() const { return state_; }

    std::uint32_t Next32()
    {
        state_ += kGamma;
        return Mix32(state_);
    }

    // Uniform integer in [0, n).
    int Draw(int n)
    {
        assert(n > 0);
        const auto bound = static_cast<std::uint32_t>(n);
        std::uint64_t product = std::uint64_t{Next32()} * bound;
        if (static_cast<std::uint32_t>(product) < bound) {
            const std::uint32_t threshold = (0U - bound) % bound;
            if (static_cast<std::uint32_t>(product) < threshold)
                product = Redraw(bound, threshold);
        }
        return static_cast<int>(product >> 32);
    }

    // The state after `draws` more calls of Draw, without their values.
    void Skip(std::uint64_t draws) { state_ += draws * kGamma; }

    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

    // The SplitMix64 output for a state, high half.
    static std::uint32_t Mix32(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<std::uint32_t>(z >> 32);
    }

private:
    // Rejection continued on a side stream: the current state through a different
    // mix (the MurmurHash3 finaliser) with a different step, so it never walks the
    // main sequence.
    std::uint64_t Redraw(std::uint32_t bound, std::uint32_t threshold) const
    {
        std::uint64_t side = state_;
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
};

// Milliseconds of a monotonic clock: the once-per-run seed of the shipped program.
std::uint64_t TickCountMs();

} // namespace tallimo

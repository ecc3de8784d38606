#pragma once

#include <cassert>
#include <cstdint>

namespace tallimo {

// SplitMix64 (Steele, Lea, Flood 2014): one 64-bit add and a mix per output, so it
// is fast, small to copy and gives the same sequence with every standard library.
// Bounded draws use Lemire's multiply-shift with rejection, which is exactly
// uniform over [0, n).
class TRandom {
public:
    explicit TRandom(std::uint64_t seed = 0) : state_(seed) {}

    void Seed(std::uint64_t seed) { state_ = seed; }
    std::uint64_t State() const { return state_; }

    std::uint32_t Next32()
    {
        state_ += kGamma;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<std::uint32_t>(z >> 32);
    }

    // Uniform integer in [0, n).
    int Draw(int n)
    {
        assert(n > 0);
        const auto bound = static_cast<std::uint32_t>(n);
        std::uint64_t product = std::uint64_t{Next32()} * bound;
        auto low = static_cast<std::uint32_t>(product);
        if (low < bound) {
            const std::uint32_t threshold = (0u - bound) % bound;
            while (low < threshold) {
                product = std::uint64_t{Next32()} * bound;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<int>(product >> 32);
    }

    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

private:
    std::uint64_t state_;
};

// Milliseconds of a monotonic clock: the once-per-run seed of the shipped program.
std::uint64_t TickCountMs();

} // namespace tallimo

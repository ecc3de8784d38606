#pragma once

#include <cassert>
#include <cstdint>

namespace tallimo {

// SplitMix64 (Steele, Lea, Flood 2014): one 64-bit add and a mix per output, so
// any output is reachable at once and the sequence is the same with every
// standard library.
struct TSplitMix64 {
    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

    static std::uint64_t Mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

// Each 64-bit output serves four draws, one per 16-bit lane, lowest lane first,
// which takes the cost of a draw to half a mix and one small multiplication. A lane
// is bounded with Lemire's multiply-shift and rejection (Lemire 2019), so every
// draw is exactly uniform over [0, n) for any n up to 2^16, whatever the bounds
// of the lanes before it. (The batched method of Brackett-Rozinsky and Lemire 2024
// gets more draws from a word, but it must know the bounds of all of a word's
// draws before the first, and a caller's next bound is its own.)
//
// Every Draw moves one position on, also when its lane is rejected: the
// replacement comes from a side stream keyed by that position, not from the next
// one. So k draws always move k positions whatever their values, and Skip can jump
// over draws whose values nobody looks at. A lane is rejected with probability
// (2^16 mod n) / 2^16: 6e-5 for n = 6, 1.5e-5 for n = 5, never for 1, 2 and 4.
//
// The mix is a parameter so that tests can script the outputs and reach the
// rejection path at a chosen position; the game uses TRandom.
template <class TMix> class TLaneRandom {
public:
    explicit TLaneRandom(std::uint64_t seed = 0) : state_(seed) {}

    void Seed(std::uint64_t seed)
    {
        state_ = seed;
        word_ = 0;
        left_ = 0;
    }

    static constexpr unsigned kLanes = 4;
    static constexpr std::uint32_t kMaxBound = 1U << 16;

    // Where the sequence stands: the last output taken and how many of its lanes
    // are still to come. Equal positions have equal futures.
    struct TPosition {
        std::uint64_t state;
        unsigned left;
        friend bool operator==(const TPosition &, const TPosition &) = default;
    };
    TPosition State() const { return {state_, left_}; }

    // Uniform integer in [0, n).
    int Draw(int n)
    {
        assert(n > 0 && static_cast<std::uint32_t>(n) <= kMaxBound);
        if (left_ == 0)
            Refill();
        const auto lane = static_cast<std::uint32_t>(word_ & 0xFFFFU);
        const std::uint64_t key = Key();
        word_ >>= 16;
        --left_;
        return Bounded(lane, static_cast<std::uint32_t>(n), key);
    }

    // Two draws in a row from [0, n), as Draw twice.
    void DrawTwo(int n, unsigned &first, unsigned &second)
    {
        first = static_cast<unsigned>(Draw(n));
        second = static_cast<unsigned>(Draw(n));
    }

    // True where the next draw is an output's first or third lane: from there
    // pairs of draws never straddle two outputs.
    bool AtPairStart() const { return left_ % 2 == 0; }

    // From anywhere, the draws to AtPairStart: none, or one from [0, bound) into
    // `value`; returns how many. Without a jump on which, because where an attempt
    // starts within an output is a coin toss.
    unsigned DrawToPairStart(std::uint32_t bound, unsigned &value)
    {
        assert(bound > 0 && bound <= kMaxBound);
        const unsigned odd = left_ & 1U; // then a lane is waiting, no refill needed
        const auto lane = static_cast<std::uint32_t>(word_ & 0xFFFFU);
        const std::uint32_t product = lane * bound;
        value = product >> 16;
        if ((product & 0xFFFFU) < bound) [[unlikely]]
            value = static_cast<unsigned>(Bounded(lane, bound, Key()));
        word_ >>= 16 * odd;
        left_ -= odd;
        return odd;
    }

    // As DrawTwo, from AtPairStart: half an output, both lanes bounded with one
    // multiplication (each in a 32-bit field of its own) and one jump for their
    // rare rejections.
    void DrawPair(std::uint32_t bound, unsigned &first, unsigned &second)
    {
        assert(AtPairStart() && bound > 0 && bound <= kMaxBound);
        if (left_ == 0)
            Refill();
        const std::uint64_t lanes = (word_ & 0xFFFFU) | ((word_ & 0xFFFF0000U) << 16);
        const std::uint64_t products = lanes * bound;
        word_ >>= 32;
        left_ -= 2;
        // Both low halves at least the bound: adding 2^16 - bound carries into bit 16.
        constexpr std::uint64_t kLows = 0x0000FFFF0000FFFFULL;
        constexpr std::uint64_t kCarries = 0x0001000000010000ULL;
        const std::uint64_t carry = (kMaxBound - bound) * 0x0000000100000001ULL;
        if ((((products & kLows) + carry) & kCarries) != kCarries) [[unlikely]] {
            const std::uint64_t key = Key() - 2;
            first = static_cast<unsigned>(Bounded(static_cast<std::uint32_t>(lanes & 0xFFFFU), bound, key));
            second = static_cast<unsigned>(Bounded(static_cast<std::uint32_t>(lanes >> 32), bound, key + 1));
            return;
        }
        first = static_cast<unsigned>((products >> 16) & 0xFFFFU);
        second = static_cast<unsigned>(products >> 48);
    }

    // The position after `draws` more calls of Draw, without their values.
    void Skip(std::uint64_t draws)
    {
        if (draws <= left_) {
            // A shift by 64 is undefined; an emptied word is never read.
            word_ = draws < kLanes ? word_ >> (16 * draws) : 0;
            left_ -= static_cast<unsigned>(draws);
            return;
        }
        const std::uint64_t rest = draws - left_; // from the outputs after this one
        const std::uint64_t outputs = (rest + kLanes - 1) / kLanes;
        const auto used = static_cast<unsigned>(rest - (outputs - 1) * kLanes); // 1 to 4
        state_ += outputs * TMix::kGamma;
        left_ = kLanes - used;
        word_ = left_ != 0 ? TMix::Mix(state_) >> (16 * used) : 0;
    }

    // How many draws lead from one position to a later one: outputs are counted in
    // steps of kGamma, so the difference of states times kGamma's inverse (mod
    // 2^64) is exact.
    static std::uint64_t DrawsBetween(const TPosition &from, const TPosition &to)
    {
        const std::uint64_t outputs = (to.state - from.state) * kGammaInverse;
        return kLanes * outputs - to.left + from.left;
    }

    // The position one draw earlier.
    void Back()
    {
        if (left_ == kLanes - 1) {
            state_ -= TMix::kGamma;
            left_ = 0;
            word_ = 0;
        } else {
            ++left_;
            word_ = TMix::Mix(state_) >> (16 * (kLanes - left_));
        }
    }

private:
    static constexpr std::uint64_t InverseOf(std::uint64_t odd)
    {
        std::uint64_t x = odd; // Newton's iteration: each step doubles the correct bits
        for (int i = 0; i < 6; ++i)
            x *= 2 - odd * x;
        return x;
    }
    static constexpr std::uint64_t kGammaInverse = InverseOf(TMix::kGamma);
    static_assert(TMix::kGamma * kGammaInverse == 1, "kGamma must be odd");

    void Refill()
    {
        state_ += TMix::kGamma;
        word_ = TMix::Mix(state_);
        left_ = kLanes;
    }

    // Names the position about to be drawn: the output's state and the lane.
    std::uint64_t Key() const { return kLanes * state_ + (kLanes - left_); }

    static int Bounded(std::uint32_t lane, std::uint32_t bound, std::uint64_t key)
    {
        std::uint32_t product = lane * bound;
        if ((product & 0xFFFFU) < bound) {
            const std::uint32_t threshold = kMaxBound % bound;
            if ((product & 0xFFFFU) < threshold)
                return Redraw(bound, key);
        }
        return static_cast<int>(product >> 16);
    }

    // Rejection continued on a side stream: the position's key through a different
    // mix (the MurmurHash3 finaliser) with a different step, so it never walks the
    // main sequence. Its 32-bit values are bounded as above, with 32 bits.
    static int Redraw(std::uint32_t bound, std::uint64_t side)
    {
        const std::uint32_t threshold = (0U - bound) % bound;
        for (;;) {
            side += 0xD1B54A32D192ED03ULL;
            std::uint64_t z = side;
            z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDULL;
            z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ULL;
            z ^= z >> 33;
            const std::uint64_t product = (z >> 32) * bound;
            if (static_cast<std::uint32_t>(product) >= threshold)
                return static_cast<int>(product >> 32);
        }
    }

    std::uint64_t state_;
    std::uint64_t word_ = 0; // the lanes still to come, the next one lowest
    unsigned left_ = 0;      // how many
};

using TRandom = TLaneRandom<TSplitMix64>;

// Milliseconds of a monotonic clock: the once-per-run seed of the shipped program.
std::uint64_t TickCountMs();

} // namespace tallimo
